// The four report writers over a list built from the input: texts split at zero bytes,
// five to a row. Each report is read back: the XML by a real parser, the CSV by an RFC 4180
// reader, the HTML cell by cell; every text must come back as the writer received it.
#include "FuzzCheck.h"
#include "ReportInput.h"
#include "ReportReadBack.h"
#include "report/ReportText.h"
#include "report/ReportWriters.h"
#include "util/TempDir.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace brackenfold::fuzz {
namespace {

// The file system as it is, except that nothing waits for the disk: the fuzzer writes four
// reports per input and durability is not what it looks at.
class NoSyncFileOps final : public FileOps {
public:
    int CreateNew(int dirFd, const char* name, mode_t mode) override {
        return m_real.CreateNew(dirFd, name, mode);
    }
    int OpenExisting(const char* path) override { return m_real.OpenExisting(path); }
    ssize_t Write(int fd, const void* data, std::size_t size) override {
        return m_real.Write(fd, data, size);
    }
    // Reports success without syncing, so the writers carry on as after a real sync.
    int Sync(int) override { return 0; }
    int Close(int fd) override { return m_real.Close(fd); }
    int Rename(int dirFd, const char* from, const char* to) override {
        return m_real.Rename(dirFd, from, to);
    }
    int Remove(int dirFd, const char* name) override { return m_real.Remove(dirFd, name); }

private:
    // All calls but Sync are forwarded to this object, so real files are made, renamed and
    // removed.
    FileOps& m_real = SystemFileOps();
};

class FailOnError final : public ReportErrorSink {
public:
    // Any reported failure ends the run, with the path in the message.
    void ReportFileNotCreated(const ReportFailure& failure) override {
        Check(false, "a report could not be written to " + failure.path);
    }
};

// One folder for the whole run; each input overwrites the same four reports.
struct Workspace {
    test::TempDir folder;
    NoSyncFileOps files;
    FailOnError errors;
    // Built from errors and files, so it must be declared after both.
    ReportContext context{errors, files};

    // The folder member is already constructed here, so its path exists for the banner.
    Workspace() { context.banner.folder = folder.Path().string(); }

    // Writes whatever list holds at the time, so the caller must set it first. Success is checked
    // before the file is read back, and the path is the same for each input that uses the same
    // name.
    std::string Write(ReportWriter writer, std::string_view name) {
        const std::string path = (folder.Path() / name).string();
        Check(writer(list, path, context) == 1, "the writer reports success");
        return test::ReadFile(path);
    }

    // Replaced for each input before the first report is written.
    EnhancedListModel list;
};

// One file for each writer. The names are fixed, so the count does not grow from input to input.
constexpr std::ptrdiff_t kReportCount = 4;

// A row's first cell is its number, counted from 1, and its texts follow, each cut to the HTML
// limit. The first row is thus expected as "1" and then its texts.
void CheckHtml(const std::string& page, const std::vector<InputRow>& rows) {
    const auto cells = ReadHtmlReportCells(page);
    Check(cells.has_value(), "the HTML table holds no markup from the rows");
    // The counts must agree before the loop indexes the cells by row.
    Check(cells->size() == rows.size(), "the HTML table has a row for each row");
    for (std::size_t row = 0; row < rows.size(); ++row) {
        std::vector<std::string> expected{std::to_string(row + 1)};
        for (const auto& text : rows[row].texts)
            expected.emplace_back(ExpectedCut(text, kHtmlCellBytes));
        Check((*cells)[row] == expected, "the HTML cells hold the row's texts");
    }
}

// Each text is cut to the XML limit first and then turned into what a parser should give back.
// Where XmlReadBackOf gives no value, that text is not compared, but its element must still be
// there.
void CheckXml(const std::string& document, const std::vector<InputRow>& rows) {
    const auto read = ReadXmlReport(document);
    Check(read.has_value(), "the XML report is well-formed, with one element per row");
    Check(read->size() == rows.size(), "the XML report has an element for each row");
    for (std::size_t row = 0; row < rows.size(); ++row) {
        for (std::size_t column = 0; column < rows[row].texts.size(); ++column) {
            const auto expected =
                XmlReadBackOf(ExpectedCut(rows[row].texts[column], kXmlCellBytes));
            Check(!expected || (*read)[row][column] == *expected,
                  "the XML report reads back to the row's texts");
        }
    }
}

// Unlike in the other reports, the texts are expected at full length here, with white space
// trimmed from them.
void CheckCsv(const std::string& text, const std::vector<InputRow>& rows) {
    const auto records = ReadCsv(text);
    Check(records.has_value(), "the CSV report is RFC 4180");
    // The extra record is the header, which is counted but whose fields are not compared.
    Check(records->size() == rows.size() + 1, "the CSV report has a header and a record a row");
    for (std::size_t row = 0; row < rows.size(); ++row) {
        std::vector<std::string> expected;
        for (const auto& field : rows[row].texts)
            expected.emplace_back(TrimWhiteSpace(field));
        // Record 0 is the header, so row 0 is compared with record 1.
        Check((*records)[row + 1] == expected, "the CSV fields read back to the row's texts");
    }
}

// Looks only for the second text of each row, the one printed after the subject label.
void CheckText(const std::string& text, const std::vector<InputRow>& rows) {
    std::size_t at = 0;
    for (const auto& row : rows) {
        // Each search starts at the previous match, so a row printed ahead of its predecessor is
        // not found. The leading CRLF ties the label to the start of a line.
        at = text.find("\r\n Cert Subject Name: " +
                           std::string(ExpectedCut(row.texts[1], kTextCellBytes)),
                       at);
        // Must stop the run here, since npos would otherwise become the start of the next search.
        Check(at != std::string::npos, "the text report holds each row, in order");
    }
}

} // namespace
} // namespace brackenfold::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brackenfold;
    using namespace brackenfold::fuzz;
    // Made on the first input and kept, so from the second input on each writer replaces a report
    // that already exists.
    static Workspace workspace;
    const std::vector<InputRow> rows =
        ParseReportInput(std::string_view(reinterpret_cast<const char*>(data), size));
    // Must come before the writes, which all read this one list.
    workspace.list = MakeReportList(rows);
    CheckHtml(workspace.Write(ExportResultToFile, "report.html"), rows);
    CheckXml(workspace.Write(ExportResultToXMLFile, "report.xml"), rows);
    CheckCsv(workspace.Write(ExportResultToCSVFile, "report.csv"), rows);
    CheckText(workspace.Write(ExportResultToTextFile, "report.txt"), rows);
    // Counted after all four writes, so a temporary file that any writer failed to rename or
    // remove would make the count 5.
    const auto entries = std::distance(std::filesystem::directory_iterator(workspace.folder.Path()),
                                       std::filesystem::directory_iterator{});
    Check(entries == kReportCount, "no temporary file is left behind");
    return 0;
}
