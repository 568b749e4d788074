#include "sysinfo/OSDescription.h"

// windows.h first: the headers below build on its types.
#include <windows.h>

namespace brackenfold {

namespace {

using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOEXW*);

} // namespace

// RtlGetVersion tells the real version; GetVersionEx tells a program without a manifest
// naming the newest Windows that it runs on Windows 8.
std::string GetOSDescription() {
    OSVERSIONINFOEXW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const auto getVersion = ntdll ? reinterpret_cast<RtlGetVersionFunction>(reinterpret_cast<void*>(
                                        GetProcAddress(ntdll, "RtlGetVersion")))
                                  : nullptr;
    if (getVersion == nullptr || getVersion(&info) != 0)
        return "Windows";
    return TruncateUtf8(
        DescribeWindowsVersion(info.dwMajorVersion, info.dwMinorVersion, info.wServicePackMajor),
        kMaxOSDescriptionBytes);
}

} // namespace brackenfold
