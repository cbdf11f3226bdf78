// The save-file reader on any bytes. The first byte picks the layer: the file as it is on disk, or
// the inner text enciphered as the game would (so the JSON reader is reached without breaking the
// cipher). A record that reads must write back to a file that reads to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "game/framework/hash_lib.h"
#include "game/framework/runtime_storage_data.h"

namespace {

template <class T>
void RoundTrip(std::string_view file) {
  std::string problem;
  auto record = RuntimeStorageData::DecodeText<T>(file, &problem);
  if (!record) return;
  const std::string json = eng::ToJsonCompact(*record);
  auto again = HashLib::EncryptAndDeviceID(HashLib::Base64Encode(json));
  if (!again) std::abort();
  auto back = RuntimeStorageData::DecodeText<T>(*again, &problem);
  if (!back || eng::ToJsonCompact(*back) != json) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    eng::Log::SetStderr(false);
    return true;
  }();
  (void)quiet;
  if (size == 0) return 0;
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string file(rest);
  if (data[0] & 1) {
    auto c = HashLib::EncryptAndDeviceID(data[0] & 2 ? std::string(rest) : HashLib::Base64Encode(rest));
    if (!c) return 0;
    file = *c;
  }
  RoundTrip<PlayerSerializable>(file);
  RoundTrip<SoundSerializable>(file);
  return 0;
}
