// Keyframed animation: clips that write values on an object's descendants over time, the
// controller that plays one named state at a time and moves between states on triggers, and the
// clip player that plays its ordered clips by name or index and calls named operations at the
// events a clip crosses. Both run on game time (they stop with the time scale at 0) in the
// per-frame update. Main thread only.
//
//   AnimClip walk{.name = "MoveRight", .length = 0.5f, .loop = true};
//   walk.curves.push_back({"leg", AnimProperty::LocalRotationZ, {{0, -20}, {0.25f, 20}, {0.5f, -20}}});
//   animator->AddState(std::move(walk));
//   animator->AddTransition("MoveRight", "None", "Idle");
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/sprite.h"

namespace eng {

// What a curve writes. Floats interpolate linearly between keys; Active (on above 0.5) and Sprite
// (the key value indexes the curve's sprites) step to the key at or before the time.
enum class AnimProperty {
  LocalPositionX, LocalPositionY, LocalRotationZ, LocalScaleX, LocalScaleY,
  Active, ColorR, ColorG, ColorB, ColorA, Sprite,
};

struct AnimKey {
  float time = 0.0f;
  float value = 0.0f;
};

struct AnimCurve {
  // Descendant of the animated object by a path of direct children ("a/b"); empty: the object.
  std::string path;
  AnimProperty property = AnimProperty::LocalPositionX;
  std::vector<AnimKey> keys;  // in time order
  std::vector<std::shared_ptr<Sprite>> sprites;  // for Sprite curves

  // The value at time t: the first key before the first, the last after the last.
  float Evaluate(float t, bool step) const;
};

struct AnimEvent {
  float time = 0.0f;
  std::string operation;
};

struct AnimClip {
  std::string name;
  float length = 1.0f;  // seconds of one pass
  bool loop = false;    // a once clip holds its end keys when it is over
  float speed = 1.0f;
  std::vector<AnimCurve> curves;
  std::vector<AnimEvent> events;

  // Writes every curve's value at time t under root (a missing path is skipped).
  void Sample(Transform* root, float t) const;
};

// Plays one named state at a time. Triggers move between states along the transitions that start
// at the current state (or at any state); a trigger no transition takes is dropped.
class AnimationController : public Component {
 public:
  std::string TypeName() const override { return "AnimationController"; }

  // The state the controller starts in (the first added when empty).
  std::string defaultState;

  void AddState(AnimClip clip);
  // from "" leaves any state.
  void AddTransition(std::string from, std::string trigger, std::string to);
  bool HasState(const std::string& state) const;

  // Starts the state from its beginning. The current state goes on undisturbed, so a caller may
  // ask for it every step; an unknown state changes nothing.
  void Play(const std::string& state);
  // Takes the first transition out of the current state with this trigger.
  void SetTrigger(const std::string& trigger);

  const std::string& currentState() const { return current_; }
  float stateTime() const { return time_; }
  // Every Play and SetTrigger call, as "Play:<state>" and "Trigger:<name>", oldest first.
  const std::vector<std::string>& calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }

  void OnEnable() override;
  void Update() override;

 private:
  struct Transition {
    std::string from, trigger, to;
  };
  const AnimClip* Find(const std::string& state) const;
  void Enter(const std::string& state);

  std::vector<AnimClip> states_;
  std::vector<Transition> transitions_;
  std::string current_;
  float time_ = 0.0f;
  std::vector<std::string> calls_;
};

// Plays the clips of an object: one at a time, by name or by index, each at its own speed. The
// object's components register the operations the clips' events name.
class ClipPlayer : public Component {
 public:
  using Operation = std::function<void()>;

  std::string TypeName() const override { return "ClipPlayer"; }

  std::vector<AnimClip> clips;  // in order
  int defaultClip = 0;          // index into clips
  bool playAutomatically = true;  // the default clip starts whenever the player is enabled

  // Adds or replaces the operation events with this name call.
  void RegisterOperation(const std::string& name, Operation op);
  void UnregisterOperation(const std::string& name);

  // Each starts its clip from 0 and stops whichever played; false when there is no such clip.
  bool Play();
  bool Play(const std::string& name);
  bool Play(int index);
  void Stop();
  bool IsPlaying() const { return playing_; }
  bool IsPlaying(const std::string& name) const;
  // The clip playing or last played (nullptr: none yet).
  const AnimClip* current() const;
  float time() const { return time_; }

  void OnEnable() override;
  void Update() override;

 private:
  // Calls the operations of the events in (from, to] ([from, to] with includeFrom); false when an
  // operation started or stopped a clip, which ends this pass.
  bool FireEvents(const AnimClip& clip, float from, float to, bool includeFrom);
  bool StartClip(int index);

  std::map<std::string, Operation> operations_;
  int current_ = -1;
  float time_ = 0.0f;
  bool playing_ = false;
  bool pendingStart_ = false;  // the next update also fires the events at the start time
  uint64_t generation_ = 0;    // moves on at every start and stop
};

}  // namespace eng
