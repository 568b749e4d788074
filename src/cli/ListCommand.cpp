#include "cli/ListCommand.h"

#include <ostream>
#include <string>

namespace brackenfold {

namespace {

// A name must not break the line or column structure of the output.
std::string OneField(std::string_view text) {
    std::string field(text);
    for (char& c : field) {
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    }
    return field;
}

const char* ValidityWord(int validity) {
    if (validity < 0)
        return "not-yet-valid";
    return validity > 0 ? "expired" : "valid";
}

} // namespace

int RunListCommand(StoreServices& services, std::ostream& out, std::ostream& err, FileTime now) {
    std::size_t count = 0;
    static_cast<void>(ForEachCatalogCertificate(services, [&](const CertStoreInfo& store,
                                                              const StoreCertificate& certificate) {
        const CertificateRow row = BuildCertificateRow(store.displayName, certificate, now);
        const int validity = VerifyTimeValidity(now, certificate.notBefore, certificate.notAfter);
        out << row.storeName << '\t' << OneField(row.subject) << '\t' << OneField(row.issuer)
            << '\t' << row.issueDate << '\t' << row.expiryDate << '\t' << ValidityWord(validity)
            << '\n';
        ++count;
        return true;
    }));
    if (count == 0)
        err << kNoCertificateMessage << '\n';
    out.flush();
    return 0;
}

} // namespace brackenfold
