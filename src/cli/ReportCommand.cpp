/*
 * Collects the filtered certificates in a list model, then hands the whole list to the writer of
 * the chosen report type. The scan comes before the warnings, which name the sources it could not
 * read, and before the writer, which needs the finished list. One clock reading serves both the
 * filter and the rows, so they agree on what has expired.
 */
#include "cli/ReportCommand.h"

#include "certstore/CertScan.h"
#include "certstore/CertStoreCatalog.h"
#include "cli/ExpiryFilter.h"
#include "cli/SourceWarnings.h"
#include "report/CertificateListSetup.h"
#include "report/ReportTypes.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <ostream>

namespace brackenfold {

namespace {

// Turns a writer's failure into one line on err, which it borrows; RunReportCommand adds no
// message of its own.
class StreamErrorSink final : public ReportErrorSink {
public:
    explicit StreamErrorSink(std::ostream& err) : m_err(err) {}
    void ReportFileNotCreated(const ReportFailure& failure) override {
        m_err << "brackenfold: cannot write the " << failure.kind << " report " << failure.path;
        if (failure.errorNumber != 0)
            m_err << ": " << std::strerror(failure.errorNumber);
        m_err << '\n';
    }

private:
    std::ostream& m_err;
};

std::string LowerAscii(std::string text) {
    // std::tolower is undefined for most negative values, so the lambda takes each byte as
    // unsigned char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

const ReportType& ChooseType(const std::string& path, const std::optional<std::string>& format) {
    if (format) {
        if (const ReportType* type = FindReportTypeByName(*format))
            return *type;
    }
    const std::string extension = LowerAscii(std::filesystem::path(path).extension().string());
    for (const ReportType& type : kReportTypes) {
        if (extension == type.extension)
            return type;
    }
    return kReportTypes.front();
}

void ScanInto(EnhancedListModel& list, StoreServices& services, const ExpiryFilter& filter,
              FileTime now) {
    static_cast<void>(ForEachCatalogCertificate(services, [&](const CertStoreInfo& store,
                                                              const StoreCertificate& certificate) {
        if (filter.Keeps(certificate))
            AddCertificateToList(list, BuildCertificateRow(store.displayName, certificate, now));
        return true;
    }));
}

} // namespace

int RunReportCommand(StoreServices& services, const std::string& path,
                     std::optional<std::string> format, std::ostream& out, std::ostream& err,
                     const ReportCommandOptions& options) {
    EnhancedListModel list;
    SetUpCertificateList(list);
    const FileTime now = options.clock();
    const ExpiryFilter filter(options.expiringWithinDays, now);
    ScanInto(list, services, filter, now);
    PrintUnreadableSources(services, err);

    StreamErrorSink errors(err);
    ReportContext context(errors, options.files != nullptr ? *options.files : SystemFileOps());
    context.banner.folder = options.bannerFolder;
    context.banner.image = options.banner;
    const ReportType& type = ChooseType(path, format);
    // Zero from the writer means failure, so out gets the path only after a successful write.
    if (type.writer(list, path, context) == 0) {
        err.flush();
        return 1;
    }
    out << path << '\n';
    out.flush();
    // The model holds only kept certificates, so its row count is the kept count.
    return filter.ExitStatus(static_cast<std::size_t>(list.Rows().GetItemCount()));
}

} // namespace brackenfold
