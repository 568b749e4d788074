/*
 * Builds the one-line description of the operating system from version numbers on Windows, or from
 * os-release and uname elsewhere. On the latter path the pretty name is read and unquoted, and
 * DescribeLinux joins it with the kernel release, cleans it and cuts it to length. Each source may
 * fail and leave an empty string, which DescribeLinux replaces or leaves out.
 */
#include "sysinfo/OSDescription.h"

#include <array>
#include <fstream>
#if !defined(_WIN32)
#include <sys/utsname.h>
#endif

namespace brackenfold {

namespace {

constexpr std::string_view kPrettyNameKey = "PRETTY_NAME=";
constexpr std::string_view kFallbackName = "Linux";
// os-release is a handful of lines; anything longer is not one.
constexpr std::size_t kMaxOsReleaseLine = 4096;
constexpr std::size_t kMaxOsReleaseLines = 512;
// In order of preference: the first one that exists is used.
constexpr std::array<const char*, 2> kOsReleasePaths = {"/etc/os-release", "/usr/lib/os-release"};

struct WindowsName {
    unsigned major;
    unsigned minor;
    const char* name;
};

constexpr WindowsName kWindowsNames[] = {
    {5, 0, "Windows 2000"}, {5, 1, "Windows XP"}, {5, 2, "Windows 2003"}, {6, 0, "Windows Vista"},
    {6, 1, "Windows 7"},    {6, 2, "Windows 8"},  {6, 3, "Windows 8.1"},  {10, 0, "Windows 10"},
};

// UTF-8 continuation bytes have the form 10xxxxxx, so the top two bits tell them from the first
// byte of a character.
bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Removes the shell-style quoting that os-release allows around a value.
std::string Unquote(std::string_view value) {
    // Quotes are removed only as a matching pair; a lone quote is one character and stays.
    if (value.size() < 2 || (value.front() != '"' && value.front() != '\'') ||
        value.back() != value.front())
        return std::string(value);
    const char quote = value.front();
    value = value.substr(1, value.size() - 2);
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash escapes the next character inside double quotes only, so "a\"b" becomes a"b.
        // One at the very end has nothing to escape and is kept.
        if (quote == '"' && value[i] == '\\' && i + 1 < value.size())
            ++i;
        out += value[i];
    }
    return out;
}

// The name comes from a file that any administrator can write; control characters would
// break the one-line display.
std::string WithoutControlCharacters(std::string text) {
    for (char& c : text) {
        // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative and be
        // blanked as well.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    }
    return text;
}

#if !defined(_WIN32)
KernelName QueryKernel() {
    utsname name{};
    if (uname(&name) != 0)
        return {};
    return {name.sysname, name.release};
}
#endif

} // namespace

std::string DescribeWindowsVersion(unsigned major, unsigned minor, unsigned servicePack) {
    std::string version = "(Version " + std::to_string(major) + "." + std::to_string(minor);
    if (servicePack != 0)
        version += " Service Pack " + std::to_string(servicePack);
    version += ")";
    for (const auto& entry : kWindowsNames) {
        if (entry.major == major && entry.minor == minor)
            return std::string(entry.name) + " " + version;
    }
    // A pair not in the table still shows its numbers: 6 and 4 give "Windows (Version 6.4)".
    return "Windows " + version;
}

std::string DescribeLinux(std::string_view prettyName, const KernelName& kernel) {
    std::string text(prettyName);
    if (text.empty())
        text = kernel.sysname.empty() ? std::string(kFallbackName) : kernel.sysname;
    if (!kernel.release.empty())
        text += " (Version " + kernel.release + ")";
    // Each control character becomes one space, so cleaning does not change the length that is
    // then cut.
    return TruncateUtf8(WithoutControlCharacters(std::move(text)), kMaxOSDescriptionBytes);
}

std::string ReadOsReleasePrettyName(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string line;
    // A file that cannot be opened fails the first getline, which leads to the empty result below.
    // Overlong lines count towards the limit too.
    for (std::size_t count = 0; count < kMaxOsReleaseLines && std::getline(in, line); ++count) {
        if (line.size() > kMaxOsReleaseLine)
            continue;
        // Trimmed before unquoting, since Unquote looks for the closing quote in the last
        // position.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (line.starts_with(kPrettyNameKey))
            return Unquote(std::string_view(line).substr(kPrettyNameKey.size()));
    }
    return {};
}

#if !defined(_WIN32)
std::string GetOSDescription() {
    for (const char* path : kOsReleasePaths) {
        std::error_code error;
        // A file that exists but has no PRETTY_NAME also ends the search; the kernel's name then
        // stands in.
        if (std::filesystem::exists(path, error))
            return GetOSDescription(path);
    }
    return DescribeLinux({}, QueryKernel());
}

std::string GetOSDescription(const std::filesystem::path& osRelease) {
    return DescribeLinux(ReadOsReleasePrettyName(osRelease), QueryKernel());
}
#endif

std::string TruncateUtf8(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes)
        return std::string(text);
    std::size_t end = maxBytes;
    // text[end] is the first byte cut off. If it continues a character, the cut moves back to that
    // character's start: a one-byte letter and a two-byte one, cut to 2 bytes, keep just the
    // first. The index is in range because text is longer than maxBytes here.
    while (end > 0 && IsContinuationByte(text[end]))
        --end;
    return std::string(text.substr(0, end));
}

} // namespace brackenfold
