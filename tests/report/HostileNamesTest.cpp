/*
 * Feeds one table of awkward certificate names through the report writers and checks that the
 * names survive as plain text. Independent readers (Python's csv, ElementTree and HTMLParser
 * modules, and xmllint where installed) parse the files, so the writers are not judged by their
 * own rules. Rows are built in table order, which lets a test compare record i with entry i. The
 * Python readers print fields as hex, so commas, spaces and control characters cannot upset the
 * splitting in ReadBack.
 */
#include "ReportTestSupport.h"

#include "report/ReportText.h"
#include "report/ReportWriters.h"
#include "util/TempDir.h"

#include <gtest/gtest.h>

#include <sstream>

namespace brackenfold {
namespace {

using test::Hex;
using test::MakeList;
using test::ReadFile;
using test::RowSpec;

// The count is in units, not bytes: 600 times the two-byte e below gives 1,200 bytes.
std::string Repeat(std::string_view unit, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += unit;
    return text;
}

// A name and what each reader must get back from each format.
struct Hostile {
    std::string name;
    std::string html; // text of the cell as a browser reads it
    std::string xml;  // text of the element as an XML parser reads it
    std::string csv;  // the field as a CSV reader reads it
};

const std::vector<Hostile>& HostileTable() {
    static const std::string e = "\xC3\xA9"; // é, two bytes
    static const std::string fffd = "\xEF\xBF\xBD";
    // The three expected texts equal the name except in two rows: the page shortens the long one,
    // and XML swaps the control character for fffd. The literals break after \x01 because a hex
    // escape takes in every hex digit that follows, and the c of "char" is one.
    static const std::vector<Hostile> names{
        {"<script>alert(1)</script>", "<script>alert(1)</script>", "<script>alert(1)</script>",
         "<script>alert(1)</script>"},
        {"<img src=x onerror=alert(2)>", "<img src=x onerror=alert(2)>",
         "<img src=x onerror=alert(2)>", "<img src=x onerror=alert(2)>"},
        {"a&b", "a&b", "a&b", "a&b"},
        {"\"quoted\"", "\"quoted\"", "\"quoted\"", "\"quoted\""},
        {"it's", "it's", "it's", "it's"},
        {", comma", ", comma", ", comma", ", comma"},
        {"x", "x", "x", "x"},
        {"a]]>b", "a]]>b", "a]]>b", "a]]>b"},
        // 1,200 bytes: the page keeps 499 whole characters (998 bytes) of it.
        {Repeat(e, 600), Repeat(e, 499), Repeat(e, 600), Repeat(e, 600)},
        {"bad " + fffd + " name", "bad " + fffd + " name", "bad " + fffd + " name",
         "bad " + fffd + " name"},
        // XML 1.0 cannot hold most control characters at all.
        {"ctl\x01"
         "char",
         "ctl\x01"
         "char",
         "ctl" + fffd + "char",
         "ctl\x01"
         "char"},
    };
    return names;
}

// One row for each table entry, in the same order, with the name as both subject and issuer. The
// tests rely on that order when they index records.
std::vector<RowSpec> HostileRows() {
    std::vector<RowSpec> rows;
    for (const Hostile& h : HostileTable())
        rows.push_back({"CA Certificates", h.name, h.name, "01/15/2020", "01/14/2030"});
    return rows;
}

// Each record read back, its fields as hex, one record a line.
std::vector<std::vector<std::string>> ReadBack(const std::string& output) {
    std::vector<std::vector<std::string>> records;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        // Hex digits hold no spaces, so splitting on whitespace gives back the fields as they were
        // printed.
        std::istringstream fields(line);
        std::vector<std::string> record;
        std::string field;
        // Extraction with >> skips runs of spaces, so an empty field would vanish and shift the
        // ones after it. The scripts print "-" for it instead: "41 - 42" becomes "41", "" and
        // "42".
        while (fields >> field)
            record.push_back(field == "-" ? std::string() : field);
        records.push_back(record);
    }
    return records;
}

// newline='' leaves the line endings to the csv module. The scripts quote with ' because a closing
// parenthesis followed by a double quote would end the C++ raw string.
constexpr const char* kCsvReader = R"(import csv, sys
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    for record in csv.reader(f):
        print(' '.join(field.encode().hex() or '-' for field in record))
)";

