// Fills the main window from a large store and sets it against the core scan alone:
//   bench_window_fill STORES_ROOT [RUNS]
// STORES_ROOT holds the store folders (CA, ROOT, MY...). It needs an X server (xvfb-run).
// Everything runs in the program's own event loop, as a user's session does: the window is
// shown, Scan is pressed, and the fill ends when the scan's end was handled, the list holds
// every row and has painted them (or nothing was left to paint); Scan is pressed RUNS times
// (default 1), each once the window settled. A 10 ms timer on the main thread meanwhile shows how
// long the window could not answer. Then the subject header is clicked with the pointer and the
// redraw after the sort is timed. Then Scan is pressed RUNS times more, and in each of these
// fills the subject header is clicked once the list holds a twentieth of the rows, so that
// most rows arrive while the list is sorted; each such fill must end with every row in order.
// Then Ctrl+F opens the search field and a query is typed into it at a fast typist's pace,
// and erased again, each keystroke filtering every row. Last, the core scan alone runs RUNS times
// over the same stores; the figures are the medians.
#include "CoreScanBaseline.h"
#include "ProcessStatus.h"
#include "common/Median.h"

#include "app/ControlIds.h"
#include "app/HollinDlg.h"
#include "app/MessageBox.h"
#include "certstore/CertificateRow.h"
#include "controls/EnhancedListCtrl.h"

#include <wx/app.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace brackenfold::bench {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kTickInterval = 10ms;
// The window is left alone this long after it was first painted before Scan is pressed,
// and again after the fill before the header is clicked.
constexpr auto kSettleTime = 500ms;
// With the pointer over the list the toolkit may animate its scroll bar for a while, each
// frame a repaint; the click waits until nothing was painted for this long, or the limit.
constexpr auto kQuietTime = 300ms;
constexpr auto kQuietLimit = 5s;
constexpr auto kShowLimit = 10s;
constexpr auto kFillLimit = 10min;
constexpr auto kSortLimit = 10s;

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

void PrintFigure(const char* key, double value) {
    std::printf("FIGURE %s %.1f\n", key, value);
}

void PrintFigure(const char* key, long value) {
    std::printf("FIGURE %s %ld\n", key, value);
}

bool IsWithin(const wxObject* object, const wxWindow* ancestor) {
    for (auto* window = dynamic_cast<const wxWindow*>(object); window != nullptr;
         window = window->GetParent()) {
        if (window == ancestor)
            return true;
    }
    return false;
}

enum class Phase { Showing, Filling, SortSettling, Sorting, Typing, Done };
// Typed at ten keys a second, then erased key by key: each key filters every row again.
constexpr std::string_view kTypedQuery = "mail serv 12";
constexpr auto kKeyInterval = 100ms;
// The early click waits until the scan has emptied the list of the fill before, then until
// the list holds this share of the rows again.
enum class EarlyClick { WaitingForEmptyList, Armed, Clicked };
constexpr int kEarlyClickShare = 20;

struct WindowFigures {
    std::vector<double> fillMs;
    double maxTickGapMs = 0;
    // The fills with a header click early in the scan.
    std::vector<double> sortedFillMs;
    double sortedMaxTickGapMs = 0;
    long rowsOutOfOrder = 0;
    int rows = 0;
    long rssBeforeKb = -1;
    long hwmAfterKb = -1;
    double sortHandlerMs = 0;
    double sortRedrawMs = 0;
    double typingMaxTickGapMs = 0;
    double slowestKeyMs = 0;
};

class WindowFillApp : public wxApp {
public:
    WindowFillApp(std::filesystem::path storesRoot, int runs,
                  std::optional<std::filesystem::path> nssDatabase)
        : m_runs(runs) {
        m_config.storesRoot = std::move(storesRoot);
        if (nssDatabase)
            m_config.nssDatabases = {std::move(*nssDatabase)};
    }

