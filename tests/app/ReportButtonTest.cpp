/*
 * Runs the window's report command from the chosen file name to the opened viewer, with every
 * outside step replaced. SetUp installs a recording launcher and a message box handler, then scans
 * one certificate, because the report button stays disabled without rows. Each test that runs the
 * command first installs a file chooser that answers at once, calls the button's handler, and then
 * looks at the files written, the boxes shown and the launches recorded. The replacements are
 * global, so TearDown removes them before the fixture they point into is destroyed.
 */
#include "app/HollinDlg.h"
#include "app/MessageBox.h"
#include "app/ReportDialog.h"
#include "controls/EnhancedListCtrl.h"
#include "fakes/FakeStoreServices.h"
#include "gui/GuiTest.h"
#include "report/BannerFile.h"
#include "report/ReportLauncher.h"
#include "report/ReportTypes.h"
#include "util/TempDir.h"

#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/weakref.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace brackenfold {
namespace {

using namespace std::chrono_literals;
using test::PumpUntil;

// Notes what would have been opened and in which kind of viewer, without starting a program.
class RecordingLauncher final : public ReportLauncher {
public:
    void Open(const std::string& path, ReportViewer viewer) override {
        opened.emplace_back(path, viewer);
    }
    std::vector<std::pair<std::string, ReportViewer>> opened;
};

// Passed to the window as its store factory. The subject a<b contains a character that HTML has to
// escape, which lets a test look for a&lt;b in the page.
std::unique_ptr<StoreServices> OneCertificate() {
    auto services = std::make_unique<test::FakeStoreServices>();
    const FileTime now = CurrentFileTime();
    const FileTime year = 365LL * 86400 * kTicksPerSecond;
    services->stores["CA"] = {test::MakeFakeCertificate("a<b", "i", now - year, now + year, 1)};
    return services;
}

class ReportButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The page's banner goes to the cache: this test's folder, not the user's.
        if (const char* cache = std::getenv("XDG_CACHE_HOME"))
            savedCacheHome = cache;
        ::setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
        // Only the address is handed over; the launcher stays a member of the fixture.
        SetReportLauncher(&launcher);
        SetMessageBoxHandler([this](wxWindow*, const wxString& text, const wxString&, long) {
            boxes.push_back(text);
            // Read through the fixture at the moment of the call, so a test can change the answer
            // after SetUp.
            return answer;
        });
        dialog = new CHollinDlg(OneCertificate, UpdateChecker{});
        dialog->Show();
        dialog->OnBnClickedButtonScan();
        // The button is enabled only once the scan has left rows, so this also waits for the scan.
        ASSERT_TRUE(PumpUntil([&] { return dialog->ReportButton().IsEnabled(); }));
    }
    void TearDown() override {
        SetReportLauncher(nullptr);
        SetReportFileChooser(nullptr);
        SetMessageBoxHandler(nullptr);
        if (dialog)
            dialog->Destroy();
        test::Pump(20ms);
        if (savedCacheHome)
            ::setenv("XDG_CACHE_HOME", savedCacheHome->c_str(), 1);
        else
            ::unsetenv("XDG_CACHE_HOME");
    }

    // Stands in for the user's choice in the save dialog. The type index counts from 1: 1 is HTML,
    // 2 text and 3 XML. Path and index are copied into the chooser, which keeps giving the same
    // answer until another Choose replaces it.
    void Choose(std::string path, int filterIndex) {
        SetReportFileChooser([path, filterIndex](wxWindow*) {
            return std::optional<ReportFileChoice>(ReportFileChoice{path, filterIndex});
        });
    }

    test::TempDir dir;
    RecordingLauncher launcher;
    std::vector<wxString> boxes;
    int answer = wxOK;
    wxWeakRef<CHollinDlg> dialog;
    // Empty when the variable was not set at all; TearDown then removes it rather than leaving it
    // set to an empty value.
    std::optional<std::string> savedCacheHome;
};

