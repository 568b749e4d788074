/*
 * Compares texts byte by byte after folding A to Z, with the shorter text first when it is a
 * prefix of the other; the equality test compares sizes before it looks at the bytes.
 */
#include "certstore/TextCompare.h"

#include <algorithm>

namespace brackenfold {

int CompareNoCaseAscii(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int ca = FoldAscii(static_cast<unsigned char>(a[i]));
        const int cb = FoldAscii(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca - cb;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool EqualsNoCaseAscii(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CompareNoCaseAscii(a, b) == 0;
}

} // namespace brackenfold
