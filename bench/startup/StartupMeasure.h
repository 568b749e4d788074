#pragma once

namespace brackenfold::bench {

// Starts this program (without arguments) and bench_startup_empty from the same folder
// `starts` times each, in turns, every child with XDG_DATA_HOME at an empty folder so that
// no user's stores count, and prints the medians of their spawn-to-exit wall times as
// FIGURE lines. Returns 0, or 1 when a start failed.
[[nodiscard]] int MeasureStartup(int starts);

} // namespace brackenfold::bench
