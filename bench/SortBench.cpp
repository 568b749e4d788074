// Sorting the certificate list by a header click, against the plain way of sorting the same
// keys: std::stable_sort of an index array with a simple comparison. Both sides see the same
// 100,000 rows; the list's side includes working out its keys and reordering the rows.
#include "certstore/CertStoreCatalog.h"
#include "certstore/CertificateRow.h"
#include "controls/EnhancedListModel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <strings.h>
#include <vector>

namespace brackenfold {
namespace {

constexpr int kRows = 100'000;
constexpr unsigned kSeed = 20240501;

constexpr std::array kOrganisations = {
    "DigiCert",  "GlobalSign", "Sectigo", "Let's Encrypt", "Baltimore CyberTrust",
    "ISRG",      "Microsoft",  "Amazon",  "Entrust",       "GoDaddy",
    "USERTrust", "QuoVadis",   "Certum",  "Buypass",       "Starfield",
    "SwissSign", "Actalis",    "Izenpe",  "T-TeleSec",     "COMODO"};
constexpr std::array kKinds = {"Root CA",        "Global Root G2",   "TLS RSA CA 2020",
                               "Intermediate 3", "EV Server CA",     "Code Signing CA",
                               "ECC Root",       "Client Auth CA 1", "Timestamping CA"};
constexpr std::array kPeople = {"alice", "Bob",   "CAROL", "dave", "Erin",
                                "frank", "Grace", "heidi", "IVAN", "judy"};

// Names as stores hold them: authorities, host names and people, in mixed letter case,
// with many repeats.
std::string SubjectName(std::mt19937& random) {
    const auto pick = [&random](const auto& list) { return list[random() % list.size()]; };
    char text[128];
    switch (random() % 3) {
    case 0:
        std::snprintf(text, sizeof text, "%s %s", pick(kOrganisations), pick(kKinds));
        break;
    case 1:
        std::snprintf(text, sizeof text, "www.host%05u.example.com",
                      static_cast<unsigned>(random() % 50'000));
        break;
    default:
        std::snprintf(text, sizeof text, "%s %s %u", pick(kPeople), pick(kPeople),
                      static_cast<unsigned>(random() % 1'000));
        break;
    }
    return text;
}

std::string DateText(std::mt19937& random) {
    char text[16];
    std::snprintf(text, sizeof text, "%02u/%02u/%04u", static_cast<unsigned>(1 + random() % 12),
                  static_cast<unsigned>(1 + random() % 28),
                  static_cast<unsigned>(1995 + random() % 45));
    return text;
}

struct Corpus {
    EnhancedListModel list;
    std::vector<std::string> subjects;
    std::vector<std::string> issueDates;
};

const Corpus& TheCorpus() {
    static const Corpus corpus = [] {
        Corpus c;
        for (int col = 0; col < kVisibleCertColumns; ++col)
            c.list.Rows().InsertColumn(col, "column");
        c.list.EnableColorColumns();
        c.list.Rows().InsertColumn(COL_FINGERPRINT, kFingerprintHeading);
        c.list.Rows().Reserve(kRows);
        std::mt19937 random(kSeed);
        for (int i = 0; i < kRows; ++i) {
            CertificateRow row;
            row.storeName = CertStoreCatalog[random() % CertStoreCatalog.size()].displayName;
            row.subject = SubjectName(random);
            row.issuer = SubjectName(random);
            row.issueDate = DateText(random);
            row.expiryDate = DateText(random);
            row.textColor = random() % 20 == 0 ? kColorRed : kColorBlack;
            row.fingerprint = std::string(64, "0123456789abcdef"[i % 16]);
            AddCertificateToList(c.list, row);
            c.subjects.push_back(row.subject);
            c.issueDates.push_back(row.issueDate);
        }
        return c;
    }();
    return corpus;
}

void SetSortState(int column, int type) {
    EnhancedListModel::s_nSortColumn = column;
    EnhancedListModel::s_nSortType = type;
    EnhancedListModel::s_bSortAscending = true;
}

// The first sort after a scan: the rows stand in scan order, as the scan allocated them.
void SortAfterScan(benchmark::State& state, int column, int type) {
    std::optional<EnhancedListModel> list;
    for (auto _ : state) {
        state.PauseTiming();
        list.reset();
        list.emplace(TheCorpus().list);
        SetSortState(column, type);
        state.ResumeTiming();
        benchmark::DoNotOptimize(list->SortRows());
    }
}

// A later sort: an earlier sort by another column has scattered the rows' memory. Each
// round starts from the rows in expiry date order (untimed), so every round sorts the same
// input.
void SortAgain(benchmark::State& state, int column, int type) {
    EnhancedListModel list = TheCorpus().list;
    std::vector<int> back(kRows);
    std::vector<int> order(kRows);
    std::iota(order.begin(), order.end(), 0);
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kRows; ++i)
            back[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])] = i;
        list.Rows().ApplyOrder(back);
        SetSortState(COL_EXPIRY_DATE, SORT_DATE);
        auto earlier = list.SortRows();
        SetSortState(column, type);
        state.ResumeTiming();
        const auto sorted = list.SortRows();
        state.PauseTiming();
        for (int i = 0; i < kRows; ++i)
            order[static_cast<std::size_t>(i)] =
                earlier[static_cast<std::size_t>(sorted[static_cast<std::size_t>(i)])];
        state.ResumeTiming();
    }
}

void BM_ListSortBySubject(benchmark::State& state) {
    SortAfterScan(state, COL_SUBJECT, SORT_TEXT);
}
void BM_ListResortBySubject(benchmark::State& state) {
    SortAgain(state, COL_SUBJECT, SORT_TEXT);
}
void BM_ListSortByIssueDate(benchmark::State& state) {
    SortAfterScan(state, COL_ISSUE_DATE, SORT_DATE);
}
void BM_ListResortByIssueDate(benchmark::State& state) {
    SortAgain(state, COL_ISSUE_DATE, SORT_DATE);
}

template <typename Less> void StableSortIndices(benchmark::State& state, Less less) {
    std::vector<int> order(kRows);
    for (auto _ : state) {
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), less);
        benchmark::DoNotOptimize(order.data());
    }
}

void BM_StableSortStringsNoCase(benchmark::State& state) {
    const auto& subjects = TheCorpus().subjects;
    StableSortIndices(state, [&subjects](int a, int b) {
        return strcasecmp(subjects[static_cast<std::size_t>(a)].c_str(),
                          subjects[static_cast<std::size_t>(b)].c_str()) < 0;
    });
}

void BM_StableSortPackedDates(benchmark::State& state) {
    const auto& dates = TheCorpus().issueDates;
    std::vector<std::int64_t> keys;
    keys.reserve(dates.size());
    for (const auto& date : dates)
        keys.push_back(DateKey(date));
    StableSortIndices(state, [&keys](int a, int b) {
        return keys[static_cast<std::size_t>(a)] < keys[static_cast<std::size_t>(b)];
    });
}

BENCHMARK(BM_StableSortStringsNoCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListSortBySubject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListResortBySubject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StableSortPackedDates)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListSortByIssueDate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListResortByIssueDate)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace brackenfold

BENCHMARK_MAIN();
