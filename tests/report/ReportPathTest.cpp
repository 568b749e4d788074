/*
 * Checks the path and the decision that come between the save dialog and a written report. The
 * first tests cover the table of report types and the rule that swaps a confirmed name's extension
 * for the chosen type's. The fixture then runs the whole command: the type is looked up, the final
 * path built, a question put where needed, the file written and the viewer opened. A launcher and
 * a question callback that only record stand in for the desktop and the user, so a test can
 * compare what was opened and asked with what lies in a temporary folder.
 */
#include "ReportTestSupport.h"

#include "report/ReportAction.h"
#include "report/ReportPath.h"
#include "util/TempDir.h"

#include <gtest/gtest.h>

namespace brackenfold {
namespace {

TEST(ReportTypes, TheDialogListsTheFourTypesInOrderStartingWithHtml) {
    EXPECT_EQ(ReportWildcard(), "HTML File (*.html)|*.html|Text File (*.txt)|*.txt|"
                                "XML File (*.xml)|*.xml|CSV File (*.csv)|*.csv");
    EXPECT_STREQ(kInitialReportName, "SSLCertificateList");
    const std::array<ReportWriter, 4> writers{ExportResultToFile, ExportResultToTextFile,
                                              ExportResultToXMLFile, ExportResultToCSVFile};
    // Filter indexes count from 1 and the array from 0, hence the minus one: index 3 must give the
    // XML writer at writers[2]. Only index 1 opens in the browser.
    for (int index = 1; index <= 4; ++index) {
        const ReportType* type = FindReportType(index);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->writer, writers[static_cast<std::size_t>(index - 1)]);
        EXPECT_EQ(type->viewer, index == 1 ? ReportViewer::Browser : ReportViewer::TextEditor);
        EXPECT_EQ(FindReportTypeByName(type->name), type);
    }
    // 0 and 5 lie just outside the range on either side; callers get null for them and must test
    // for it.
    EXPECT_EQ(FindReportType(0), nullptr);
    EXPECT_EQ(FindReportType(5), nullptr);
}

TEST(ReportPath, TheChosenTypeReplacesOnlyTheLastExtension) {
    struct Case {
        const char* confirmed;
        int filterIndex;
        const char* expected;
    };
    // Only what follows the last dot of the file name goes: "a.b.c" with type 3 keeps "a.b" and
    // gains ".xml". A dot in a folder name is no extension, so "/home/u.d/name" has ".csv" added.
    // A trailing dot counts as an empty extension and is not doubled. A bare name comes out with a
    // leading slash.
    const std::array<Case, 8> cases{{
        {"/home/u/a.b.c", 3, "/home/u/a.b.xml"},
        {"/home/u/list.csv", 1, "/home/u/list.html"},
        {"/home/u/SSLCertificateList", 2, "/home/u/SSLCertificateList.txt"},
        {"/home/u/report.html", 1, "/home/u/report.html"},
        {"/home/u.d/name", 4, "/home/u.d/name.csv"},
        {"/home/u/trailing.", 2, "/home/u/trailing.txt"},
        {"/report.xml", 4, "/report.csv"},
        {"no-folder.txt", 1, "/no-folder.html"},
    }};
    for (const Case& c : cases) {
        const ReportType* type = FindReportType(c.filterIndex);
        // An assertion that ends the test, because the next line dereferences the pointer.
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(BuildReportPath(c.confirmed, *type), c.expected) << c.confirmed;
    }
}

// Keeps the path and viewer of each open request in order and starts no program.
class RecordingLauncher final : public ReportLauncher {
public:
    std::vector<std::pair<std::string, ReportViewer>> opened;
    void Open(const std::string& path, ReportViewer viewer) override {
        opened.emplace_back(path, viewer);
    }
};

class ReportActionTest : public ::testing::Test {
protected:
    ReportActionTest() { context.banner.folder = ""; }

    // Joins the name to the temporary folder and runs the command. The callback notes the path it
    // is asked about and returns the current answer, so a test sets that member before the call.
    bool Run(const std::string& confirmedName, int filterIndex) {
        return WriteAndOpenReport(list, (dir / confirmedName).string(), filterIndex, context,
                                  launcher, [&](const std::string& path) {
                                      questions.push_back(path);
                                      return answer;
                                  });
    }