    // The base class is not called: it would take the stores folder for a wrong option.
    bool OnInit() override;
    int OnRun() override;
    int FilterEvent(wxEvent& event) override;

private:
    void EnterPhase(Phase phase);
    void OnTick(wxTimerEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnSortHandled(wxListEvent& event);
    void PressScan();
    [[nodiscard]] double& MaxTickGap();
    void ClickSubjectHeaderWhenDue();
    [[nodiscard]] bool FillHandled() const;
    void FinishFill(Clock::time_point now);
    void CheckRowOrder();
    [[nodiscard]] std::optional<wxPoint> SubjectHeaderPoint();
    void ClickSubjectHeader();
    void FinishSort(Clock::time_point now);
    void StartTyping();
    void TypeNextKey(Clock::time_point now);
    void Fail(const char* why);
    void CloseWindow();
    void PrintFigures(const CoreScanResult& core, double coreMs) const;

    PosixStoreConfig m_config;
    int m_runs;
    CHollinDlg* m_dialog = nullptr;
    std::unique_ptr<wxTimer> m_ticks; // made once the toolkit runs
    Phase m_phase = Phase::Showing;
    Clock::time_point m_phaseStart;
    Clock::time_point m_lastTick;
    bool m_dialogPainted = false;
    Clock::time_point m_lastPaint;
    std::optional<Clock::time_point> m_sortClicked;
    std::optional<Clock::time_point> m_sortHandled;
    bool m_listRepainted = false;
    std::optional<Clock::time_point> m_fillHandled;
    bool m_listPaintedAfterFill = false;
    bool m_clickEarly = false;
    EarlyClick m_earlyClick = EarlyClick::WaitingForEmptyList;
    std::size_t m_keysTyped = 0;
    Clock::time_point m_lastKey;
    WindowFigures m_figures;
    int m_exitCode = 0;
};

bool WindowFillApp::OnInit() {
    // The no-certificate notice must not wait for a user; an empty store fails the run.
    SetMessageBoxHandler([](wxWindow*, const wxString& text, const wxString&, long) {
        std::fprintf(stderr, "message box: %s\n", text.utf8_str().data());
        return wxOK;
    });
    const PosixStoreConfig config = m_config;
    m_dialog = new CHollinDlg([config] { return std::make_unique<PosixStoreServices>(config); },
                              UpdateChecker{});
    SetTopWindow(m_dialog);
    m_dialog->Bind(wxEVT_LIST_COL_CLICK, &WindowFillApp::OnSortHandled, this);
    Bind(wxEVT_IDLE, &WindowFillApp::OnIdle, this);
    m_ticks = std::make_unique<wxTimer>(this);
    Bind(wxEVT_TIMER, &WindowFillApp::OnTick, this);
    m_ticks->Start(static_cast<int>(kTickInterval.count()));
    m_dialog->Show();
    EnterPhase(Phase::Showing);
    return true;
}

int WindowFillApp::OnRun() {
    wxApp::OnRun();
    if (m_exitCode != 0)
        return m_exitCode;
    CoreScanResult core;
    std::vector<double> coreMs;
    for (int run = 0; run < m_runs; ++run) {
        core = RunCoreScan(m_config);
        coreMs.push_back(core.milliseconds);
    }
    PrintFigures(core, Median(coreMs));
    if (m_figures.rows == 0 || core.rows != m_figures.rows) {
        std::fprintf(stderr, "the window shows %d rows, the core scan made %d\n", m_figures.rows,
                     core.rows);
        return 1;
    }
    if (m_figures.rowsOutOfOrder > 0) {
        std::fprintf(stderr, "%ld rows stood before a row they belong after\n",
                     m_figures.rowsOutOfOrder);
        return 1;
    }
    return 0;
}

// Sees every event before its handlers: the paints that end a phase and the header click
// as it reaches the list.
int WindowFillApp::FilterEvent(wxEvent& event) {
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_PAINT && m_phase != Phase::Done) {
        m_lastPaint = Clock::now();
        if (event.GetEventObject() == m_dialog)
            m_dialogPainted = true;
        else if (m_sortHandled && IsWithin(event.GetEventObject(), &m_dialog->List()))
            m_listRepainted = true;
        else if (m_fillHandled && IsWithin(event.GetEventObject(), &m_dialog->List()))
            m_listPaintedAfterFill = true;
    } else if (type == wxEVT_LIST_COL_CLICK && m_phase == Phase::Sorting && !m_sortClicked) {
        m_sortClicked = Clock::now();
    }
    return Event_Skip;
}

