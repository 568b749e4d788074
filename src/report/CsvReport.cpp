/*
 * Writes the certificate list as comma-separated text with a fixed heading line. AppendRows calls
 * WriteRow for the rows, which trims the visible cells and formats them into a RowChunk, and the
 * text gathers in an AtomicFile. Failing to open and failing to commit are both reported through
 * ReportNotCreated.
 */
#include "certstore/CertificateRow.h"
#include "report/AtomicFile.h"
#include "report/ReportText.h"
#include "report/ReportWriters.h"
#include "report/RowOutput.h"

#include <array>

namespace brackenfold {

namespace {

constexpr std::string_view kKind = "CSV";
constexpr std::string_view kHeader =
    "Cert Store Name,Cert Subject Name,Cert Issuer Name,Issue Date,Expiry Date\r\n";
constexpr std::string_view kLineEnd = "\r\n";

// Subject and issuer may hold commas and quotes, so they are quoted, doubling the quotes
// inside; an empty name stays an empty field.
char* WriteNameField(char* out, std::string_view name, const char* rowEnd) {
    if (!name.empty()) {
        // The name is tried at out + 1, which leaves a byte for the opening quote. On null the
        // field is written again from out with its quotes doubled. A comma needs no special care
        // inside quotes: A, B becomes "A, B".
        if (char* plainEnd = PutPlainCell<SpecialBytes<false, '"'>>(out + 1, name, rowEnd)) {
            *out = '"';
            out = plainEnd;
            *out++ = '"';
        } else {
            out = WriteCsvQuoted(out, name);
        }
    }
    *out++ = ',';
    return out;
}

void WriteRow(RowChunk& chunk, ListRowStore::RowCells cells) {
    std::array<std::string_view, kVisibleCertColumns> texts;
    std::size_t most = kLineEnd.size() + kCellBlock;
    for (int column = 0; column < kVisibleCertColumns; ++column) {
        texts[static_cast<std::size_t>(column)] = TrimWhiteSpace(cells[column]);
        // Room is asked once for the whole row, so the bound must cover the escaped cells before
        // any is written; the 1 is for the comma.
        most += EscapeRoom(texts[static_cast<std::size_t>(column)].size()) + 1;
    }
    const auto text = [&](int column) { return texts[static_cast<std::size_t>(column)]; };
    const char* rowEnd = cells.TextEnd();
    // The store names and dates are fixed texts without commas or quotes: written bare.
    char* out = chunk.Room(most);
    out = PutCell(out, text(COL_STORE), rowEnd);
    *out++ = ',';
    out = WriteNameField(out, text(COL_SUBJECT), rowEnd);
    out = WriteNameField(out, text(COL_ISSUER), rowEnd);
    out = PutCell(out, text(COL_ISSUE_DATE), rowEnd);
    *out++ = ',';
    out = PutCell(out, text(COL_EXPIRY_DATE), rowEnd);
    // Done gets the real end of the row, which may lie short of the room asked for.
    chunk.Done(PutText(out, kLineEnd));
}

} // namespace

int ExportResultToCSVFile(const EnhancedListModel& list, const std::string& path,
                          const ReportContext& context) {
    AtomicFile file(context.files);
    if (!file.Open(path))
        return ReportNotCreated(context, kKind, path, file.Error());
    file.Append(kHeader);
    AppendRows(file, list,
               [](RowChunk& chunk, int, ListRowStore::RowCells cells) { WriteRow(chunk, cells); });
    if (!file.Commit())
        return ReportNotCreated(context, kKind, path, file.Error());
    return 1;
}

} // namespace brackenfold
