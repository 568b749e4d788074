/*
 * Puts a named store together from its own folder, the database certificates sorted under that
 * name, those of p11-kit and, for ROOT alone, the system's anchor file or directory. The segments
 * are enumerated in that order, so it decides which of several copies is listed. Databases and
 * trust modules are read when a store is first opened and then cached, so later changes to them do
 * not show in stores opened from the same object.
 */
#include "certstore/posix/PosixStoreServices.h"

#include "certstore/posix/DecodeAhead.h"
#include "certstore/posix/PosixCertStore.h"

#include <sys/stat.h>

namespace brackenfold {

namespace {

constexpr std::string_view kRootStore = "ROOT";

// A store name becomes one directory name: nothing that could lead elsewhere.
bool IsPlainName(std::string_view name) {
    // The explicit length 2 keeps the NUL in the set; built from the literal alone, the view would
    // end before it and look for "/" only. "a/b" is turned down, "..a" is accepted.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

bool IsRegularFile(const std::filesystem::path& path) {
    // stat follows symbolic links, so a link to a bundle counts as one. A missing path or a
    // directory gives false, and AnchorSource goes on to anchorDir.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The operating system's anchors: its bundle when there is one, else its directory.
std::optional<StoreSource> AnchorSource(const PosixStoreConfig& config) {
    if (config.anchorFile && IsRegularFile(*config.anchorFile))
        return StoreSource{config.anchorFile->string(), false, true};
    if (config.anchorDir)
        return StoreSource{config.anchorDir->string(), true, true};
    return std::nullopt;
}

} // namespace

PosixStoreServices::PosixStoreServices(PosixStoreConfig config) : m_config(std::move(config)) {}

const SourceCertificates& PosixStoreServices::Sources() {
    // Filled even when some sources could not be read, so a failure is remembered and not tried
    // again.
    if (!m_sources)
        m_sources = ReadSourceCertificates({m_config.nssDatabases, m_config.systemTrustFromP11Kit,
                                            m_config.userTrustFolder, m_config.nssBusyTimeout});
    return *m_sources;
}

std::vector<StoreSource> PosixStoreServices::AnchorFiles(std::string_view systemName) {
    if (systemName != kRootStore)
        return {};
    // A trust module that was found but failed still keeps the anchor files out; UnreadableSources
    // reports the failure instead.
    if (m_config.systemTrustFromP11Kit && Sources().systemTrustFound)
        return {};
    if (auto anchors = AnchorSource(m_config))
        return {std::move(*anchors)};
    return {};
}

std::vector<std::string> PosixStoreServices::TokenFolders() const {
    if (m_config.userTrustFolder.empty())
        return {};
    return TrustTokenFolders(m_config.userTrustFolder);
}

std::unique_ptr<CertStore> PosixStoreServices::OpenSystemStore(std::string_view systemName) {
    // Checked before the name is joined to storesRoot, where ".." would lead out of it.
    if (!IsPlainName(systemName))
        return nullptr;
    std::string userDirectory;
    std::vector<StoreSegment> segments(1);
    if (!m_config.storesRoot.empty()) {
        userDirectory = (m_config.storesRoot / systemName).string();
        segments.front().files.push_back({userDirectory, true, false});
    }
    const SourceCertificates& sources = Sources();
    // The lists are copied from the cache, not moved: PosixCertStore empties its segments as it
    // hands certificates out, and opening the same store again needs them whole.
    for (const auto* sorted : {&sources.databases, &sources.systemTrust}) {
        if (const auto found = sorted->find(systemName); found != sorted->end())
            segments.push_back({{}, found->second});
    }
    segments.push_back({AnchorFiles(systemName), {}});
    return std::make_unique<PosixCertStore>(
        std::move(userDirectory), std::move(segments), m_config.trashRoot, m_config.fileOps,
        DecodeHelperThreads(m_config.decodeThreads), m_config.nssBusyTimeout, TokenFolders());
}

std::vector<std::string> PosixStoreServices::UnreadableSources() const {
    // Does not start the reading itself, so the list is empty until a store has been opened.
    return m_sources ? m_sources->unreadable : std::vector<std::string>{};
}

std::optional<StoredCertificate>
PosixStoreServices::ReadCertificate(const StoreCertificate& certificate) {
    if (!m_readBack)
        m_readBack.emplace(m_config.fileOps, m_config.nssBusyTimeout);
    return m_readBack->Read(certificate);
}

} // namespace brackenfold
