#include "controls/RowFilter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace brackenfold {

namespace {

// Code points below this take one or two bytes in UTF-8.
constexpr int kTwoByteEnd = 0x800;

// What every code point of one or two bytes folds to. Only folds that keep a character's
// length in bytes are made: U+0130 and U+017F, whose folds are one-byte letters, stay as
// they are.
constexpr std::array<char16_t, kTwoByteEnd> kFold = [] {
    std::array<char16_t, kTwoByteEnd> fold{};
    for (int c = 0; c < kTwoByteEnd; ++c)
        fold[c] = static_cast<char16_t>(c);
    const auto pair = [&fold](int upper, int lower) { fold[upper] = static_cast<char16_t>(lower); };
    for (int c = 'A'; c <= 'Z'; ++c)
        pair(c, c + 0x20);
    for (int c = 0xC0; c <= 0xDE; ++c) {
        if (c != 0xD7) // the multiplication sign
            pair(c, c + 0x20);
    }
    // Latin Extended-A puts its capitals at even code points, except from U+0139 to U+0148
    // and from U+0179 to U+017E.
    for (int c = 0x100; c < 0x138; c += 2) {
        if (c != 0x130)
            pair(c, c + 1);
    }
    for (int c = 0x139; c < 0x149; c += 2)
        pair(c, c + 1);
    for (int c = 0x14A; c < 0x178; c += 2)
        pair(c, c + 1);
    pair(0x178, 0xFF);
    for (int c = 0x179; c < 0x17F; c += 2)
        pair(c, c + 1);
    for (int c = 0x391; c <= 0x3A9; ++c) {
        if (c != 0x3A2) // no capital final sigma
            pair(c, c + 0x20);
    }
    pair(0x3C2, 0x3C3); // a final sigma is a sigma
    for (int c = 0x400; c < 0x410; ++c)
        pair(c, c + 0x50);
    for (int c = 0x410; c < 0x430; ++c)
        pair(c, c + 0x20);
    return fold;
}();

constexpr std::array<unsigned char, 256> kAsciiLower = [] {
    std::array<unsigned char, 256> lower{};
    for (int c = 0; c < 256; ++c)
        lower[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c < 0x80 ? kFold[c] : c);
    return lower;
}();

constexpr int kFirstLead = 0xC0;
constexpr int kLeads = 0x20;

constexpr int LeadOf(int codePoint) {
    return kFirstLead | codePoint >> 6;
}

// For each first byte of a folded two-byte character, the first bytes of the characters
// that fold to one starting with it: the byte itself and at most one other, so that the
// search for a word's start looks for two bytes at most.
struct LeadPair {
    unsigned char first;
    unsigned char other;
};
constexpr std::array<LeadPair, kLeads> kRawLeads = [] {
    std::array<LeadPair, kLeads> leads{};
    for (int i = 0; i < kLeads; ++i)
        leads[static_cast<std::size_t>(i)] = {static_cast<unsigned char>(kFirstLead + i),
                                              static_cast<unsigned char>(kFirstLead + i)};
    for (int c = 0x80; c < kTwoByteEnd; ++c) {
        if (kFold[c] < 0x80)
            throw "a fold must keep the character's length";
        auto& lead = leads[static_cast<std::size_t>(LeadOf(kFold[c]) - kFirstLead)];
        const auto raw = static_cast<unsigned char>(LeadOf(c));
        if (raw == lead.first || raw == lead.other)
            continue;
        if (lead.other != lead.first)
            throw "a third first byte folds to the same one";
        lead.other = raw;
    }
    return leads;
}();

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// A two-byte character starts at `at` and ends by `end`. Overlong forms are single bytes.
bool PairAt(const unsigned char* at, const unsigned char* end) {
    return at[0] >= 0xC2 && at[0] < kFirstLead + kLeads && end - at >= 2 && IsContinuation(at[1]);
}

char16_t FoldedPair(const unsigned char* at) {
    return kFold[static_cast<std::size_t>((at[0] & 0x1F) << 6 | (at[1] & 0x3F))];
}

unsigned char PairLead(char16_t c) {
    return static_cast<unsigned char>(LeadOf(c));
}

unsigned char PairTrail(char16_t c) {
    return static_cast<unsigned char>(0x80 | (c & 0x3F));
}

const unsigned char* Bytes(const char* text) {
    return reinterpret_cast<const unsigned char*>(text);
}

// Whether the folded text from `at` up to cellEnd starts with word. A word is matched by
// what the cell's characters fold to, character by character.
bool FoldedStartsWith(const char* text, const char* cellEnd, std::string_view word) {
    const unsigned char* at = Bytes(text);
    const unsigned char* end = Bytes(cellEnd);
    const unsigned char* w = Bytes(word.data());
    const unsigned char* wordEnd = w + word.size();
    while (w < wordEnd) {
        if (at >= end)
            return false;
        if (!PairAt(at, end)) {
            if (*w++ != kAsciiLower[*at++])
                return false;
            continue;
        }
        const char16_t folded = FoldedPair(at);
        at += 2;
        if (*w++ != PairLead(folded) || (w < wordEnd && *w++ != PairTrail(folded)))
            return false;
    }
    return true;
}

// The same for a word of ASCII bytes alone, whose first byte matched already: no other
// byte folds to an ASCII one, so the cell is compared byte by byte.
bool AsciiStartsWith(const char* text, const char* cellEnd, std::string_view word) {
    if (cellEnd - text < static_cast<std::ptrdiff_t>(word.size()))
        return false;
    const unsigned char* at = Bytes(text);
    for (std::size_t i = 1; i < word.size(); ++i) {
        if (kAsciiLower[at[i]] != static_cast<unsigned char>(word[i]))
            return false;
    }
    return true;
}

// Calls found(at) for every byte from begin up to last that is a or b, in order, until it
// returns true. Any byte before readEnd may be read.
template <typename Found>
bool FindEither(const char* begin, const char* last, const char* readEnd, char a, char b,
                Found found) {
    const char* at = begin;
#if defined(__SSE2__)
    constexpr std::ptrdiff_t kBlock = sizeof(__m128i);
    const __m128i wantA = _mm_set1_epi8(a);
    const __m128i wantB = _mm_set1_epi8(b);
    for (; at < last && readEnd - at >= kBlock; at += kBlock) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i hit =
            _mm_or_si128(_mm_cmpeq_epi8(block, wantA), _mm_cmpeq_epi8(block, wantB));
        auto hits = static_cast<unsigned>(_mm_movemask_epi8(hit));
        if (last - at < kBlock)
            hits &= (1u << (last - at)) - 1;
        for (; hits != 0; hits &= hits - 1) {
            if (found(at + std::countr_zero(hits)))
                return true;
        }
    }
#endif
    for (; at < last; ++at) {
        if ((*at == a || *at == b) && found(at))
            return true;
    }
    return false;
}

bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// part lies within word starting at a character of word, not inside one.
bool LiesWithin(std::string_view word, std::string_view part) {
    for (auto at = word.find(part); at != std::string_view::npos; at = word.find(part, at + 1)) {
        if (!IsContinuation(static_cast<unsigned char>(word[at])))
            return true;
    }
    return false;
}

} // namespace

std::string FoldForFilter(std::string_view text) {
    std::string folded(text);
    auto* at = reinterpret_cast<unsigned char*>(folded.data());
    const unsigned char* end = at + folded.size();
    while (at < end) {
        if (!PairAt(at, end)) {
            *at = kAsciiLower[*at];
            ++at;
            continue;
        }
        const char16_t c = FoldedPair(at);
        *at++ = PairLead(c);
        *at++ = PairTrail(c);
    }
    return folded;
}

RowFilter::RowFilter(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && IsWhiteSpace(text[at]))
            ++at;
        const std::size_t start = at;
        while (at < text.size() && !IsWhiteSpace(text[at]))
            ++at;
        if (at > start)
            m_words.push_back(MakeWord(text.substr(start, at - start)));
    }
}

RowFilter::Word RowFilter::MakeWord(std::string_view text) {
    Word word;
    word.folded = FoldForFilter(text);
    word.ascii = std::all_of(word.folded.begin(), word.folded.end(),
                             [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    const auto first = static_cast<unsigned char>(word.folded.front());
    word.first = static_cast<char>(first);
    word.otherFirst = word.first;
    if (first >= 'a' && first <= 'z')
        word.otherFirst = static_cast<char>(first - 0x20);
    else if (first >= kFirstLead && first < kFirstLead + kLeads)
        word.otherFirst = static_cast<char>(kRawLeads[first - kFirstLead].other);
    return word;
}

bool RowFilter::Matches(const ListRowStore::RowCells& cells, std::span<const int> columns) const {
    return std::all_of(m_words.begin(), m_words.end(),
                       [&](const Word& word) { return InAnyCell(word, cells, columns); });
}

// Neighbouring columns lie back to back in the row, so a run of them is searched in one
// pass, each place the word could start checked against the end of the cell it lies in.
bool RowFilter::InAnyCell(const Word& word, const ListRowStore::RowCells& cells,
                          std::span<const int> columns) {
    const auto wordSize = static_cast<std::ptrdiff_t>(word.folded.size());
    const auto cellEnd = [&cells](int column) {
        const std::string_view cell = cells[column];
        return cell.data() + cell.size();
    };
    const std::size_t count = columns.size();
    for (std::size_t first = 0; first < count;) {
        std::size_t last = first;
        while (last + 1 < count && columns[last + 1] == columns[last] + 1 &&
               columns[last + 1] < cells.CellCount())
            ++last;
        const std::size_t next = last + 1;
        if (columns[first] >= cells.CellCount())
            break;
        const char* begin = cells[columns[first]].data();
        const char* end = cellEnd(columns[last]);
        std::size_t column = first;
        const char* endOfCell = cellEnd(columns[column]);
        const auto startsHere = [&](const char* at) {
            while (at >= endOfCell)
                endOfCell = cellEnd(columns[++column]);
            return word.ascii ? AsciiStartsWith(at, endOfCell, word.folded)
                              : FoldedStartsWith(at, endOfCell, word.folded);
        };
        if (end - begin >= wordSize && FindEither(begin, end - wordSize + 1, cells.TextEnd(),
                                                  word.first, word.otherFirst, startsHere))
            return true;
        first = next;
    }
    return false;
}

bool RowFilter::Narrows(const RowFilter& older) const {
    return std::all_of(older.m_words.begin(), older.m_words.end(), [this](const Word& old) {
        return std::any_of(m_words.begin(), m_words.end(), [&old](const Word& word) {
            return LiesWithin(word.folded, old.folded);
        });
    });
}

} // namespace brackenfold
