// A header click while a scan streams rows in: every later row goes to its sorted place, so
// that the arrow tells the truth at the end and the report lists the rows in that order.
#include "app/DialogScanWindow.h"
#include "app/HollinDlg.h"
#include "app/ReportDialog.h"
#include "certstore/CertScan.h"
#include "certstore/CertificateRow.h"
#include "controls/EnhancedListCtrl.h"
#include "fakes/FakeStoreServices.h"
#include "fakes/WatchedStoreServices.h"
#include "gui/GuiTest.h"
#include "report/ReportLauncher.h"
#include "util/SortState.h"
#include "util/TempDir.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/weakref.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace brackenfold {
namespace {

using namespace std::chrono_literals;
using test::PumpUntil;

// 2,100 rows that come slowly enough for a click between their batches; their expiry
// dates take two values, so the sort by them is mostly ties.
constexpr int kPerStore = 300;
constexpr auto kDelayPerCertificate = 100us;

class NoLauncher final : public ReportLauncher {
public:
    void Open(const std::string&, ReportViewer) override {}
};

// The rows in the order the scan hands them over, stably sorted by expiry date, latest
// first, as the first sort after start sorts.
std::vector<std::string> SubjectsByExpiryDescending() {
    test::WatchedStoreServices services(std::make_shared<test::StoreWatch>(), kPerStore, 0us);
    std::vector<CertificateRow> rows;
    const bool read = ForEachCatalogCertificate(
        services, [&rows](const CertStoreInfo& store, const StoreCertificate& certificate) {
            rows.push_back(BuildCertificateRow(store.displayName, certificate, CurrentFileTime()));
            return true;
        });
    EXPECT_TRUE(read);
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return CompareCellTexts(a.expiryDate, b.expiryDate, SORT_DATE, false) < 0;
    });
    std::vector<std::string> subjects;
    for (const auto& row : rows)
        subjects.push_back(row.subject);
    return subjects;
}

std::vector<std::string> ListSubjects(const CEnhancedListCtrl& list) {
    std::vector<std::string> subjects;
    for (int row = 0; row < list.GetItemCount(); ++row)
        subjects.push_back(list.GetItemText(row, COL_SUBJECT).utf8_string());
    return subjects;
}

// The subject of every row of a CSV report: its first quoted field.
std::vector<std::string> CsvSubjects(const std::string& csv) {
    std::vector<std::string> subjects;
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line); // the header
    while (std::getline(lines, line)) {
        const auto open = line.find('"');
        const auto close = line.find('"', open + 1);
        if (open != std::string::npos && close != std::string::npos)
            subjects.push_back(line.substr(open + 1, close - open - 1));
    }
    return subjects;
}

TEST(SortDuringScan, RowsAfterAHeaderClickGoToTheirSortedPlaceAndTheReportFollows) {
    test::ResetSortState();
    test::TempDir dir;
    NoLauncher launcher;
    SetReportLauncher(&launcher);
    const auto report = dir / "list.csv";
    SetReportFileChooser([&report](wxWindow*) {
        return std::optional<ReportFileChoice>(ReportFileChoice{report.string(), 4});
    });
    wxWeakRef<CHollinDlg> dialog = new CHollinDlg(
        [] {
            return std::make_unique<test::WatchedStoreServices>(
                std::make_shared<test::StoreWatch>(), kPerStore, kDelayPerCertificate);
        },
        UpdateChecker{});
    dialog->Show();
    auto& list = dialog->List();
    dialog->OnBnClickedButtonScan();
    ASSERT_TRUE(PumpUntil([&] { return list.Model().Rows().GetItemCount() >= kPerStore / 2; }));
    ASSERT_TRUE(dialog->IsScanRunning());
    list.SelectRow(0, true);
    const wxString selected = list.GetItemText(0, COL_SUBJECT);

    wxListEvent click(wxEVT_LIST_COL_CLICK, list.GetId());
    click.SetEventObject(&list);
    click.m_col = COL_EXPIRY_DATE;
    list.GetEventHandler()->ProcessEvent(click);
    EXPECT_LT(list.Model().Rows().GetItemCount(), kPerStore * 7 / 2);

    // The report as soon as it can be asked for: the scan's last steps may still be on
    // their way.
    ASSERT_TRUE(PumpUntil([&] { return dialog->ReportButton().IsEnabled(); }, 30s));
    dialog->OnBnClickedButtonClear();
    const auto expected = SubjectsByExpiryDescending();
    EXPECT_EQ(CsvSubjects(test::ReadFile(report)), expected);

    ASSERT_TRUE(
        PumpUntil([&] { return !dialog->IsScanRunning() && dialog->ScanButton().IsEnabled(); }));
    EXPECT_EQ(ListSubjects(list), expected);
    EXPECT_EQ(list.GetSortIndicator(), COL_EXPIRY_DATE);
    EXPECT_FALSE(list.IsAscendingSortIndicator());
    ASSERT_EQ(list.GetSelectedItemCount(), 1);
    EXPECT_EQ(list.GetItemText(list.GetFirstSelectedRow(), COL_SUBJECT), selected);

    SetReportFileChooser(nullptr);
    SetReportLauncher(nullptr);
    dialog->Destroy();
    test::Pump(20ms);
}

// The scan's last steps may leave the main loop between them: by the time Report can be
// pressed, the rows that waited for the list's interval stand in their place.
TEST(SortDuringScan, ReportIsEnabledWithEveryRowInItsPlace) {
    test::ResetSortState();
    wxWeakRef<CHollinDlg> dialog =
        new CHollinDlg([] { return std::make_unique<test::FakeStoreServices>(); }, UpdateChecker{});
    dialog->Show();
    auto& list = dialog->List();
    ASSERT_TRUE(list.Model().OnColumnClick(COL_SUBJECT).sorted);
    DialogScanWindow window(std::make_shared<MainThreadDispatch>([](std::function<void()> op) {
                                wxTheApp->CallAfter(std::move(op));
                            }),
                            dialog);
    // A page at once, then pages that wait for the interval.
    for (const char* subject : {"b", "d", "a", "c"}) {
        CertificateRow row;
        row.storeName = "CA Certificates";
        row.subject = subject;
        ASSERT_TRUE(window.AppendRows(std::vector<CertificateRow>(list.GetCountPerPage(), row)));
    }
    ASSERT_TRUE(window.EnableReportButton(true));
    ASSERT_TRUE(PumpUntil([&] { return dialog->ReportButton().IsEnabled(); }));
    const auto subjects = ListSubjects(list);
    EXPECT_TRUE(std::is_sorted(subjects.rbegin(), subjects.rend()));
    EXPECT_EQ(list.GetItemCount(), list.Model().Rows().GetItemCount());
    dialog->Destroy();
    test::Pump(20ms);
}

} // namespace
} // namespace brackenfold
