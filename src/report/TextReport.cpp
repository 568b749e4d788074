/*
 * Writes the certificate list as a plain text report: a header, one labelled block for each shown
 * row, and a footer. AtomicFile takes the header and footer as strings, while the rows go through
 * AppendRows and its RowChunk. The file must be opened before the first Append, and the export
 * returns 1 only once Commit succeeds.
 */
#include "brackenfold/BuildSettings.h"
#include "certstore/CertificateRow.h"
#include "report/AtomicFile.h"
#include "report/ReportText.h"
#include "report/ReportWriters.h"
#include "report/RowOutput.h"

#include <array>

namespace brackenfold {

namespace {

constexpr std::string_view kKind = "text";
constexpr std::string_view kCrLf = "\r\n";
constexpr std::size_t kTitleIndent = 42;
constexpr std::size_t kReportLineIndent = 15;
constexpr std::size_t kAsterisks = 83;
constexpr std::size_t kDashes = 84;
constexpr std::size_t kUnderscores = 84;

// One label for each visible column, in column order; the line break at the start of each ends the
// previous cell's line.
constexpr std::array<std::string_view, kVisibleCertColumns> kLabels{
    "\r\n Cert Store Name: ", "\r\n Cert Subject Name: ", "\r\n Cert Issuer Name: ",
    "\r\n Issue Date: ",      "\r\n Expiry Date: ",
};

std::string Header() {
    std::string text(kCrLf);
    text.append(kTitleIndent, ' ');
    text += "SSL Certificate List from Local System Store";
    text += kCrLf;
    text += kCrLf;
    text.append(kReportLineIndent, ' ');
    text += "(Report by Brackenfold - ";
    text += settings::kProductUrl;
    text += ")";
    text += kCrLf;
    text += "\r\n\r\n\r\n SSL Certificate List ";
    text += "\r\n ";
    text.append(kAsterisks, '*');
    text += "\r\n\r\n";
    return text;
}

// With its two line breaks and 84 dashes this is 88 bytes, which WriteRow counts into the room of
// each row.
std::string BlockEnd() {
    std::string text(kCrLf);
    text.append(kDashes, '-');
    text += kCrLf;
    return text;
}

std::string Footer() {
    std::string text = "\r\n\r\n\r\n";
    text.append(kUnderscores, '_');
    text += "\r\n Produced by Brackenfold from ";
    text += settings::kMakerUrl;
    text += "\r\n\r\n\r\n";
    return text;
}

// Works in two passes: the first cuts the cells and adds up the sizes, the second writes into room
// of that size. Text added to the second pass must be counted in the first, or the row can run
// past its room.
void WriteRow(RowChunk& chunk, ListRowStore::RowCells cells, std::string_view blockEnd) {
    std::array<std::string_view, kVisibleCertColumns> texts;
    std::size_t most = blockEnd.size();
    for (std::size_t column = 0; column < texts.size(); ++column) {
        // Cut before it is measured, so that an overlong cell takes no more room than what is
        // written of it.
        texts[column] = CutUtf8(cells[static_cast<int>(column)], kTextCellBytes);
        most += kLabels[column].size() + texts[column].size();
    }
    char* out = chunk.Room(most);
    ForEachColumn<kVisibleCertColumns>([&](auto column) {
        out = PutText(out, kLabels[column]);
        out = PutText(out, texts[column]);
    });
    chunk.Done(PutText(out, blockEnd));
}

} // namespace

int ExportResultToTextFile(const EnhancedListModel& list, const std::string& path,
                           const ReportContext& context) {
    AtomicFile file(context.files);
    if (!file.Open(path))
        return ReportNotCreated(context, kKind, path, file.Error());
    file.Append(Header());
    // Built once here, since every row ends with the same bytes.
    const std::string blockEnd = BlockEnd();
    AppendRows(file, list, [&](RowChunk& chunk, int, ListRowStore::RowCells cells) {
        WriteRow(chunk, cells, blockEnd);
    });
    // The chunk inside AppendRows flushes when it is destroyed, so the last rows are already in
    // the file's hands and the footer lands after them.
    file.Append(Footer());
    if (!file.Commit())
        return ReportNotCreated(context, kKind, path, file.Error());
    return 1;
}

} // namespace brackenfold
