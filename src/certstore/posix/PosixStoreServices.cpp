#include "certstore/posix/PosixStoreServices.h"

#include "certstore/posix/DecodeAhead.h"
#include "certstore/posix/PosixCertStore.h"

#include <sys/stat.h>

namespace brackenfold {

namespace {

constexpr std::string_view kRootStore = "ROOT";

// A store name becomes one directory name: nothing that could lead elsewhere.
bool IsPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

bool IsRegularFile(const std::filesystem::path& path) {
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

std::unique_ptr<CertStore> PosixStoreServices::OpenSystemStore(std::string_view systemName) {
    if (!IsPlainName(systemName))
        return nullptr;
    std::string userDirectory;
    std::vector<StoreSource> sources;
    if (!m_config.storesRoot.empty()) {
        userDirectory = (m_config.storesRoot / systemName).string();
        sources.push_back({userDirectory, true, false});
    }
    if (systemName == kRootStore) {
        if (auto anchors = AnchorSource(m_config))
            sources.push_back(std::move(*anchors));
    }
    return std::make_unique<PosixCertStore>(std::move(userDirectory), std::move(sources),
                                            m_config.trashRoot, m_config.fileOps,
                                            DecodeHelperThreads(m_config.decodeThreads));
}

} // namespace brackenfold
