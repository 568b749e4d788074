// The window closed at random moments while a scan of large, slow stores and a slow update
// check run, some of the time with a deleted row's flash on screen as well. Every close
// must end within a second, and nothing may reach the stores once it has.
#include "app/HollinDlg.h"
#include "app/MessageBox.h"
#include "controls/EnhancedListCtrl.h"
#include "fakes/WatchedStoreServices.h"
#include "gui/GuiTest.h"
#include "update/CheckUpdateNotice.h"

#include "TestHttpServer.h"

#include <gtest/gtest.h>
#include <wx/weakref.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <random>
#include <thread>

namespace brackenfold {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using test::PumpUntil;
using test::StoreWatch;

constexpr int kCycles = 200;
constexpr std::uint32_t kDefaultSeed = 20240909;
constexpr const char* kSeedVariable = "BRACKENFOLD_CLOSE_CYCLES_SEED";
constexpr int kLatestCloseMs = 300;
// A full scan of these stores takes several seconds: every close lands in the middle.
constexpr int kCertificatesPerStore = 20'000;
constexpr auto kDelayPerCertificate = 50us;
constexpr milliseconds kCloseLimit = 1s;
// The window is deleted once the toolkit is idle again, which a paint under a sanitizer can
// hold up for a while: not a hang of the close.
constexpr milliseconds kDeletionLimit = 5s;
// Painting the window's shading costs more than everything else in a cycle, and adds
// nothing to what the workers do but a slow main thread: only some cycles show the window.
constexpr double kShownShare = 0.1;

std::uint32_t Seed() {
    const char* text = std::getenv(kSeedVariable);
    return text != nullptr ? static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10))
                           : kDefaultSeed;
}

// An update check that only ends when it is cancelled, and says whether it still runs.
struct BlockingCheck {
    std::shared_ptr<std::atomic<int>> running = std::make_shared<std::atomic<int>>(0);

    UpdateChecker Checker() const {
        return [running = running](const std::atomic<bool>& cancel) {
            ++*running;
            while (!cancel)
                std::this_thread::sleep_for(1ms);
            --*running;
            return std::optional<std::string>("New Version 9.9 is Available, Download Now");
        };
    }
};

enum class Work { Scan, ScanAndFlash };
enum class Check { Blocking, SilentServer };

struct Cycle {
    Work work;
    Check check;
    bool shown;
    milliseconds closeAfter;
};

class CloseCycles : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageBoxHandler([this](wxWindow*, const wxString&, const wxString&, long) {
            ++boxes;
            return wxOK;
        });
    }
    void TearDown() override { SetMessageBoxHandler(nullptr); }

    // One cycle: open, work, wait, close. Returns how long the close took.
    milliseconds Run(const Cycle& cycle, const std::shared_ptr<StoreWatch>& watch,
                     const BlockingCheck& blocking) {
        UpdateChecker checker = cycle.check == Check::Blocking
                                    ? blocking.Checker()
                                    : [hostPort = silent.HostPort()](const std::atomic<bool>& c) {
                                          return CheckUpdateNotice(*ParseUpdateHost(hostPort), c);
                                      };
        wxWeakRef<CHollinDlg> dialog = new CHollinDlg(
            [watch] {
                return std::make_unique<test::WatchedStoreServices>(watch, kCertificatesPerStore,
                                                                    kDelayPerCertificate);
            },
            std::move(checker));
        dialog->Show(cycle.shown);
        dialog->OnBnClickedButtonScan();
        if (cycle.work == Work::ScanAndFlash) {
            // Past the blank row the window starts with.
            EXPECT_TRUE(PumpUntil(
                [&] {
                    return dialog->List().GetItemCount() > 0 &&
                           !dialog->List().GetItemText(0, 0).empty();
                },
                5s));
            dialog->List().SelectRow(0, true);
            dialog->OnLvnItemchangedCertList();
            dialog->OnBnClickedButtonDelete();
            EXPECT_TRUE(dialog->IsRemovingRow());
        }
        test::Pump(cycle.closeAfter);
        if (dialog->IsRemovingRow())
            ++flashesAtClose;

        const auto start = Clock::now();
        dialog->Close();
        const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
        EXPECT_TRUE(watch->MarkClosed()) << "a store call still runs after the close";
        EXPECT_EQ(*blocking.running, 0) << "the update check still runs after the close";
        EXPECT_TRUE(PumpUntil([&] { return !dialog; }, kDeletionLimit)) << "the window stays";
        return took;
    }

    // Accepts each update request and never answers it.
    test::TestHttpServer silent{
        [](test::TestConnection& c) { c.IgnoreUntilClientLeaves(std::chrono::minutes(1)); }};
    int boxes = 0;
    int flashesAtClose = 0;
};

TEST_F(CloseCycles, EveryCloseEndsWithinASecondAndLeavesTheStoresAlone) {
    const std::uint32_t seed = Seed();
    std::cout << "seed " << seed << " (set " << kSeedVariable << " to choose another)\n";
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> closeAfter(0, kLatestCloseMs);
    std::bernoulli_distribution coin;
    std::bernoulli_distribution shown(kShownShare);

    std::vector<std::shared_ptr<StoreWatch>> watches;
    milliseconds slowest{0};
    const auto start = Clock::now();
    for (int i = 0; i < kCycles; ++i) {
        const Cycle cycle{coin(random) ? Work::ScanAndFlash : Work::Scan,
                          coin(random) ? Check::SilentServer : Check::Blocking, shown(random),
                          milliseconds(closeAfter(random))};
        watches.push_back(std::make_shared<StoreWatch>());
        const BlockingCheck blocking;
        const milliseconds took = Run(cycle, watches.back(), blocking);
        EXPECT_LT(took, kCloseLimit) << "cycle " << i;
        slowest = std::max(slowest, took);
        if (HasFailure()) {
            ADD_FAILURE() << "cycle " << i << " of seed " << seed;
            break;
        }
    }
    const auto total = std::chrono::duration_cast<milliseconds>(Clock::now() - start);

    // A worker let go after its limit would show here, late.
    test::Pump(200ms);
    long enumerated = 0;
    for (const auto& watch : watches) {
        EXPECT_EQ(watch->UsesAfterClose(), 0);
        enumerated += watch->Enumerated();
    }
    EXPECT_GT(enumerated, 0);
    EXPECT_EQ(boxes, 0);
    EXPECT_GT(flashesAtClose, 0);
    std::cout << watches.size() << " cycles in " << total.count() << " ms, slowest close "
              << slowest.count() << " ms, " << flashesAtClose << " closes during a flash, "
              << enumerated << " certificates read\n";
}

} // namespace
} // namespace brackenfold
