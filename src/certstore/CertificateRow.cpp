/*
 * Turns a store's certificate into a finished row of text, colours and icon, and puts such a row
 * into the list model. BuildCertificateRow touches no list, so it can run away from the main
 * thread; AddCertificateToList does the part that changes the model. The hidden cells carry the
 * fingerprint, validity and location in the encodings of CertLocationText.
 */
#include "certstore/CertificateRow.h"

#include "certstore/CertLocationText.h"
#include "controls/EnhancedListModel.h"

#include <array>

namespace brackenfold {

std::string FingerprintHex(const Sha256Digest& digest) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(digest.size() * 2);
    for (auto byte : digest) {
        // The high half comes first, in lower case: 0x3f gives "3f", which DigestFromHex reads
        // back.
        hex.push_back(kHex[byte >> 4]);
        hex.push_back(kHex[byte & 0x0F]);
    }
    return hex;
}

CertificateRow BuildCertificateRow(std::string_view storeDisplayName,
                                   const StoreCertificate& certificate, FileTime now) {
    CertificateRow row;
    row.storeName = storeDisplayName;
    // Only an absent name becomes "unknown"; a name that is present but empty stays empty.
    row.subject = certificate.subjectName.value_or(kUnknownName);
    row.issuer = certificate.issuerName.value_or(kUnknownName);
    row.issueDate = FormatCertDate(certificate.notBefore);
    row.expiryDate = FormatCertDate(certificate.notAfter);
    const bool outside = VerifyTimeValidity(now, certificate.notBefore, certificate.notAfter) != 0;
    row.textColor = outside ? kColorRed : kColorBlack;
    row.backColor = kColorWhite;
    row.fingerprint = FingerprintHex(certificate.fingerprint);
    // The enumerator's value is the image index, so reordering CertState changes which icon a row
    // shows.
    row.image =
        static_cast<int>(ClassifyCertificate(now, certificate.notBefore, certificate.notAfter));
    row.validity = EncodeValidity(certificate.notBefore, certificate.notAfter);
    row.location = EncodeLocation(certificate.location);
    return row;
}

void AddCertificateToList(EnhancedListModel& list, const CertificateRow& row) {
    // The colour columns sit between the visible texts and the hidden ones; AppendRow fills
    // them in.
    const std::array<std::string_view, COL_LOCATION + 1> cells{
        row.storeName,   row.subject,  row.issuer,  row.issueDate, row.expiryDate, {}, {},
        row.fingerprint, row.validity, row.location};
    // The cells stand in the order of CertColumn. A row without a fingerprint stores only its five
    // visible cells, so its validity and location are left out too.
    const std::size_t stored = row.fingerprint.empty() ? kVisibleCertColumns : cells.size();
    list.AppendRow(std::span(cells).first(stored), row.textColor, row.backColor, row.image);
}

} // namespace brackenfold
