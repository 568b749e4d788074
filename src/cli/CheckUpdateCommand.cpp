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

// The version comes from the network: keep control characters away from the terminal.
std::string Printable(std::string text) {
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
    const std::atomic<bool> neverCancelled{false};
    if (const auto notice = CheckUpdateNotice(*host, neverCancelled))
        out << Printable(*notice) << '\n';
    out.flush();
    return kExitOk;
}

} // namespace brackenfold
