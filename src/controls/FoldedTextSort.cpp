#include "controls/FoldedTextSort.h"

#include "certstore/TextCompare.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

namespace brackenfold {

namespace {

// A key holds seven folded text bytes, big-endian, so that keys order as the texts do. Its
// lowest byte is how many bytes the text still has from the key's first one, capped at
// eight ("more than seven"): a text that ends sorts before a longer one that begins with
// it, and keys that tie with a text ending in them belong to equal texts.
constexpr std::size_t kWordBytes = sizeof(std::uint64_t);
constexpr std::size_t kTextBytesPerKey = kWordBytes - 1;
constexpr std::uint64_t kLowByte = 0xFF;
constexpr int kByteBits = 8;
constexpr int kWordBits = 64;
constexpr std::size_t kDigitValues = 256;
// Groups up to this size are sorted by insertion: the counters of a radix pass cost more.
constexpr std::size_t kInsertionSortLimit = 32;

// How far ahead of the item whose key is read its text is asked for.
constexpr std::ptrdiff_t kReadAheadItems = 16;
// Most texts in a certificate list are shorter than this.
constexpr std::size_t kExpectedTextBytes = 64;

using Item = FoldedTextSort::Item;

// The word whose first byte in memory is its most significant.
std::uint64_t FromMemoryOrder(std::uint64_t word) {
    if constexpr (std::endian::native == std::endian::big)
        return word;
#if defined(__GNUC__)
    return __builtin_bswap64(word);
#else
    std::uint64_t swapped = 0;
    for (std::size_t i = 0; i < kWordBytes; ++i) {
        swapped = (swapped << kByteBits) | (word & kLowByte);
        word >>= kByteBits;
    }
    return swapped;
#endif
}

// Reads a whole word wherever the text stands: the folded texts lie back to back, with a
// word of slack after the last.
std::uint64_t KeyAt(const char* folded, const Item& item, std::size_t depth) {
    const std::size_t left = item.size - depth;
    std::uint64_t word = 0;
    std::memcpy(&word, folded + item.at + depth, kWordBytes);
    const std::uint64_t kept =
        left >= kTextBytesPerKey ? ~kLowByte : ~(~std::uint64_t{0} >> (left * kByteBits));
    return (FromMemoryOrder(word) & kept) | std::min(left, kTextBytesPerKey + 1);
}

void InsertionSort(Item* first, Item* last) {
    for (Item* next = first + 1; next < last; ++next) {
        const Item item = *next;
        Item* at = next;
        for (; at > first && item.key < (at - 1)->key; --at)
            *at = *(at - 1);
        *at = item;
    }
}

// Items [begin, end) whose texts tie in every byte before depth. With keysLoaded their keys
// hold the bytes from depth on already.
struct Group {
    std::size_t begin;
    std::size_t end;
    std::size_t depth;
    bool keysLoaded;
};

// Most significant byte first, each group split on the highest byte in which its keys
// differ, in a stable counting pass: an item moves once for each byte that tells it apart,
// and bytes that every item of a group shares cost no pass at all.
class GroupSorter {
public:
    GroupSorter(const char* folded, std::vector<Item>& items, bool ascending)
        : m_folded(folded), m_items(items),
          m_scratch(std::make_unique_for_overwrite<Item[]>(items.size())),
          m_invert(ascending ? 0 : ~std::uint64_t{0}) {}

    void Run() {
        if (m_items.size() > 1)
            m_pending.push_back({0, m_items.size(), 0, false});
        while (!m_pending.empty()) {
            const Group group = m_pending.back();
            m_pending.pop_back();
            Sort(group);
        }
    }

private:
    void Sort(const Group& group) {
        Item* first = m_items.data() + group.begin;
        Item* last = m_items.data() + group.end;
        if (!group.keysLoaded)
            LoadKeys(first, last, group.depth);
        if (group.end - group.begin <= kInsertionSortLimit) {
            InsertionSort(first, last);
            PushTies(group);
            return;
        }
        std::uint64_t varying = 0;
        for (const Item* item = first; item < last; ++item)
            varying |= item->key ^ first->key;
        if (varying == 0)
            PushDeeper(group.begin, group.end, group.depth);
        else
            Split(group, (kWordBits - 1 - std::countl_zero(varying)) / kByteBits * kByteBits);
    }

