/*
 * Changes process-wide environment variables through Set, which saves the value from before the
 * first change, and lets the destructor restore or unset each one.
 */
#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace brackenfold::test {

// Sets environment variables for one test and puts the old values back.
class Environment {
public:
    Environment() = default;
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;
    ~Environment() {
        for (const auto& [name, value] : m_saved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    void Set(const char* name, std::optional<std::string> value) {
        // Saved on the first change only; a second Set would otherwise save the test's own value.
        if (!m_saved.contains(name)) {
            const char* old = std::getenv(name);
            // Copied because a later setenv may invalidate the pointer from getenv.
            m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }

private:
    // nullopt means the variable was not set, which differs from set but empty.
    std::map<std::string, std::optional<std::string>> m_saved;
};

} // namespace brackenfold::test