void WindowFillApp::EnterPhase(Phase phase) {
    m_phase = phase;
    m_phaseStart = Clock::now();
}

void WindowFillApp::OnTick(wxTimerEvent&) {
    const auto now = Clock::now();
    if (m_phase == Phase::Filling)
        MaxTickGap() = std::max(MaxTickGap(), Milliseconds(now - m_lastTick));
    else if (m_phase == Phase::Typing)
        m_figures.typingMaxTickGapMs =
            std::max(m_figures.typingMaxTickGapMs, Milliseconds(now - m_lastTick));
    m_lastTick = now;
    const auto inPhase = now - m_phaseStart;
    switch (m_phase) {
    case Phase::Showing:
        if (m_dialogPainted && m_dialog->IsShownOnScreen() && inPhase >= kSettleTime)
            PressScan();
        else if (inPhase > kShowLimit)
            Fail("the window was not shown");
        break;
    case Phase::Filling:
        if (m_clickEarly)
            ClickSubjectHeaderWhenDue();
        // Nothing was left to paint when the scan's end was handled.
        if (m_fillHandled && !m_listPaintedAfterFill && now - *m_fillHandled >= kQuietTime)
            FinishFill(*m_fillHandled);
        else if (inPhase > kFillLimit)
            Fail("the fill did not end within 10 minutes");
        break;
    case Phase::SortSettling:
        if ((inPhase >= kSettleTime && now - m_lastPaint >= kQuietTime) || inPhase > kQuietLimit)
            ClickSubjectHeader();
        break;
    case Phase::Sorting:
        if (inPhase > kSortLimit)
            Fail("the sort after the header click was not redrawn");
        break;
    case Phase::Typing:
        if (now - m_lastKey >= kKeyInterval)
            TypeNextKey(now);
        break;
    case Phase::Done:
        break;
    }
}

// Idle comes once the queue is empty: after the batch, the paint or the click that ended
// a phase has been handled.
void WindowFillApp::OnIdle(wxIdleEvent& event) {
    event.Skip();
    const auto now = Clock::now();
    // The last rows show once the list has painted them, which the toolkit may do after
    // this idle: the fill ends at the idle after the list's next paint.
    if (m_phase == Phase::Filling && !m_fillHandled && FillHandled())
        m_fillHandled = now;
    else if (m_phase == Phase::Filling && m_listPaintedAfterFill)
        FinishFill(now);
    else if (m_phase == Phase::Sorting && m_listRepainted)
        FinishSort(now);
}

// The list has run its own column-click handler (the sort) and passed the click on.
void WindowFillApp::OnSortHandled(wxListEvent& event) {
    event.Skip();
    if (m_phase == Phase::Sorting && m_sortClicked && event.GetColumn() == COL_SUBJECT)
        m_sortHandled = Clock::now();
}

void WindowFillApp::PressScan() {
    if (m_figures.fillMs.empty())
        m_figures.rssBeforeKb = ReadStatusKb("VmRSS");
    EnterPhase(Phase::Filling);
    m_lastTick = m_phaseStart;
    m_earlyClick = EarlyClick::WaitingForEmptyList;
    wxCommandEvent press(wxEVT_BUTTON, ids::kScanButton);
    press.SetEventObject(&m_dialog->ScanButton());
    m_dialog->ScanButton().GetEventHandler()->ProcessEvent(press);
}

// The Scan button comes back as the scan's last step; by then every batch was appended.
bool WindowFillApp::FillHandled() const {
    auto& list = m_dialog->List();
    return m_dialog->ScanButton().IsEnabled() &&
           list.GetItemCount() == list.Model().Rows().GetItemCount();
}

double& WindowFillApp::MaxTickGap() {
    return m_clickEarly ? m_figures.sortedMaxTickGapMs : m_figures.maxTickGapMs;
}