    test::TempDir dir;
    // Declared before the context, which is built from it: members are initialised in the order of
    // their declaration.
    test::RecordingErrorSink sink;
    ReportContext context{sink};
    RecordingLauncher launcher;
    EnhancedListModel list = test::MakeList(test::ThreeRows());
    std::vector<std::string> questions;
    // Refusal is the default, so a test that expects a replacement after a question must set this
    // to true.
    bool answer = false;
};

TEST_F(ReportActionTest, WritesTheChosenTypeAndOpensItInItsViewer) {
    ASSERT_TRUE(Run("list.csv", 1));
    const auto html = (dir / "list.html").string();
    EXPECT_TRUE(test::ReadFile(html).starts_with("<!DOCTYPE html"));
    ASSERT_EQ(launcher.opened.size(), 1u);
    EXPECT_EQ(launcher.opened[0], std::make_pair(html, ReportViewer::Browser));
    EXPECT_TRUE(questions.empty());

    // The same launcher goes on recording, so the newest entry is the one to compare.
    ASSERT_TRUE(Run("list", 4));
    EXPECT_EQ(launcher.opened.back(),
              std::make_pair((dir / "list.csv").string(), ReportViewer::TextEditor));
}

TEST_F(ReportActionTest, AnUnconfirmedExistingFileIsReplacedOnlyOnYes) {
    const auto html = dir / "list.html";
    test::WriteFile(html, "mine");
    // The confirmed name list.csv turns into list.html, which exists. The answer is still false,
    // so the command returns false, leaves the text as it was and opens nothing.
    EXPECT_FALSE(Run("list.csv", 1));
    EXPECT_EQ(questions, std::vector<std::string>{html.string()});
    EXPECT_EQ(test::ReadFile(html), "mine");
    EXPECT_TRUE(launcher.opened.empty());

    answer = true;
    EXPECT_TRUE(Run("list.csv", 1));
    EXPECT_NE(test::ReadFile(html), "mine");

    // The name the user confirmed is replaced without a question.
    questions.clear();
    EXPECT_TRUE(Run("list.html", 1));
    EXPECT_TRUE(questions.empty());
}

// The save dialog asks about the confirmed name when a file has it. The command asks about
// the final name only when that is another file: none is replaced unasked, none asked twice.
TEST_F(ReportActionTest, AsksAboutAnExistingFinalFileTheDialogDidNotAskAbout) {
    struct Case {
        const char* confirmed;          // HTML chosen: the final name ends in .html
        std::vector<const char*> files; // there before the report
        const char* alias = nullptr;    // a second name of files[0] (a hard link)
        bool asks = false;
    };
    // With "notes" confirmed, an existing "notes.html" is a file the dialog said nothing about, so
    // the command asks. An existing "notes" alone is no reason to ask, as the report does not
    // touch it. In the last case the final name is spelled differently but leads to the same file,
    // so comparing the spelling alone would ask a second time.
    const std::array<Case, 8> cases{{
        {"notes.html", {"notes.html"}},
        {"notes.html", {}},
        {"notes", {"notes.html"}, nullptr, true},
        {"notes", {}},
        {"notes", {"notes", "notes.html"}, nullptr, true},
        {"notes", {"notes"}},
        {"notes.csv", {"notes.csv", "notes.html"}, nullptr, true},
        {"NOTES.HTML", {"NOTES.HTML"}, "NOTES.html"}, // as a case-insensitive disk has it
    }};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // A folder for each case, named by its index, keeps one case's files from being found by
        // the next.
        const auto folder = dir / std::to_string(i);
        std::filesystem::create_directory(folder);
        for (const char* name : c.files)
            test::WriteFile(folder / name, "mine");
        // A case-insensitive disk, as Windows' is, already has the alias.
        if (c.alias != nullptr && !std::filesystem::exists(folder / c.alias))
            std::filesystem::create_hard_link(folder / c.files[0], folder / c.alias);
        const std::string confirmed = (folder / c.confirmed).string();
        const std::string finalPath = BuildReportPath(confirmed, *FindReportType(1));
        SCOPED_TRACE(confirmed);
        questions.clear();

        // The answer is false throughout this test, so a question means a refusal: the command
        // returns true exactly in the cases that do not ask.
        EXPECT_EQ(Run((std::filesystem::path(std::to_string(i)) / c.confirmed).string(), 1),
                  !c.asks);
        EXPECT_EQ(questions,
                  c.asks ? std::vector<std::string>{finalPath} : std::vector<std::string>{});
        // The old text survives only a refusal. Where no question is due, the report has been
        // written at the final path, whether or not a file was there.
        EXPECT_EQ(test::ReadFile(finalPath) == "mine", c.asks);
    }
}

TEST_F(ReportActionTest, AFailedWriteOrAnUnknownTypeOpensNothing) {
    // The folder "missing" does not exist, so the file cannot be created and the sink gets one
    // failure.
    EXPECT_FALSE(Run("missing/list", 2));
    EXPECT_EQ(sink.failures.size(), 1u);
    EXPECT_FALSE(Run("list", 0));
    EXPECT_FALSE(Run("list", 5));
    EXPECT_TRUE(launcher.opened.empty());
    // An empty folder shows that neither a report nor a partly written file stays behind.
    EXPECT_EQ(test::FolderEntries(dir.Path()), std::vector<std::string>{});
}

} // namespace
} // namespace brackenfold
