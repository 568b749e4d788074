#pragma once

#include <string_view>

namespace brackenfold {

// Folds A to Z only and compares bytes as unsigned values, so '_' sorts before 'a' and
// texts in any encoding compare the same way on every platform and locale.
constexpr unsigned char FoldAscii(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// <0, 0 or >0, like a C string comparison that ignores ASCII case.
int CompareNoCaseAscii(std::string_view a, std::string_view b);
bool EqualsNoCaseAscii(std::string_view a, std::string_view b);

} // namespace brackenfold