// Once the new scan has emptied the list and refilled a twentieth of it, the subject header
// is clicked as a user's click reaches the list, without moving the pointer: between two
// row batches of the scan.
void WindowFillApp::ClickSubjectHeaderWhenDue() {
    auto& list = m_dialog->List();
    const bool early = list.Model().Rows().GetItemCount() < m_figures.rows / kEarlyClickShare;
    if (m_earlyClick == EarlyClick::WaitingForEmptyList && early)
        m_earlyClick = EarlyClick::Armed;
    if (m_earlyClick != EarlyClick::Armed || early)
        return;
    m_earlyClick = EarlyClick::Clicked;
    wxListEvent click(wxEVT_LIST_COL_CLICK, list.GetId());
    click.SetEventObject(&list);
    click.m_col = COL_SUBJECT;
    list.GetEventHandler()->ProcessEvent(click);
}

void WindowFillApp::CheckRowOrder() {
    const EnhancedListModel& model = m_dialog->List().Model();
    for (int row = 1; row < model.Rows().GetItemCount(); ++row) {
        if (model.CompareRows(row - 1, row) > 0)
            ++m_figures.rowsOutOfOrder;
    }
}

void WindowFillApp::FinishFill(Clock::time_point now) {
    m_fillHandled.reset();
    m_listPaintedAfterFill = false;
    auto& fills = m_clickEarly ? m_figures.sortedFillMs : m_figures.fillMs;
    fills.push_back(Milliseconds(now - m_phaseStart));
    MaxTickGap() = std::max(MaxTickGap(), Milliseconds(now - m_lastTick));
    m_figures.rows = m_dialog->List().GetItemCount();
    if (m_figures.hwmAfterKb < 0)
        m_figures.hwmAfterKb = ReadStatusKb("VmHWM");
    if (m_figures.rows == 0) {
        Fail("the stores hold no certificate");
        return;
    }
    if (m_clickEarly)
        CheckRowOrder();
    if (static_cast<int>(fills.size()) < m_runs) {
        EnterPhase(Phase::Showing);
        return;
    }
    if (m_clickEarly) {
        StartTyping();
        return;
    }
    const auto header = SubjectHeaderPoint();
    if (!header) {
        Fail("the list has no header window to click");
        return;
    }
    EnterPhase(Phase::SortSettling);
    wxUIActionSimulator pointer;
    pointer.MouseMove(*header);
}

// The middle of the subject column's header on screen, where a user clicks to sort.
std::optional<wxPoint> WindowFillApp::SubjectHeaderPoint() {
    auto& list = m_dialog->List();
    const wxWindow* header = list.GetHeaderWindow();
    if (header == nullptr)
        return std::nullopt;
    int x = list.GetColumnWidth(COL_SUBJECT) / 2;
    for (int column = 0; column < COL_SUBJECT; ++column)
        x += list.GetColumnWidth(column);
    return header->ClientToScreen(wxPoint(x, header->GetClientSize().y / 2));
}

// The pointer went to the header when the fill ended; the click comes once the window
// settled. The phase changes first, as the simulator may handle events before it returns.
void WindowFillApp::ClickSubjectHeader() {
    EnterPhase(Phase::Sorting);
    wxUIActionSimulator pointer;
    pointer.MouseClick();
}

void WindowFillApp::FinishSort(Clock::time_point now) {
    m_figures.sortHandlerMs = Milliseconds(*m_sortHandled - *m_sortClicked);
    m_figures.sortRedrawMs = Milliseconds(now - *m_sortClicked);
    m_sortHandled.reset();
    m_listRepainted = false;
    m_clickEarly = true;
    EnterPhase(Phase::Showing);
}

void WindowFillApp::StartTyping() {
    m_dialog->ShowSearchBar();
    m_keysTyped = 0;
    EnterPhase(Phase::Typing);
    m_lastTick = m_phaseStart;
    m_lastKey = m_phaseStart;
}

