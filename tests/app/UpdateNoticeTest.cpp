/*
 * Opens the main window with a chosen update checker and watches the new-version link, the number
 * of checks and the closing of the window while the test pumps the main loop. The checker either
 * asks a local HTTP server whose answer the test decides, or only counts its calls. Nothing the
 * check reports can reach the window unless events are pumped, so the tests wait with PumpUntil
 * for a change and with Pump where nothing should happen.
 */
#include "app/HollinDlg.h"
#include "controls/StaticHyperLink.h"
#include "fakes/FakeStoreServices.h"
#include "gui/GuiTest.h"
#include "update/CheckUpdateNotice.h"

#include "TestHttpServer.h"

#include <gtest/gtest.h>
#include <wx/timer.h>
#include <wx/weakref.h>

namespace brackenfold {
namespace {

using namespace std::chrono_literals;
using test::PumpUntil;

const char* const kNewerVersionFile = "<products><product><name>Brackenfold</name>"
                                      "<version>4.1</version></product></products>";

// The address is captured by value because the checker is run after this call has returned. The
// parsed host is dereferenced without a test, so hostPort must be one that ParseUpdateHost
// accepts.
UpdateChecker CheckAgainst(const std::string& hostPort) {
    return [hostPort](const std::atomic<bool>& cancel) {
        return CheckUpdateNotice(*ParseUpdateHost(hostPort), cancel);
    };
}

CHollinDlg* OpenWindow(UpdateChecker checker) {
    auto* dialog = new CHollinDlg([] { return std::make_unique<test::FakeStoreServices>(); },
                                  std::move(checker));
    dialog->Show();
    return dialog;
}

// Largest gap between ticks of a main-thread timer while the test pumps events.
class TickWatch : public wxTimer {
public:
    TickWatch() { Start(10); }
    void Notify() override {
        const auto now = std::chrono::steady_clock::now();
        // The first tick has no predecessor. Without this test its gap would be counted from the
        // clock's epoch and exceed any limit.
        if (m_last.time_since_epoch().count() != 0)
            m_maxGap = std::max(m_maxGap, now - m_last);
        m_last = now;
    }
    // Covers finished gaps only: a stall counts once the tick after it has arrived.
    std::chrono::steady_clock::duration MaxGap() const { return m_maxGap; }

private:
    std::chrono::steady_clock::time_point m_last{};
    std::chrono::steady_clock::duration m_maxGap{};
};

TEST(UpdateNotice, ShowsOnTheNoticeLineWhileTheWindowKeepsAnswering) {
    test::TestHttpServer server([](test::TestConnection& connection) {
        std::this_thread::sleep_for(400ms); // a slow server
        connection.Send(test::HttpResponse(200, kNewerVersionFile));
    });
    wxWeakRef<CHollinDlg> dialog = OpenWindow(CheckAgainst(server.HostPort()));
    TickWatch ticks; // from here the window waits on the server
    EXPECT_EQ(dialog->NewVersionLink().GetLabel(), "");
    ASSERT_TRUE(PumpUntil([&] { return !dialog->NewVersionLink().GetLabel().empty(); }, 10s));
    EXPECT_EQ(dialog->NewVersionLink().GetLabel(), "New Version 4.1 is Available, Download Now");
    // A window blocked by the request would miss ticks for the server's whole delay; the
    // margin below that absorbs a busy machine.
    EXPECT_LT(ticks.MaxGap(), 250ms);
    // Destroy only queues a top-level window for deletion; the pump after it lets the loop delete
    // the window while the server still exists.
    dialog->Destroy();
    test::Pump(20ms);
}

TEST(UpdateNotice, SameVersionOrFailureLeavesTheLineEmpty) {
    for (const std::string body : {"<name>Brackenfold</name><version>4.0</version>", "junk"}) {
        test::TestHttpServer server([&](test::TestConnection& connection) {
            connection.Send(test::HttpResponse(200, body));
        });
        wxWeakRef<CHollinDlg> dialog = OpenWindow(CheckAgainst(server.HostPort()));
        ASSERT_TRUE(PumpUntil([&] { return server.Connections() > 0; }, 10s));
        // A connection shows only that the request arrived. An empty label gives no event to wait
        // for, so the answer gets a fixed time to come back and be handled.
        test::Pump(200ms);
        EXPECT_EQ(dialog->NewVersionLink().GetLabel(), "") << body;
        dialog->Destroy();
        test::Pump(20ms);
    }
}

// The check waits for the window's first paint; a window nobody paints starts it after a
// second. Either way it runs once.
TEST(UpdateNotice, StartsOnceAfterTheFirstPaintOrASecondUnpainted) {
    for (const bool shown : {true, false}) {
        // Shared and atomic, so that the checker may count on another thread and may outlive this
        // pass of the loop.
        auto checks = std::make_shared<std::atomic<int>>(0);
        wxWeakRef<CHollinDlg> dialog =
            new CHollinDlg([] { return std::make_unique<test::FakeStoreServices>(); },
                           [checks](const std::atomic<bool>&) {
                               ++*checks;
                               return std::optional<std::string>();
                           });
        dialog->Show(shown);
        if (shown) {
            // 800 ms is shorter than the one-second fallback, so a check seen by then was started
            // by the paint.
            EXPECT_TRUE(PumpUntil([&] { return *checks > 0; }, 800ms));
        } else {
            test::Pump(300ms);
            EXPECT_EQ(*checks, 0);
            EXPECT_TRUE(PumpUntil([&] { return *checks > 0; }, 3s));
        }
        // Outlasts the one-second fallback, so a second start by it would make the count 2.
        test::Pump(1500ms);
        EXPECT_EQ(*checks, 1) << "shown " << shown;
        dialog->Destroy();
        test::Pump(20ms);
    }
}

TEST(UpdateNotice, ClosingWhileTheServerHangsEndsWithinASecond) {
    test::TestHttpServer server(
        [](test::TestConnection& connection) { connection.WaitForStop(30s); });
    wxWeakRef<CHollinDlg> dialog = OpenWindow(CheckAgainst(server.HostPort()));
    // Closing must meet a request in flight, so the test first waits until the server holds the
    // connection.
    ASSERT_TRUE(PumpUntil([&] { return server.Connections() > 0; }, 10s));
    const auto start = std::chrono::steady_clock::now();
    dialog->Close();
    // The weak reference turns null when the window is deleted, not when it is merely hidden.
    // Waiting up to 2 s lets a close of, say, 1.5 s fail on the measured time below.
    ASSERT_TRUE(PumpUntil([&] { return !dialog; }, 2s));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

} // namespace
} // namespace brackenfold
