#pragma once

#include "controls/EnhancedListModel.h"
#include "controls/ListRowStore.h"
#include "report/AtomicFile.h"
#include "report/ReportText.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace brackenfold {

// The rows' bytes on their way to the file. Each row is written straight into room made for
// the most it can take, and the filled room goes to the file in pieces of about the file's
// buffer size, which the file writes without copying them again: a report of many rows
// costs little more than the bytes it holds.
class RowChunk {
public:
    explicit RowChunk(AtomicFile& file)
        : m_file(file), m_bytes(2 * AtomicFile::kBufferBytes, '\0') {}
    RowChunk(const RowChunk&) = delete;
    RowChunk& operator=(const RowChunk&) = delete;
    ~RowChunk() { Flush(); }

    // Where to write at most `bytes` bytes; Done(end) keeps them.
    char* Room(std::size_t bytes) {
        if (m_used + bytes > m_bytes.size()) {
            Flush();
            if (bytes > m_bytes.size())
                m_bytes.resize(bytes);
        }
        return m_bytes.data() + m_used;
    }

    void Done(const char* end) {
        m_used = static_cast<std::size_t>(end - m_bytes.data());
        if (m_used >= AtomicFile::kBufferBytes)
            Flush();
    }

    void Flush() {
        m_file.Append(std::string_view(m_bytes).substr(0, m_used));
        m_used = 0;
    }

private:
    AtomicFile& m_file;
    std::string m_bytes;
    std::size_t m_used = 0;
};

// Most cells are short: one that fits in kCellBlock bytes is copied as a block of that
// size, when the row holds that many bytes from the cell on, in one copy whose cost does not
// depend on the cell's length. The bytes copied past the cell are written over by what
// follows, so a row's room needs kCellBlock bytes more than it keeps.
inline constexpr std::size_t kCellBlock = 64;

inline char* PutCell(char* out, std::string_view cell, const char* rowEnd) {
    if (cell.size() <= kCellBlock && rowEnd - cell.data() >= std::ptrdiff_t{kCellBlock}) {
        std::memcpy(out, cell.data(), kCellBlock);
        return out + cell.size();
    }
    return PutText(out, cell);
}

// The bytes that keep a cell from being copied as it is: Bytes, and with Controls also every
// byte under 0x20 or over 0x7F (a signed comparison catches both).
template <bool Controls, char... Bytes> struct SpecialBytes {
    static bool In(char c) {
        return (Controls && static_cast<signed char>(c) < ' ') || ((c == Bytes) || ...);
    }
#if defined(__SSE2__)
    static __m128i In(__m128i block) {
        __m128i hit = Controls ? _mm_cmplt_epi8(block, _mm_set1_epi8(' ')) : _mm_setzero_si128();
        ((hit = _mm_or_si128(hit, _mm_cmpeq_epi8(block, _mm_set1_epi8(Bytes)))), ...);
        return hit;
    }
#endif
};

// Copies a cell as PutCell does when it holds none of the Special bytes, and returns the end
// of the copy; nullptr when it holds one, for the caller to write it another way. The test
// is made on the bytes of the copy itself, so a plain cell is read once.
template <typename Special>
inline char* PutPlainCell(char* out, std::string_view cell, const char* rowEnd) {
#if defined(__SSE2__)
    constexpr std::size_t kVector = sizeof(__m128i);
    if (cell.size() <= kCellBlock && rowEnd - cell.data() >= std::ptrdiff_t{kCellBlock}) {
        std::uint64_t found = 0;
        for (std::size_t i = 0; i < kCellBlock; i += kVector) {
            const __m128i block =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(cell.data() + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), block);
            const auto hits = static_cast<unsigned>(_mm_movemask_epi8(Special::In(block)));
            found |= static_cast<std::uint64_t>(hits) << i;
        }
        const std::uint64_t inCell = cell.empty() ? 0 : ~std::uint64_t{0} >> (64 - cell.size());
        return (found & inCell) == 0 ? out + cell.size() : nullptr;
    }
#endif
    if (std::any_of(cell.begin(), cell.end(), [](char c) { return Special::In(c); }))
        return nullptr;
    return PutText(out, cell);
}

// A cell copied as it is when it holds none of the Special bytes, else through escape.
template <typename Special, typename Escape>
inline char* PutCellEscaped(char* out, std::string_view cell, const char* rowEnd, Escape escape) {
    char* plainEnd = PutPlainCell<Special>(out, cell, rowEnd);
    return plainEnd != nullptr ? plainEnd : escape(out, cell);
}

// True when text holds none of the Special bytes. Testing a whole row at once reads each
// byte once, where testing cell by cell reads each cell's whole block: for markup with
// several special bytes, judging the row first and copying its cells blindly is cheaper.
template <typename Special> inline bool HoldsNoneOf(std::string_view text) {
    std::size_t i = 0;
#if defined(__SSE2__)
    constexpr std::size_t kVector = sizeof(__m128i);
    for (; i + kVector <= text.size(); i += kVector) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
        if (_mm_movemask_epi8(Special::In(block)) != 0)
            return false;
    }
#endif
    return std::none_of(text.begin() + static_cast<std::ptrdiff_t>(i), text.end(),
                        [](char c) { return Special::In(c); });
}

// Calls visit(column) for columns 0 to Columns - 1, each column a compile-time constant
// (std::integral_constant), so that the fixed texts around each cell are copied with sizes
// the compiler knows rather than through a call.
template <std::size_t Columns, typename Visit> void ForEachColumn(Visit visit) {
    [&]<std::size_t... Column>(std::index_sequence<Column...>) {
        (visit(std::integral_constant<std::size_t, Column>{}), ...);
    }
    (std::make_index_sequence<Columns>{});
}

// writeRow(chunk, row, cells) writes each row the list shows, in display order, through the
// chunk; row is the model's row.
template <typename WriteRow>
void AppendRows(AtomicFile& file, const EnhancedListModel& list, WriteRow writeRow) {
    RowChunk chunk(file);
    list.ForEachShownRow(
        [&](int row, ListRowStore::RowCells cells) { writeRow(chunk, row, cells); });
}

} // namespace brackenfold
