// FindPublishedVersion over any version data: libFuzzer hands the bytes in a buffer of
// exactly their size, so AddressSanitizer catches a read past their end.
#include "FuzzCheck.h"
#include "brackenfold/BuildSettings.h"
#include "update/UpdateCheck.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brackenfold;
    using fuzz::Check;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto version = FindPublishedVersion(bytes);
    if (!version)
        return 0;
    // The data ends at its first zero byte; the version is the text between the first
    // opening tag after the product's name and the closing tag's start.
    const std::string_view text = bytes.substr(0, bytes.find('\0'));
    const auto product = text.find(settings::kProductName);
    Check(product != std::string_view::npos, "a version is found only after the product name");
    const auto tag = text.find(kOpeningVersionTag, product);
    Check(tag != std::string_view::npos, "a version is found only after an opening tag");
    const auto start = tag + kOpeningVersionTag.size();
    Check(text.substr(start, version->size()) == *version,
          "the version is the text that follows the tag, before the first zero byte");
    Check(text.substr(start + version->size(), kClosingVersionTagStart.size()) ==
              kClosingVersionTagStart,
          "the version ends where the closing tag starts");
    Check(version->find(kClosingVersionTagStart) == std::string::npos,
          "the version ends at the first closing tag");
    Check(version->size() + kClosingVersionTagStart.size() <= kVersionCopyWindow,
          "the version and the closing tag fit the copy window");
    return 0;
}
