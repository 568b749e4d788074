/*
 * Runs one update check and turns its result into text and an exit code. Only the notice goes to
 * out; the message that there is no new version goes to err with the failures, so a script can
 * take any output on out as news. The exit code is 2 for a bad host and 4 when the check fails.
 */
#include "cli/CheckUpdateCommand.h"

#include "update/CheckUpdateNotice.h"
#include "update/UpdateHost.h"

#include <algorithm>
#include <atomic>
#include <ostream>

namespace brackenfold {

namespace {

constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;
constexpr int kExitNoAnswer = 4;

// The version comes from the network: keep control characters away from the terminal.
std::string Printable(std::string text) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8 text
    // would turn into question marks.
    std::replace_if(
        text.begin(), text.end(),
        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }, '?');
    return text;
}

} // namespace

int RunCheckUpdateCommand(std::optional<std::string> versionHost, std::ostream& out,
                          std::ostream& err) {
    const auto host = versionHost ? ParseUpdateHost(*versionHost) : DefaultUpdateHost();
    if (!host) {
        err << "brackenfold: "
            << (versionHost ? "--version-host takes HOST[:PORT] with a port from 1 to 65535"
                            : "the built-in version host is not valid")
            << '\n';
        return kExitUsage;
    }
    // The check takes a cancel flag, but nothing here ever sets it.
    const std::atomic<bool> neverCancelled{false};
    const UpdateNoticeResult result = CheckUpdateNoticeWithAnswer(*host, neverCancelled);
    if (result.failure) {
        err << "Could not check for a new version: " << *result.failure << '\n';
        return kExitNoAnswer;
    }
    if (result.notice)
        out << Printable(*result.notice) << '\n';
    else
        err << "No new version\n";
    out.flush();
    return kExitOk;
}

} // namespace brackenfold
