// The two pool events: an object that is not an effect came out of its pool, or went back. The
// pools raise them; the sandbox's event hub hands the same events to its listeners.
#pragma once

#include "engine/core/event.h"
#include "engine/core/object.h"

struct PoolEvents {
  static inline eng::Multicast<eng::Object*> OnCreateObject;
  static inline eng::Multicast<eng::Object*> OnRemoveObject;
};
