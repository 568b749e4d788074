#pragma once

#include <cstddef>
#include <string_view>

namespace brackenfold {

// One "-----BEGIN label-----" ... "-----END label-----" block of a PEM file.
struct PemBlock {
    std::size_t offset = 0; // of "-----BEGIN"
    std::size_t length = 0; // through the END line and its line ending
    std::string_view label;
    std::string_view body; // between the BEGIN line and the END marker
};

// Finds the next whole block at or after from and moves from past it. A BEGIN line whose
// END is missing, or whose END names another label, is passed over so that the blocks
// after it are still found. False when no whole block is left.
[[nodiscard]] bool NextPemBlock(std::string_view text, std::size_t& from, PemBlock& block);

} // namespace brackenfold
