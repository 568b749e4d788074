/*
 * Checks how a system description line is built: Windows version numbers map to a product name,
 * while Linux takes the pretty name from an os-release file and adds the kernel release. Control
 * characters and overlong names are handled on the way to one bounded line. Most tests feed fixed
 * inputs to the separate steps; the last one calls GetOSDescription, which joins reading and
 * formatting on the machine at hand.
 */
#include "sysinfo/OSDescription.h"
#include "util/TempDir.h"

#include <gtest/gtest.h>

namespace brackenfold {
namespace {

struct WindowsCase {
    unsigned major, minor, servicePack;
    const char* name;
};

TEST(OSDescription, NamesWindowsVersions) {
    // A version pair without a known name, such as 6.4 or 10.1, still gives a line with plain
    // "Windows", and service pack 0 adds no text.
    const WindowsCase cases[] = {
        {10, 0, 0, "Windows 10 (Version 10.0)"},
        {6, 1, 1, "Windows 7 (Version 6.1 Service Pack 1)"},
        {5, 1, 3, "Windows XP (Version 5.1 Service Pack 3)"},
        {5, 0, 4, "Windows 2000 (Version 5.0 Service Pack 4)"},
        {5, 2, 0, "Windows 2003 (Version 5.2)"},
        {6, 0, 2, "Windows Vista (Version 6.0 Service Pack 2)"},
        {6, 2, 0, "Windows 8 (Version 6.2)"},
        {6, 3, 0, "Windows 8.1 (Version 6.3)"},
        {6, 4, 0, "Windows (Version 6.4)"},
        {10, 1, 0, "Windows (Version 10.1)"},
        {4, 0, 6, "Windows (Version 4.0 Service Pack 6)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DescribeWindowsVersion(c.major, c.minor, c.servicePack), c.name);
}

TEST(OSDescription, ReadsThePrettyNameInAnyQuoting) {
    test::TempDir dir;
    struct Case {
        const char* file;
        const char* name;
    };
    // Outer quotes are removed and escapes inside double quotes are resolved; a trailing carriage
    // return is dropped, and a commented or absent key gives an empty string.
    const Case cases[] = {
        {"NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"PRETTY_NAME='Single quoted'\n", "Single quoted"},
        {"PRETTY_NAME=Bare\r\n", "Bare"},
        {"PRETTY_NAME=\"Say \\\"hi\\\" \\\\ there\"\n", "Say \"hi\" \\ there"},
        {"NAME=NoPretty\n", ""},
        {"# PRETTY_NAME=\"commented\"\n", ""},
    };
    for (const auto& c : cases) {
        test::WriteFile(dir / "os-release", c.file);
        EXPECT_EQ(ReadOsReleasePrettyName(dir / "os-release"), c.name) << c.file;
    }
    EXPECT_EQ(ReadOsReleasePrettyName(dir / "missing"), "");
}

TEST(OSDescription, LinuxLineFallsBackStepByStep) {
    EXPECT_EQ(DescribeLinux("Debian GNU/Linux 12", {"Linux", "6.1.0-18-amd64"}),
              "Debian GNU/Linux 12 (Version 6.1.0-18-amd64)");
    EXPECT_EQ(DescribeLinux("", {"Linux", "6.1.0"}), "Linux (Version 6.1.0)");
    EXPECT_EQ(DescribeLinux("", {}), "Linux");
    // Without a kernel release the whole bracket is left out, and the line feed and the tab each
    // become one space.
    EXPECT_EQ(DescribeLinux("Line\nbreak\tand tab", {}), "Line break and tab");
}

TEST(OSDescription, LongNamesAreCutWithoutSplittingACharacter) {
    // 127 two-byte characters plus one more: byte 255 would fall inside a character.
    std::string name;
    for (int i = 0; i < 128; ++i)
        name += "\xC3\xA9";
    const std::string line = DescribeLinux(name, {"Linux", "6.1"});
    EXPECT_EQ(line.size(), 254u);
    EXPECT_EQ(line, name.substr(0, 254));
    EXPECT_EQ(TruncateUtf8("abc", 2), "ab");
    // The three-byte character fills bytes 2 to 4, so a limit of 3 drops it whole and a limit of 4
    // keeps it.
    EXPECT_EQ(TruncateUtf8("a\xE2\x82\xAC", 3), "a");
    EXPECT_EQ(TruncateUtf8("a\xE2\x82\xAC", 4), "a\xE2\x82\xAC");
}

TEST(OSDescription, RunningSystemHasADescription) {
    test::TempDir dir;
    test::WriteFile(dir / "os-release", "PRETTY_NAME=\"Test System 1\"\n");
    const std::string line = GetOSDescription(dir / "os-release");
    EXPECT_TRUE(line.starts_with("Test System 1 (Version ")) << line;
    // Without a path the real system is described, so the text itself is unknown and just its
    // presence and size can be checked.
    EXPECT_FALSE(GetOSDescription().empty());
    EXPECT_LE(GetOSDescription().size(), kMaxOSDescriptionBytes);
}

} // namespace
} // namespace brackenfold
