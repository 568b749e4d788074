#pragma once

#include "report/ReportTypes.h"

#include <string>

namespace brackenfold {

// What WindowsReportLauncher starts for a report, worked out apart from starting it.
struct WindowsLaunch {
    enum class How { Nothing, Shell, Program };
    How how = How::Nothing;
    // Shell: the file the shell opens with its handler; Program: the program started.
    std::wstring file;
    // Program: its whole command line, the program's own path first.
    std::wstring commandLine;
};

// The Windows folder, where Notepad is; empty when Windows does not say.
[[nodiscard]] std::wstring WindowsFolder();

// Nothing for a path that is empty or holds a double quote, or without a Windows folder.
[[nodiscard]] WindowsLaunch WindowsLaunchFor(const std::string& path, ReportViewer viewer,
                                             const std::wstring& windowsFolder = WindowsFolder());

} // namespace brackenfold
