#pragma once

#include "util/Environment.h"
#include "util/TempDir.h"

// p11-kit skips the user's configuration in a program running as root, so a HOME of the
// test's alone would leave the machine's in force: its configuration files are pointed at
// folders of the test's own.
#define P11_KIT_FUTURE_UNSTABLE_API
#include <p11-kit/p11-kit.h>

#include <filesystem>
#include <string>

namespace brackenfold::test {

// p11-kit's configuration for one test: no module but those the test writes, and HOME in the
// test's folder (a trust path "~/..." follows it).
class P11KitTestConfig {
public:
    P11KitTestConfig() {
        std::filesystem::create_directories(m_modules);
        std::filesystem::create_directories(m_home);
        m_environment.Set("HOME", m_home);
        p11_kit_override_system_files(m_systemConf.c_str(), m_userConf.c_str(),
                                      m_packageModules.c_str(), m_modules.c_str(),
                                      m_userModules.c_str());
    }
    // p11-kit keeps the pointers, which die with this: back to its own defaults.
    ~P11KitTestConfig() {
        p11_kit_override_system_files("/etc/pkcs11/pkcs11.conf", "~/.config/pkcs11/pkcs11.conf",
                                      "/usr/share/p11-kit/modules", "/etc/pkcs11/modules",
                                      "~/.config/pkcs11/modules");
    }
    P11KitTestConfig(const P11KitTestConfig&) = delete;
    P11KitTestConfig& operator=(const P11KitTestConfig&) = delete;

    void WriteModule(const std::string& name, const std::string& text) const {
        WriteFile(std::filesystem::path(m_modules) / (name + ".module"), text);
    }
    void RemoveModule(const std::string& name) const {
        std::filesystem::remove(std::filesystem::path(m_modules) / (name + ".module"));
    }

    // p11-kit's trust module over these paths (':' between them).
    void WriteTrustModule(const std::string& paths,
                          const std::string& more = "trust-policy: yes\n") const {
        WriteModule("p11-kit-trust",
                    "module: p11-kit-trust.so\nx-init-reserved: paths=" + paths + "\n" + more);
    }

    const TempDir& Folder() const { return m_temp; }
    const std::string& Home() const { return m_home; }

private:
    TempDir m_temp;
    std::string m_home = (m_temp / "home").string();
    std::string m_modules = (m_temp / "modules").string();
    std::string m_systemConf = (m_temp / "pkcs11.conf").string();
    std::string m_packageModules = (m_temp / "package-modules").string();
    std::string m_userConf = (m_temp / "user.conf").string();
    std::string m_userModules = (m_temp / "user-modules").string();
    Environment m_environment;
};

} // namespace brackenfold::test
