#include "app/HollinApp.h"
#include "cli/CommandLineMain.h"

#include <wx/app.h>

#if defined(_WIN32)
#include "common/WideText.h"

// windows.h first: the headers below build on its types.
#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>
#endif

wxIMPLEMENT_APP_NO_MAIN(brackenfold::CHollinApp);

#if defined(_WIN32)
namespace {

// main's arguments are in the ANSI code page, which loses every character outside it: the
// command line is read again as UTF-16 and passed on as UTF-8, as everything else here is.
std::vector<std::string> Utf8Arguments() {
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    for (int i = 0; wide && i < count; ++i)
        arguments.push_back(brackenfold::WideToUtf8(wide[i]));
    ::LocalFree(wide);
    return arguments;
}

int RunCommandLineUtf8() {
    std::vector<std::string> arguments = Utf8Arguments();
    std::vector<char*> pointers;
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    ::SetConsoleOutputCP(CP_UTF8);
    return brackenfold::RunCommandLine(static_cast<int>(arguments.size()), pointers.data());
}

// Started from Explorer, the program got a console of its own, which only the window's
// start would leave standing; one it shares with a command prompt stays.
void LeaveOwnConsole() {
    DWORD processes[2];
    if (::GetConsoleProcessList(processes, 2) == 1)
        ::FreeConsole();
}

} // namespace
#endif

int main(int argc, char** argv) {
    // With arguments the program works without a display and never starts the toolkit.
#if defined(_WIN32)
    if (argc > 1)
        return RunCommandLineUtf8();
    LeaveOwnConsole();
#else
    if (argc > 1)
        return brackenfold::RunCommandLine(argc, argv);
#endif
    return wxEntry(argc, argv);
}
