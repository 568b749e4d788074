#pragma once

#include <optional>
#include <string>
#include <vector>

namespace brackenfold {

// What the command line asks for. With no arguments the program is the window.
struct CommandLine {
    enum class Action { Window, Help, Version, List, Report, CheckUpdate };
    Action action = Action::Window;
    std::string reportPath;                  // --report PATH
    std::optional<std::string> reportFormat; // --format html|txt|xml|csv
    std::optional<std::string> versionHost;  // --version-host HOST[:PORT]
    std::optional<int> expiringWithinDays;   // --expiring-within DAYS
};

struct ParseResult {
    std::optional<CommandLine> commandLine; // nullopt: usage error, see error
    std::string error;
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);

extern const char* const kUsage;

} // namespace brackenfold
