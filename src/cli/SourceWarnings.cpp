/*
 * Prints one warning for each source the services report as unreadable, and nothing when there are
 * none.
 */
#include "cli/SourceWarnings.h"

#include <ostream>

namespace brackenfold {

void PrintUnreadableSources(const StoreServices& services, std::ostream& err) {
    for (const std::string& source : services.UnreadableSources())
        err << "brackenfold: cannot read " << source << ", its certificates are not listed\n";
}

} // namespace brackenfold
