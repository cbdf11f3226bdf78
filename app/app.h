// The ragyard program: command line, window or headless loop, scripted input.
#pragma once

namespace app {
// Parses the command line and runs the game; returns the process exit code (0 on success, 1 when
// the run could not start or its output could not be written, 2 for a bad option or script).
int Run(int argc, char** argv);
}  // namespace app
