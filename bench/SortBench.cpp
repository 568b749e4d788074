// Sorting the certificate list by a header click, against the plain way of sorting the same
// keys: std::stable_sort of an index array with a simple comparison. Both sides see the same
// 100,000 rows; the list's side includes working out its keys and reordering the rows.
#include "ListCorpus.h"

#include "certstore/CertificateRow.h"
#include "controls/EnhancedListModel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <optional>
#include <string>
#include <strings.h>
#include <vector>

namespace brackenfold::bench {
namespace {

constexpr int kRows = kListRows;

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
        list.emplace(TheListCorpus().list);
        SetSortState(column, type);
        state.ResumeTiming();
        benchmark::DoNotOptimize(list->SortRows());
    }
}

// A later sort: an earlier sort by another column has scattered the rows' memory. Each
// round starts from the rows in expiry date order (untimed), so every round sorts the same
// input.
void SortAgain(benchmark::State& state, int column, int type) {
    EnhancedListModel list = TheListCorpus().list;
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
    const auto& subjects = TheListCorpus().subjects;
    StableSortIndices(state, [&subjects](int a, int b) {
        return strcasecmp(subjects[static_cast<std::size_t>(a)].c_str(),
                          subjects[static_cast<std::size_t>(b)].c_str()) < 0;
    });
}

void BM_StableSortPackedDates(benchmark::State& state) {
    const auto& dates = TheListCorpus().issueDates;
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
} // namespace brackenfold::bench
