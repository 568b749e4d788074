/*
 * Writes the certificate list as an XML document with one ssl_certificate element for each shown
 * row. The preamble opens the root element, AppendRows passes each row to WriteRow, and the root's
 * end tag follows the last row. A row is tested as a whole first, so that one with nothing to
 * escape is copied without a test on each cell. The export returns 1 only when Commit succeeds.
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

constexpr std::string_view kKind = "XML";

// The declaration must come first for any XML parser to accept the file; the comments
// follow it with the spacing they always had.
constexpr std::string_view kDeclaration = "<?xml version='1.0' encoding='UTF-8'?>\r\n";
constexpr std::string_view kTitleComment =
    "\r\n<!-- SSL Certificate List from Local System Store -->";
constexpr std::string_view kRootStart = "\r\n\r\n<ssl_cert_list>";
constexpr std::string_view kRootEnd = "\r\n\r\n</ssl_cert_list>";

// The fixed markup written before and after one cell.
struct Element {
    std::string_view start;
    std::string_view end;
};

// The first start also opens ssl_certificate and the last end closes it, so moving or adding a
// column means moving these tags as well.
constexpr std::array<Element, kVisibleCertColumns> kElements{{
    {"\r\n\r\n<ssl_certificate>\r\n    <cert_store_name>", "</cert_store_name>"},
    {"\r\n    <cert_subject_name>", "</cert_subject_name>"},
    {"\r\n    <cert_issuer_name>", "</cert_issuer_name>"},
    {"\r\n    <issue_date>", "</issue_date>"},
    {"\r\n    <expiry_date>", "</expiry_date>\r\n</ssl_certificate>"},
}};

std::string Preamble() {
    std::string text(kDeclaration);
    text += kTitleComment;
    text += "\r\n<!-- ";
    // XML does not allow two hyphens in a row inside a comment, so the text holding the URL goes
    // through XmlCommentText.
    text += XmlCommentText(std::string("Report by Brackenfold (") + settings::kProductUrl + ")");
    text += " -->";
    text += kRootStart;
    return text;
}

// Markup, and the bytes that may not be XML characters or not UTF-8.
using XmlSpecial = SpecialBytes<true, '&', '<', '>', '"', '\''>;

void WriteRow(RowChunk& chunk, ListRowStore::RowCells cells) {
    std::array<std::string_view, kVisibleCertColumns> texts;
    // PutCell may write a whole block for a short cell: a 5-byte cell moves the end by 5 but
    // touches 64 bytes. Starting from kCellBlock keeps such a copy inside the room even at the end
    // of the row.
    std::size_t most = kCellBlock;
    for (std::size_t column = 0; column < texts.size(); ++column) {
        texts[column] = CutUtf8(cells[static_cast<int>(column)], kXmlCellBytes);
        // Room is asked for before the row is tested, so each cell is counted at its escaped size
        // even if it turns out plain.
        most += kElements[column].start.size() + EscapeRoom(texts[column].size()) +
                kElements[column].end.size();
    }
    char* out = chunk.Room(most);
    // Bounds the block copies on the reading side: a cell with fewer than 64 bytes left before
    // this end is copied by its own length.
    const char* rowEnd = cells.TextEnd();
    const bool plainRow = HoldsNoneOf<XmlSpecial>(cells.Leading(kVisibleCertColumns));
    ForEachColumn<kVisibleCertColumns>([&](auto column) {
        out = PutText(out, kElements[column].start);
        // In a row that is not plain each cell is tested again, so one ampersand sends just its
        // own cell through WriteXmlEscaped. A non-ASCII letter counts as special too.
        out = plainRow ? PutCell(out, texts[column], rowEnd)
                       : PutCellEscaped<XmlSpecial>(out, texts[column], rowEnd, WriteXmlEscaped);
        out = PutText(out, kElements[column].end);
    });
    chunk.Done(out);
}

} // namespace

int ExportResultToXMLFile(const EnhancedListModel& list, const std::string& path,
                          const ReportContext& context) {
    AtomicFile file(context.files);
    if (!file.Open(path))
        return ReportNotCreated(context, kKind, path, file.Error());
    file.Append(Preamble());
    AppendRows(file, list,
               [](RowChunk& chunk, int, ListRowStore::RowCells cells) { WriteRow(chunk, cells); });
    file.Append(kRootEnd);
    if (!file.Commit())
        return ReportNotCreated(context, kKind, path, file.Error());
    return 1;
}

} // namespace brackenfold
