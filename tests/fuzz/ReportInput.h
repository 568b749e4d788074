#pragma once

#include "controls/EnhancedListModel.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brackenfold::fuzz {

// One row of the list as the writers receive it: the five visible texts.
struct InputRow {
    std::array<std::string, 5> texts;
    bool expired = false;
};

// The rows an input stands for. Its first byte holds flags: bit 0 passes the names on
// raw; otherwise they are made what the store backend makes of a UTF8String, as in the
// program. The rest is texts split at zero bytes, five to a row: the first byte of the
// first picks the store (and bit 7 marks the row expired), the second and third are the
// names, the last two give the dates. Store names and dates are thus always texts the
// program could show; the names are anything.
[[nodiscard]] std::vector<InputRow> ParseReportInput(std::string_view input);

// The certificate list the window would hold for the rows.
[[nodiscard]] EnhancedListModel MakeReportList(const std::vector<InputRow>& rows);

// The writers' cut of a text to maxBytes, after checking what the cut promises: a prefix
// within maxBytes, and for UTF-8 text, UTF-8 again and short of maxBytes by less than one
// character.
[[nodiscard]] std::string_view ExpectedCut(std::string_view text, std::size_t maxBytes);

// What an XML parser reads back from the report for a text: characters XML cannot hold
// become U+FFFD, and line ends read as line feeds. nullopt for text that is not UTF-8,
// whose replacements are the writer's choice.
[[nodiscard]] std::optional<std::string> XmlReadBackOf(std::string_view text);

} // namespace brackenfold::fuzz
