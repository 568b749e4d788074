#include "certstore/der/PemBlocks.h"

namespace brackenfold {

namespace {

constexpr std::string_view kBegin = "-----BEGIN ";
constexpr std::string_view kEnd = "-----END ";
constexpr std::string_view kDashes = "-----";

// Just past the line ending of the line holding at, or the end of the text.
std::size_t NextLineStart(std::string_view text, std::size_t at) {
    const std::size_t newline = text.find('\n', at);
    return newline == std::string_view::npos ? text.size() : newline + 1;
}

// The label of a BEGIN marker at begin, which must stand at the start of a line and be
// closed by dashes on the same line.
bool ReadBeginLabel(std::string_view text, std::size_t begin, std::string_view& label) {
    if (begin > 0 && text[begin - 1] != '\n')
        return false;
    const std::size_t start = begin + kBegin.size();
    const std::size_t close = text.find(kDashes, start);
    const std::size_t lineEnd = text.find('\n', start);
    if (close == std::string_view::npos || close > lineEnd)
        return false;
    label = text.substr(start, close - start);
    return true;
}

bool EndMatches(std::string_view text, std::size_t end, std::string_view label) {
    const std::string_view rest = text.substr(end + kEnd.size());
    return rest.substr(0, label.size()) == label &&
           rest.substr(label.size(), kDashes.size()) == kDashes;
}

} // namespace

bool NextPemBlock(std::string_view text, std::size_t& from, PemBlock& block) {
    // BEGIN lines that lost their END all look ahead to the same next END: it is searched
    // for again only once a BEGIN lies past it, or a file of BEGIN lines would be read
    // through once per line.
    std::size_t end = 0;
    while (true) {
        const std::size_t begin = text.find(kBegin, from);
        if (begin == std::string_view::npos)
            return false;
        std::string_view label;
        if (!ReadBeginLabel(text, begin, label)) {
            from = begin + kBegin.size();
            continue;
        }
        const std::size_t bodyStart = NextLineStart(text, begin);
        if (end < bodyStart)
            end = text.find(kEnd, bodyStart);
        if (end == std::string_view::npos)
            return false; // no block after this one can be whole either
        const std::size_t nextBegin = text.find(kBegin, bodyStart);
        if (nextBegin < end) {
            from = nextBegin; // this block lost its END
            continue;
        }
        if (!EndMatches(text, end, label)) {
            from = end + kEnd.size();
            continue;
        }
        const std::size_t blockEnd = NextLineStart(text, end);
        block.offset = begin;
        block.length = blockEnd - begin;
        block.label = label;
        block.body = text.substr(bodyStart, end - bodyStart);
        from = blockEnd;
        return true;
    }
}

} // namespace brackenfold
