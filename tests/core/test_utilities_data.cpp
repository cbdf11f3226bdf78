/*
 * Checks the data helpers, which are hashing, 2-key triple DES, Base64, JSON records and seeded
 * random numbers, against fixed answers, round trips and input they must refuse. The byte-level
 * results are compared as hex text through two small helpers, and one test compares them with the
 * openssl command line if it is installed. Refused crypto input gives an empty optional; refused
 * JSON gives false, an error text and an unchanged record. The random tests fix both the
 * generator's output and its mapping to ranges, since replays rely on the exact numbers.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/crypto.h"
#include "engine/core/json_record.h"
#include "engine/core/random.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// The loop variable is unsigned on purpose: a byte such as 0xa3 must give the indexes 10 and 3,
// while a signed char would be negative and index in front of the table.
std::string Hex(std::string_view bytes) {
  static constexpr char k[] = "0123456789abcdef";
  std::string s;
  for (unsigned char c : bytes) {
    s += k[c >> 4];
    s += k[c & 15];
  }
  return s;
}

// Takes two digits at a time, so "a3e4" becomes two bytes. A single digit left over at the end is
// ignored, and std::stoi throws if a pair does not start with a hex digit.
std::string Unhex(std::string_view hex) {
  std::string s;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) s += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return s;
}

// The shell's exit status is 0 only if it finds the program on the PATH; the output is thrown
// away.
bool HaveOpensslCli() { return std::system("command -v openssl >/dev/null 2>&1") == 0; }

// Reads the raw bytes, white space and line ends included. A file that cannot be opened reads as
// an empty string.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// ---- Crypto ----

TEST(UtilCrypto, Md5Vectors) {
  struct Case { const char* in; const char* hex; };
  // The 80 digits are longer than MD5's 64-byte block, so that case also covers carrying the state
  // from one block to the next.
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Case& c : cases) EXPECT_EQ(Crypto::Md5Hex(c.in), c.hex) << c.in;
  // The raw digest has the same byte order as the hex form: "abc" starts with 90 and ends with 72.
  auto d = Crypto::Md5("abc");
  EXPECT_EQ(d[0], 0x90);
  EXPECT_EQ(d[15], 0x72);
}

TEST(UtilCrypto, TripleDesKnownVectorAndRoundTrip) {
  // 32 hex digits give 16 bytes, which are the two 8-byte DES keys K1 and K2.
  const std::string key = Unhex("00112233445566778899aabbccddeeff");
  // Made with: printf hello | openssl enc -des-ede -K 00112233445566778899aabbccddeeff -nosalt
  auto c = Crypto::TripleDesEncrypt(key, "hello");
  ASSERT_TRUE(c);
  EXPECT_EQ(Hex(*c), "a3e4de706af97be7");

  // The lengths lie around the 8-byte block: 0 and 7 bytes become 8, 8 become 16 and 1000 become
  // 1008, since a full block gets a whole block of padding. The last text holds a zero byte and
  // needs its length given, or it would end up empty.
  for (std::string plain : {std::string(), std::string("1234567"), std::string("12345678"),
                            std::string(1000, 'z'), std::string("\0\x01\xff", 3)}) {
    auto enc = Crypto::TripleDesEncrypt(key, plain);
    ASSERT_TRUE(enc);
    // PKCS#7 always adds 1..8 bytes.
    EXPECT_EQ(enc->size(), (plain.size() / 8 + 1) * 8);
    EXPECT_EQ(Crypto::TripleDesDecrypt(key, *enc), plain);
  }
  // Both key halves matter: K1 == K2 would be single DES.
  std::string otherK2 = key;
  // Byte 15 belongs to K2. The bit is chosen with care: DES ignores the lowest bit of each key
  // byte, so flipping 0x01 would leave the cipher text the same.
  otherK2[15] ^= 0x10;
  EXPECT_NE(Crypto::TripleDesEncrypt(otherK2, "hello"), c);
}

TEST(UtilCrypto, TripleDesRefusesBadInput) {
  const std::string key = Unhex("0123456789abcdeffedcba9876543210");
  auto enc = *Crypto::TripleDesEncrypt(key, "some save text");
  EXPECT_EQ(Crypto::TripleDesEncrypt("short", "x"), std::nullopt);
  EXPECT_EQ(Crypto::TripleDesDecrypt("short", enc), std::nullopt);
  // Even an empty plain text encrypts to 8 bytes of padding, so empty cipher text cannot be
  // genuine. The same goes for a length that is no multiple of 8, as in the next check.
  EXPECT_EQ(Crypto::TripleDesDecrypt(key, ""), std::nullopt);
  EXPECT_EQ(Crypto::TripleDesDecrypt(key, enc.substr(0, enc.size() - 1)), std::nullopt);
  std::string wrongKey = key;
  wrongKey[0] ^= 0x55;
  auto wrong = Crypto::TripleDesDecrypt(wrongKey, enc);
  // A wrong key shows as bad padding nearly always; it never gives the plain text.
  EXPECT_NE(wrong, std::optional<std::string>("some save text"));
}

TEST(UtilCrypto, TripleDesMatchesOpensslCommandLine) {
  if (!HaveOpensslCli()) GTEST_SKIP() << "openssl command line not on PATH";
  const std::string keyHex = "6c85b2a1f0e4d39a17c2e8b45d0f9a36";
  const std::string key = Unhex(keyHex);
  // Holds letters of several UTF-8 bytes, so bytes above 0x7f pass through the cipher and Base64
  // as well.
  const std::string plain = R"({"Gold":1200,"Name":"Tiếng Việt"})";
  // The process id in the name keeps test runs at the same time from using each other's files.
  fs::path dir = fs::temp_directory_path() / ("ragyard-crypto-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string in = (dir / "in").string(), out = (dir / "out").string(), back = (dir / "back").string();
  {
    // The inner scope closes the stream, so all bytes are in the file before openssl opens it.
    std::ofstream f(in, std::ios::binary);
    f << plain;
  }
  // 2-key EDE in ECB is "des-ede" on the command line; no provider options needed with OpenSSL 3.
  std::string enc = "openssl enc -des-ede -K " + keyHex + " -nosalt -in " + in + " -out " + out + " 2>/dev/null";
  ASSERT_EQ(std::system(enc.c_str()), 0);
  EXPECT_EQ(Crypto::TripleDesEncrypt(key, plain), Slurp(out));

  {
    std::ofstream f(out, std::ios::binary | std::ios::trunc);
    // Now the other way round: our cipher text, decrypted by openssl. The added "!" makes the text
    // differ from the first half, so the file left over from there could not pass by chance.
    f << *Crypto::TripleDesEncrypt(key, plain + "!");
  }
  std::string dec = "openssl enc -d -des-ede -K " + keyHex + " -nosalt -in " + out + " -out " + back + " 2>/dev/null";
  ASSERT_EQ(std::system(dec.c_str()), 0);
  EXPECT_EQ(Slurp(back), plain + "!");

  // With -A openssl writes a single line. Without it the output would have line breaks, which our
  // encoder does not produce.
  std::string b64 = "openssl base64 -A -in " + in + " -out " + back + " 2>/dev/null";
  ASSERT_EQ(std::system(b64.c_str()), 0);
  EXPECT_EQ(Crypto::Base64Encode(plain), Slurp(back));
  fs::remove_all(dir);
}

TEST(UtilBase64, Vectors) {
  struct Case { const char* plain; const char* coded; };
  // Lengths from 0 to 6 go twice through the three endings: no padding, two pads and one pad.
  const Case cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Crypto::Base64Encode(c.plain), c.coded);
    EXPECT_EQ(Crypto::Base64Decode(c.coded), c.plain);
  }
  // All 256 byte values, zero among them, must survive the round trip.
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  EXPECT_EQ(Crypto::Base64Decode(Crypto::Base64Encode(all)), all);
  // The bits of fb ff split into 62, 63 and 60, which are '+', '/' and '8'. This covers the two
  // symbols in which the standard and the URL-safe alphabet differ.
  EXPECT_EQ(Crypto::Base64Encode("\xfb\xff"), "+/8=");
}

TEST(UtilBase64, StrictDecodeRefuses) {
  // Decoding is strict so that each byte string has just one accepted form. "Zg==" is "f"; "Zh=="
  // would give the same byte, but its last letter has a bit set that belongs to no output byte.
  // "Zm9=" fails for the same reason.
  const char* bad[] = {
      "Zg",          // length not a multiple of 4
      "Zg=",         // same
      "Z===",        // three pads
      "====",        // nothing but pads
      "Zm=v",        // pad in the middle
      "Zg==Zg==",    // pad before the end
      "Zm9v\n",      // line break
      "Zm9\nv",      // line break inside
      " Zm9v",       // white space
      "Zm9v YmFy",   // white space
      "-_==",        // URL-safe alphabet
      "Zm9v!A==",    // other byte
      "Zh==",        // unused bits set
      "Zm9=",        // unused bits set
      "Zm\x80v",     // high byte
  };
  for (const char* b : bad) EXPECT_EQ(Crypto::Base64Decode(b), std::nullopt) << '"' << b << '"';
  // Needs an explicit length: as a C string it would end after "Zm" and be refused for its length,
  // not for the zero byte.
  EXPECT_EQ(Crypto::Base64Decode(std::string_view("Zm\0v", 4)), std::nullopt);
}

// ---- JSON records ----

namespace util_json {

// Stored in JSON as its number, so C is written as 2, and a name such as "B" is refused on
// reading. Changing the order of the values would change the meaning of stored data.
enum class Kind { A, B, C };

// The defaults are not zero values, so a test can tell a field that kept its default from one that
// was cleared.
struct Inner {
  int a = 1;
  std::string s = "x";
  bool operator==(const Inner&) const = default;
};
ENG_JSON_RECORD(Inner, a, s)

struct Record {
  // The fields cover the kinds of value a record can hold: numbers, a flag, text, an enum, a small
  // integer, lists, a map and nested records, alone and in a list. Comparing whole records finds a
  // change in any of them.
  int gold = 0;
  float volume = 1.0f;
  double ratio = 0.5;
  bool on = false;
  std::string name = "n";
  Kind kind = Kind::A;
  std::vector<int> levels;
  std::vector<Inner> inners;
  Inner inner;
  uint8_t small = 0;
  std::map<std::string, int> counts;
  std::vector<float> floats;
  bool operator==(const Record&) const = default;
};
ENG_JSON_RECORD(Record, gold, volume, ratio, on, name, kind, levels, inners, inner, small, counts, floats)

struct One {
  int only = 3;
  bool operator==(const One&) const = default;
};
// The smallest use of the macro. A single field has no separating comma, and its output {"only":3}
// is checked below.
ENG_JSON_RECORD(One, only)

}  // namespace util_json

using util_json::Record;

TEST(UtilJsonRecord, WritesInDeclarationOrder) {
  Record r;
  r.gold = 5;
  // A float is written with the shortest digits that name it, so 0.1f appears as 0.1 and not as
  // 0.10000000149. The whole float 2.0 keeps its ".0" in the list.
  r.volume = 0.1f;
  r.ratio = 0.25;
  r.on = true;
  r.name = "Zed";
  r.kind = util_json::Kind::C;
  r.levels = {1, 2};
  r.inners = {{3, "y"}};
  r.counts = {{"k", 1}};
  r.floats = {1.1f, 2.0f};
  EXPECT_EQ(ToJsonCompact(r),
            R"({"gold":5,"volume":0.1,"ratio":0.25,"on":true,"name":"Zed","kind":2,"levels":[1,2],)"
            R"("inners":[{"a":3,"s":"y"}],"inner":{"a":1,"s":"x"},"small":0,"counts":{"k":1},"floats":[1.1,2.0]})");
  // Starts from the defaults, so the fields changed above can match only if they were really read
  // from the text.
  Record back;
  ASSERT_TRUE(FromJson(ToJsonCompact(r), back));
  EXPECT_EQ(back, r);
  EXPECT_EQ(ToJsonCompact(util_json::One{}), R"({"only":3})");
}

TEST(UtilJsonRecord, MissingKeysKeepDefaultsUnknownIgnored) {
  Record r;
  std::string err;
  // The unknown key holds a nested list and object, so a whole value has to be skipped, not just a
  // plain one. An object that is given only in part changes just the fields it names.
  ASSERT_TRUE(FromJson(R"({"gold":7,"unknown":[1,{"x":null}],"inner":{"s":"z","extra":1}})", r, &err)) << err;
  Record want;
  want.gold = 7;
  want.inner.s = "z";  // inner.a keeps its default
  EXPECT_EQ(r, want);
  Record empty;
  ASSERT_TRUE(FromJson("{}", empty));
  EXPECT_EQ(empty, Record{});
  // Whole numbers are fine for float fields.
  ASSERT_TRUE(FromJson(R"({"volume":2})", r));
  EXPECT_EQ(r.volume, 2.0f);
}

TEST(UtilJsonRecord, ErrorsAreFailuresAndLeaveTheRecordAlone) {
  // The first row is no object at all, broken, or followed by more text. The others hold one bad
  // field each: no conversion between text, numbers and flags, no fraction for an int, and no
  // number outside the field's type, such as 300 or -1 for a uint8_t or 1e300 for a float.
  const char* bad[] = {
      "[1,2]", "\"text\"", "null", "5", "", "{bad", "{\"gold\":1} trailing",
      R"({"gold":"5"})", R"({"gold":1.5})", R"({"gold":99999999999})", R"({"gold":true})",
      R"({"small":300})", R"({"small":-1})", R"({"on":1})", R"({"name":5})", R"({"kind":"B"})",
      R"({"levels":{}})", R"({"levels":[1,"a"]})", R"({"inner":5})", R"({"inners":[5]})",
      R"({"volume":1e300})", R"({"volume":"x"})", R"({"counts":[]})",
  };
  Record r;
  r.gold = 42;
  r.name = "kept";
  for (const char* b : bad) {
    // A fresh copy for each text shows any partial write. In {"levels":[1,"a"]} the first element
    // is fine, yet levels must stay empty when the second one fails.
    Record copy = r;
    std::string err;
    EXPECT_FALSE(FromJson(b, copy, &err)) << b;
    EXPECT_FALSE(err.empty()) << b;
    EXPECT_EQ(copy, r) << b;
  }
  std::string err;
  Record c;
  FromJson(R"({"gold":"5"})", c, &err);
  // The message names the field, so a bad file can be traced to its key.
  EXPECT_NE(err.find("gold"), std::string::npos) << err;
}

TEST(UtilJsonRecord, ValuesJsonCannotHold) {
  Record r;
  // JSON has no NaN or infinity, and 0xff never occurs in UTF-8. Writing such a record must still
  // give text that can be read.
  r.volume = std::numeric_limits<float>::quiet_NaN();
  r.ratio = std::numeric_limits<double>::infinity();
  r.name = "bad \xff utf8";
  std::string text = ToJsonCompact(r);  // no throw
  Record back;
  ASSERT_TRUE(FromJson(text, back)) << text;
  // The defaults are 1.0 and 0.5, so a result of 0 shows that the keys were present and read as
  // zero, not left out.
  EXPECT_EQ(back.volume, 0.0f);
  EXPECT_EQ(back.ratio, 0.0);
  // A plain cast of 0.1f to double gives about 0.10000000149. JsonFloat picks the double nearest
  // to the short decimal instead, and the cast back must still return the same float.
  EXPECT_EQ(JsonFloat(0.1f), 0.1);
  EXPECT_EQ(static_cast<float>(JsonFloat(1.0f / 3.0f)), 1.0f / 3.0f);
}

// ---- Random ----

TEST(UtilRandom, MappingEndsAreExact) {
  // Only the top 24 bits count, as many as a float holds exactly. So 1 << 40 is the first input
  // above 0, and taking 1 << 40 off the largest input is enough to fall below 1. Both ends can be
  // reached.
  EXPECT_EQ(RandomStream::UnitFromBits(0), 0.0f);
  EXPECT_EQ(RandomStream::UnitFromBits(~0ull), 1.0f);
  EXPECT_EQ(RandomStream::UnitFromBits((1ull << 40) - 1), 0.0f);  // below the bits that count
  EXPECT_GT(RandomStream::UnitFromBits(1ull << 40), 0.0f);
  EXPECT_LT(RandomStream::UnitFromBits(~0ull - (1ull << 40)), 1.0f);
  struct Case { float a, b; };
  // The pairs include reversed and equal ends, and some where a + (b - a) * t may miss an end
  // through rounding: with -1e-3 and 1e30 the small number vanishes in the sum. Both ends must
  // still come out exactly.
  const Case cases[] = {{0, 1}, {0.1f, 0.7f}, {-5, 5}, {10, -3}, {0, 360}, {2, 2}, {-1e-3f, 1e30f}};
  for (const Case& c : cases) {
    EXPECT_EQ(RandomStream::MapRange(c.a, c.b, 0.0f), c.a);
    EXPECT_EQ(RandomStream::MapRange(c.a, c.b, 1.0f), c.b);
    float mid = RandomStream::MapRange(c.a, c.b, 0.5f);
    EXPECT_GE(mid, std::min(c.a, c.b));
    EXPECT_LE(mid, std::max(c.a, c.b));
  }
}

TEST(UtilRandom, IntRangeExcludesMax) {
  RandomStream s(7);
  std::set<int> seen;
  // With five possible values, 2000 draws leave practically no chance that one is missing, and the
  // fixed seed makes the result the same each time.
  for (int i = 0; i < 2000; ++i) {
    int v = s.Range(-2, 3);
    ASSERT_GE(v, -2);
    ASSERT_LT(v, 3);
    seen.insert(v);
  }
  EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
  // An empty or reversed range returns its first argument instead of failing.
  EXPECT_EQ(s.Range(5, 5), 5);
  EXPECT_EQ(s.Range(5, 3), 5);
  EXPECT_EQ(s.Range(0, 1), 0);
  for (int i = 0; i < 100; ++i) {
    // The width of this range, 2^32 - 1, does not fit in an int, so it must not be calculated in
    // one.
    int v = s.Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    EXPECT_LT(v, std::numeric_limits<int>::max());
  }
}

TEST(UtilRandom, FloatRangeStaysInside) {
  RandomStream s(9);
  for (int i = 0; i < 2000; ++i) {
    float v = s.Range(3.0f, -1.0f);  // a > b is allowed
    ASSERT_GE(v, -1.0f);
    ASSERT_LE(v, 3.0f);
    float u = s.value();
    ASSERT_GE(u, 0.0f);
    ASSERT_LE(u, 1.0f);
  }
  EXPECT_EQ(s.Range(2.5f, 2.5f), 2.5f);
  // Bounds that are not finite must not reach the game: NaN gives 0, and here an infinite upper
  // bound gives the finite lower one.
  EXPECT_EQ(s.Range(std::numeric_limits<float>::quiet_NaN(), 1.0f), 0.0f);
  EXPECT_EQ(s.Range(1.0f, std::numeric_limits<float>::infinity()), 1.0f);
}

TEST(UtilRandom, SeededRunsRepeat) {
  // Mixes whole numbers, floats and points from the one main stream. Each call moves that stream
  // on, so the lists match only if every call uses the same number of draws each time.
  auto draw = [] {
    std::vector<float> v;
    for (int i = 0; i < 10; ++i) {
      v.push_back(static_cast<float>(Random::Range(0, 1000)));
      v.push_back(Random::Range(-1.0f, 1.0f));
      v.push_back(Random::insideUnitCircle().x);
    }
    return v;
  };
  Random::Seed(42);
  EXPECT_EQ(Random::seed(), 42u);
  auto first = draw();
  Random::Seed(42);
  EXPECT_EQ(draw(), first);
  Random::Seed(43);
  EXPECT_NE(draw(), first);

  // Particles and services draw from their own streams: using them never shifts the game's draws.
  Random::Seed(42);
  // Runs between the seed and the draws. If either stream shared state with the main one, the list
  // below would be shifted.
  for (int i = 0; i < 50; ++i) {
    Random::Particles().value();
    Random::Services().Range(0, 10);
  }
  EXPECT_EQ(draw(), first);
  // ... and they restart with the main seed.
  Random::Seed(42);
  // The first values of the two side streams must return after seeding again, yet differ from each
  // other, as each stream gets its own seed derived from the main one.
  float p1 = Random::Particles().value(), s1 = Random::Services().value();
  Random::Seed(42);
  EXPECT_EQ(Random::Particles().value(), p1);
  EXPECT_EQ(Random::Services().value(), s1);
  EXPECT_NE(p1, s1);
  EXPECT_NE(Random::DeriveSeed(42, 1), Random::DeriveSeed(42, 2));
}

TEST(UtilRandom, SequencesAreStableAcrossBuilds) {
  // The generator is the standard's: its 10000th output from the default seed is fixed.
  RandomStream std5489(5489);
  // 5489 is the default seed of std::mt19937_64. Throwing away 9999 outputs makes the next one the
  // 10000th, whose value the C++ standard gives.
  for (int i = 0; i < 9999; ++i) std5489.NextBits();
  EXPECT_EQ(std5489.NextBits(), 9981545732273789042ull);
  // Our mapping on top of it: replays and seeded tests depend on these exact numbers.
  RandomStream s(12345);
  // Whole numbers and floats come from the same stream one after the other, so the expected lists
  // also fix the order of the calls and how many bits each one uses up.
  std::vector<int> ints;
  for (int i = 0; i < 6; ++i) ints.push_back(s.Range(0, 100));
  std::vector<float> floats;
  for (int i = 0; i < 3; ++i) floats.push_back(s.Range(0.0f, 10.0f));
  EXPECT_EQ(ints, (std::vector<int>{46, 21, 85, 54, 96, 45}));
  EXPECT_EQ(floats, (std::vector<float>{0.286626846f, 6.88924503f, 4.69343328f}));
}

TEST(UtilRandom, DiscBallAndCircle) {
  RandomStream s(3);
  double r2Disc = 0, r2Ball = 0;
  // With 20000 points the mean of r^2 strays by about 0.002, so the limit of 0.01 is wide enough
  // for chance but still finds a wrong spread. Drawing the radius evenly, for example, would crowd
  // the centre and give a mean of 1/3.
  const int n = 20000;
  for (int i = 0; i < n; ++i) {
    Vector2 c = s.insideUnitCircle();
    ASSERT_LE(c.sqrMagnitude(), 1.0f);
    r2Disc += c.sqrMagnitude();
    Vector3 b = s.insideUnitSphere();
    ASSERT_LE(b.sqrMagnitude(), 1.0f);
    r2Ball += b.sqrMagnitude();
    ASSERT_NEAR(s.onUnitCircle().magnitude(), 1.0f, 1e-5f);
  }
  // Uniform in the disc: mean r^2 = 1/2; in the ball: 3/5 (a point on the rim would give 1).
  EXPECT_NEAR(r2Disc / n, 0.5, 0.01);
  EXPECT_NEAR(r2Ball / n, 0.6, 0.01);
}
