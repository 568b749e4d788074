#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brackenfold {

// The stable order of texts compared as CompareNoCaseAscii compares them (ASCII letters
// folded, bytes unsigned, a text before every longer text it begins), ascending or
// descending. Equal texts keep the order they were added in, in both directions.
//
// A list's column of 100,000 cells often shares long beginnings (an organisation, a unit,
// a host name), which makes a comparison sort slow: nearly every comparison walks the
// shared bytes again. This sorts by a few bytes at a time instead, each group of texts that
// still tie going on with its next bytes, so that a byte is read about once per sort. The
// texts are folded as they are added, in the same pass that reads the rows.
class FoldedTextSort {
public:
    explicit FoldedTextSort(std::size_t expectedTexts);

    void Add(std::string_view text);
    // New position i holds the text added as number order[i], counting from 0. The sort
    // uses the texts up.
    [[nodiscard]] std::vector<int> Sort(bool ascending) &&;

    // A text as the sort moves it: where its folded bytes stand, and the key it is sorted
    // by at the moment.
    struct Item {
        std::uint64_t key;
        std::size_t at;
        std::uint32_t size; // list cells are far below 4 GiB
        std::uint32_t index;
    };

private:
    std::string m_folded;
    std::vector<Item> m_items;
};

} // namespace brackenfold
