// HashLib: file names and content cipher of the save files. File names are the MD5 of the pass
// phrase followed by a base name, written as the 16 digest bytes in unpadded decimal; contents are
// 2-key Triple-DES (ECB, PKCS#7, key = MD5 of the pass phrase) as Base64. The pass phrase is a
// build setting (RAGYARD_SAVE_PASSPHRASE); it is never logged. OptimizeComponent joins texts on one
// shared buffer. Main thread only: the buffer is shared.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/text.h"

class HashLib {
 public:
  // Base64 of the text's bytes (UTF-8).
  static std::string Base64Encode(std::string_view text);
  // The decoded bytes as text; nullopt for text that is not strict Base64.
  static std::optional<std::string> Base64Decode(std::string_view text);
  // MD5 of the text's bytes, written by BytesToString.
  static std::string GetHashString(std::string_view text);
  // Each byte as an unsigned decimal number, no separator (0, 255, 10 -> "025510").
  static std::string BytesToString(std::string_view bytes);
  // GetHashString(pass phrase + text); no device identifier enters it.
  static std::string GetHashStringAndDeviceID(std::string_view text);
  // Triple-DES of the text as Base64; nullopt (logged) when the cipher fails.
  static std::optional<std::string> EncryptAndDeviceID(std::string_view text);
  // The inverse; nullopt for bad Base64, a wrong key or bad padding.
  static std::optional<std::string> DecryptAndDeviceID(std::string_view cipher);
  // GetHashString(input) equals hash, ignoring case.
  static bool VerifyMd5Hash(std::string_view input, std::string_view hash);

  // The 16-byte key: MD5 of the pass phrase.
  static std::string Key();
  static std::string_view PassPhrase();
};

class OptimizeComponent {
 public:
  // The pieces' texts joined in order.
  static std::string GetStringOptimize(std::initializer_list<std::string_view> pieces);
  template <class... Pieces>
  static std::string GetStringOptimizeObjects(const Pieces&... pieces) {
    _stringBuilderOS.clear();
    (_stringBuilderOS.append(eng::Format("{0}", pieces)), ...);
    return _stringBuilderOS;
  }
  // a + ", " + b
  static std::string AddStringOptimize(std::string_view a, std::string_view b);
  // a + b
  static std::string AddString(std::string_view a, std::string_view b);

  static inline std::string _stringBuilderOS;
};
