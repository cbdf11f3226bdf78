/*
 * Creates the sound and music players with a table row for each id, and hooks the click onto
 * buttons. Each builder attaches its component to an inactive object, sets the sources and rows,
 * and only then activates it, so the component starts with a complete table. Rows and buttons take
 * their clips from the shared recipe clips.
 */
#include "game/content/sound_table.h"

#include "engine/audio/audio_source.h"
#include "engine/ui/selectable.h"
#include "game/content/sound_recipes.h"
#include "game/framework/sound_manager.h"

namespace content {

SoundManager* BuildSoundManager() {
  eng::Object* o = eng::Object::Create("SoundManager");
  auto* normal = eng::Object::Create("AudioSourceNormal", o)->AddComponent<eng::AudioSource>();
  normal->set_loop(true);
  auto* special = eng::Object::Create("AudioSourceSpecial", o)->AddComponent<eng::AudioSource>();
  // The table is read when the manager is made, so it goes in before the component.
  o->SetActive(false);
  auto* manager = o->AddComponent<SoundManager>();
  manager->audioSourceNormal = normal;
  manager->audioSourceSpecial = special;
  // The cast from index to id needs the ids to run from 0 without gaps.
  for (int i = 0; i < kSoundCount; ++i) manager->sounds.push_back({static_cast<Sound>(i), SoundClip(static_cast<Sound>(i))});
  o->SetActive(true);
  return manager;
}

MusicManager* BuildMusicManager() {
  eng::Object* o = eng::Object::Create("MusicManager");
  auto* source = o->AddComponent<eng::AudioSource>();
  source->set_loop(true);
  o->SetActive(false);
  auto* manager = o->AddComponent<MusicManager>();
  manager->audioSource = source;
  for (int i = 0; i < kMusicCount; ++i) manager->musics.push_back({static_cast<Music>(i), MusicClip(static_cast<Music>(i))});
  o->SetActive(true);
  // A duplicate removed itself while it was made.
  return MusicManager::Current();
}

eng::Button* WithClickSound(eng::Button* button) {
  // A null button passes straight through.
  if (button) button->gameObject()->AddComponent<SoundButton>()->_audio = SoundClip(Sound::Click);
  return button;
}

}  // namespace content
