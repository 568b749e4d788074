/*
 * Splits CSV text into records and rejects the whole text at the first break of the format.
 * ReadCsv picks ReadQuoted or ReadBare by a field's first character; each moves the shared
 * position past what it read, and ReadCsv then requires a comma or CRLF there. Empty text gives no
 * records.
 */
#include "ReportReadBack.h"

namespace brackenfold::fuzz {

namespace {

constexpr std::string_view kRecordEnd = "\r\n";

// A doubled quote stands for one, so "a""b" reads as a"b. False means the text ended before the
// closing quote.
bool ReadQuoted(std::string_view text, std::size_t& at, std::string& field) {
    ++at; // the opening quote
    while (at < text.size()) {
        const char c = text[at++];
        if (c != '"') {
            field.push_back(c);
        } else if (at < text.size() && text[at] == '"') {
            field.push_back('"');
            ++at;
        } else {
            return true;
        }
    }
    return false;
}

// Stops in front of a comma or CR and leaves it to ReadCsv. An empty field is valid; a quote or a
// bare LF is not.
bool ReadBare(std::string_view text, std::size_t& at, std::string& field) {
    while (at < text.size() && text[at] != ',' && text[at] != '\r') {
        if (text[at] == '"' || text[at] == '\n')
            return false;
        field.push_back(text[at++]);
    }
    return true;
}

} // namespace

std::optional<Records> ReadCsv(std::string_view text) {
    Records records;
    std::vector<std::string> record;
    std::size_t at = 0;
    while (at < text.size()) {
        std::string field;
        const bool read = text[at] == '"' ? ReadQuoted(text, at, field) : ReadBare(text, at, field);
        if (!read)
            return std::nullopt;
        record.push_back(std::move(field));
        if (text.substr(at, 1) == ",") {
            ++at;
            continue;
        }
        if (text.substr(at, kRecordEnd.size()) != kRecordEnd)
            return std::nullopt;
        at += kRecordEnd.size();
        records.push_back(std::move(record));
        // Puts the moved-from vector back into a known empty state, which the check after the loop
        // relies on.
        record.clear();
    }
    if (!record.empty())
        return std::nullopt; // a comma at the very end
    return records;
}

} // namespace brackenfold::fuzz
