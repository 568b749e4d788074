/*
 * Turns a fuzz input into rows, fills the program's certificate list from them and works out what
 * the report readers should get back. Data runs from ParseReportInput through MakeRow to
 * MakeReportList, while ExpectedCut and XmlReadBackOf supply the expected texts. Those two rely on
 * the separate decoder in Utf8Decode to judge the program's results.
 */
#include "ReportInput.h"

#include "FuzzCheck.h"
#include "Utf8Decode.h"
#include "certstore/CertStoreCatalog.h"
#include "certstore/CertificateRow.h"
#include "certstore/NameText.h"
#include "report/CertificateListSetup.h"
#include "report/ReportText.h"

#include <cstdint>

namespace brackenfold::fuzz {

namespace {

// Enough rows to cross the writers' row pieces without slowing every run.
constexpr std::size_t kMaxRows = 64;
constexpr unsigned char kRawNames = 0x01;
// Bit 7 of the picker byte, which also takes part in the choice of store.
constexpr unsigned char kExpired = 0x80;
constexpr std::size_t kMaxCharBytes = 4;

// Yields one piece more than there are zero bytes, empty ones included: "a\0\0b" gives "a", "" and
// "b", and an empty text gives one empty piece.
std::vector<std::string_view> SplitAtZeroBytes(std::string_view text) {
    std::vector<std::string_view> pieces;
    while (true) {
        const auto end = text.find('\0');
        pieces.push_back(text.substr(0, end));
        if (end == std::string_view::npos)
            return pieces;
        text.remove_prefix(end + 1);
    }
}

// A date a certificate can hold (years 0 to 9999), picked by the text's first eight bytes.
std::string DateText(std::string_view text) {
    static const FileTime first = FileTimeFromCivil(0, 1, 1, 0, 0, 0);
    static const FileTime last = FileTimeFromCivil(9999, 12, 31, 23, 59, 59);
    // Bytes are taken high byte first, and missing ones add nothing: 01 00 gives 256, and an empty
    // text gives 0, the first date.
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < text.size() && i < sizeof value; ++i)
        value = (value << 8) | static_cast<unsigned char>(text[i]);
    // The 1 makes the last moment reachable, since the remainder runs from 0 to span - 1.
    const auto span = static_cast<std::uint64_t>(last - first) + 1;
    return FormatCertDate(first + static_cast<FileTime>(value % span));
}

InputRow MakeRow(const std::array<std::string_view, 5>& pieces, bool raw) {
    InputRow row;
    // An empty first piece picks store 0, not expired. For 0x83 the index is 131 modulo the
    // catalogue size, and the row is expired.
    const auto picker = pieces[0].empty() ? 0u : static_cast<unsigned char>(pieces[0][0]);
    row.texts[0] = CertStoreCatalog[picker % CertStoreCatalog.size()].displayName;
    row.expired = (picker & kExpired) != 0;
    for (std::size_t name = 1; name <= 2; ++name)
        row.texts[name] =
            raw ? std::string(pieces[name]) : NameTextToUtf8(NameStringType::Utf8, pieces[name]);
    row.texts[3] = DateText(pieces[3]);
    row.texts[4] = DateText(pieces[4]);
    return row;
}

// Needs no upper bound because DecodeUtf8 has already refused values past U+10FFFF.
bool IsXmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || c >= 0x10000;
}

} // namespace

std::vector<InputRow> ParseReportInput(std::string_view input) {
    std::vector<InputRow> rows;
    if (input.empty())
        return rows;
    const bool raw = (static_cast<unsigned char>(input[0]) & kRawNames) != 0;
    const auto pieces = SplitAtZeroBytes(input.substr(1));
    // Pieces that run out leave empty texts: seven pieces make two rows, the second with three
    // empty ones. A lone flag byte still makes one row.
    for (std::size_t first = 0; first < pieces.size() && rows.size() < kMaxRows; first += 5) {
        std::array<std::string_view, 5> row{};
        for (std::size_t k = 0; k < row.size() && first + k < pieces.size(); ++k)
            row[k] = pieces[first + k];
        rows.push_back(MakeRow(row, raw));
    }
    return rows;
}

EnhancedListModel MakeReportList(const std::vector<InputRow>& rows) {
    EnhancedListModel list;
    SetUpCertificateList(list);
    for (const auto& input : rows) {
        // MakeRow took the name from the catalogue, so a failed lookup means that the two
        // disagree.
        const auto store = FindStoreByDisplayName(input.texts[0]);
        Check(store != nullptr, "the row's store is in the catalogue");
        CertificateRow row;
        row.storeName = store->displayName;
        row.subject = input.texts[1];
        row.issuer = input.texts[2];
        row.issueDate = input.texts[3];
        row.expiryDate = input.texts[4];
        row.textColor = input.expired ? kColorRed : kColorBlack;
        AddCertificateToList(list, row);
    }
    return list;
}

std::string_view ExpectedCut(std::string_view text, std::size_t maxBytes) {
    const std::string_view cut = CutUtf8(text, maxBytes);
    Check(text.starts_with(cut) && cut.size() <= maxBytes, "a cut keeps a prefix within limits");
    Check(text.size() > maxBytes || cut == text, "a short text is not cut");
    // Text that is not UTF-8 has no character boundaries to hold the cut to, so just the prefix
    // and the limit are checked for it.
    if (text.size() > maxBytes && DecodeUtf8(text)) {
        Check(DecodeUtf8(cut).has_value(), "a cut ends at a character boundary");
        // With maxBytes 10, a four-byte character starting at offset 7 does not fit, so a cut of 7
        // is the shortest allowed: 7 + 4 > 10.
        Check(cut.size() + kMaxCharBytes > maxBytes, "a cut drops at most one character");
    }
    return cut;
}

std::optional<std::string> XmlReadBackOf(std::string_view text) {
    const auto decoded = DecodeUtf8(text);
    if (!decoded)
        return std::nullopt;
    std::u32string expected;
    for (std::size_t i = 0; i < decoded->size(); ++i) {
        const char32_t c = (*decoded)[i];
        // A carriage return before a line feed adds nothing, as the line feed follows in the next
        // pass: "a\r\r\nb" reads back as "a\n\nb".
        if (c == '\r') {
            if (i + 1 == decoded->size() || (*decoded)[i + 1] != '\n')
                expected.push_back('\n');
        } else {
            expected.push_back(IsXmlChar(c) ? c : U'\xFFFD');
        }
    }
    return EncodeUtf8(expected);
}

} // namespace brackenfold::fuzz
