#include "game/framework/object_template.h"

#include <deque>
#include <map>

#include "engine/core/log.h"

namespace {

int NextTemplateId() {
  // Negative, so a template id is never mistaken for an object's instance id.
  static int last = 0;
  return --last;
}

struct TemplateTable {
  std::map<std::string, ObjectTemplate*, std::less<>> byPath;
  std::deque<std::unique_ptr<ObjectTemplate>> owned;  // every template ever registered
};

TemplateTable& Table() {
  static TemplateTable t;
  return t;
}

}  // namespace

ObjectTemplate::ObjectTemplate(std::string name, Builder build)
    : name_(std::move(name)), build_(std::move(build)), id_(NextTemplateId()) {}

eng::Object* ObjectTemplate::Instantiate(eng::Transform* parent) const {
  return Make(parent, false, {}, eng::Quaternion::identity());
}

eng::Object* ObjectTemplate::Instantiate(eng::Vector3 position, eng::Quaternion rotation,
                                         eng::Transform* parent) const {
  return Make(parent, true, position, rotation);
}

eng::Object* ObjectTemplate::Make(eng::Transform* parent, bool place, eng::Vector3 position,
                                  eng::Quaternion rotation) const {
  eng::Object* root = eng::Object::Create(name_ + "(Clone)", parent ? parent->gameObject() : nullptr);
  // Built inactive: components and children added by the builder wake when the root is placed.
  root->SetActive(false);
  if (build_) {
    try {
      build_(root);
    } catch (const std::exception& e) {
      eng::Log::Exception("Template " + name_ + ": " + e.what());
    } catch (...) {
      eng::Log::Exception("Template " + name_ + ": unknown exception");
    }
  }
  if (place) root->transform()->SetPositionAndRotation(position, rotation);
  root->SetActive(true);
  return root;
}

ObjectTemplate* ObjectTemplate::Register(std::string path, Builder build) {
  TemplateTable& t = Table();
  auto made = std::make_unique<ObjectTemplate>(path, std::move(build));
  ObjectTemplate* raw = made.get();
  t.owned.push_back(std::move(made));
  auto it = t.byPath.find(path);
  if (it != t.byPath.end()) {
    eng::Log::Warning("Template " + path + " registered again: the new one replaces it");
    it->second = raw;
  } else {
    t.byPath.emplace(std::move(path), raw);
  }
  return raw;
}

const ObjectTemplate* ObjectTemplate::Find(std::string_view path) {
  TemplateTable& t = Table();
  auto it = t.byPath.find(path);
  return it == t.byPath.end() ? nullptr : it->second;
}

void ObjectTemplate::ResetForTests() {
  // Registered templates stay alive (pools of a live scene may still hold them); only the paths go.
  Table().byPath.clear();
}
