#include "report/ReportLauncher.h"

#include "common/WideText.h"

// windows.h first: the headers below build on its types.
#include <windows.h>

#include <shellapi.h>

#include <string>

namespace brackenfold {

namespace {

// Notepad by its full path in the Windows folder: a bare name would be looked up in the
// current folder first.
std::wstring NotepadPath() {
    std::wstring folder(MAX_PATH, L'\0');
    const UINT length = GetWindowsDirectoryW(folder.data(), MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return {};
    folder.resize(length);
    return folder + L"\\notepad.exe";
}

// Windows paths hold no quotes, so quoting the path makes it one argument.
void OpenInNotepad(const std::wstring& path) {
    const std::wstring notepad = NotepadPath();
    if (notepad.empty())
        return;
    std::wstring commandLine = L"\"" + notepad + L"\" \"" + path + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (CreateProcessW(notepad.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       nullptr, &startup, &process)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}

} // namespace

void WindowsReportLauncher::Open(const std::string& path, ReportViewer viewer) {
    const std::wstring widePath = Utf8ToWide(path);
    if (widePath.empty() || widePath.find(L'"') != std::wstring::npos)
        return;
    if (viewer == ReportViewer::Browser)
        ShellExecuteW(nullptr, L"open", widePath.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    else
        OpenInNotepad(widePath);
}

ReportLauncher& PlatformReportLauncher() {
    static WindowsReportLauncher windows;
    return windows;
}

} // namespace brackenfold
