#!/usr/bin/env python3
"""Turns the figures of scripts/bench.sh into one table of ratios against their baselines.

Arguments: FIGURES_FILE BENCH_LIST_JSON COUNT...
FIGURES_FILE holds lines "FIGURE <count>.<layout>.<key> <value>" (or "FIGURE <key> <value>",
and "FIGURE nss.[<database>.]<key> <value>" for the NSS databases).
"""
import json
import sys


def read_figures(path):
    figures = {}
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            parts = line.split()
            if len(parts) == 3 and parts[0] == "FIGURE":
                figures[parts[1]] = float(parts[2])
    return figures


def read_list_benchmarks(path):
    """Median real time in ms of every bench_list benchmark, by name."""
    with open(path, encoding="utf-8") as source:
        data = json.load(source)
    times = {}
    for entry in data.get("benchmarks", []):
        aggregate = entry.get("aggregate_name")
        if aggregate not in (None, "median"):
            continue
        name = entry["run_name"] if "run_name" in entry else entry["name"]
        unit = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[entry.get("time_unit", "ns")]
        times[name] = entry["real_time"] * unit
    return times


class Table:
    def __init__(self):
        self.rows = []

    def ratio(self, goal, label, value, baseline, limit, below=False):
        """A figure against its baseline; holds when the ratio is at most (or below) limit."""
        if value is None or baseline is None or baseline <= 0:
            self.rows.append((goal, label, value, baseline, None, limit, "n/a"))
            return
        ratio = value / baseline
        if limit is None:
            holds = "(info)"
        else:
            holds = "yes" if (ratio < limit if below else ratio <= limit) else "NO"
        self.rows.append((goal, label, value, baseline, ratio, limit, holds))

    def absolute(self, goal, label, value, limit, unit):
        if value is None:
            holds = "n/a"
        elif limit is None:
            holds = "(info)"
        else:
            holds = "yes" if value <= limit else "NO"
        self.rows.append((goal, f"{label} ({unit})", value, None, None, limit, holds))

    def print(self):
        header = ("goal", "figure", "value", "baseline", "ratio", "limit", "holds")
        print("| " + " | ".join(header) + " |")
        print("|" + "---|" * len(header))
        for goal, label, value, baseline, ratio, limit, holds in self.rows:
            cells = (goal, label, fmt(value), fmt(baseline), fmt_ratio(ratio),
                     "" if limit is None else f"{limit:g}", holds)
            print("| " + " | ".join(cells) + " |")


def fmt_ratio(ratio):
    if ratio is None:
        return ""
    # A goal of a fiftieth needs the third decimal to show which side of it a ratio is.
    return f"{ratio:.2f}" if ratio >= 0.1 else f"{ratio:.3f}"


def fmt(value):
    if value is None:
        return ""
    return f"{value:.1f}" if value < 1000 else f"{value:.0f}"


