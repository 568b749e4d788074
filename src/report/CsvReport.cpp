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
// inside (where the row may hold one); an empty name stays an empty field.
char* WriteNameField(char* out, std::string_view name, bool mayHoldQuote) {
    if (!name.empty() && mayHoldQuote) {
        out = WriteCsvQuoted(out, name);
    } else if (!name.empty()) {
        *out++ = '"';
        out = PutText(out, name);
        *out++ = '"';
    }
    *out++ = ',';
    return out;
}

void WriteRow(RowChunk& chunk, ListRowStore::RowCells cells) {
    std::array<std::string_view, kVisibleCertColumns> texts;
    std::size_t most = kLineEnd.size();
    for (int column = 0; column < kVisibleCertColumns; ++column) {
        texts[static_cast<std::size_t>(column)] = TrimWhiteSpace(cells[column]);
        most += EscapeRoom(texts[static_cast<std::size_t>(column)].size()) + 1;
    }
    const auto text = [&](int column) { return texts[static_cast<std::size_t>(column)]; };
    // The store names and dates are fixed texts without commas or quotes: written bare.
    char* out = chunk.Room(most);
    out = PutText(out, text(COL_STORE));
    *out++ = ',';
    const bool mayHoldQuote = MayNeedCsvQuoteDoubling(cells.Leading(kVisibleCertColumns));
    out = WriteNameField(out, text(COL_SUBJECT), mayHoldQuote);
    out = WriteNameField(out, text(COL_ISSUER), mayHoldQuote);
    out = PutText(out, text(COL_ISSUE_DATE));
    *out++ = ',';
    out = PutText(out, text(COL_EXPIRY_DATE));
    chunk.Done(PutText(out, kLineEnd));
}

} // namespace

int ExportResultToCSVFile(const EnhancedListModel& list, const std::string& path,
                          const ReportContext& context) {
    AtomicFile file(context.files);
    if (!file.Open(path))
        return ReportNotCreated(context, kKind, path, file.Error());
    file.Append(kHeader);
    AppendRows(file, list.Rows(),
               [](RowChunk& chunk, int, ListRowStore::RowCells cells) { WriteRow(chunk, cells); });
    if (!file.Commit())
        return ReportNotCreated(context, kKind, path, file.Error());
    return 1;
}

} // namespace brackenfold
