/*
 * Reads the table rows of an HTML report back into plain texts with a strict scanner instead of an
 * HTML parser. A single string_view serves as the cursor: the helpers take it by reference and cut
 * off what they have matched, so each step starts where the last one stopped. The first departure
 * from the expected markup ends the whole read with nullopt.
 */
#include "ReportReadBack.h"

#include <algorithm>
#include <array>
#include <utility>

namespace brackenfold::fuzz {

namespace {

constexpr std::string_view kTableStart = "<table";
constexpr std::string_view kTableEnd = "</table>";
constexpr std::string_view kRowStart = "<tr class=\"";
constexpr std::string_view kRowEnd = "</tr>";
constexpr std::string_view kCellStart = "<td>";
constexpr std::string_view kCellEnd = "</td>";

constexpr std::array<std::pair<std::string_view, char>, 5> kReferences{{
    {"&amp;", '&'},
    {"&lt;", '<'},
    {"&gt;", '>'},
    {"&quot;", '"'},
    {"&#39;", '\''},
}};

// On a mismatch the page stays as it was, so a caller can try another token at the same place.
bool Take(std::string_view& page, std::string_view expected) {
    if (!page.starts_with(expected))
        return false;
    page.remove_prefix(expected.size());
    return true;
}

// Resolves each reference once and never rescans the result: "&amp;lt;" becomes "&lt;", not "<".
// An '&' that starts none of the known references fails the text.
std::optional<std::string> Unescape(std::string_view content) {
    std::string text;
    while (!content.empty()) {
        const char c = content.front();
        if (c == '>' || c == '"' || c == '\'')
            return std::nullopt;
        if (c != '&') {
            text.push_back(c);
            content.remove_prefix(1);
            continue;
        }
        bool known = false;
        for (const auto& [reference, character] : kReferences) {
            if (Take(content, reference)) {
                text.push_back(character);
                known = true;
                break;
            }
        }
        if (!known)
            return std::nullopt;
    }
    return text;
}

std::optional<std::vector<std::string>> ReadRow(std::string_view& page) {
    // The cursor stands inside the class value, after its opening quote. A '<' or '>' before the
    // closing quote means that the quote found belongs to later markup.
    const auto classEnd = page.find("\">");
    if (classEnd == std::string_view::npos ||
        page.substr(0, classEnd).find_first_of("<>") != std::string_view::npos)
        return std::nullopt;
    page.remove_prefix(classEnd + 2);
    std::vector<std::string> cells;
    while (Take(page, kCellStart)) {
        // The cell ends at the first '<'. If that is a stray one and not the start of the end tag,
        // the Take below fails.
        const auto end = page.find('<');
        auto cell = end == std::string_view::npos ? std::nullopt : Unescape(page.substr(0, end));
        if (!cell)
            return std::nullopt;
        page.remove_prefix(end);
        if (!Take(page, kCellEnd))
            return std::nullopt;
        cells.push_back(std::move(*cell));
    }
    if (!Take(page, kRowEnd))
        return std::nullopt;
    return cells;
}

} // namespace

std::optional<Records> ReadHtmlReportCells(std::string_view page) {
    // The rows follow the heading row, the first row of the table.
    const auto table = page.find(kTableStart);
    const auto headingEnd = page.find(kRowEnd, table);
    if (table == std::string_view::npos || headingEnd == std::string_view::npos)
        return std::nullopt;
    page.remove_prefix(headingEnd + kRowEnd.size());
    // With nothing but spaces left, find_first_not_of gives npos and min drops the whole page, so
    // the table end check fails.
    page.remove_prefix(std::min(page.size(), page.find_first_not_of(' ')));
    Records rows;
    while (Take(page, kRowStart)) {
        auto row = ReadRow(page);
        if (!row)
            return std::nullopt;
        rows.push_back(std::move(*row));
    }
    // A row of another shape also stops the loop and is caught here; a table with just a heading
    // gives an empty list.
    if (!page.starts_with(kTableEnd))
        return std::nullopt;
    return rows;
}

} // namespace brackenfold::fuzz
