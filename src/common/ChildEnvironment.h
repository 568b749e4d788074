#pragma once

#include <string>
#include <vector>

namespace brackenfold {

// Sets name to value for this process alone, unless the user has set it: a setting meant
// for the toolkit of this program that must not reach the programs it starts (a browser, a
// text editor). Call it before any other thread exists; the environment is not to be
// changed while threads may read it.
void SetOwnEnvironmentVariable(const char* name, const char* value);

// The environment for a program this process starts: this process's environment less the
// variables it set for itself alone.
class ChildEnvironment {
public:
    ChildEnvironment();

    // The entries and a closing null, as posix_spawn and exec take them; valid while this
    // object lives.
    [[nodiscard]] char* const* Get() const { return m_pointers.data(); }

private:
    std::vector<std::string> m_entries;
    std::vector<char*> m_pointers;
};

} // namespace brackenfold
