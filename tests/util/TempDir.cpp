/*
 * Gives a test a new directory of its own and removes it at the end, with whole-file read and
 * write helpers beside it. Construction throws when no directory can be made, while the destructor
 * passes error codes so that cleanup does not throw.
 */
#include "util/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>

namespace brackenfold::test {

#if defined(_WIN32)
// A folder of a random name that did not exist: create_directory says whether it made it.
TempDir::TempDir() {
    const auto temporary = std::filesystem::temp_directory_path();
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto folder = temporary / ("bf-test-" + std::to_string(random()));
        // False means the name was already taken, so the loop draws another; a real failure throws
        // instead.
        if (std::filesystem::create_directory(folder)) {
            m_path = folder;
            return;
        }
    }
    throw std::runtime_error("no temporary folder");
}
#else
TempDir::TempDir() {
    // mkdtemp overwrites the six X characters in place, so the text must be writable and
    // afterwards holds the real path.
    std::string pattern = (std::filesystem::temp_directory_path() / "bf-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}
#endif

TempDir::~TempDir() {
    std::error_code ec;
    // A test may have taken permissions off the folder itself; without them its entries could not
    // be listed or deleted.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
#if defined(_WIN32)
    // Windows deletes no read-only file, so a test's read-only file would outlive the folder.
    for (std::filesystem::recursive_directory_iterator it(m_path, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code ignored;
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add, ignored);
    }
#endif
    std::filesystem::remove_all(m_path, ec);
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace brackenfold::test
