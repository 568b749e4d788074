#include "update/CurlTransportModule.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace brackenfold {

namespace {

namespace fs = std::filesystem;

// Full paths only: a bare name would let the library search path, and with it the
// environment, choose the code that runs.
fs::path InstalledModulePath() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return program.parent_path() / BRACKENFOLD_CURL_MODULE_INSTALLED;
}

// Loaded once and never unloaded: transports made by the module keep pointing into it.
NewCurlTransportFunction LoadModuleEntry() {
    for (const fs::path& path : {InstalledModulePath(), BuildTreeCurlModule()}) {
        if (path.empty())
            continue;
        if (void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
            return reinterpret_cast<NewCurlTransportFunction>(dlsym(module, kCurlModuleEntry));
    }
    return nullptr;
}

} // namespace

std::unique_ptr<HttpTransport> NewCurlTransport(const HttpTransportLimits& limits) {
    static const NewCurlTransportFunction newTransport = LoadModuleEntry();
    if (newTransport == nullptr)
        return nullptr;
    return std::unique_ptr<HttpTransport>(newTransport(limits));
}

} // namespace brackenfold
