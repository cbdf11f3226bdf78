// Binds delayed work (routines, tweens, delayed calls) to one life of a pooled object. The pools bump
// an object's life at every pop, so work made in an earlier life reads invalid once the object has
// been pushed back and popped again, or destroyed. An unbound token (the default) is always valid.
#pragma once

#include <cstdint>

#include "engine/core/object.h"
#include "engine/core/ref.h"

namespace eng {

struct LifeToken {
  Ref<Object> object;
  uint32_t life = 0;
  bool bound = false;  // false: no owner, always valid

  // Valid while the object is alive and still in the life the token was taken in.
  bool valid() const {
    if (!bound) return true;
    const Object* o = object.Get();
    return o && o->life() == life;
  }

  // The object's current life; a null object gives an unbound (always valid) token.
  static LifeToken Of(const Object* o) {
    LifeToken t;
    if (!o) return t;
    t.object = o;
    t.life = o->life();
    t.bound = true;
    return t;
  }
  // The life of the component's object.
  static LifeToken Of(const Component* c) { return Of(c ? c->gameObject() : nullptr); }
};

}  // namespace eng
