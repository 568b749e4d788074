/*
 * Works out the default places to read certificates from and to move deleted ones to, using
 * environment variables, the password database and OpenSSL's built-in paths. An absolute XDG path
 * wins over the folder under the home directory. Where no home is found, the paths that depend on
 * it stay empty instead of raising an error. Either OpenSSL variable, when set, also turns p11-kit
 * off.
 */
#include "certstore/posix/PosixStoreServices.h"

#include "certstore/posix/NssProfiles.h"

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

// A variable set to an empty string counts as unset. The value is copied because later changes to
// the environment can invalidate getenv's pointer.
std::optional<std::string> NonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value)
        return std::nullopt;
    return std::string(value);
}

fs::path HomeDirectory() {
    if (auto home = NonEmptyEnv("HOME"))
        return *home;
    // The strings that entry points to lie in this buffer, so it must outlive the copy of pw_dir
    // into the returned path.
    std::vector<char> buffer(kPasswdBufferSize);
    passwd entry{};
    passwd* found = nullptr;
    // A return of 0 with found still null means that the user has no entry.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && *found->pw_dir)
        return found->pw_dir;
    return {};
}

// The XDG base directory rules: a relative value is ignored.
fs::path XdgHome(const char* variable, const fs::path& fallbackUnderHome) {
    if (auto value = NonEmptyEnv(variable); value && fs::path(*value).is_absolute())
        return *value;
    const fs::path home = HomeDirectory();
    // Joining onto an empty home would give a relative path such as ".config", looked up in the
    // working directory.
    return home.empty() ? fs::path() : home / fallbackUnderHome;
}

// SSL_CERT_DIR may list several directories, as OpenSSL reads it; the first one is taken.
fs::path FirstOfPathList(std::string_view list) {
    // Empty entries are skipped: "::/etc/a:/etc/b" gives "/etc/a", and ":" alone gives an empty
    // path.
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
    const fs::path data = XdgHome("XDG_DATA_HOME", fs::path(".local") / "share");
    if (!data.empty()) {
        config.storesRoot = data / "brackenfold" / "stores";
        config.trashRoot = data / "Trash";
    }
    const fs::path home = HomeDirectory();
    config.nssDatabases = FindNssDatabases({home, data, XdgHome("XDG_CONFIG_HOME", ".config")});
    if (!home.empty()) // where p11-kit keeps it, whatever XDG_DATA_HOME says
        config.userTrustFolder = home / ".local/share/pki/trust-source";
    // Anchors the user pointed at are the only ones.
    config.systemTrustFromP11Kit = !NonEmptyEnv(X509_get_default_cert_file_env()) &&
                                   !NonEmptyEnv(X509_get_default_cert_dir_env());
    config.anchorFile =
        NonEmptyEnv(X509_get_default_cert_file_env()).value_or(X509_get_default_cert_file());
    const fs::path anchorDir = FirstOfPathList(
        NonEmptyEnv(X509_get_default_cert_dir_env()).value_or(X509_get_default_cert_dir()));
    if (!anchorDir.empty())
        config.anchorDir = anchorDir;
    return config;
}

} // namespace brackenfold
