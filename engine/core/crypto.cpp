/*
 * Wraps OpenSSL's EVP interface for the digest and the cipher, and does Base64 by hand. Encryption
 * and decryption share Run, which creates a new context per call, so no cipher state passes from
 * one call to the next. Cipher and decoding failures come back as nullopt, while a failed digest
 * is logged once and gives sixteen zero bytes, which Md5Hex turns into 32 '0' characters.
 */
#include "engine/core/crypto.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <memory>
#include <mutex>

#include "engine/core/log.h"

namespace eng::Crypto {

namespace {

// Lets the unique_ptr free the context on each early return in Run.
struct CtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

// Two-key Triple-DES sits in OpenSSL 3's default provider (only single DES moved to "legacy").
// Should a build of the library have moved it too, load the legacy provider once and retry.
void LoadLegacyProviderOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    OSSL_PROVIDER_load(nullptr, "legacy");
    // Loading a provider explicitly stops OpenSSL from loading the default one by itself, so it
    // has to be named here too.
    OSSL_PROVIDER_load(nullptr, "default");
  });
}

std::optional<std::string> Run(std::string_view key16, std::string_view in, bool encrypt) {
  if (key16.size() != 16) {
    Log::Error("Triple-DES needs a 16-byte key, got " + std::to_string(key16.size()));
    return std::nullopt;
  }
  // EVP lengths are ints; the margin of 16 keeps the padded output length within an int as well.
  if (in.size() > static_cast<size_t>(INT32_MAX) - 16) return std::nullopt;
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return std::nullopt;
  const auto* key = reinterpret_cast<const unsigned char*>(key16.data());
  int ok = EVP_CipherInit_ex(ctx.get(), EVP_des_ede_ecb(), nullptr, key, nullptr, encrypt ? 1 : 0);
  if (ok != 1) {
    LoadLegacyProviderOnce();
    ok = EVP_CipherInit_ex(ctx.get(), EVP_des_ede_ecb(), nullptr, key, nullptr, encrypt ? 1 : 0);
  }
  if (ok != 1) {
    Log::LogOnce(LogLevel::Error, "crypto-3des", "Triple-DES is not available in this OpenSSL");
    return std::nullopt;
  }
  // Padding adds 1 to 8 bytes, so 8 bytes of input encrypt to 16 and empty input to 8. The 16
  // spare bytes in out cover this.
  EVP_CIPHER_CTX_set_padding(ctx.get(), 1);
  std::string out(in.size() + 16, '\0');
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  int n1 = 0, n2 = 0;
  if (EVP_CipherUpdate(ctx.get(), o, &n1, reinterpret_cast<const unsigned char*>(in.data()),
                       static_cast<int>(in.size())) != 1)
    return std::nullopt;
  // Final writes after the n1 bytes already produced: when decrypting, Update holds back the last
  // block until its padding can be checked here.
  if (EVP_CipherFinal_ex(ctx.get(), o + n1, &n2) != 1) return std::nullopt;  // bad padding
  out.resize(static_cast<size_t>(n1 + n2));
  return out;
}

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::array<uint8_t, 16> Md5(std::string_view bytes) {
  std::array<uint8_t, 16> d{};
  unsigned int len = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), d.data(), &len, EVP_md5(), nullptr) != 1 || len != 16) {
    Log::LogOnce(LogLevel::Error, "crypto-md5", "MD5 is not available in this OpenSSL");
    d.fill(0);
  }
  return d;
}

std::string Md5Hex(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string s;
  for (uint8_t b : Md5(bytes)) {
    s += kHex[b >> 4];
    s += kHex[b & 15];
  }
  return s;
}

std::optional<std::string> TripleDesEncrypt(std::string_view key16, std::string_view plain) {
  return Run(key16, plain, true);
}

std::optional<std::string> TripleDesDecrypt(std::string_view key16, std::string_view cipher) {
  // Padded cipher text is never empty and comes in 8-byte blocks, so other lengths fail quietly
  // here. A key of the wrong size passes this test and is logged by Run.
  if (key16.size() == 16 && (cipher.empty() || cipher.size() % 8 != 0)) return std::nullopt;
  return Run(key16, cipher, false);
}

std::string Base64Encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  auto at = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[k])); };
  for (; i + 3 <= bytes.size(); i += 3) {
    // Three bytes form 24 bits, cut into four 6-bit indexes from the top: "Man" is 0x4D616E and
    // gives "TWFu".
    uint32_t v = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  size_t rest = bytes.size() - i;
  // A single leftover byte fills two characters, the second padded with zero bits: "M" gives
  // "TQ==".
  if (rest == 1) {
    uint32_t v = at(i) << 16;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (rest == 2) {
    uint32_t v = at(i) << 16 | at(i + 1) << 8;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
  // Empty text passes and decodes to an empty string, not nullopt.
  if (text.size() % 4 != 0) return std::nullopt;
  size_t pad = 0;
  if (!text.empty() && text.back() == '=') pad = (text.size() >= 2 && text[text.size() - 2] == '=') ? 2 : 1;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int s[4];
    for (int k = 0; k < 4; ++k) {
      size_t pos = i + static_cast<size_t>(k);
      // Only the final one or two positions counted in pad may skip Sextet, so an '=' elsewhere is
      // rejected.
      if (last && pos >= text.size() - pad) {
        s[k] = 0;  // padding
      } else {
        s[k] = Sextet(text[pos]);
        if (s[k] < 0) return std::nullopt;  // a stray '=', white space or any other byte
      }
    }
    uint32_t v = static_cast<uint32_t>(s[0]) << 18 | static_cast<uint32_t>(s[1]) << 12 |
                 static_cast<uint32_t>(s[2]) << 6 | static_cast<uint32_t>(s[3]);
    size_t bytes = last ? 3 - pad : 3;
    // Bits beyond the last byte must be zero: one text per byte string.
    if (last && pad == 1 && (v & 0xFF) != 0) return std::nullopt;
    // "TQ==" gives v = 0x4D0000 and passes; "TR==" gives 0x4D1000 and is refused, though its first
    // byte is the same.
    if (last && pad == 2 && (v & 0xFFFF) != 0) return std::nullopt;
    out += static_cast<char>((v >> 16) & 0xFF);
    if (bytes > 1) out += static_cast<char>((v >> 8) & 0xFF);
    if (bytes > 2) out += static_cast<char>(v & 0xFF);
  }
  return out;
}

}  // namespace eng::Crypto
