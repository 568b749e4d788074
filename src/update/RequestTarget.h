#pragma once

#include <string_view>

namespace brackenfold {

// The host and the path land in a request's address: anything but a name or an address
// literal, or a plain absolute path, could change where the request goes.
[[nodiscard]] bool IsPlainHost(std::string_view host);
[[nodiscard]] bool IsPlainPath(std::string_view path);

} // namespace brackenfold
