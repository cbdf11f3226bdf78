// Digest, cipher and encoding for the save files, on OpenSSL libcrypto. The cipher is 2-key
// Triple-DES (EDE) in ECB mode with PKCS#7 padding: it deters casual edits of a save, it does not
// protect it (no integrity check, a key any copy of the game holds). Byte strings in and out.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace eng::Crypto {

std::array<uint8_t, 16> Md5(std::string_view bytes);
// Lower-case hex of the digest ("900150983cd24fb0d6963f7d28e17f72" for "abc").
std::string Md5Hex(std::string_view bytes);

// key16: exactly 16 bytes (K1 then K2). nullopt (logged) for a wrong key size or a library failure.
std::optional<std::string> TripleDesEncrypt(std::string_view key16, std::string_view plain);
// nullopt for a wrong key size, a length that is not a whole number of blocks or bad padding
// (which is what a wrong key usually gives); not logged, as a bad file is the caller's to report.
std::optional<std::string> TripleDesDecrypt(std::string_view key16, std::string_view cipher);

// Standard alphabet with '=' padding, no line breaks.
std::string Base64Encode(std::string_view bytes);
// Strict: only the standard alphabet, a length that is a multiple of 4, at most two '=' at the
// very end, unused bits zero; no white space. nullopt otherwise.
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace eng::Crypto
