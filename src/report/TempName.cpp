/*
 * Joins a prefix, random hex digits and an extension into a file name.
 */
#include "report/TempName.h"

#include <cstdint>
#include <random>

namespace brackenfold {

std::string MakeTempName(std::string_view prefix) {
    static constexpr char kHex[] = "0123456789abcdef";
    static constexpr int kRandomDigits = 12;
    // One generator per thread, seeded at its first call, needs no lock.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uint64_t bits = generator();
    std::string name(prefix);
    // Each digit uses up four bits, 48 of 64 in all.
    for (int i = 0; i < kRandomDigits; ++i, bits >>= 4)
        name.push_back(kHex[bits & 0xF]);
    name += ".tmp";
    return name;
}

} // namespace brackenfold
