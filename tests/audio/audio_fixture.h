// Shared set-up of the audio tests: a clean engine and mixer (silent: no device), the mixer's frame
// work installed, frames of 1/60 s, and clips made from plain tones.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/time.h"

class AudioTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  void SetUp() override { Reset(); }
  void TearDown() override {
    eng::Audio::Close();
    Reset();
  }
  static void Reset() {
    eng::Engine::Get().ResetForTests();
    eng::Audio::ResetForTests();
    eng::Audio::Install();
    eng::Time::SetTimeScale(1.0f);
    eng::Log::ResetForTests();
  }

  static void Frames(int n) {
    for (int i = 0; i < n; ++i) eng::Engine::Get().RunFrame(kFrame);
  }
  static void RunSeconds(float seconds) { Frames(static_cast<int>(std::lround(seconds * 60.0f))); }

  // A sine of `hz` at amplitude `amp`, `seconds` long.
  static std::shared_ptr<eng::AudioClip> Tone(const std::string& name, float seconds, float hz = 440.0f,
                                              float amp = 0.5f) {
    std::vector<float> s(static_cast<size_t>(std::lround(seconds * eng::AudioClip::kFrequency)));
    for (size_t i = 0; i < s.size(); ++i)
      s[i] = amp * std::sin(6.2831853f * hz * static_cast<float>(i) / eng::AudioClip::kFrequency);
    return eng::AudioClip::FromSamples(name, s);
  }

  // A source on a new object at (x, y).
  static eng::AudioSource* Source(const std::string& name, float x = 0.0f, float y = 0.0f) {
    eng::Object* o = eng::Object::Create(name);
    o->transform()->SetPosition({x, y, 0.0f});
    return o->AddComponent<eng::AudioSource>();
  }

  // Voices of this clip playing now.
  static std::vector<eng::AudioVoice> VoicesOf(const std::string& clip) {
    std::vector<eng::AudioVoice> out;
    for (const eng::AudioVoice& v : eng::Audio::Voices())
      if (v.clip == clip) out.push_back(v);
    return out;
  }
  static int Count(eng::AudioEvent::Kind kind, const std::string& clip = "") {
    return static_cast<int>(eng::Audio::Find(kind, clip).size());
  }
};
