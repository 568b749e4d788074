/*
 * Tests hosts and paths character by character against ASCII rules, refusing empty text.
 */
#include "update/RequestTarget.h"

#include <algorithm>

namespace brackenfold {

bool IsPlainHost(std::string_view host) {
    return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               c == '-' || c == '.' || c == '_' || c == ':';
    });
}

bool IsPlainPath(std::string_view path) {
    // Bytes from 0x80 up fail either way: negative where char is signed, too large otherwise.
    return !path.empty() && path.front() == '/' &&
           std::all_of(path.begin(), path.end(),
                       [](char c) { return c > ' ' && c < 0x7f && c != '#' && c != '?'; });
}

} // namespace brackenfold
