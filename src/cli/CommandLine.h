#pragma once

#include <optional>
#include <string>
#include <vector>

namespace brackenfold {

// --list --format: tab-separated lines, or a JSON array.
enum class ListFormat { Tsv, Json };

// What the command line asks for. With no arguments the program is the window.
struct CommandLine {
    enum class Action { Window, Help, Version, List, Report, CheckUpdate };
    Action action = Action::Window;
    std::string reportPath;                  // --report PATH
    std::optional<std::string> reportFormat; // --report's --format html|txt|xml|csv
    ListFormat listFormat = ListFormat::Tsv; // --list's --format tsv|json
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
