// The stored-settings reader on any bytes, through the real file: load, read a few keys, set one
// (which writes the file back), load again. What was set must read back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "engine/core/settings.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path folder = [] {
    eng::Log::SetStderr(false);
    fs::path f = fs::temp_directory_path() / ("ragyard-fuzz-settings-" + std::to_string(::getpid()));
    fs::create_directories(f);
    return f;
  }();
  const fs::path file = folder / "settings.json";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  eng::Settings::ResetForTests(file.string());
  (void)eng::Settings::GetInt("Data");
  (void)eng::Settings::GetFloat("VolumeNormal");
  (void)eng::Settings::GetString("Language");
  eng::Settings::SetInt("FuzzKey", static_cast<int>(size));
  eng::Settings::Load();
  if (eng::Settings::GetInt("FuzzKey", -1) != static_cast<int>(size)) std::abort();
  // What was kept aside must not pile up over millions of runs.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.path().filename() != "settings.json") fs::remove(e.path(), ec);
  return 0;
}
