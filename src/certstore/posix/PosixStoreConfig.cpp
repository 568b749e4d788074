#include "certstore/posix/PosixStoreServices.h"

#include <openssl/x509.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <vector>

namespace brackenfold {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kPasswdBufferSize = 16384;
constexpr char kPathListSeparator = ':';

std::optional<std::string> NonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value)
        return std::nullopt;
    return std::string(value);
}

fs::path HomeDirectory() {
    if (auto home = NonEmptyEnv("HOME"))
        return *home;
    std::vector<char> buffer(kPasswdBufferSize);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && *found->pw_dir)
        return found->pw_dir;
    return {};
}

// The XDG base directory rules: a relative XDG_DATA_HOME is ignored.
fs::path DataHome() {
    if (auto data = NonEmptyEnv("XDG_DATA_HOME"); data && fs::path(*data).is_absolute())
        return *data;
    const fs::path home = HomeDirectory();
    return home.empty() ? fs::path() : home / ".local" / "share";
}

// SSL_CERT_DIR may list several directories, as OpenSSL reads it; the first one is taken.
fs::path FirstOfPathList(std::string_view list) {
    while (!list.empty()) {
        const std::size_t end = list.find(kPathListSeparator);
        const std::string_view first = list.substr(0, end);
        if (!first.empty())
            return fs::path(first);
        if (end == std::string_view::npos)
            break;
        list.remove_prefix(end + 1);
    }
    return {};
}

} // namespace

PosixStoreConfig DefaultPosixStoreConfig() {
    PosixStoreConfig config;
    if (const fs::path data = DataHome(); !data.empty()) {
        config.storesRoot = data / "brackenfold" / "stores";
        config.trashRoot = data / "Trash";
    }
    config.anchorFile =
        NonEmptyEnv(X509_get_default_cert_file_env()).value_or(X509_get_default_cert_file());
    const fs::path anchorDir = FirstOfPathList(
        NonEmptyEnv(X509_get_default_cert_dir_env()).value_or(X509_get_default_cert_dir()));
    if (!anchorDir.empty())
        config.anchorDir = anchorDir;
    return config;
}

} // namespace brackenfold
