#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace brackenfold {

// The platform line holds at most this many bytes of description.
inline constexpr std::size_t kMaxOSDescriptionBytes = 255;

// Names a Windows version from the numbers the system reports, e.g. "Windows 7 (Version 6.1
// Service Pack 1)". Server editions share the name of the desktop edition of their number.
[[nodiscard]] std::string DescribeWindowsVersion(unsigned major, unsigned minor,
                                                 unsigned servicePack);

// What uname reports; empty fields when it failed.
struct KernelName {
    std::string sysname;
    std::string release;
};

// "<PRETTY_NAME> (Version <release>)", with the kernel's system name, then "Linux", standing
// in for a missing pretty name. Cut to kMaxOSDescriptionBytes at a character boundary.
[[nodiscard]] std::string DescribeLinux(std::string_view prettyName, const KernelName& kernel);

// PRETTY_NAME from an os-release file, unquoted; empty when the file or the key is missing.
[[nodiscard]] std::string ReadOsReleasePrettyName(const std::filesystem::path& path);

// The description of the running system. The os-release files are looked up in the usual
// order unless a path is given.
[[nodiscard]] std::string GetOSDescription();
[[nodiscard]] std::string GetOSDescription(const std::filesystem::path& osRelease);

// Cuts text to at most maxBytes without splitting a UTF-8 sequence.
[[nodiscard]] std::string TruncateUtf8(std::string_view text, std::size_t maxBytes);

} // namespace brackenfold