// A key reaches the field as the toolkit hands over a typed character: the field's text
// changes and its handler filters the list at once.
void WindowFillApp::TypeNextKey(Clock::time_point now) {
    if (m_keysTyped == 2 * kTypedQuery.size()) {
        m_dialog->HideSearchBar();
        CloseWindow();
        return;
    }
    wxTextCtrl& field = m_dialog->SearchField();
    const auto started = Clock::now();
    if (m_keysTyped < kTypedQuery.size())
        field.AppendText(wxString(kTypedQuery[m_keysTyped]));
    else
        field.Remove(field.GetLastPosition() - 1, field.GetLastPosition());
    m_figures.slowestKeyMs = std::max(m_figures.slowestKeyMs, Milliseconds(Clock::now() - started));
    ++m_keysTyped;
    m_lastKey = now;
}

void WindowFillApp::Fail(const char* why) {
    std::fprintf(stderr, "bench_window_fill: %s\n", why);
    m_exitCode = 1;
    CloseWindow();
}

void WindowFillApp::CloseWindow() {
    EnterPhase(Phase::Done);
    m_ticks->Stop();
    m_dialog->Close(true);
    m_dialog = nullptr;
    ExitMainLoop();
}

void WindowFillApp::PrintFigures(const CoreScanResult& core, double coreMs) const {
    const double fillMs = Median(m_figures.fillMs);
    std::printf("window: %d rows in %.1f ms, core scan: %d rows in %.1f ms (ratio %.2f, "
                "medians of %d)\n",
                m_figures.rows, fillMs, core.rows, coreMs, coreMs > 0 ? fillMs / coreMs : 0.0,
                m_runs);
    PrintFigure("window_fill_ms", fillMs);
    PrintFigure("core_scan_ms", coreMs);
    PrintFigure("window_max_tick_gap_ms", m_figures.maxTickGapMs);
    PrintFigure("window_rows", static_cast<long>(m_figures.rows));
    PrintFigure("window_rss_before_kb", m_figures.rssBeforeKb);
    PrintFigure("window_hwm_after_kb", m_figures.hwmAfterKb);
    if (m_figures.rows > 0 && m_figures.rssBeforeKb > 0)
        std::printf("peak growth over the size before the scan: %.0f bytes a row\n",
                    static_cast<double>(m_figures.hwmAfterKb - m_figures.rssBeforeKb) * 1024 /
                        m_figures.rows);
    std::printf("sort by subject: %.1f ms in the click handler\n", m_figures.sortHandlerMs);
    PrintFigure("window_sort_redraw_ms", m_figures.sortRedrawMs);
    std::printf("window, subject header clicked at row %d: %.1f ms\n",
                m_figures.rows / kEarlyClickShare, Median(m_figures.sortedFillMs));
    PrintFigure("window_sorted_fill_ms", Median(m_figures.sortedFillMs));
    PrintFigure("window_sorted_max_tick_gap_ms", m_figures.sortedMaxTickGapMs);
    std::printf("typing \"%.*s\" into the search and erasing it: slowest key %.1f ms\n",
                static_cast<int>(kTypedQuery.size()), kTypedQuery.data(), m_figures.slowestKeyMs);
    PrintFigure("window_search_key_ms", m_figures.slowestKeyMs);
    PrintFigure("window_typing_max_tick_gap_ms", m_figures.typingMaxTickGapMs);
}

} // namespace
} // namespace brackenfold::bench

int main(int argc, char** argv) {
    const int runs = argc >= 3 ? std::atoi(argv[2]) : 1;
    if (argc < 2 || argc > 4 || runs < 1) {
        std::fprintf(stderr, "usage: bench_window_fill STORES_ROOT [RUNS [NSS_DATABASE]]\n");
        return 2;
    }
    std::optional<std::filesystem::path> nssDatabase;
    if (argc == 4)
        nssDatabase = argv[3];
    const std::filesystem::path storesRoot = argv[1];
    if (!std::filesystem::is_directory(storesRoot)) {
        std::fprintf(stderr, "bench_window_fill: %s is not a folder\n", argv[1]);
        return 2;
    }
    brackenfold::bench::WarmFileCache(storesRoot);
    // The toolkit owns its application object.
    wxApp::SetInstance(new brackenfold::bench::WindowFillApp(storesRoot, runs, nssDatabase));
    return wxEntry(argc, argv);
}
