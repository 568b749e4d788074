#pragma once

#include "report/ReportTypes.h"

#include <string>

namespace brackenfold {

// Shows a finished report in the user's own program. Starts it and returns at once; the
// program runs on by itself, and a failure to start it is silent (the report stays).
class ReportLauncher {
public:
    virtual ~ReportLauncher() = default;
    virtual void Open(const std::string& path, ReportViewer viewer) = 0;
};

// The platform's own viewers: PosixReportLauncher, or WindowsReportLauncher on Windows.
[[nodiscard]] ReportLauncher& PlatformReportLauncher();

#if defined(_WIN32)
// Windows' own programs:
// - the page: the shell's handler for the file (ShellExecuteW "open"), the default browser;
// - the text, XML and CSV reports: Notepad from the Windows folder, started directly (never
//   through a shell or a search of the path) with the report's path as its one argument.
class WindowsReportLauncher final : public ReportLauncher {
public:
    void Open(const std::string& path, ReportViewer viewer) override;
};
#else
// The desktop's programs, started from an argument vector (never through a shell):
// - the page: "xdg-open PATH", the default browser for the file;
// - the text, XML and CSV reports: the desktop's default application for text/plain,
//   asked with "xdg-mime query default text/plain" and started with "gtk-launch ID PATH",
//   so that a CSV or XML report opens in the text editor rather than in whatever
//   handles its own type; when that fails, "xdg-open PATH".
// Each start runs on a detached thread that waits for the programs it started, so no
// child is left a zombie and the caller never waits.
class PosixReportLauncher final : public ReportLauncher {
public:
    struct Programs {
        std::string opener = "xdg-open";
        std::string mimeQuery = "xdg-mime";
        std::string desktopLauncher = "gtk-launch";
    };

    PosixReportLauncher() = default;
    explicit PosixReportLauncher(Programs programs) : m_programs(std::move(programs)) {}
    void Open(const std::string& path, ReportViewer viewer) override;

private:
    Programs m_programs;
};
#endif

} // namespace brackenfold
