#pragma once

#include "controls/ListRowStore.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brackenfold {

// The text as the filter compares it: ASCII capitals and the capitals of the common
// two-byte UTF-8 letters (Latin-1, Latin Extended-A, Greek, Cyrillic) in lower case. Every
// character keeps its length in bytes, so a cell is compared where it lies, unfolded.
[[nodiscard]] std::string FoldForFilter(std::string_view text);

// What a search field typed over the list asks: the words of the text (split on white
// space), each of which must lie, without regard to letter case, within one cell of a row
// among the columns searched. A text without words filters nothing.
class RowFilter {
public:
    RowFilter() = default;
    explicit RowFilter(std::string_view text);

    [[nodiscard]] bool IsEmpty() const { return m_words.empty(); }

    // columns: the columns searched, in ascending order.
    [[nodiscard]] bool Matches(const ListRowStore::RowCells& cells,
                               std::span<const int> columns) const;

    // True when every row this filter lets through, older lets through too: each of
    // older's words lies within one of this filter's words, as a typed word grows or words
    // are added. Only the rows older showed then need a look.
    [[nodiscard]] bool Narrows(const RowFilter& older) const;

private:
    // A folded word with the bytes a cell may hold where the word starts.
    struct Word {
        std::string folded;
        char first = 0;
        char otherFirst = 0; // the same as first when only one byte folds to it
        bool ascii = true;
    };

    static Word MakeWord(std::string_view text);
    static bool InAnyCell(const Word& word, const ListRowStore::RowCells& cells,
                          std::span<const int> columns);

    std::vector<Word> m_words;
};

} // namespace brackenfold
