/*
 * Turns the program's arguments into a CommandLine or an error text. ParseCommandLine goes through
 * the arguments once, left to right, and stops at the first mistake. Rules that tie an option to
 * an action wait until the end, in CheckCombination and ApplyFormat, because the action may come
 * after its options. That is why the text of --format is kept aside, while days are parsed on the
 * spot.
 */
#include "cli/CommandLine.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

namespace brackenfold {

const char* const kUsage =
    "Usage: brackenfold --list [--format tsv|json] [--expiring-within DAYS]\n"
    "       brackenfold --report PATH [--format html|txt|xml|csv] [--expiring-within DAYS]\n"
    "       brackenfold --check-update [--version-host HOST[:PORT]]\n"
    "       brackenfold --help | --version\n"
    "With no option, the window opens.\n";

namespace {

using Action = CommandLine::Action;

// Ties an option's exact spelling to its action; abbreviations do not match.
struct ActionOption {
    std::string_view name;
    Action action;
};

constexpr std::array<ActionOption, 5> kActions{{
    {"--help", Action::Help},
    {"--version", Action::Version},
    {"--list", Action::List},
    {"--report", Action::Report},
    {"--check-update", Action::CheckUpdate},
}};

// At most a century: days beyond that are a typing error, not a monitoring window.
constexpr int kMaxExpiringWithinDays = 36'500;

// Accepts plain digits only. "30" gives 30, while "30d" leaves stop short of end, "+5" and " 5" do
// not parse, and "36501" is over the limit.
std::optional<int> ParseDays(const std::string& text) {
    int days = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, days);
    // The minus sign is tested by itself because from_chars reads "-0" as a valid 0. Testing for
    // empty text first keeps front() from being called on an empty string.
    if (text.empty() || text.front() == '-' || error != std::errc() || stop != end ||
        days > kMaxExpiringWithinDays)
        return std::nullopt;
    return days;
}

bool IsReportFormat(std::string_view format) {
    return format == "html" || format == "txt" || format == "xml" || format == "csv";
}

std::optional<ListFormat> ParseListFormat(std::string_view format) {
    if (format == "tsv")
        return ListFormat::Tsv;
    if (format == "json")
        return ListFormat::Json;
    return std::nullopt;
}

// A failed result carries no command line, only the text; successful ones carry the line and an
// empty text.
ParseResult Fail(std::string error) {
    return {std::nullopt, std::move(error)};
}

// An option that takes a value: the next argument, which must exist.
bool TakeValue(const std::vector<std::string>& args, std::size_t& i, std::string& value) {
    if (i + 1 >= args.size())
        return false;
    // Moves the caller's index onto the value, so the main loop does not take it for an option.
    // The value is not inspected: "--report --list" means a report written to the path "--list".
    value = args[++i];
    return true;
}

// --format's values depend on the action, which may come after it.
ParseResult ApplyFormat(CommandLine line, const std::optional<std::string>& format) {
    if (!format)
        return {line, {}};
    if (line.action == Action::Report) {
        if (!IsReportFormat(*format))
            return Fail("--format with --report takes html, txt, xml or csv");
        line.reportFormat = *format;
    } else if (line.action == Action::List) {
        const auto listFormat = ParseListFormat(*format);
        if (!listFormat)
            return Fail("--format with --list takes tsv or json");
        line.listFormat = *listFormat;
    } else {
        // Reached with any other action, so "--version --format json" is an error and the format
        // is not silently ignored.
        return Fail("--format goes with --list or --report");
    }
    return {line, {}};
}

// Each option is allowed only with the action it refines.
ParseResult CheckCombination(const CommandLine& line, const std::optional<std::string>& format) {
    // Runs once all arguments are read, so "--format json --list" works as well as "--list
    // --format json".
    if (line.versionHost && line.action != Action::CheckUpdate)
        return Fail("--version-host goes with --check-update");
    if (line.expiringWithinDays && line.action != Action::List && line.action != Action::Report)
        return Fail("--expiring-within goes with --list or --report");
    return ApplyFormat(line, format);
}

} // namespace

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    std::optional<std::string> format;
    // Kept apart from line.action, which has a value even when no action was given. Repeating the
    // same action is refused too.
    bool haveAction = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const auto it = std::find_if(kActions.begin(), kActions.end(),
                                     [&](const ActionOption& o) { return o.name == arg; });
        if (it != kActions.end()) {
            if (haveAction)
                return Fail("only one of --list, --report, --check-update, --help, --version");
            haveAction = true;
            line.action = it->action;
            if (line.action == Action::Report && !TakeValue(args, i, line.reportPath))
                return Fail("--report needs a path");
        } else if (arg == "--format") {
            // emplace() replaces any earlier value, so the last --format wins. The other options
            // with a value behave the same way.
            if (!TakeValue(args, i, format.emplace()))
                return Fail("--format needs a format: tsv or json with --list, html, txt, xml "
                            "or csv with --report");
        } else if (arg == "--expiring-within") {
            std::string days;
            // The assignment happens inside the condition: an unusable number leaves the optional
            // empty, which is what the negation tests. Zero is accepted, since the optional is
            // tested and not the number.
            if (!TakeValue(args, i, days) || !(line.expiringWithinDays = ParseDays(days)))
                return Fail("--expiring-within takes a number of days from 0 to 36500");
        } else if (arg == "--version-host") {
            std::string host;
            if (!TakeValue(args, i, host) || host.empty())
                return Fail("--version-host needs a host");
            line.versionHost = host;
        } else {
            // Any argument that is not an option or an option's value ends up here, a bare file
            // name included.
            return Fail("unknown option: " + arg);
        }
    }
    return CheckCombination(line, format);
}

} // namespace brackenfold
