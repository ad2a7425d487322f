// The command line: serve, user add|list|delete|plan, demo.
#pragma once

namespace sonvera::cli {

// Exit codes.
inline constexpr int kOk = 0;
inline constexpr int kFailure = 1;       // the command ran and failed
inline constexpr int kUsage = 2;         // bad arguments
inline constexpr int kCannotListen = 3;  // busy port or bad address
inline constexpr int kDataFolder = 4;    // data folder missing rights or damaged

int run(int argc, char** argv);

}  // namespace sonvera::cli