    // Once a group is sorted its texts lie scattered in the buffer; asking for them a few
    // items ahead keeps several reads from memory under way at once.
    void LoadKeys(Item* first, Item* last, std::size_t depth) const {
        for (Item* item = first; item < last; ++item) {
#if defined(__GNUC__)
            if (last - item > kReadAheadItems)
                __builtin_prefetch(m_folded + item[kReadAheadItems].at + depth);
#endif
            item->key = KeyAt(m_folded, *item, depth) ^ m_invert;
        }
    }

    void Split(const Group& group, int shift) {
        Item* first = m_items.data() + group.begin;
        Item* last = m_items.data() + group.end;
        const auto digit = [shift](const Item& item) { return (item.key >> shift) & kLowByte; };
        std::array<std::uint32_t, kDigitValues> counts{};
        for (const Item* item = first; item < last; ++item)
            ++counts[digit(*item)];
        std::array<std::size_t, kDigitValues> next{};
        std::size_t position = group.begin;
        for (std::size_t d = 0; d < kDigitValues; ++d) {
            next[d] = position;
            if (counts[d] > 1)
                m_pending.push_back({position, position + counts[d], group.depth, true});
            position += counts[d];
        }
        for (const Item* item = first; item < last; ++item)
            m_scratch[next[digit(*item)]++] = *item;
        std::copy(m_scratch.get() + group.begin, m_scratch.get() + group.end, first);
    }

    // After a sort by whole keys: runs of equal keys go on with their next bytes.
    void PushTies(const Group& group) {
        for (std::size_t run = group.begin; run < group.end;) {
            std::size_t runEnd = run + 1;
            while (runEnd < group.end && m_items[runEnd].key == m_items[run].key)
                ++runEnd;
            PushDeeper(run, runEnd, group.depth);
            run = runEnd;
        }
    }

    // Items whose keys are all equal, unless their texts end within the key.
    void PushDeeper(std::size_t begin, std::size_t end, std::size_t depth) {
        const std::uint64_t left = (m_items[begin].key ^ m_invert) & kLowByte;
        if (end - begin > 1 && left > kTextBytesPerKey)
            m_pending.push_back({begin, end, depth + kTextBytesPerKey, false});
    }

    const char* m_folded;
    std::vector<Item>& m_items;
    // Where a split places its items before they go back; never read before written.
    std::unique_ptr<Item[]> m_scratch;
    std::vector<Group> m_pending;
    std::uint64_t m_invert;
};

} // namespace

FoldedTextSort::FoldedTextSort(std::size_t expectedTexts) {
    m_items.reserve(expectedTexts);
    m_folded.reserve(expectedTexts * kExpectedTextBytes);
}

void FoldedTextSort::Add(std::string_view text) {
    const std::size_t at = m_folded.size();
    m_folded.append(text);
    std::transform(m_folded.begin() + static_cast<std::ptrdiff_t>(at), m_folded.end(),
                   m_folded.begin() + static_cast<std::ptrdiff_t>(at), [](char c) {
                       return static_cast<char>(FoldAscii(static_cast<unsigned char>(c)));
                   });
    m_items.push_back({0, at, static_cast<std::uint32_t>(text.size()),
                       static_cast<std::uint32_t>(m_items.size())});
}

std::vector<int> FoldedTextSort::Sort(bool ascending) && {
    m_folded.append(kWordBytes, '\0');
    GroupSorter(m_folded.data(), m_items, ascending).Run();
    std::vector<int> order(m_items.size());
    std::transform(m_items.begin(), m_items.end(), order.begin(),
                   [](const Item& item) { return static_cast<int>(item.index); });
    return order;
}

} // namespace brackenfold
