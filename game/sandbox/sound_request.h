// SoundRequest: the fire-and-forget door through which the sandbox asks for a sound before the
// sound player exists. Callers never wait for a result; until a player installs its handler the
// requests are dropped. Ids are the game's sound table numbers.
#pragma once

#include <functional>

struct SoundRequest {
  // The two sounds the arena and the spawn system ask for (sound table ids).
  static constexpr int Spawned = 0;
  static constexpr int Wall = 13;

  // Installed by the sound player: plays the sound once at this volume.
  static inline std::function<void(int soundId, float volume)> handler;
  // Requests made so far (tests read it to see a sound was asked for).
  static inline int requestCount = 0;
  static inline int lastSound = -1;

  static void Play(int soundId, float volume) {
    ++requestCount;
    lastSound = soundId;
    if (handler) handler(soundId, volume);
  }
  static void ResetForTests() {
    handler = nullptr;
    requestCount = 0;
    lastSound = -1;
  }
};
