// ObjectTemplate: what pooled objects are made from. A template is a named builder with a stable
// id; making an object runs the builder on a fresh, still inactive root (so the builder can add
// components and children without their hooks running), then places the root and activates it, so
// creation and enable hooks see the final place. Copies are named "<name>(Clone)".
//
// Templates are either owned by their maker (tests, fields of components) or registered by path
// in the process-wide table (content code), which owns them for the whole run. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/math/math.h"

class ObjectTemplate {
 public:
  using Builder = std::function<void(eng::Object* root)>;

  ObjectTemplate(std::string name, Builder build);
  ObjectTemplate(const ObjectTemplate&) = delete;
  ObjectTemplate& operator=(const ObjectTemplate&) = delete;

  const std::string& name() const { return name_; }
  // Stable for the whole run and never shared by two templates.
  int GetInstanceID() const { return id_; }

  // A new object at the scene root (or under parent) at the template's own place (the origin,
  // unrotated, in local terms).
  eng::Object* Instantiate(eng::Transform* parent = nullptr) const;
  // A new object at this world position and rotation, under parent when given.
  eng::Object* Instantiate(eng::Vector3 position, eng::Quaternion rotation, eng::Transform* parent = nullptr) const;

  // The table by path. Registering a path again replaces its template (logged); the old one stays
  // alive, so pointers to it never dangle.
  static ObjectTemplate* Register(std::string path, Builder build);
  static const ObjectTemplate* Find(std::string_view path);
  static void ResetForTests();

 private:
  eng::Object* Make(eng::Transform* parent, bool place, eng::Vector3 position, eng::Quaternion rotation) const;

  std::string name_;
  Builder build_;
  int id_ = 0;
};
