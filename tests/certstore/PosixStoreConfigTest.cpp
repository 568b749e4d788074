/*
 * Sets environment variables and checks the store configuration that DefaultPosixStoreConfig
 * derives from them: the folders for stores and trash, the anchors, the p11-kit switch and the NSS
 * databases. Every expectation follows a call made after the variables were changed, because the
 * function reads the environment when it is called.
 */
#include "certstore/posix/PosixStoreServices.h"

#include "util/Environment.h"
#include "util/NssTestDb.h"
#include "util/TempDir.h"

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

using test::Environment;

TEST(DefaultPosixStoreConfig, FollowsXdgDataHomeAndFallsBackToHome) {
    Environment env;
    env.Set("HOME", "/home/someone");
    env.Set("XDG_DATA_HOME", "/data/xdg");
    EXPECT_EQ(DefaultPosixStoreConfig().storesRoot, fs::path("/data/xdg/brackenfold/stores"));
    EXPECT_EQ(DefaultPosixStoreConfig().trashRoot, fs::path("/data/xdg/Trash"));
    // Neither an empty nor a relative value may be used; a relative one would make the stores
    // depend on the working directory. Both lead back to .local/share below the home.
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
    // Without HOME the folder comes from the password database, looked up by the effective user
    // id.
    const passwd* user = ::getpwuid(::geteuid());
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(DefaultPosixStoreConfig().storesRoot,
              fs::path(user->pw_dir) / ".local/share/brackenfold/stores");
}

TEST(DefaultPosixStoreConfig, TakesTheAnchorsFromOpenSslOrItsVariables) {
    Environment env;
    // Removes both variables first, since the machine running the tests may have set them and
    // OpenSSL's built-in defaults are wanted here.
    env.Set("SSL_CERT_FILE", std::nullopt);
    env.Set("SSL_CERT_DIR", std::nullopt);
    PosixStoreConfig config = DefaultPosixStoreConfig();
    EXPECT_EQ(config.anchorFile, fs::path(X509_get_default_cert_file()));
    EXPECT_EQ(config.anchorDir, fs::path(X509_get_default_cert_dir()));

    EXPECT_TRUE(config.systemTrustFromP11Kit);

    env.Set("SSL_CERT_FILE", "/etc/custom/bundle.pem");
    // The list starts with an empty entry, which must be passed over. Of the two folders that
    // remain, only the first is taken.
    env.Set("SSL_CERT_DIR", ":/etc/custom/certs:/etc/more");
    config = DefaultPosixStoreConfig();
    EXPECT_EQ(config.anchorFile, fs::path("/etc/custom/bundle.pem"));
    EXPECT_EQ(config.anchorDir, fs::path("/etc/custom/certs"));
    EXPECT_FALSE(config.systemTrustFromP11Kit); // the user's anchors are the only ones
    // SSL_CERT_DIR is still set at this point: one of the two variables alone is enough to keep
    // the p11-kit trust out.
    env.Set("SSL_CERT_FILE", std::nullopt);
    EXPECT_FALSE(DefaultPosixStoreConfig().systemTrustFromP11Kit);
}

// The databases are looked for under the home and the XDG folders the environment names.
TEST(DefaultPosixStoreConfig, FindsTheNssDatabasesOfTheHome) {
    test::TempDir home;
    Environment env;
    env.Set("HOME", home.Path().string());
    // With no data folder named, nothing from the tester's real one can slip in, and the shared
    // database is the one in the temporary home.
    env.Set("XDG_DATA_HOME", std::nullopt);
    env.Set("XDG_CONFIG_HOME", (home / "config").string());
    test::NssTestDb shared(home / ".pki/nssdb");
    test::NssTestDb profile(home / "config/mozilla/firefox/abc.default");
    test::WriteFile(home / "config/mozilla/firefox/profiles.ini",
                    "[Profile0]\nName=default\nIsRelative=1\nPath=abc.default\n");
    const auto found = DefaultPosixStoreConfig().nssDatabases;
    ASSERT_EQ(found.size(), 2u);
    // Compares the folders themselves, not their spelling, so a temporary folder behind a symlink
    // does not matter. The shared database comes first.
    EXPECT_TRUE(fs::equivalent(found[0], shared.Directory()));
    EXPECT_TRUE(fs::equivalent(found[1], profile.Directory()));
}

} // namespace
} // namespace brackenfold
