/*
 * Works out in which order the rows of a list should stand when sorted by one column, without
 * moving any row. Numbers, digit strings and dates are each turned into a 64-bit key and ordered
 * by a radix sort; texts go through FoldedTextSort. The result lists old row indices by new
 * position, the form ListRowStore::ApplyOrder takes, and equal cells keep their row order in both
 * directions. The pairwise comparisons use the same key functions and the same text limit, so they
 * agree with the whole-column sort.
 */
#include "controls/ListSort.h"

#include "certstore/TextCompare.h"
#include "controls/FoldedTextSort.h"
#include "controls/ListRowStore.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <numeric>
#include <utility>

namespace brackenfold {

namespace {

// Where the fields of a "MM/DD/YYYY" date start, and how long month and day are.
constexpr std::size_t kMonthAt = 0;
constexpr std::size_t kDayAt = 3;
constexpr std::size_t kYearAt = 6;
constexpr std::size_t kMonthDayChars = 2;
// A two-character field reads as -9 to 99; shifted by this it fits in one byte.
constexpr std::int64_t kFieldBias = 16;
constexpr int kByteBits = 8;

std::string_view Limited(std::string_view text) {
    return text.substr(0, kMaxSortTextBytes);
}

// Spelled out so that the result depends neither on the locale nor on whether char is signed.
bool IsCSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Compares instead of subtracting, which could overflow for distant values. The result stays
// within -1 to 1, so callers can negate it.
template <typename T> int Sign(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// The field of a date text at [at, at + length), or empty when the text ends before it.
std::string_view Field(std::string_view text, std::size_t at, std::size_t length) {
    // substr throws when the start lies past the end, hence the test; a length reaching past the
    // end is merely cut.
    return at < text.size() ? text.substr(at, length) : std::string_view();
}

// The form every row holds, "MM/DD/YYYY" with all digits present, read in one go; it gives
// what the field-by-field reading gives, which is kept for every other text.
bool ReadCanonicalDate(std::string_view text, std::int64_t& month, std::int64_t& day,
                       std::int64_t& year) {
    constexpr std::size_t kCanonicalLength = 10;
    constexpr std::size_t kDigitPlaces[] = {0, 1, 3, 4, 6, 7, 8, 9};
    if (text.size() != kCanonicalLength)
        return false;
    // The separators at 2 and 5 go unchecked because the field-by-field reading skips them too:
    // "12-31-2024" gives the same key either way.
    for (std::size_t at : kDigitPlaces) {
        if (!IsDigit(text[at]))
            return false;
    }
    const auto digit = [text](std::size_t at) { return std::int64_t{text[at] - '0'}; };
    constexpr std::int64_t kTen = 10;
    month = digit(0) * kTen + digit(1);
    day = digit(3) * kTen + digit(4);
    year = ((digit(6) * kTen + digit(7)) * kTen + digit(8)) * kTen + digit(9);
    return true;
}

// Descending swaps the operands rather than reversing the result, which would also reverse rows
// with equal keys.
std::vector<int> StableOrderByKey(const std::vector<std::int64_t>& keys, bool ascending) {
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    const auto key = [&keys](int row) { return keys[static_cast<std::size_t>(row)]; };
    if (ascending)
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(a) < key(b); });
    else
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(b) < key(a); });
    return order;
}

// Stable, by a least-significant-digit radix sort: a few linear passes instead of n log n
// comparisons. Each key counts as its distance from the first key in sort order, so only the
// bits that vary are sorted on and descending needs nothing of its own; distance and row
// index share one word, which halves the memory the passes move.
std::vector<int> OrderByKey(const std::vector<std::int64_t>& keys, bool ascending) {
    constexpr int kWordBits = 64;
    constexpr int kDigitBits = 11;
    constexpr std::uint64_t kDigitMask = (std::uint64_t{1} << kDigitBits) - 1;
    if (keys.empty())
        return {};
    const auto [low, high] = std::minmax_element(keys.begin(), keys.end());
    // Subtracted as unsigned, since the distance between two signed 64-bit keys may not fit in a
    // signed one.
    const auto range = static_cast<std::uint64_t>(*high) - static_cast<std::uint64_t>(*low);
    const int rowBits = std::bit_width(keys.size() - 1);
    const int keyBits = std::bit_width(range);
    // Keys made from int values span at most 32 bits and fit beside a row index; only dates with
    // very distant years can need the comparison sort.
    if (rowBits + keyBits > kWordBits)
        return StableOrderByKey(keys, ascending);
    const auto first = static_cast<std::uint64_t>(ascending ? *low : *high);
    std::vector<std::uint64_t> packed(keys.size());
    for (std::size_t row = 0; row < keys.size(); ++row) {
        const auto key = static_cast<std::uint64_t>(keys[row]);
        // Keys 7, 3, 7 ascending take two row bits and pack as 16, 1, 18, which sort to rows 1, 0,
        // 2. Descending they pack as 0, 17, 2 and give rows 0, 2, 1.
        packed[row] = ((ascending ? key - first : first - key) << rowBits) | row;
    }
    std::vector<std::uint64_t> buffer(keys.size());
    // Starts above the row bits: the indices begin in ascending order and every pass is stable, so
    // ties need no sorting. When all keys are equal no pass runs.
    for (int shift = rowBits; shift < rowBits + keyBits; shift += kDigitBits) {
        std::vector<std::size_t> next(kDigitMask + 1, 0);
        for (auto word : packed)
            ++next[(word >> shift) & kDigitMask];
        std::size_t position = 0;
        // Turns counts into start positions: counts 2, 0, 3 become 0, 2, 2.
        for (auto& slot : next)
            position += std::exchange(slot, position);
        // Reading front to back keeps words with equal digits in the order of the earlier passes,
        // on which the whole sort relies.
        for (auto word : packed)
            buffer[next[(word >> shift) & kDigitMask]++] = word;
        packed.swap(buffer);
    }
    const std::uint64_t rowMask = (std::uint64_t{1} << rowBits) - 1;
    std::vector<int> order(keys.size());
    for (std::size_t i = 0; i < packed.size(); ++i)
        order[i] = static_cast<int>(packed[i] & rowMask);
    return order;
}

