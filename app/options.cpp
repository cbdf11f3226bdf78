/*
 * Turns the command line into a checked Options value, or into an exit code once the message is
 * printed. CLI11 collects the raw values and runs the validators, which call the same ParseSize
 * and ParseSeed that later produce the numbers. Only then are values copied into Options, and an
 * optional field is filled only if its option was given.
 */
#include "app/options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <climits>
#include <iostream>

#include "engine/core/text.h"

namespace app {

std::optional<std::pair<int, int>> ParseSize(const std::string& text) {
  size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return std::nullopt;
  auto w = eng::TryParseInt(std::string_view(text).substr(0, x));
  // An x at the very end is fine for substr, which accepts a start equal to the length and gives
  // an empty view.
  auto h = eng::TryParseInt(std::string_view(text).substr(x + 1));
  if (!w || !h) return std::nullopt;
  if (*w < kMinWindowSide || *w > kMaxWindowSide || *h < kMinWindowSide || *h > kMaxWindowSide) return std::nullopt;
  return std::pair{*w, *h};
}

std::optional<uint64_t> ParseSeed(const std::string& text) {
  // Refuses signs, spaces and empty text up front. Leading zeros pass, so "007" is 7.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  uint64_t v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  // Catches overflow: 18446744073709551616 is one past the largest 64-bit value, so from_chars
  // reports out of range.
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  return v;
}

ParsedOptions ParseOptions(int argc, const char* const* argv) {
  CLI::App cli{"Ragyard, a 2D physics sandbox.", "ragyard"};
  Options o;
  int frames = 0;
  std::string seed;
  std::string dataDir, script, screenshot, dump;
  std::string size = "1280x720";

  cli.add_flag("--headless", o.headless, "Run without a window, with a fixed frame time of 1/60 s");
  cli.add_flag("--ads", o.ads, "Show the stand-in advertisements in a headless run too");
  auto* framesOpt = cli.add_option("--frames", frames,
                                   "Stop after N frames (headless default: the script's last frame, else 600)")
                        ->check(CLI::Range(1, INT_MAX));
  // Read as text: the stock unsigned conversion would take "-4" as 2^64 - 4.
  auto* seedOpt = cli.add_option("--seed", seed, "Seed of the random generator (windowed default: from the clock)")
                      ->check(CLI::Validator(
                          [](std::string& s) -> std::string {
                            // An empty result tells CLI11 the value is accepted; other text
                            // becomes the error message. The seed itself stays text until parsing
                            // is over.
                            return ParseSeed(s) ? std::string()
                                                : "expected a whole number from 0 to 18446744073709551615, got \"" +
                                                      s + "\"";
                          },
                          "UINT64", "seed"));
  auto* dataOpt = cli.add_option("--data-dir", dataDir, "Folder for settings, saves and logs");
  auto* scriptOpt = cli.add_option("--script", script, "Timed input and screenshots, one per line (see the README)")
                        ->check(CLI::ExistingFile);
  auto* shotOpt = cli.add_option("--screenshot", screenshot, "Save the last frame as a PNG");
  auto* dumpOpt = cli.add_option("--dump", dump, "Write the object tree at exit as JSON");
  cli.add_option("--size", size, "Window or surface size as WxH")
      ->check(CLI::Validator(
          [](std::string& s) -> std::string {
            return ParseSize(s) ? std::string()
                                : "expected WxH with each side from " + std::to_string(kMinWindowSide) + " to " +
                                      std::to_string(kMaxWindowSide) + ", got \"" + s + "\"";
          },
          "WxH", "size"));

  try {
    // CLI11 throws for --help as well as for errors, so both leave through the handler with
    // options empty.
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    ParsedOptions r;
    // --help gives 0; every parse error gives the same code, whatever CLI11's own number is.
    r.exitCode = cli.exit(e, std::cout, std::cerr) == 0 ? 0 : 2;
    return r;
  }
  // count() tells a given option from an untouched local; without it, the initial 0 in frames
  // would look like a requested limit.
  if (framesOpt->count()) o.frames = frames;
  if (seedOpt->count()) o.seed = ParseSeed(seed);
  if (dataOpt->count()) o.dataDir = dataDir;
  if (scriptOpt->count()) o.script = script;
  if (shotOpt->count()) o.screenshot = screenshot;
  if (dumpOpt->count()) o.dump = dump;
  auto wh = ParseSize(size);
  // Dereferenced without a test because the validator has passed any given size. The default text
  // does not go through that check, so it must itself stay parseable and in range.
  o.width = wh->first;
  o.height = wh->second;
  // The script path is not in this list because ExistingFile has already checked it.
  for (const auto* path : {&o.dataDir, &o.screenshot, &o.dump})
    if (*path && (*path)->empty()) {
      std::cerr << "ragyard: a file or folder name cannot be empty\n";
      return {std::nullopt, 2};
    }
  return {o, 0};
}

}  // namespace app
