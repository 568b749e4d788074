#pragma once

#include <iosfwd>
#include <optional>
#include <string>

namespace brackenfold {

// The update check without a window: prints the notice when a different version is
// published and nothing otherwise, returning 0 either way. A host that is not HOST[:PORT]
// is a usage error (2). versionHost replaces the host fixed at build time.
int RunCheckUpdateCommand(std::optional<std::string> versionHost, std::ostream& out,
                          std::ostream& err);

} // namespace brackenfold
