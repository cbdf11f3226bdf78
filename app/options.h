// The ragyard command line: parsed once into Options, with a message and an exit code on failure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace app {

struct Options {
  bool headless = false;
  // A headless run shows the stand-in advertisements only when asked (else every show succeeds at once).
  bool ads = false;
  std::optional<int> frames;
  std::optional<uint64_t> seed;
  std::optional<std::string> dataDir;
  std::optional<std::string> script;
  std::optional<std::string> screenshot;
  std::optional<std::string> dump;
  int width = 1280;
  int height = 720;
};

// Headless runs without --frames or a script stop after this many frames (10 s of game time).
constexpr int kDefaultHeadlessFrames = 600;
// Headless runs without --seed use this one, so two runs are the same run.
constexpr uint64_t kDefaultHeadlessSeed = 1;
constexpr int kMinWindowSide = 32;
constexpr int kMaxWindowSide = 8192;

struct ParsedOptions {
  std::optional<Options> options;  // empty: stop and return exitCode (0 after --help)
  int exitCode = 0;
};

// Parses argv; --help and errors print to stdout / stderr themselves.
ParsedOptions ParseOptions(int argc, const char* const* argv);

// Decimal digits only, fitting 64 bits unsigned; nullopt otherwise.
std::optional<uint64_t> ParseSeed(const std::string& text);

// "1280x720" -> (1280, 720); nullopt for anything else or a side outside the allowed range.
std::optional<std::pair<int, int>> ParseSize(const std::string& text);

}  // namespace app
