/*
 * Makes a file name out of a certificate's subject in steps that depend on their order. Refused
 * characters become underscores, leading dots and spaces go, and the rest is cut to a byte limit.
 * On Windows, trailing dots and device names are handled after the cut, because the cut can expose
 * them. The fallback name and the extension come last.
 */
#include "certstore/CertificateFileName.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace brackenfold {

namespace {

constexpr std::string_view kCutExtension = ".pem";
constexpr std::string_view kUnnamedCertificate = "certificate";
// Room for the trash's own suffixes within the file system's 255 bytes of a name.
constexpr std::size_t kMaxCutNameBytes = 150;

bool IsUtf8Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xc0) == 0x80;
}

bool IsRefused(char c) {
    // As a signed char, the bytes of a multi-byte UTF-8 character would be negative and count as
    // controls.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '/' || byte < 0x20 || byte == 0x7f)
        return true;
#if defined(_WIN32)
    return std::string_view("\\:*?\"<>|").find(c) != std::string_view::npos;
#else
    return false;
#endif
}

#if defined(_WIN32)
// Names Windows gives to devices, whatever the extension after them.
bool IsDeviceName(std::string_view name) {
    static constexpr std::array<std::string_view, 22> kDevices{
        "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
        "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};
    return std::any_of(kDevices.begin(), kDevices.end(), [&](std::string_view device) {
        return name.size() == device.size() &&
               std::equal(name.begin(), name.end(), device.begin(), [](char a, char b) {
                   // Only the name is folded, so the entries of kDevices must be in upper case.
                   return std::toupper(static_cast<unsigned char>(a)) == b;
               });
    });
}
#endif

} // namespace

std::string CutCertificateFileName(const std::optional<std::string>& subjectName) {
    std::string name = subjectName.value_or("");
    std::replace_if(name.begin(), name.end(), IsRefused, '_');
    // With nothing but dots and spaces the search gives npos, and the erase empties the name: ".."
    // ends up as "certificate.pem".
    name.erase(0, name.find_first_not_of(". "));
    if (name.size() > kMaxCutNameBytes) {
        std::size_t end = kMaxCutNameBytes;
        // name[end] is the first byte to be dropped. If it continues a character, the cut moves
        // back to that character's lead byte: a two-byte character at 149 and 150 goes entirely,
        // leaving 149 bytes.
        while (end > 0 && IsUtf8Continuation(name[end]))
            --end;
        name.resize(end);
    }
#if defined(_WIN32)
    // Windows drops trailing dots and spaces, which could make two names one.
    name.erase(name.find_last_not_of(". ") + 1);
    // Only the part before the first dot counts as the device: "nul.txt" becomes "nul_.txt", and
    // "nul" becomes "nul_".
    const std::size_t device = name.find('.');
    if (IsDeviceName(std::string_view(name).substr(0, device)))
        name.insert(device == std::string::npos ? name.size() : device, "_");
#endif
    if (name.empty())
        name = kUnnamedCertificate;
    // The extension is outside kMaxCutNameBytes, so the result may be longer than that limit.
    return name + std::string(kCutExtension);
}

} // namespace brackenfold