TEST_F(ReportButtonTest, TheChosenTypeDecidesFormatAndExtensionAndTheReportOpens) {
    // The chosen type wins over the typed extension, so list.csv with type 1 is written as
    // list.html.
    Choose((dir / "list.csv").string(), 1); // HTML chosen, .csv typed
    dialog->OnBnClickedButtonClear();
    const auto html = dir / "list.html";
    ASSERT_TRUE(std::filesystem::exists(html));
    EXPECT_NE(test::ReadFile(html).find("a&lt;b"), std::string::npos);
    ASSERT_EQ(launcher.opened.size(), 1u);
    EXPECT_EQ(launcher.opened[0].first, html.string());
    EXPECT_EQ(launcher.opened[0].second, ReportViewer::Browser);
    // The page links to a banner picture in the cache folder, so the report needs that file as
    // well as its own.
    const std::string banner = BannerFilePath((dir / "cache" / "brackenfold").string());
    EXPECT_TRUE(std::filesystem::is_regular_file(banner));
    EXPECT_NE(test::ReadFile(html).find("file://" + banner), std::string::npos);

    // Only the last extension is replaced: a.b.c becomes a.b.xml, not a.xml.
    Choose((dir / "a.b.c").string(), 3); // XML
    dialog->OnBnClickedButtonClear();
    EXPECT_TRUE(std::filesystem::exists(dir / "a.b.xml"));
    // The launcher still holds the HTML report from above, so the XML one is the second entry.
    ASSERT_EQ(launcher.opened.size(), 2u);
    EXPECT_EQ(launcher.opened[1].second, ReportViewer::TextEditor);
    EXPECT_TRUE(boxes.empty());
}

// The save dialog's own prompt covers the name confirmed there, and only that name.
TEST_F(ReportButtonTest, TheSaveDialogAsksBeforeReplacingTheConfirmedFile) {
#if defined(__SANITIZE_THREAD__)
    // GTK's file chooser starts threads of its own that share GObject's type registry under
    // locks ThreadSanitizer cannot see; no thread of ours takes part, and the other builds
    // run this test.
    GTEST_SKIP() << "GTK's file chooser under ThreadSanitizer";
#endif
    // The dialog is built but not shown, so its settings can be read without entering a modal
    // loop.
    const auto chooser = CreateReportFileDialog(dialog);
    EXPECT_TRUE(chooser->HasFdFlag(wxFD_SAVE));
    EXPECT_TRUE(chooser->HasFdFlag(wxFD_OVERWRITE_PROMPT));
    EXPECT_EQ(chooser->GetWildcard().utf8_string(), ReportWildcard());
    EXPECT_EQ(chooser->GetFilterIndex(), 0);
}

TEST_F(ReportButtonTest, AsksBeforeReplacingAFileTheUserDidNotConfirm) {
    test::WriteFile(dir / "list.txt", "keep me");
    Choose((dir / "list").string(), 2); // text: the final name list.txt differs
    // The handler now answers no, which must leave the old file as it was and open nothing.
    answer = wxNO;
    dialog->OnBnClickedButtonClear();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(test::ReadFile(dir / "list.txt"), "keep me");
    EXPECT_TRUE(launcher.opened.empty());

    // Picked in the dialog as it is: the dialog asked, so the command does not ask again.
    Choose((dir / "list.txt").string(), 2);
    dialog->OnBnClickedButtonClear();
    // The count includes the question from the first half, so staying at 1 means that no new box
    // appeared.
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_NE(test::ReadFile(dir / "list.txt"), "keep me");
    EXPECT_EQ(launcher.opened.size(), 1u);
}

TEST_F(ReportButtonTest, AReportThatCannotBeWrittenSaysSoAndOpensNothing) {
    // The folder missing does not exist, so the file cannot be created. There is also nothing to
    // replace, so the single box is the failure message and not a question.
    Choose((dir / "missing" / "list").string(), 4);
    dialog->OnBnClickedButtonClear();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(launcher.opened.empty());
}

TEST_F(ReportButtonTest, CancelledDialogDoesNothing) {
    // An empty optional is how a chooser reports that the user cancelled.
    SetReportFileChooser([](wxWindow*) { return std::optional<ReportFileChoice>(); });
    dialog->OnBnClickedButtonClear();
    EXPECT_TRUE(launcher.opened.empty());
    EXPECT_TRUE(boxes.empty());
}

} // namespace
} // namespace brackenfold
