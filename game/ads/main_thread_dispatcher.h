// A queue through which any code hands work to the engine's main thread; every live dispatcher
// drains it once per frame, oldest first, holding the queue's lock for the whole drain (an entry
// queued from inside a drained entry runs in the same drain, after those already waiting).
//
// The game makes the one permanent dispatcher at start-up on the main thread; IsExist also makes
// one when asked there. Enqueue never throws: with no dispatcher (and none makeable off the main
// thread) it logs and drops the work.
#pragma once

#include <functional>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace qvkit::ads {

class MainThreadDispatcher : public eng::Component {
 public:
  std::string TypeName() const override { return "MainThreadDispatcher"; }

  // Whether a dispatcher is registered, making one first when none is (main thread only).
  static bool IsExist();
  // Runs the action during the next drain, on the main thread.
  static void Enqueue(std::function<void()> action);
  // Starts the routine on the registered dispatcher during the next drain.
  static void Enqueue(eng::Routine routine);
  // Entries waiting for the next drain.
  static int pending();

  bool dontDestroyOnLoad = true;  // the dispatcher that becomes the instance survives scene loads

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  static void ResetForTests();

 private:
  eng::Routine ActionWrapper(std::function<void()> action);
};

}  // namespace qvkit::ads
