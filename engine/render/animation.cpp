// Keyframed clips, the state controller and the clip player.
#include "engine/render/animation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/render/sprite_renderer.h"

namespace eng {

namespace {

constexpr int kMaxPassesPerFrame = 8;

bool IsStepped(AnimProperty p) { return p == AnimProperty::Active || p == AnimProperty::Sprite; }

}  // namespace

// ---- clips ----

float AnimCurve::Evaluate(float t, bool step) const {
  if (keys.empty()) return 0.0f;
  if (t <= keys.front().time) return keys.front().value;
  // Past the two end checks t lies strictly between the first and last key times, so the search
  // below returns neither begin() nor end() and both neighbours exist.
  if (t >= keys.back().time) return keys.back().value;
  // First key after t; the one before it is at or before t.
  auto after = std::upper_bound(keys.begin(), keys.end(), t,
                                [](float v, const AnimKey& k) { return v < k.time; });
  const AnimKey& b = *after;
  const AnimKey& a = *(after - 1);
  if (step) return a.value;
  // With several keys at one time, a is the last of them, which gives a clean jump. Keys in time
  // order make the span positive; the test keeps unsorted ones from dividing by zero.
  const float span = b.time - a.time;
  if (span <= 0.0f) return b.value;
  // Keys (0, -20) and (0.25, 20) at t = 0.1 give -20 + 40 * 0.4 = -4.
  return a.value + (b.value - a.value) * ((t - a.time) / span);
}

void AnimClip::Sample(Transform* root, float t) const {
  if (!root) return;
  for (const AnimCurve& c : curves) {
    Transform* target = c.path.empty() ? root : root->Find(c.path);
    if (!target || c.keys.empty()) continue;
    const float v = c.Evaluate(t, IsStepped(c.property));
    // Read again for each curve, so an X curve and a Y curve on the same target add up instead of
    // undoing each other.
    Vector3 p = target->localPosition();
    Vector3 s = target->localScale();
    switch (c.property) {
      case AnimProperty::LocalPositionX: target->SetLocalPosition({v, p.y, p.z}); break;
      case AnimProperty::LocalPositionY: target->SetLocalPosition({p.x, v, p.z}); break;
      case AnimProperty::LocalRotationZ: {
        Vector3 e = target->localEulerAngles();
        target->SetLocalEulerAngles({e.x, e.y, v});
        break;
      }
      case AnimProperty::LocalScaleX: target->SetLocalScale({v, s.y, s.z}); break;
      case AnimProperty::LocalScaleY: target->SetLocalScale({s.x, v, s.z}); break;
      case AnimProperty::Active: target->gameObject()->SetActive(v > 0.5f); break;
      case AnimProperty::ColorR:
      case AnimProperty::ColorG:
      case AnimProperty::ColorB:
      case AnimProperty::ColorA: {
        auto* sr = target->gameObject()->GetComponent<SpriteRenderer>();
        if (!sr) break;
        if (c.property == AnimProperty::ColorR) sr->color.r = v;
        if (c.property == AnimProperty::ColorG) sr->color.g = v;
        if (c.property == AnimProperty::ColorB) sr->color.b = v;
        if (c.property == AnimProperty::ColorA) sr->color.a = v;
        break;
      }
      case AnimProperty::Sprite: {
        auto* sr = target->gameObject()->GetComponent<SpriteRenderer>();
        const long i = std::lround(v);
        if (sr && i >= 0 && i < static_cast<long>(c.sprites.size())) sr->sprite = c.sprites[static_cast<size_t>(i)];
        break;
      }
    }
  }
}

// ---- the controller ----

void AnimationController::AddState(AnimClip clip) { states_.push_back(std::move(clip)); }

void AnimationController::AddTransition(std::string from, std::string trigger, std::string to) {
  transitions_.push_back({std::move(from), std::move(trigger), std::move(to)});
}

// The first of several states with one name wins. The pointer goes into states_, so a later
// AddState may invalidate it.
const AnimClip* AnimationController::Find(const std::string& state) const {
  for (const AnimClip& c : states_)
    if (c.name == state) return &c;
  return nullptr;
}

bool AnimationController::HasState(const std::string& state) const { return Find(state) != nullptr; }

// Samples time 0 at once, so the new pose shows without waiting for the next Update.
void AnimationController::Enter(const std::string& state) {
  const AnimClip* clip = Find(state);
  if (!clip) return;
  current_ = state;
  time_ = 0.0f;
  clip->Sample(transform(), 0.0f);
}

void AnimationController::Play(const std::string& state) {
  calls_.push_back("Play:" + state);
  if (state == current_) return;
  Enter(state);
}

void AnimationController::SetTrigger(const std::string& trigger) {
  calls_.push_back("Trigger:" + trigger);
  for (const Transition& t : transitions_) {
    // Transitions are tried in the order they were added, passing over one that leads to an
    // unknown state. Unlike Play, a transition back to the current state restarts it.
    if (t.trigger != trigger || (!t.from.empty() && t.from != current_)) continue;
    if (!HasState(t.to)) continue;
    Enter(t.to);
    return;
  }
}

void AnimationController::OnEnable() {
  // A state entered earlier survives a disable, so enabling again resumes it at its old time.
  if (!current_.empty()) return;
  if (!defaultState.empty())
    Enter(defaultState);
  else if (!states_.empty())
    Enter(states_.front().name);
}

void AnimationController::Update() {
  // Covers states added after the component was enabled, when OnEnable had nothing to enter.
  if (current_.empty()) OnEnable();
  const AnimClip* clip = Find(current_);
  if (!clip) return;
  time_ += Time::deltaTime() * std::max(0.0f, clip->speed);
  if (clip->length <= 0.0f) {
    time_ = 0.0f;
  } else if (clip->loop) {
    time_ = std::fmod(time_, clip->length);
  } else {
    time_ = std::min(time_, clip->length);
  }
  clip->Sample(transform(), time_);
}

// ---- the clip player ----

void ClipPlayer::RegisterOperation(const std::string& name, Operation op) { operations_[name] = std::move(op); }

void ClipPlayer::UnregisterOperation(const std::string& name) { operations_.erase(name); }

const AnimClip* ClipPlayer::current() const {
  if (current_ < 0 || current_ >= static_cast<int>(clips.size())) return nullptr;
  return &clips[static_cast<size_t>(current_)];
}

bool ClipPlayer::IsPlaying(const std::string& name) const {
  const AnimClip* c = current();
  return playing_ && c && c->name == name;
}

bool ClipPlayer::StartClip(int index) {
  if (index < 0 || index >= static_cast<int>(clips.size())) return false;
  current_ = index;
  time_ = 0.0f;
  playing_ = true;
  // Tells a FireEvents further up the stack that its clip is no longer the one playing.
  // pendingStart_ leaves events at time 0 to the next Update, so no operation runs inside Play.
  ++generation_;
  clips[static_cast<size_t>(index)].Sample(transform(), 0.0f);
  pendingStart_ = true;
  return true;
}

bool ClipPlayer::Play() { return StartClip(defaultClip); }

bool ClipPlayer::Play(int index) { return StartClip(index); }

bool ClipPlayer::Play(const std::string& name) {
  for (size_t i = 0; i < clips.size(); ++i)
    if (clips[i].name == name) return StartClip(static_cast<int>(i));
  return false;
}

void ClipPlayer::Stop() {
  playing_ = false;
  ++generation_;
}

void ClipPlayer::OnEnable() {
  if (playAutomatically) Play();
}

// Leaving out from keeps an event on a frame boundary from firing twice: at 0.2 it fires in (0.1,
// 0.2] and not in (0.2, 0.3]. Events run in list order, not sorted by time.
bool ClipPlayer::FireEvents(const AnimClip& clip, float from, float to, bool includeFrom) {
  const uint64_t generation = generation_;
  for (const AnimEvent& e : clip.events) {
    const bool after = includeFrom ? e.time >= from : e.time > from;
    if (!after || e.time > to) continue;
    auto it = operations_.find(e.operation);
    if (it == operations_.end() || !it->second) continue;
    // Copied: the operation may register or drop operations of its own.
    Operation op = it->second;
    op();
    // The operation started or stopped a clip: this pass is over.
    if (generation != generation_) return false;
  }
  return true;
}

void ClipPlayer::Update() {
  if (!playing_) return;
  const AnimClip* clip = current();
  if (!clip) {
    playing_ = false;
    return;
  }
  // Copied: an operation may change the clip list.
  const AnimClip c = *clip;
  const float from = time_;
  bool includeFrom = pendingStart_;
  // Cleared before any operation runs, so a clip that an operation starts keeps its own flag for
  // the next update.
  pendingStart_ = false;
  float to = from + Time::deltaTime() * std::max(0.0f, c.speed);
  if (c.length <= 0.0f || !c.loop) {
    const float end = std::max(0.0f, c.length);
    const bool over = to >= end;
    to = std::min(to, end);
    // Time and pose are set before the events: operations see the new state, and one that starts
    // another clip does not have its time overwritten.
    time_ = to;
    c.Sample(transform(), to);
    if (!FireEvents(c, from, to, includeFrom)) return;
    // The clip still counts as playing while its last events run. An operation that started
    // another clip has already returned above, so this cannot stop it.
    if (over) playing_ = false;
    return;
  }
  // A looping clip: every pass it completes this frame fires its events once (a clip far
  // shorter than the frame skips the passes beyond the first few).
  float start = from;
  int passes = 0;
  // Length 0.5, from 0.4, to 1.1: fires (0.4, 0.5], then [0, 0.5], and leaves 0.1 for the final
  // call below to cover [0, 0.1].
  while (to >= c.length) {
    if (!FireEvents(c, start, c.length, includeFrom)) return;
    to -= c.length;
    // At the cap the remainder drops the whole passes left: a 0.1 s clip with to = 1.25 is down to
    // 0.45 after eight passes, then 0.05, which ends the loop.
    if (++passes >= kMaxPassesPerFrame) to = std::fmod(to, c.length);
    start = 0.0f;
    includeFrom = true;
  }
  time_ = to;
  c.Sample(transform(), to);
  FireEvents(c, start, to, includeFrom);
}

}  // namespace eng