// Prints the fields in the order of names, so the subject is field 1 and the issuer field 2.
// ElementTree gives None for the text of an empty element, hence the "or ''"; a missing element
// raises and makes the exit status non-zero.
constexpr const char* kXmlReader = R"(import sys, xml.etree.ElementTree as ET
names = ['cert_store_name', 'cert_subject_name', 'cert_issuer_name', 'issue_date', 'expiry_date']
for cert in ET.parse(sys.argv[1]).getroot().findall('ssl_certificate'):
    print(' '.join((cert.find(n).text or '').encode().hex() or '-' for n in names))
)";

// convert_charrefs has the parser decode character references before handle_data sees the text.
// Text can arrive in pieces, so it is appended, and cell is None outside a td so that other text
// is dropped. A row with no td cells prints nothing.
constexpr const char* kHtmlReader = R"(import sys
from html.parser import HTMLParser
class Cells(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows, self.cell = [], None
    def handle_starttag(self, tag, attrs):
        if tag == 'tr': self.rows.append([])
        if tag == 'td': self.cell = ''
    def handle_endtag(self, tag):
        if tag == 'td': self.rows[-1].append(self.cell); self.cell = None
    def handle_data(self, data):
        if self.cell is not None: self.cell += data
p = Cells()
p.feed(open(sys.argv[1], encoding='utf-8').read())
p.close()
for row in p.rows:
    if row: print(' '.join(c.encode().hex() or '-' for c in row))
)";

class HostileNames : public ::testing::Test {
protected:
    HostileNames() { context.banner.folder = (dir / "banner").string(); }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value; the path
    // therefore comes back even when the writer failed.
    std::string Write(ReportWriter writer, const std::string& name) {
        const std::string path = (dir / name).string();
        EXPECT_EQ(writer(list, path, context), 1) << name;
        EXPECT_TRUE(sink.failures.empty());
        return path;
    }

    // Runs a Python reader over the file; skips when there is no Python.
    std::vector<std::vector<std::string>> PythonRead(const char* script, const std::string& path) {
        const auto scriptPath = dir / "reader.py";
        test::WriteFile(scriptPath, script);
        const auto result = test::RunCommand("python3 " + test::ShellQuoted(scriptPath.string()) +
                                             " " + test::ShellQuoted(path));
        // A file the script cannot decode or parse ends Python with a non-zero status, so
        // malformed output fails here and not only in the later comparison.
        EXPECT_EQ(result.status, 0) << result.output;
        return ReadBack(result.output);
    }

    test::TempDir dir;
    test::RecordingErrorSink sink;
    // Declared after sink, which it is built from, so that sink is constructed first and destroyed
    // last.
    ReportContext context{sink};
    EnhancedListModel list = MakeList(HostileRows());
};

TEST_F(HostileNames, CsvReadsBackAsExactlyTheFiveTextsOfEveryRow) {
    if (!test::HaveProgram("python3"))
        GTEST_SKIP() << "python3 is not installed";
    const auto records = PythonRead(kCsvReader, Write(ExportResultToCSVFile, "r.csv"));
    const auto& names = HostileTable();
    // Record 0 is the header line, so name i is in record i + 1.
    ASSERT_EQ(records.size(), names.size() + 1);
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The whole record is compared, so the field count is checked too: ", comma" written
        // without quotes would split in both name columns and give seven fields instead of five.
        const std::vector<std::string> expected{Hex("CA Certificates"), Hex(names[i].csv),
                                                Hex(names[i].csv), Hex("01/15/2020"),
                                                Hex("01/14/2030")};
        EXPECT_EQ(records[i + 1], expected) << names[i].name;
    }
}

TEST_F(HostileNames, XmlIsWellFormedAndReadsBackAsTheTexts) {
    const std::string path = Write(ExportResultToXMLFile, "r.xml");
    if (test::HaveProgram("xmllint")) {
        const auto lint = test::RunCommand("xmllint --noout " + test::ShellQuoted(path) + " 2>&1");
        EXPECT_EQ(lint.status, 0) << lint.output;
    } else {
        std::cout << "xmllint is not installed: well-formedness checked by Python only\n";
    }
    // The skip comes after the xmllint check, which can therefore still run on a machine without
    // Python.
    if (!test::HaveProgram("python3"))
        GTEST_SKIP() << "python3 is not installed";
    const auto records = PythonRead(kXmlReader, path);
    const auto& names = HostileTable();
    ASSERT_EQ(records.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(records[i][1], Hex(names[i].xml)) << names[i].name;
        EXPECT_EQ(records[i][2], Hex(names[i].xml)) << names[i].name;
    }
}

