#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brackenfold::fuzz {

// Texts read back from a report, one entry per record or row.
using Records = std::vector<std::vector<std::string>>;

// RFC 4180: fields split by commas, records ended by CRLF; a quoted field may hold commas,
// line breaks and doubled quotes. nullopt for anything else: a quote or line break in a bare
// field, text after a closing quote, an open quote at the end, a record without its CRLF.
[[nodiscard]] std::optional<Records> ReadCsv(std::string_view text);

// The five texts of each ssl_certificate element of the XML report, as an XML parser reads
// them. nullopt when the document is not well-formed or has any other shape, text outside
// the elements included.
[[nodiscard]] std::optional<Records> ReadXmlReport(std::string_view document);

// The cells of each row of the HTML report's table (the index first) with the writer's
// character references resolved. nullopt when a row or cell has any other shape: a '<' or
// '>' inside a cell, a quote, or an '&' that starts no reference the writer uses.
[[nodiscard]] std::optional<Records> ReadHtmlReportCells(std::string_view page);

} // namespace brackenfold::fuzz
