/*
 * Derives both the names and the contents of saves from one pass phrase. Names pass through string
 * joining, MD5 and decimal digits; contents pass through the cipher and then Base64, and are read
 * back in the opposite order. Changing the phrase changes the names and the key together, so
 * earlier saves would be neither found nor decrypted.
 */
#include "game/framework/hash_lib.h"

#include "engine/core/build_config.h"
#include "engine/core/crypto.h"
#include "engine/core/log.h"

std::string_view HashLib::PassPhrase() { return RAGYARD_SAVE_PASSPHRASE; }

std::string HashLib::Key() {
  auto d = eng::Crypto::Md5(PassPhrase());
  // The raw digest may hold zero bytes, so the length is passed explicitly.
  return std::string(reinterpret_cast<const char*>(d.data()), d.size());
}

std::string HashLib::Base64Encode(std::string_view text) { return eng::Crypto::Base64Encode(text); }

std::optional<std::string> HashLib::Base64Decode(std::string_view text) { return eng::Crypto::Base64Decode(text); }

std::string HashLib::BytesToString(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 3);
  // The inner cast keeps bytes above 127 positive where char is signed: 0xFF gives "255", not
  // "4294967295".
  for (char c : bytes) out += std::to_string(static_cast<unsigned>(static_cast<unsigned char>(c)));
  return out;
}

std::string HashLib::GetHashString(std::string_view text) {
  auto d = eng::Crypto::Md5(text);
  return BytesToString(std::string_view(reinterpret_cast<const char*>(d.data()), d.size()));
}

std::string HashLib::GetHashStringAndDeviceID(std::string_view text) {
  return GetHashString(OptimizeComponent::GetStringOptimize({PassPhrase(), text}));
}

std::optional<std::string> HashLib::EncryptAndDeviceID(std::string_view text) {
  auto cipher = eng::Crypto::TripleDesEncrypt(Key(), text);
  if (!cipher) return std::nullopt;
  return eng::Crypto::Base64Encode(*cipher);
}

std::optional<std::string> HashLib::DecryptAndDeviceID(std::string_view cipher) {
  auto bytes = eng::Crypto::Base64Decode(cipher);
  if (!bytes) return std::nullopt;
  return eng::Crypto::TripleDesDecrypt(Key(), *bytes);
}

bool HashLib::VerifyMd5Hash(std::string_view input, std::string_view hash) {
  // The hash must be in the decimal form of GetHashString; the usual hexadecimal spelling of the
  // same digest does not match.
  return eng::EqualsIgnoreCase(GetHashString(input), hash);
}

std::string OptimizeComponent::GetStringOptimize(std::initializer_list<std::string_view> pieces) {
  // The buffer is emptied before the pieces are read, so no piece may be a view into it. The
  // caller gets a copy, which later joins leave alone.
  _stringBuilderOS.clear();
  for (std::string_view p : pieces) _stringBuilderOS.append(p);
  return _stringBuilderOS;
}

std::string OptimizeComponent::AddStringOptimize(std::string_view a, std::string_view b) {
  _stringBuilderOS.clear();
  _stringBuilderOS.append(a).append(", ").append(b);
  return _stringBuilderOS;
}

std::string OptimizeComponent::AddString(std::string_view a, std::string_view b) {
  _stringBuilderOS.clear();
  _stringBuilderOS.append(a).append(b);
  return _stringBuilderOS;
}
