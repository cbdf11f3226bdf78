/*
 * Turns the live world into JSON and writes it to a file. DumpWorld records the frame and scene,
 * walks each root object through the recursive DumpObject, and adds the audio history, which lets
 * a silent run be checked for what it played. It reads the world as it stands, so RunGuarded calls
 * WriteDump before shutting the engine down.
 */
#include "app/dump.h"

#include "engine/audio/audio.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

namespace app {

namespace {

nlohmann::json DumpObject(eng::Object* o) {
  nlohmann::json j;
  j["name"] = o->name();
  j["tag"] = o->tag();
  j["layer"] = o->layer();
  j["activeSelf"] = o->activeSelf();
  j["activeInHierarchy"] = o->activeInHierarchy();
  eng::Vector3 p = o->transform()->position();
  j["position"] = {p.x, p.y, p.z};
  // Created as an array explicitly: a default json value is null, and an object without components
  // would then print null instead of [].
  nlohmann::json comps = nlohmann::json::array();
  for (const auto& c : o->components()) comps.push_back(c->TypeName());
  j["components"] = std::move(comps);
  nlohmann::json kids = nlohmann::json::array();
  // Depth first, so a child's whole subtree is complete before its next sibling begins.
  for (eng::Transform* ch : o->transform()->children()) kids.push_back(DumpObject(ch->gameObject()));
  j["children"] = std::move(kids);
  return j;
}

}  // namespace

nlohmann::json DumpWorld() {
  nlohmann::json j;
  eng::World& w = eng::World::Get();
  j["frame"] = eng::Time::frameCount();
  j["scene"] = w.activeSceneName();
  j["sceneIndex"] = w.activeSceneIndex();
  nlohmann::json roots = nlohmann::json::array();
  for (eng::Object* r : w.roots()) roots.push_back(DumpObject(r));
  j["objects"] = std::move(roots);
  nlohmann::json audio;
  audio["device"] = eng::Audio::deviceOpen() ? eng::Audio::driverName() : "";
  nlohmann::json played = nlohmann::json::array();
  for (const eng::AudioEvent& e : eng::Audio::History())
    played.push_back({{"time", e.time}, {"frame", e.frame}, {"kind", eng::Audio::KindName(e.kind)}, {"source", e.source},
                      {"clip", e.clip}, {"gain", e.gain}, {"pan", e.pan}, {"loop", e.loop}});
  audio["events"] = std::move(played);
  j["audio"] = std::move(audio);
  return j;
}

bool WriteDump(const std::string& path) {
  // Replace invalid UTF-8 in names rather than throwing out of the dump.
  std::string text = DumpWorld().dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  text += '\n';
  if (!eng::File::WriteAllText(path, text)) {
    // The failure is both logged and returned; RunGuarded turns the false into exit code 1.
    eng::Log::Error("Cannot write the dump file " + path);
    return false;
  }
  return true;
}

}  // namespace app
