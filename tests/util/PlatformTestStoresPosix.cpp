/*
 * Keeps each store as a plain folder: Add writes numbered PEM files, Holds reads them back, and
 * NewServices hands the same configuration to the POSIX backend. The folders belong to the TempDir
 * in State, so destroying the state clears everything.
 */
#include "util/PlatformTestStores.h"

#include "certstore/posix/PosixStoreServices.h"
#include "util/TempDir.h"
#include "util/TestCerts.h"

#include <filesystem>
#include <map>

namespace brackenfold::test {

struct PlatformTestStores::State {
    TempDir temp;
    PosixStoreConfig config;
    // The last file number used in each store: a first Add writes 1.pem, a second 2.pem, so adding
    // the same certificate twice leaves two files.
    std::map<std::string, int, std::less<>> added;
};

PlatformTestStores::PlatformTestStores() : m_state(std::make_unique<State>()) {
    m_state->config.storesRoot = m_state->temp / "stores";
    m_state->config.trashRoot = m_state->temp / "Trash";
}

PlatformTestStores::~PlatformTestStores() = default;

bool PlatformTestStores::Add(std::string_view store, const std::string& der) {
    const auto folder = m_state->config.storesRoot / store;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const int number = ++m_state->added[std::string(store)];
    WriteFile(folder / (std::to_string(number) + ".pem"), PemFromDer(der));
    return !error;
}

bool PlatformTestStores::Holds(std::string_view store, const std::string& der) const {
    const std::string pem = PemFromDer(der);
    std::error_code missing;
    // A store folder that does not exist gives an end iterator through the error code, so the
    // answer is false and nothing is thrown.
    for (const auto& entry :
         std::filesystem::directory_iterator(m_state->config.storesRoot / store, missing)) {
        if (ReadFile(entry.path()) == pem)
            return true;
    }
    return false;
}

std::unique_ptr<StoreServices> PlatformTestStores::NewServices() const {
    return std::make_unique<PosixStoreServices>(m_state->config);
}

} // namespace brackenfold::test
