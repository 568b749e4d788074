#include "cli/ListEntries.h"

#include "certinfo/CertificateDetails.h"
#include "certstore/CertState.h"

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
// The source of the operating system's trust modules, which name no file.
constexpr std::string_view kSystemTrustSource = "system trust";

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

void WriteDetails(JsonListWriter& json, const std::optional<CertificateDetails>& details) {
    if (!details) {
        for (const char* key : {"subjectDN", "issuerDN", "serial"})
            json.Null(key);
        return;
    }
    json.String("subjectDN", details->subjectDN);
    json.String("issuerDN", details->issuerDN);
    json.String("serial", details->serialHex);
}

std::optional<CertificateDetails> ReadDetails(StoreServices& services,
                                              const StoreCertificate& certificate) {
    const auto stored = services.ReadCertificate(certificate);
    if (!stored)
        return std::nullopt;
    return ReadCertificateDetails(stored->der);
}

} // namespace

void WriteTsvEntry(std::ostream& out, const CertificateRow& row,
                   const StoreCertificate& certificate, FileTime now) {
    out << row.storeName << '\t' << OneField(row.subject) << '\t' << OneField(row.issuer) << '\t'
        << row.issueDate << '\t' << row.expiryDate << '\t'
        << StateKeyword(now, certificate.notBefore, certificate.notAfter) << '\n';
}

void WriteJsonEntry(JsonListWriter& json, StoreServices& services, const CertStoreInfo& store,
                    const CertificateRow& row, const StoreCertificate& certificate, FileTime now) {
    const CertLocation& location = certificate.location;
    json.BeginObject();
    json.String("store", store.systemName);
    json.String("storeName", row.storeName);
    json.String("subject", OneField(row.subject));
    json.String("issuer", OneField(row.issuer));
    WriteDetails(json, ReadDetails(services, certificate));
    json.String("notBefore", FormatIso8601Utc(certificate.notBefore));
    json.String("notAfter", FormatIso8601Utc(certificate.notAfter));
    json.String("state", StateKeyword(now, certificate.notBefore, certificate.notAfter));
    json.Integer("daysLeft", DaysLeft(now, certificate.notAfter));
    json.String("sha256", row.fingerprint);
    json.String("source", location.path.empty() ? kSystemTrustSource : location.path);
    json.Boolean("readOnly", location.readOnly);
    json.EndObject();
}

} // namespace brackenfold
