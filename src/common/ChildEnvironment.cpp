/*
 * Remembers the variables this process set for itself and leaves them out of the environment built
 * for child programs.
 */
#include "common/ChildEnvironment.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

extern char** environ;

namespace brackenfold {

namespace {

// Entries "name=value" this process set for itself. Written only before other threads
// exist, read afterwards.
std::vector<std::string>& OwnEntries() {
    static std::vector<std::string> entries;
    return entries;
}

} // namespace

void SetOwnEnvironmentVariable(const char* name, const char* value) {
    // A variable set to an empty string counts as set and stays.
    if (std::getenv(name) != nullptr)
        return;
#if defined(_WIN32)
    const bool set = ::_putenv_s(name, value) == 0;
#else
    const bool set = ::setenv(name, value, 0) == 0;
#endif
    if (set)
        OwnEntries().push_back(std::string(name) + "=" + value);
}

ChildEnvironment::ChildEnvironment() {
    const auto& own = OwnEntries();
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        // The whole name=value text is compared, so a variable given another value since then is
        // passed on.
        if (std::ranges::find(own, std::string_view(*entry)) == own.end())
            m_entries.emplace_back(*entry);
    }
    // Pointers are taken once m_entries is complete: growing it moves the strings, and short ones
    // may keep their text inside the object.
    for (auto& entry : m_entries)
        m_pointers.push_back(entry.data());
    m_pointers.push_back(nullptr);
}

} // namespace brackenfold