TEST_F(HostileNames, HtmlCellsReadBackAsTheTexts) {
    if (!test::HaveProgram("python3"))
        GTEST_SKIP() << "python3 is not installed";
    const auto records = PythonRead(kHtmlReader, Write(ExportResultToFile, "r.html"));
    const auto& names = HostileTable();
    ASSERT_EQ(records.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Fatal, because the lines below index into the cells.
        ASSERT_EQ(records[i].size(), 6u) << names[i].name;
        // Cell 0 is the row number counted from 1, which puts the subject in cell 2 and the issuer
        // in cell 3.
        EXPECT_EQ(records[i][0], Hex(std::to_string(i + 1)));
        EXPECT_EQ(records[i][2], Hex(names[i].html)) << names[i].name;
        EXPECT_EQ(records[i][3], Hex(names[i].html)) << names[i].name;
    }
}

// Splits a page into its tags ("<...>") and the text between them.
struct PageParts {
    std::vector<std::string> tags;
    std::string text;
};

// For "<b>x</b>" the tags are "<b>" and "</b>" and the text is "x". The first '>' after a '<' ends
// the tag, even inside an attribute value.
PageParts SplitPage(const std::string& page) {
    PageParts parts;
    std::size_t pos = 0;
    while (pos < page.size()) {
        const auto open = page.find('<', pos);
        // With no further '<' the length is huge and substr stops at the end of the page, so the
        // tail is kept before the loop ends.
        parts.text += page.substr(pos, open - pos);
        if (open == std::string::npos)
            break;
        const auto close = page.find('>', open);
        parts.tags.push_back(page.substr(open, close - open + 1));
        pos = close == std::string::npos ? page.size() : close + 1;
    }
    return parts;
}

TEST_F(HostileNames, NoRowTextMakesATagOrAnAttributeInThePage) {
    const std::string hostile = ReadFile(Write(ExportResultToFile, "hostile.html"));
    // The same rows with harmless texts: every tag of the page comes from the template.
    std::vector<RowSpec> plain;
    // The row count must match the hostile page's, or the two tag lists would differ in length.
    for (std::size_t i = 0; i < HostileTable().size(); ++i)
        plain.push_back({"CA Certificates", "plain", "plain", "01/15/2020", "01/14/2030"});
    // Write uses the member list, so the hostile page has to be written before this replaces it.
    list = MakeList(plain);
    const std::string harmless = ReadFile(Write(ExportResultToFile, "plain.html"));

    const PageParts hostileParts = SplitPage(hostile);
    // Tags are compared whole and in order, so an added attribute shows up as well as an added
    // tag.
    EXPECT_EQ(hostileParts.tags, SplitPage(harmless).tags);
    // Between the tags only text: no angle bracket, and '&' only as a character reference.
    EXPECT_EQ(hostileParts.text.find_first_of("<>"), std::string::npos);
    for (auto amp = hostileParts.text.find('&'); amp != std::string::npos;
         amp = hostileParts.text.find('&', amp + 1)) {
        const std::string_view rest = std::string_view(hostileParts.text).substr(amp);
        // The text covers the whole page, so the template's own text must keep to these five
        // references too.
        EXPECT_TRUE(rest.starts_with("&amp;") || rest.starts_with("&lt;") ||
                    rest.starts_with("&gt;") || rest.starts_with("&quot;") ||
                    rest.starts_with("&#39;"))
            << rest.substr(0, 10);
    }
}

TEST_F(HostileNames, TextReportHoldsTheNamesAsTheyAre) {
    const std::string text = ReadFile(Write(ExportResultToTextFile, "r.txt"));
    for (const Hostile& h : HostileTable()) {
        // The line breaks on both sides make the name fill its line; a bare search for "x" could
        // match anywhere. The long name and the control character are expected unchanged here.
        EXPECT_NE(text.find("\r\n Cert Subject Name: " + h.name +
                            "\r\n Cert Issuer Name: " + h.name + "\r\n"),
                  std::string::npos)
            << h.name;
    }
}

} // namespace
} // namespace brackenfold
