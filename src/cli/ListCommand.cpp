#include "cli/ListCommand.h"

#include "cli/ExpiryFilter.h"
#include "cli/SourceWarnings.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>

namespace brackenfold {

namespace {

constexpr unsigned char kUtf8C1Lead = 0xC2; // U+0080 to U+009F: C2 80 to C2 9F
constexpr unsigned char kLastC1Trail = 0x9F;
// U+2028 LINE SEPARATOR and U+2029 PARAGRAPH SEPARATOR, which end a line for many readers.
constexpr std::string_view kLineSeparator = "\xE2\x80\xA8";
constexpr std::string_view kParagraphSeparator = "\xE2\x80\xA9";

// How many bytes at the front of text make a character that could end the line or the
// field for a reader of the output (C0 and C1 controls, DEL, the Unicode line and paragraph
// separators); 0 for any other.
std::size_t BreakingCharacterBytes(std::string_view text) {
    const auto byte = static_cast<unsigned char>(text[0]);
    if (byte < 0x20 || byte == 0x7F)
        return 1;
    if (byte == kUtf8C1Lead && text.size() > 1) {
        const auto next = static_cast<unsigned char>(text[1]);
        if (next >= 0x80 && next <= kLastC1Trail)
            return 2;
    }
    if (text.starts_with(kLineSeparator) || text.starts_with(kParagraphSeparator))
        return kLineSeparator.size();
    return 0;
}

// A name must not break the line or column structure of the output, whichever backend
// produced it: each such character becomes a space.
std::string OneField(std::string_view text) {
    std::string field;
    field.reserve(text.size());
    while (!text.empty()) {
        const std::size_t breaking = BreakingCharacterBytes(text);
        field += breaking > 0 ? ' ' : text[0];
        text.remove_prefix(std::max<std::size_t>(breaking, 1));
    }
    return field;
}

const char* ValidityWord(int validity) {
    if (validity < 0)
        return "not-yet-valid";
    return validity > 0 ? "expired" : "valid";
}

} // namespace

int RunListCommand(StoreServices& services, std::ostream& out, std::ostream& err, FileTime now,
                   std::optional<int> expiringWithinDays) {
    const ExpiryFilter filter(expiringWithinDays, now);
    std::size_t count = 0;
    std::size_t printed = 0;
    static_cast<void>(ForEachCatalogCertificate(services, [&](const CertStoreInfo& store,
                                                              const StoreCertificate& certificate) {
        ++count;
        if (!filter.Keeps(certificate))
            return true;
        const CertificateRow row = BuildCertificateRow(store.displayName, certificate, now);
        const int validity = VerifyTimeValidity(now, certificate.notBefore, certificate.notAfter);
        out << row.storeName << '\t' << OneField(row.subject) << '\t' << OneField(row.issuer)
            << '\t' << row.issueDate << '\t' << row.expiryDate << '\t' << ValidityWord(validity)
            << '\n';
        ++printed;
        return true;
    }));
    PrintUnreadableSources(services, err);
    if (count == 0)
        err << kNoCertificateMessage << '\n';
    out.flush();
    return filter.ExitStatus(printed);
}

} // namespace brackenfold
