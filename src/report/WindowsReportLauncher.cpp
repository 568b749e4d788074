#include "report/WindowsReportLauncher.h"

#include "common/WideText.h"
#include "report/ReportLauncher.h"

// windows.h first: the headers below build on its types.
#include <windows.h>

#include <shellapi.h>

namespace brackenfold {

namespace {

void StartProgram(WindowsLaunch& launch) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (CreateProcessW(launch.file.c_str(), launch.commandLine.data(), nullptr, nullptr, FALSE, 0,
                       nullptr, nullptr, &startup, &process)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}

} // namespace

std::wstring WindowsFolder() {
    std::wstring folder(MAX_PATH, L'\0');
    const UINT length = GetWindowsDirectoryW(folder.data(), MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return {};
    folder.resize(length);
    return folder;
}

WindowsLaunch WindowsLaunchFor(const std::string& path, ReportViewer viewer,
                               const std::wstring& windowsFolder) {
    WindowsLaunch launch;
    const std::wstring widePath = Utf8ToWide(path);
    if (widePath.empty() || widePath.find(L'"') != std::wstring::npos)
        return launch;
    if (viewer == ReportViewer::Browser) {
        launch.how = WindowsLaunch::How::Shell;
        launch.file = widePath;
        return launch;
    }
    // Notepad by its full path: a bare name would be looked up in the current folder first.
    if (windowsFolder.empty())
        return launch;
    launch.how = WindowsLaunch::How::Program;
    launch.file = windowsFolder + L"\\notepad.exe";
    // Windows paths hold no quotes, so quoting each path makes it one argument.
    launch.commandLine = L"\"" + launch.file + L"\" \"" + widePath + L"\"";
    return launch;
}

void WindowsReportLauncher::Open(const std::string& path, ReportViewer viewer) {
    WindowsLaunch launch = WindowsLaunchFor(path, viewer);
    if (launch.how == WindowsLaunch::How::Shell)
        ShellExecuteW(nullptr, L"open", launch.file.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    else if (launch.how == WindowsLaunch::How::Program)
        StartProgram(launch);
}

ReportLauncher& PlatformReportLauncher() {
    static WindowsReportLauncher windows;
    return windows;
}

} // namespace brackenfold
