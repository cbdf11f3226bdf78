// ClipPlayer: a small player of named clips for procedural looks. A clip is a length, a loop flag
// and a pose function of the clip's time that moves the object's children; the clips keep the
// order they were added in, so they can be found by index as well as by name. Game time.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"

class ClipPlayer : public eng::Component {
 public:
  struct Clip {
    std::string name;
    float length = 1.0f;  // seconds
    bool loop = false;
    std::function<void(float t)> pose;  // t in [0, length]
  };

  std::string TypeName() const override { return "ClipPlayer"; }

  std::vector<Clip> clips;

  // The clip at this index in order; nullptr past the end.
  const Clip* GetAnimationByIndex(int index) const;
  // Plays the named clip from its start; an unknown name plays nothing (logged).
  bool Play(std::string_view name);
  // The clip now playing ("" when none) and its time.
  std::string_view playing() const { return playing_ < 0 ? std::string_view{} : std::string_view(clips[static_cast<size_t>(playing_)].name); }
  float time() const { return time_; }
  bool isPlaying() const { return playing_ >= 0; }

  void Update() override;

 private:
  int playing_ = -1;
  float time_ = 0.0f;
};
