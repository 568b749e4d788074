#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace brackenfold {

class ListRowStore;

// Column sort types.
enum SortType : int {
    SORT_NONE = 0,
    SORT_TEXT = 1,
    SORT_NUMBER = 2,
    SORT_DIGITS = 3,
    SORT_DATE = 4,
};

// A cell takes part in a comparison with at most this many bytes; the rest is ignored.
inline constexpr std::size_t kMaxSortTextBytes = 4999;

// As C's atoi: leading white space, an optional sign, then digits up to the first other
// character; 0 when there are none. Out-of-range values stop at the int limits instead of
// being undefined.
[[nodiscard]] int AtoiValue(std::string_view text);

// The number formed by the decimal digits of text up to its first space, other characters
// skipped: '1,024 KB' gives 1024, '12a3' 123, ' 5' 0. 32-bit, wrapping.
[[nodiscard]] int DigitsValue(std::string_view text);

// A "MM/DD/YYYY" date as one key that orders by year, then month, then day. The fields are
// read at their fixed places; a text too short for a field reads it as 0.
[[nodiscard]] std::int64_t DateKey(std::string_view text);

// <0 when date1 belongs before date2 in the given direction, 0 when equal, >0 after.
[[nodiscard]] int CompareDates(std::string_view date1, std::string_view date2, bool ascending);

// <0, 0 or >0: where text1 belongs against text2 in a column of sortType, in the given
// direction. Texts compare without regard to ASCII letter case, bytes as unsigned values
// ('_' before 'a'). Types other than 1 to 4 find every pair equal.
[[nodiscard]] int CompareCellTexts(std::string_view text1, std::string_view text2, int sortType,
                                   bool ascending);

// The order of the rows by one column, as CompareCellTexts defines it: new row i is old row
// order[i]. Stable: rows with equal keys keep their relative order. Each row's key is worked
// out once, so the sort costs little more than sorting the keys themselves.
[[nodiscard]] std::vector<int> SortedRowOrder(const ListRowStore& rows, int column, int sortType,
                                              bool ascending);

} // namespace brackenfold
