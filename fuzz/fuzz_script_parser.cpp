// The --script parser on any text: it either reads the script or names the line it refuses.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  app::ScriptParseResult r = app::ParseScript(text, "fuzz.script");
  if (!r.ok && (r.errorLine < 1 || r.error.rfind("fuzz.script:", 0) != 0)) std::abort();
  if (r.ok)
    for (const auto& e : r.script.input)
      if (e.frame < 1) std::abort();
  return 0;
}
