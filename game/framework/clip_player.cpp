/*
 * Drives one clip at a time: Play selects a clip and poses it at time 0, then each Update advances
 * the clock and calls the pose until a one-shot reaches its length.
 */
#include "game/framework/clip_player.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"

const ClipPlayer::Clip* ClipPlayer::GetAnimationByIndex(int index) const {
  if (index < 0 || index >= static_cast<int>(clips.size())) return nullptr;
  return &clips[static_cast<size_t>(index)];
}

bool ClipPlayer::Play(std::string_view name) {
  for (size_t i = 0; i < clips.size(); ++i) {
    if (clips[i].name != name) continue;
    playing_ = static_cast<int>(i);
    time_ = 0.0f;
    if (clips[i].pose) clips[i].pose(0.0f);
    return true;
  }
  eng::Log::Warning("[ClipPlayer] no clip named " + std::string(name));
  return false;
}

void ClipPlayer::Update() {
  if (playing_ < 0) return;
  const Clip& c = clips[static_cast<size_t>(playing_)];
  time_ += eng::Time::deltaTime();
  float t = time_;
  // A clip without length is posed at 0; unless it loops, it also ends on its first Update.
  if (c.length <= 0.0f) {
    t = 0.0f;
  } else if (c.loop) {
    // A 2 s loop at time 5 s poses at 1 s; time_ itself is never wrapped.
    t = std::fmod(time_, c.length);
  } else if (time_ >= c.length) {
    t = c.length;
  }
  if (c.pose) c.pose(t);
  // A finished one-shot holds its last pose.
  if (!c.loop && time_ >= c.length) playing_ = -1;
}
