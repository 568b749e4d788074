/*
 * Times one scan of the stores into a list model, and reads files ahead of time so that disk
 * access does not distort such timings.
 */
#include "CoreScanBaseline.h"

#include "common/CoreScan.h"

#include <chrono>
#include <fstream>
#include <vector>

namespace brackenfold::bench {

namespace {

constexpr std::size_t kReadChunk = 1 << 16;

} // namespace

CoreScanResult RunCoreScan(const PosixStoreConfig& config) {
    const auto start = std::chrono::steady_clock::now();
    EnhancedListModel list;
    const int rows = CoreScanIntoList(config, list);
    // Taken while the list still lives, so its destruction is not counted.
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - start;
    return {elapsed.count(), rows};
}

void WarmFileCache(const std::filesystem::path& root) {
    std::vector<char> buffer(kReadChunk);
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(root, error), end; !error && it != end;
         it.increment(error)) {
        if (!it->is_regular_file(error))
            continue;
        std::ifstream file(it->path(), std::ios::binary);
        // The data is discarded. A 100000-byte file takes two reads; the second comes up short and
        // ends the loop.
        while (file.read(buffer.data(), static_cast<std::streamsize>(buffer.size()))) {
        }
    }
}

} // namespace brackenfold::bench
