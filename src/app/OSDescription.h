#pragma once

#include <string>

namespace brackenfold {

// A short description of the running operating system for the window's platform line.
std::string GetOSDescription();

} // namespace brackenfold
