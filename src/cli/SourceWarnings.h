#pragma once

#include "certstore/StoreServices.h"

#include <iosfwd>

namespace brackenfold {

// One line on err for each source the scan could not read, whose certificates are missing
// from what was printed or written.
void PrintUnreadableSources(const StoreServices& services, std::ostream& err);

} // namespace brackenfold
