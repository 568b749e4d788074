/*
 * Turns a decoded certificate and its store entry into the labelled lines of the details window.
 * The order of the Add calls is the order on screen. Lines drops empty values, so a certificate
 * that was only partly decoded needs no branches of its own beyond the closing note.
 */
#include "certinfo/DetailsText.h"

#include "certstore/CertState.h"

namespace brackenfold {
namespace {

std::string Joined(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    for (const std::string& part : parts) {
        // Looks at the text so far, not at the position, so an empty first part brings no
        // separator: "" and "a" give "a".
        if (!text.empty())
            text += separator;
        text += part;
    }
    return text;
}

class Lines {
public:
    void Add(const char* label, std::string value) {
        if (!value.empty())
            m_lines.push_back({label, std::move(value)});
    }
    // Moves the lines out, so it is called once, after the last Add.
    std::vector<DetailsLine> Take() { return std::move(m_lines); }

private:
    std::vector<DetailsLine> m_lines;
};

} // namespace

std::vector<DetailsLine> DescribeCertificate(const CertificateDetails& details,
                                             const StoredCertificate& stored, FileTime now) {
    Lines lines;
    lines.Add("Subject", details.subjectDN);
    lines.Add("Issuer", details.issuerDN);
    lines.Add("Serial number", details.serialHex);
    // Version 0 would become the text "0", which Add keeps, so it has to be held back here.
    if (details.version > 0)
        lines.Add("Version", std::to_string(details.version));
    lines.Add("Valid from", FormatIso8601Utc(details.notBefore));
    lines.Add("Valid to", FormatIso8601Utc(details.notAfter));
    lines.Add("State", StateInWords(now, details.notBefore, details.notAfter));
    lines.Add("Public key", details.publicKey);
    lines.Add("Signature algorithm", details.signatureAlgorithm);
    lines.Add("SHA-256 fingerprint", details.sha256);
    lines.Add("SHA-1 fingerprint", details.sha1);
    lines.Add("Subject alternative names", Joined(details.subjectAltNames, "\n"));
    lines.Add("Key usage", Joined(details.keyUsage, ", "));
    lines.Add("Extended key usage", Joined(details.extendedKeyUsage, ", "));
    lines.Add("Basic constraints", details.basicConstraints.value_or(""));
    lines.Add("Subject key identifier", details.subjectKeyId);
    lines.Add("Authority key identifier", details.authorityKeyId);
    lines.Add("Stored in", stored.where);
    lines.Add("Trust", Joined(stored.trust, "\n"));
    if (!details.fullyDecoded)
        lines.Add("Note", kPartlyDecodedText);
    return lines.Take();
}

} // namespace brackenfold
