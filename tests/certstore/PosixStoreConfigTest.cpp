#include "certstore/posix/PosixStoreServices.h"

#include <gtest/gtest.h>

#include <openssl/x509.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace brackenfold {
namespace {

namespace fs = std::filesystem;

// Sets environment variables for one test and puts the old values back.
class Environment {
public:
    ~Environment() {
        for (const auto& [name, value] : m_saved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    void Set(const char* name, std::optional<std::string> value) {
        if (!m_saved.contains(name)) {
            const char* old = std::getenv(name);
            m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }

private:
    std::map<std::string, std::optional<std::string>> m_saved;
};

TEST(DefaultPosixStoreConfig, FollowsXdgDataHomeAndFallsBackToHome) {
    Environment env;
    env.Set("HOME", "/home/someone");
    env.Set("XDG_DATA_HOME", "/data/xdg");
    EXPECT_EQ(DefaultPosixStoreConfig().storesRoot, fs::path("/data/xdg/brackenfold/stores"));
    EXPECT_EQ(DefaultPosixStoreConfig().trashRoot, fs::path("/data/xdg/Trash"));
    for (const char* ignored : {"", "relative/data"}) {
        env.Set("XDG_DATA_HOME", ignored);
        EXPECT_EQ(DefaultPosixStoreConfig().storesRoot,
                  fs::path("/home/someone/.local/share/brackenfold/stores"))
            << ignored;
        EXPECT_EQ(DefaultPosixStoreConfig().trashRoot, fs::path("/home/someone/.local/share/Trash"))
            << ignored;
    }
    env.Set("XDG_DATA_HOME", std::nullopt);
    env.Set("HOME", std::nullopt);
    const passwd* user = ::getpwuid(::geteuid());
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(DefaultPosixStoreConfig().storesRoot,
              fs::path(user->pw_dir) / ".local/share/brackenfold/stores");
}

TEST(DefaultPosixStoreConfig, TakesTheAnchorsFromOpenSslOrItsVariables) {
    Environment env;
    env.Set("SSL_CERT_FILE", std::nullopt);
    env.Set("SSL_CERT_DIR", std::nullopt);
    PosixStoreConfig config = DefaultPosixStoreConfig();
    EXPECT_EQ(config.anchorFile, fs::path(X509_get_default_cert_file()));
    EXPECT_EQ(config.anchorDir, fs::path(X509_get_default_cert_dir()));

    env.Set("SSL_CERT_FILE", "/etc/custom/bundle.pem");
    env.Set("SSL_CERT_DIR", ":/etc/custom/certs:/etc/more");
    config = DefaultPosixStoreConfig();
    EXPECT_EQ(config.anchorFile, fs::path("/etc/custom/bundle.pem"));
    EXPECT_EQ(config.anchorDir, fs::path("/etc/custom/certs"));
}

} // namespace
} // namespace brackenfold
