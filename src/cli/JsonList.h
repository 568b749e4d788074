#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string_view>

namespace brackenfold {

// Writes text as a JSON string, quotes included: valid UTF-8 whatever the input, each
// ill-formed sequence (its longest start that could have been well-formed, or one byte)
// replaced by U+FFFD; '"' and '\' escaped, and every character that could change what a
// terminal or a line-based reader makes of the output (U+0000 to U+001F, U+007F to U+009F,
// U+2028, U+2029) escaped as \n, \t and the like or \uXXXX.
void WriteJsonString(std::ostream& out, std::string_view text);

// A JSON array of flat objects, written as it goes with two spaces of indentation per
// level and one member per line, ending with a line break: "[]\n" when it holds no object.
// Members are written in the order they are given.
class JsonListWriter {
public:
    explicit JsonListWriter(std::ostream& out) : m_out(out) {}

    void BeginObject();
    void String(std::string_view key, std::string_view value);
    void Integer(std::string_view key, std::int64_t value);
    void Boolean(std::string_view key, bool value);
    void Null(std::string_view key);
    void EndObject();
    // Closes the array; nothing is written after it.
    void Finish();

private:
    void Key(std::string_view key);

    std::ostream& m_out;
    std::size_t m_objects = 0;
    std::size_t m_members = 0; // of the object being written
};

} // namespace brackenfold
