#include "certstore/CertificateRow.h"
#include "report/AtomicFile.h"
#include "report/ReportText.h"
#include "report/ReportWriters.h"
#include "report/RowOutput.h"

namespace brackenfold {

namespace {

constexpr std::string_view kKind = "CSV";
constexpr std::string_view kHeader =
    "Cert Store Name,Cert Subject Name,Cert Issuer Name,Issue Date,Expiry Date\r\n";

// Subject and issuer may hold commas and quotes, so they are quoted, doubling the quotes
// inside; an empty name stays an empty field.
void AppendNameField(std::string& line, std::string_view name) {
    if (!name.empty())
        AppendCsvQuoted(line, name);
    line.push_back(',');
}

void AppendRow(std::string& line, const ListRowStore& rows, int row) {
    const auto cell = [&](int column) { return TrimWhiteSpace(rows.GetItemText(row, column)); };
    // The store names and dates are fixed texts without commas or quotes: written bare.
    line.append(cell(COL_STORE));
    line.push_back(',');
    AppendNameField(line, cell(COL_SUBJECT));
    AppendNameField(line, cell(COL_ISSUER));
    line.append(cell(COL_ISSUE_DATE));
    line.push_back(',');
    line.append(cell(COL_EXPIRY_DATE));
    line.append("\r\n");
}

} // namespace

int ExportResultToCSVFile(const EnhancedListModel& list, const std::string& path,
                          const ReportContext& context) {
    AtomicFile file(context.files);
    if (!file.Open(path))
        return ReportNotCreated(context, kKind, path, file.Error());
    file.Append(kHeader);
    const ListRowStore& rows = list.Rows();
    AppendRows(file, rows, [&](std::string& text, int row) { AppendRow(text, rows, row); });
    if (!file.Commit())
        return ReportNotCreated(context, kKind, path, file.Error());
    return 1;
}

} // namespace brackenfold
