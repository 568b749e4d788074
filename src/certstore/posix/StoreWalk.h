#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace brackenfold {

// A place certificates of one store are read from: a directory of files, or one file.
struct StoreSource {
    std::string path;
    bool isDirectory = true;
    bool readOnly = false; // the operating system's anchors
};

// The files of a store's sources, in source order and, within a directory, in byte order
// of their names. A directory is listed only when the walk reaches it.
class StoreWalk {
public:
    explicit StoreWalk(std::vector<StoreSource> sources) : m_sources(std::move(sources)) {}

    // False after the last file.
    [[nodiscard]] bool Next(std::string& path, bool& readOnly);

private:
    std::vector<StoreSource> m_sources;
    std::size_t m_nextSource = 0;
    std::vector<std::string> m_names; // of the directory being walked
    std::size_t m_nextName = 0;
};

} // namespace brackenfold
