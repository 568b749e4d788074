/*
 * Scans the stores once and writes each certificate the filter keeps straight to out, building no
 * list. Warnings wait until the scan is over and go to err, so they never mix with the TSV or
 * JSON.
 */
#include "cli/ListCommand.h"

#include "cli/ExpiryFilter.h"
#include "cli/JsonList.h"
#include "cli/ListEntries.h"
#include "cli/SourceWarnings.h"

#include <optional>
#include <ostream>

namespace brackenfold {

int RunListCommand(StoreServices& services, std::ostream& out, std::ostream& err, FileTime now,
                   std::optional<int> expiringWithinDays, ListFormat format) {
    const ExpiryFilter filter(expiringWithinDays, now);
    std::optional<JsonListWriter> json;
    if (format == ListFormat::Json)
        json.emplace(out);
    // Counts what was scanned, kept or not: 40 certificates of which none is kept give exit code 0
    // and no message about missing certificates.
    std::size_t count = 0;
    std::size_t printed = 0;
    static_cast<void>(ForEachCatalogCertificate(
        services, [&](const CertStoreInfo& store, const StoreCertificate& certificate) {
            ++count;
            if (!filter.Keeps(certificate))
                return true;
            const CertificateRow row = BuildCertificateRow(store.displayName, certificate, now);
            if (json)
                WriteJsonEntry(*json, services, store, row, certificate, now);
            else
                WriteTsvEntry(out, row, certificate, now);
            ++printed;
            return true;
        }));
    // Needed even when nothing was printed, as this call writes the empty array.
    if (json)
        json->Finish();
    PrintUnreadableSources(services, err);
    if (count == 0)
        err << kNoCertificateMessage << '\n';
    out.flush();
    return filter.ExitStatus(printed);
}

} // namespace brackenfold
