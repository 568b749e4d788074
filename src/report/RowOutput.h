#pragma once

#include "controls/ListRowStore.h"
#include "report/AtomicFile.h"

#include <string>

namespace brackenfold {

// Formats the rows, in display order, straight into pieces of about the file's buffer
// size, which the file then writes without copying them again: a report of many rows
// costs little more than the bytes it holds.
template <typename AppendRow>
void AppendRows(AtomicFile& file, const ListRowStore& rows, AppendRow appendRow) {
    std::string chunk;
    chunk.reserve(2 * AtomicFile::kBufferBytes);
    for (int row = 0; row < rows.GetItemCount(); ++row) {
        appendRow(chunk, row);
        if (chunk.size() >= AtomicFile::kBufferBytes) {
            file.Append(chunk);
            chunk.clear();
        }
    }
    file.Append(chunk);
}

} // namespace brackenfold
