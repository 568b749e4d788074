#pragma once

#include <chrono>
#include <functional>

namespace brackenfold::test {

// Runs the toolkit's events until done() holds; false when the limit passed first.
bool PumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(10));
void Pump(std::chrono::milliseconds duration);

} // namespace brackenfold::test
