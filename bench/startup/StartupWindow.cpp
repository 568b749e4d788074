// The program's own start-up, timed to its first paint:
//   bench_startup_window            starts as the program does and ends once the window
//                                   was painted
//   bench_startup_window --measure N
//                                   times N starts of it and of bench_startup_empty, taken
//                                   in turns, and prints the medians as FIGURE lines
// Run it in an X server (xvfb-run).
#include "ExitAtFirstPaint.h"
#include "StartupMeasure.h"

#include "app/HollinApp.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace brackenfold::bench {
namespace {

// The program's own application object: the same window, store services and update check.
using StartupWindowApp = ExitAtFirstPaint<CHollinApp>;

constexpr long kMaxStarts = 1000;

int MeasureFromArguments(const char* count) {
    char* end = nullptr;
    const long starts = std::strtol(count, &end, 10);
    if (end == count || *end != '\0' || starts < 1 || starts > kMaxStarts) {
        std::fprintf(stderr, "bench_startup_window: --measure takes 1 to %ld starts\n", kMaxStarts);
        return 2;
    }
    return MeasureStartup(static_cast<int>(starts));
}

} // namespace
} // namespace brackenfold::bench

wxIMPLEMENT_APP_NO_MAIN(brackenfold::bench::StartupWindowApp);

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--measure")
        return brackenfold::bench::MeasureFromArguments(argv[2]);
    if (argc != 1) {
        std::fprintf(stderr, "usage: bench_startup_window [--measure N]\n");
        return 2;
    }
    return wxEntry(argc, argv);
}
