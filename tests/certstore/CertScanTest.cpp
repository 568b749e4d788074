#include "certstore/CertScan.h"

#include "fakes/FakeStoreServices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace brackenfold {
namespace {

using test::FakeStoreServices;
using test::MakeFakeCertificate;

// Records every window operation in order, as text.
class RecordingWindow final : public ScanWindow {
public:
    std::vector<std::string> log;
    std::vector<CertificateRow> rows;
    std::vector<std::size_t> batchSizes;
    int closeAfterBatches = -1;
    std::atomic<bool> closing{false};

    bool DeleteAllRows() override {
        return Op("clear", [&] { rows.clear(); });
    }
    bool EnableScanButton(bool e) override { return Op(e ? "scan on" : "scan off"); }
    bool EnableReportButton(bool e) override { return Op(e ? "report on" : "report off"); }
    bool AppendRows(std::vector<CertificateRow> batch) override {
        return Op("rows", [&] {
            batchSizes.push_back(batch.size());
            for (auto& r : batch)
                rows.push_back(std::move(r));
            if (closeAfterBatches >= 0 && static_cast<int>(batchSizes.size()) >= closeAfterBatches)
                closing = true;
        });
    }
    bool GetRowCount(int& count) override {
        return Op("count", [&] { count = static_cast<int>(rows.size()); });
    }
    bool SetColumnWidth(int column, int width) override {
        return Op("width " + std::to_string(column) + " " + std::to_string(width));
    }
    bool ShowNoCertificateMessage() override { return Op("message"); }
    bool ShowUnreadableSources(const std::vector<std::string>& sources) override {
        return Op("unreadable " + std::to_string(sources.size()));
    }
    bool IsClosing() const override { return closing; }

private:
    template <typename F = void (*)()>
    bool Op(
        std::string name, F f = [] {}) {
        if (closing)
            return false;
        log.push_back(std::move(name));
        f();
        return true;
    }
};

constexpr FileTime kNow = 133'500'000'000'000'000; // 2024
const FileTime kYear = 365LL * 86400 * kTicksPerSecond;

ScanOptions FixedClock() {
    ScanOptions options;
    options.clock = [] { return kNow; };
    return options;
}

TEST(CertScan, ReadsTheStoresInCatalogueOrderAndFitsTheSubjectColumn) {
    FakeStoreServices services;
    services.stores["Disallowed"] = {MakeFakeCertificate("z", "i", kNow - kYear, kNow + kYear, 1)};
    services.stores["CA"] = {MakeFakeCertificate("a", "i", kNow - kYear, kNow + kYear, 2),
                             MakeFakeCertificate("b", "i", kNow - kYear, kNow + kYear, 3)};
    services.stores["ROOT"] = {MakeFakeCertificate("r", "i", kNow - kYear, kNow + kYear, 4)};
    RecordingWindow window;
    EXPECT_EQ(StartCertScan(window, services, FixedClock()), 0);

    ASSERT_EQ(window.rows.size(), 4u);
    EXPECT_EQ(window.rows[0].storeName, "CA Certificates");
    EXPECT_EQ(window.rows[0].subject, "a");
    EXPECT_EQ(window.rows[1].subject, "b");
    EXPECT_EQ(window.rows[2].storeName, "Root Certificates");
    EXPECT_EQ(window.rows[3].storeName, "Untrusted Certificates");
    const std::vector<std::string> expected{"clear", "report off",  "scan off",
                                            "rows",  "count",       "report on",
                                            "count", "width 1 210", "scan on"};
    EXPECT_EQ(window.log, expected);
}

TEST(CertScan, SubjectColumnWidthDependsOnTheRowCount) {
    for (auto [count, width] : {std::pair{9, 210}, std::pair{10, 193}}) {
        FakeStoreServices services;
        for (int i = 0; i < count; ++i)
            services.stores["MY"].push_back(
                MakeFakeCertificate("s", "i", kNow - kYear, kNow + kYear, i));
        RecordingWindow window;
        StartCertScan(window, services, FixedClock());
        EXPECT_NE(
            std::find(window.log.begin(), window.log.end(), "width 1 " + std::to_string(width)),
            window.log.end())
            << count;
    }
}

TEST(CertScan, NoCertificateShowsTheMessageAndKeepsReportDisabled) {
    FakeStoreServices services; // no store can be opened
    services.stores["CA"] = {};
    RecordingWindow window;
    StartCertScan(window, services, FixedClock());
    const std::vector<std::string> expected{"clear", "report off", "scan off",
                                            "count", "message",    "scan on"};
    EXPECT_EQ(window.log, expected);
}

// Sources that could not be read are named once, after every row that could be.
TEST(CertScan, NamesTheUnreadableSourcesOnceAfterTheRows) {
    FakeStoreServices services;
    services.stores["CA"] = {MakeFakeCertificate("a", "i", kNow - kYear, kNow + kYear, 1)};
    services.unreadable = {"/a: damaged", "/b: locked by another program"};
    RecordingWindow window;
    StartCertScan(window, services, FixedClock());
    const std::vector<std::string> expected{"clear",        "report off", "scan off",  "rows",
                                            "unreadable 2", "count",      "report on", "count",
                                            "width 1 210",  "scan on"};
    EXPECT_EQ(window.log, expected);
}

TEST(CertScan, RowsCarryDatesColoursAndUnknownNames) {
    FakeStoreServices services;
    auto valid = MakeFakeCertificate("Valid", "Issuer", FileTimeFromCivil(2020, 1, 15, 0, 0, 0),
                                     FileTimeFromCivil(2030, 1, 14, 0, 0, 0), 1);
    auto expired = MakeFakeCertificate("Old", "Issuer", kNow - 2 * kYear, kNow - kYear, 2);
    auto future = MakeFakeCertificate("New", "Issuer", kNow + kYear, kNow + 2 * kYear, 3);
    auto nameless = MakeFakeCertificate("", "", kNow - kYear, kNow + kYear, 4);
    nameless.subjectName.reset();
    nameless.issuerName.reset();
    services.stores["CA"] = {valid, expired, future, nameless};
    RecordingWindow window;
    StartCertScan(window, services, FixedClock());

    ASSERT_EQ(window.rows.size(), 4u);
    EXPECT_EQ(window.rows[0].issueDate, "01/15/2020");
    EXPECT_EQ(window.rows[0].expiryDate, "01/14/2030");
    EXPECT_EQ(window.rows[0].textColor, 0u);
    EXPECT_EQ(window.rows[0].backColor, 16777215u);
    EXPECT_EQ(window.rows[1].textColor, 255u);
    EXPECT_EQ(window.rows[2].textColor, 255u);
    EXPECT_EQ(window.rows[3].subject, "unknown");
    EXPECT_EQ(window.rows[3].issuer, "unknown");
    EXPECT_EQ(window.rows[0].fingerprint.size(), 64u);
}

TEST(CertScan, BatchesKeepOrderAndRespectTheRowLimit) {
    FakeStoreServices services;
    for (int i = 0; i < 1000; ++i)
        services.stores["CA"].push_back(
            MakeFakeCertificate(std::to_string(i), "i", kNow - kYear, kNow + kYear, i));
    RecordingWindow window;
    ScanOptions options = FixedClock();
    options.batching.maxRows = 256;
    options.batching.maxDelay = std::chrono::hours(1);
    StartCertScan(window, services, options);
    const std::vector<std::size_t> sizes{256, 256, 256, 232};
    EXPECT_EQ(window.batchSizes, sizes);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(window.rows[static_cast<std::size_t>(i)].subject, std::to_string(i));
}

TEST(CertScan, StopsAtOnceWhenTheWindowCloses) {
    FakeStoreServices services;
    for (int i = 0; i < 1000; ++i)
        services.stores["CA"].push_back(
            MakeFakeCertificate("s", "i", kNow - kYear, kNow + kYear, i));
    services.stores["ROOT"] = services.stores["CA"];
    RecordingWindow window;
    window.closeAfterBatches = 1;
    ScanOptions options = FixedClock();
    options.batching.maxRows = 10;
    StartCertScan(window, services, options);
    EXPECT_EQ(window.rows.size(), 10u);
    EXPECT_EQ(services.opened, 1);
    EXPECT_EQ(window.log.back(), "rows");
}

} // namespace
} // namespace brackenfold