// Every row is visited, so no key is left unset; a row without this column is keyed as an empty
// text.
template <typename KeyOf>
std::vector<int> OrderByNumber(const ListRowStore& rows, int column, bool ascending, KeyOf keyOf) {
    std::vector<std::int64_t> keys(static_cast<std::size_t>(rows.GetItemCount()));
    rows.ForEachCell(column, [&](int row, std::string_view text) {
        keys[static_cast<std::size_t>(row)] = keyOf(Limited(text));
    });
    return OrderByKey(keys, ascending);
}

std::vector<int> OrderByText(const ListRowStore& rows, int column, bool ascending) {
    FoldedTextSort texts(static_cast<std::size_t>(rows.GetItemCount()));
    // Texts are added in row order, so the numbers the sort returns are row indices.
    rows.ForEachCell(column, [&texts](int, std::string_view text) { texts.Add(Limited(text)); });
    return std::move(texts).Sort(ascending);
}

} // namespace

int AtoiValue(std::string_view text) {
    // Capping at one past INT_MAX after each digit keeps the next multiplication far inside 64
    // bits, yet still lets "-2147483648" come out exactly. Larger values end at INT_MAX or
    // INT_MIN.
    constexpr std::int64_t kBeyondInt = std::int64_t{INT_MAX} + 1;
    constexpr int kBase = 10;
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::int64_t value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i)
        value = std::min(value * kBase + (text[i] - '0'), kBeyondInt);
    if (negative)
        value = -value;
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

// Skips whatever is not a digit and stops at the first space: "1,234 KB" gives 1234, "-5" gives 5,
// and a leading space gives 0.
int DigitsValue(std::string_view text) {
    constexpr std::uint32_t kBase = 10;
    std::uint32_t value = 0;
    for (char c : text) {
        if (c == ' ')
            break;
        if (IsDigit(c))
            value = value * kBase + static_cast<std::uint32_t>(c - '0');
    }
    // The unsigned sum wraps at 2^32 and is then read as signed, so "4294967295" gives -1.
    return static_cast<std::int32_t>(value);
}

std::int64_t DateKey(std::string_view text) {
    text = Limited(text);
    std::int64_t month = 0;
    std::int64_t day = 0;
    std::int64_t year = 0;
    // Shorter or irregular texts are read field by field, a missing field counting as 0: "12/31"
    // has year 0 and sorts before the same day of any later year.
    if (!ReadCanonicalDate(text, month, day, year)) {
        month = AtoiValue(Field(text, kMonthAt, kMonthDayChars));
        day = AtoiValue(Field(text, kDayAt, kMonthDayChars));
        year = AtoiValue(Field(text, kYearAt, std::string_view::npos));
    }
    // Year, month and day stand from high bits to low, so comparing keys compares dates. The bias
    // keeps a negative field from spilling into the one above. "12/31/2024" becomes 2024 * 65536 +
    // 28 * 256 + 47 = 132652079.
    return (year << (2 * kByteBits)) | ((month + kFieldBias) << kByteBits) | (day + kFieldBias);
}

int CompareDates(std::string_view date1, std::string_view date2, bool ascending) {
    const int result = Sign(DateKey(date1), DateKey(date2));
    return ascending ? result : -result;
}

int CompareCellTexts(std::string_view text1, std::string_view text2, int sortType, bool ascending) {
    text1 = Limited(text1);
    text2 = Limited(text2);
    int result = 0;
    switch (sortType) {
    case SORT_TEXT:
        result = Sign(CompareNoCaseAscii(text1, text2), 0);
        break;
    case SORT_NUMBER:
        result = Sign(AtoiValue(text1), AtoiValue(text2));
        break;
    case SORT_DIGITS:
        result = Sign(DigitsValue(text1), DigitsValue(text2));
        break;
    case SORT_DATE:
        // Returns at once because the direction is already applied; the negation at the end would
        // undo it.
        return CompareDates(text1, text2, ascending);
    default:
        return 0;
    }
    return ascending ? result : -result;
}

// Rows hidden by the filter are ordered as well, so the result is a full permutation. An unknown
// sort type leaves the rows as they stand, matching the 0 that CompareCellTexts returns for it.
std::vector<int> SortedRowOrder(const ListRowStore& rows, int column, int sortType,
                                bool ascending) {
    switch (sortType) {
    case SORT_TEXT:
        return OrderByText(rows, column, ascending);
    case SORT_NUMBER:
        return OrderByNumber(rows, column, ascending, AtoiValue);
    case SORT_DIGITS:
        return OrderByNumber(rows, column, ascending, DigitsValue);
    case SORT_DATE:
        return OrderByNumber(rows, column, ascending, DateKey);
    default: {
        std::vector<int> order(static_cast<std::size_t>(rows.GetItemCount()));
        std::iota(order.begin(), order.end(), 0);
        return order;
    }
    }
}

} // namespace brackenfold
