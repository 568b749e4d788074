// The search field's filter over 100,000 rows, against a plain search of the typed text in
// the same rows: for each row, std::search with an ASCII case-folding comparison in each
// visible cell. The filter's side is a keystroke as the window makes it: a full pass that
// marks and lists the rows shown.
#include "ListCorpus.h"

#include "certstore/CertificateRow.h"
#include "controls/EnhancedListModel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace brackenfold::bench {
namespace {

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

bool ContainsNoCase(std::string_view text, std::string_view foldedNeedle) {
    return std::search(text.begin(), text.end(), foldedNeedle.begin(), foldedNeedle.end(),
                       [](char a, char b) { return AsciiLower(a) == b; }) != text.end();
}

// The corpus as a sort by subject leaves it: rows no longer in the order of their bytes.
const EnhancedListModel& SortedList() {
    static const EnhancedListModel sorted = [] {
        EnhancedListModel list = TheListCorpus().list;
        EnhancedListModel::s_nSortColumn = COL_SUBJECT;
        EnhancedListModel::s_nSortType = SORT_TEXT;
        EnhancedListModel::s_bSortAscending = true;
        list.SortRows();
        return list;
    }();
    return sorted;
}

const EnhancedListModel& ListOf(bool sorted) {
    return sorted ? SortedList() : TheListCorpus().list;
}

void BM_SubstringNoCase(benchmark::State& state, const char* query, bool sorted = false) {
    const EnhancedListModel& list = ListOf(sorted);
    std::string needle(query);
    std::transform(needle.begin(), needle.end(), needle.begin(), AsciiLower);
    int found = 0;
    for (auto _ : state) {
        found = 0;
        list.Rows().ForEachRow([&](int, ListRowStore::RowCells cells) {
            for (int column = 0; column < kVisibleCertColumns; ++column) {
                if (ContainsNoCase(cells[column], needle)) {
                    ++found;
                    return;
                }
            }
        });
        benchmark::DoNotOptimize(found);
    }
    state.counters["rows"] = found;
}

// Each round starts without a filter (untimed), so each timed pass looks at every row.
void BM_ListFilter(benchmark::State& state, const char* query, bool sorted = false) {
    EnhancedListModel list = ListOf(sorted);
    for (auto _ : state) {
        state.PauseTiming();
        list.SetFilter("");
        state.ResumeTiming();
        list.SetFilter(query);
        benchmark::DoNotOptimize(list.ShownCount());
    }
    state.counters["rows"] = list.ShownCount();
}

// A keystroke that lengthens the last word: only the rows shown are looked at again.
void BM_ListFilterNarrowed(benchmark::State& state, const char* before, const char* query) {
    EnhancedListModel list = TheListCorpus().list;
    for (auto _ : state) {
        state.PauseTiming();
        list.SetFilter("");
        list.SetFilter(before);
        state.ResumeTiming();
        list.SetFilter(query);
        benchmark::DoNotOptimize(list.ShownCount());
    }
    state.counters["rows"] = list.ShownCount();
}

// A pair: the filter and its baseline of the same typed text.
#define BF_FILTER_BENCH(name, query)                                                               \
    BENCHMARK_CAPTURE(BM_SubstringNoCase, name, query)->Unit(benchmark::kMillisecond);             \
    BENCHMARK_CAPTURE(BM_ListFilter, name, query)->Unit(benchmark::kMillisecond)

// A common subject word, and two words.
BF_FILTER_BENCH(word, "root");
BF_FILTER_BENCH(two_words, "digicert root");
// The worst cases found: a word in every row (the store names), one long word, and a word
// whose first byte starts most cells while no row holds it. Then a word after a sort.
BF_FILTER_BENCH(every_row, "certificates");
BF_FILTER_BENCH(long_word, "www.host01234.example.com");
BF_FILTER_BENCH(no_row, "certificatez");
BENCHMARK_CAPTURE(BM_SubstringNoCase, word_sorted, "root", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListFilter, word_sorted, "root", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListFilterNarrowed, word, "roo", "root")->Unit(benchmark::kMillisecond);

} // namespace
} // namespace brackenfold::bench
