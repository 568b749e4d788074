#pragma once

#include <string_view>

namespace brackenfold::fuzz {

// Stops the run with a message when a property does not hold: libFuzzer keeps the input
// that did it, and the replay test fails on it.
void Check(bool holds, std::string_view what);

} // namespace brackenfold::fuzz