def main():
    figures = read_figures(sys.argv[1])
    bench = read_list_benchmarks(sys.argv[2])
    counts = sys.argv[3:]
    get = figures.get
    table = Table()

    for count in counts:
        for layout in ("single", "bundled"):
            key = f"{count}.{layout}."
            base = get(key + "derwalk_ms")
            where = f"{int(count):,} {layout}"
            table.ratio("1 scan", f"core scan, 1 thread, {where} (ms)", get(key + "core_1t_ms"), base, 1.3)
            table.ratio("1 scan", f"core scan, 2 threads, {where} (ms)", get(key + "core_2t_ms"), base, 1.0, below=True)
            table.ratio("1 scan", f"--list to /dev/null, {where} (ms)", get(key + "list_ms"), base, 1.3)
            table.ratio("1 scan", f"plain d2i_X509 loop, {where} (ms)", get(key + "d2i_ms"), base, None)
            table.ratio("1 scan", f"reading the files alone, {where} (ms)", get(key + "read_ms"), base, None)
        key = f"{count}.single."
        table.ratio("2 window", f"Scan to last row shown, {int(count):,} (ms)", get(key + "window_fill_ms"), get(key + "core_scan_ms"), 1.2)
        table.absolute("2 window", f"longest wait between timer ticks during the fill, {int(count):,}", get(key + "window_max_tick_gap_ms"), 100, "ms")
        table.ratio("2 window", f"Scan to last row shown, header clicked at a twentieth, {int(count):,} (ms)", get(key + "window_sorted_fill_ms"), get(key + "core_scan_ms"), 1.2)
        table.absolute("2 window", f"longest wait between timer ticks, header clicked at a twentieth, {int(count):,}", get(key + "window_sorted_max_tick_gap_ms"), 100, "ms")
        table.absolute("3 sort", f"redraw after a sort by subject, {int(count):,}", get(key + "window_sort_redraw_ms"), 100, "ms")
        table.absolute("9 filter", f"slowest key typed into the search field, {int(count):,}", get(key + "window_search_key_ms"), 100, "ms")
        table.absolute("9 filter", f"longest wait between timer ticks while typing, {int(count):,}", get(key + "window_typing_max_tick_gap_ms"), 100, "ms")

    table.ratio("3 sort", "sort by subject, 100,000 rows (ms)", bench.get("BM_ListSortBySubject"), bench.get("BM_StableSortStringsNoCase"), 1.5)
    table.ratio("3 sort", "sort by subject after another sort (ms)", bench.get("BM_ListResortBySubject"), bench.get("BM_StableSortStringsNoCase"), 1.5)
    table.ratio("3 sort", "sort by issue date, 100,000 rows (ms)", bench.get("BM_ListSortByIssueDate"), bench.get("BM_StableSortPackedDates"), 1.5)
    table.ratio("3 sort", "sort by issue date after another sort (ms)", bench.get("BM_ListResortByIssueDate"), bench.get("BM_StableSortPackedDates"), 1.5)
    for fmt_name in ("html", "txt", "xml", "csv"):
        table.ratio("4 reports", f"{fmt_name} report, 100,000 rows (ms)", bench.get(f"BM_Report/{fmt_name}"), bench.get(f"BM_Fwrite/{fmt_name}"), 2.0)
        table.ratio("4 reports", f"{fmt_name} report with fsync on both sides (ms)", bench.get(f"BM_Report/{fmt_name}_fsync"), bench.get(f"BM_Fwrite/{fmt_name}_fsync"), None)

    for count in counts:
        key = f"{count}.single."
        # The per-row goal is set for 100,000 rows: at fewer, the toolkit's fixed allocations
        # spread over fewer rows and say little about what a row costs.
        row_limit = 400 if int(count) >= 100000 else None
        text = get(key + "row_text_bytes")
        heap = get(key + "row_heap_bytes")
        if text is not None and heap is not None:
            table.absolute("5 memory", f"list heap per row beyond its {text:.0f} bytes of text, {int(count):,}", heap - text, row_limit, "bytes")
        rows = get(key + "window_rows")
        before, after = get(key + "window_rss_before_kb"), get(key + "window_hwm_after_kb")
        if rows and before is not None and after is not None and text is not None:
            table.absolute("5 memory", f"window peak growth per row beyond its text, {int(count):,}", (after - before) * 1024 / rows - text, row_limit, "bytes")
        peak, start = get(key + "list_peak_kb"), get(key + "version_peak_kb")
        if peak is not None and start is not None:
            table.absolute("5 memory", f"--list peak growth over start, {int(count):,} (streams: no row is kept)", (peak - start) / 1024, 64, "MiB")

    table.ratio("6 start-up", "start to window shown (ms)", get("startup_window_ms"), get("startup_empty_ms"), 1.2)

    if len(counts) >= 2:
        small, large = counts[0], counts[-1]
        for key, label in (("single.core_2t_ms", "core scan"), ("single.list_ms", "--list"),
                           ("bundled.core_2t_ms", "core scan, bundles"),
                           ("single.window_fill_ms", "window fill")):
            table.ratio("7 growth", f"{label}: {int(large):,} against {int(small):,}",
                        get(f"{large}.{key}"), get(f"{small}.{key}"), 11)

    add_nss_rows(table, get)
    add_filter_rows(table, bench)
    table.print()


def add_nss_rows(table, get):
    """--list of generated NSS databases: against certutil -L, and its growth."""
    def size(prefix):
        count = get(prefix + "certificates")
        return "?" if count is None else f"{int(count):,}"

    def seconds(key):
        value = get(key)
        return None if value is None else value / 1000

    each, small, large = "nss.", "nss.one_issuer_small.", "nss.one_issuer_large."
    table.ratio("8 NSS", f"--list of an NSS database, {size(each)} certificates of as many issuers, against certutil -L (ms)",
                get(each + "list_ms"), get(each + "certutil_ms"), 0.02)
    table.ratio("8 NSS", f"--list of an NSS database of one issuer: {size(large)} against {size(small)} certificates (ms)",
                get(large + "list_ms"), get(small + "list_ms"), 11)
    window = "nss.window."
    table.ratio("8 NSS", f"Scan to last row shown, from the NSS database of {size(each)} certificates (ms)",
                get(window + "window_fill_ms"), get(window + "core_scan_ms"), 1.2)
    for prefix, issuers in ((each, "as many issuers"), (small, "one issuer"), (large, "one issuer")):
        table.absolute("8 NSS", f"building the database of {size(prefix)} certificates of {issuers} with certutil -B",
                       seconds(prefix + "build_ms"), None, "s")


def add_filter_rows(table, bench):
    """The search field's filter of 100,000 rows against std::search of the typed text."""
    cases = (("word", "a common subject word", 2.0), ("two_words", "two words", 2.0),
             ("every_row", "a word every row holds", None), ("long_word", "one long word", None),
             ("no_row", "a word no row holds, most cells starting like it", None),
             ("word_sorted", "a common subject word after a sort", None))
    for name, label, limit in cases:
        table.ratio("9 filter", f"filter by {label}, 100,000 rows (ms)", bench.get(f"BM_ListFilter/{name}"),
                    bench.get(f"BM_SubstringNoCase/{name}"), limit)
    table.ratio("9 filter", "the next keystroke of a word, only the rows shown looked at (ms)",
                bench.get("BM_ListFilterNarrowed/word"), bench.get("BM_SubstringNoCase/word"), None)
    passes = [bench.get(f"BM_ListFilter/{name}") for name, _, _ in cases]
    slowest = None if None in passes else max(passes)
    table.absolute("9 filter", "slowest filter pass of 100,000 rows, of the 100 ms between timer ticks",
                   slowest, 100, "ms")


if __name__ == "__main__":
    main()
