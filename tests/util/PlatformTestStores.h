#pragma once

#include "certstore/StoreServices.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace brackenfold::test {

// Certificates put into the stores of the platform's own backend, taken out again at the end:
// on POSIX, store folders of their own under a temporary folder; on Windows, the current
// user's system stores through CryptoAPI, beside whatever the user already has there.
class PlatformTestStores {
public:
    PlatformTestStores();
    ~PlatformTestStores();
    PlatformTestStores(const PlatformTestStores&) = delete;
    PlatformTestStores& operator=(const PlatformTestStores&) = delete;

    // False when the store did not take it.
    bool Add(std::string_view store, const std::string& der);
    // Whether the store still holds exactly these bytes, asked of the platform directly.
    bool Holds(std::string_view store, const std::string& der) const;

    // Fresh services over the stores, as the program makes them.
    std::unique_ptr<StoreServices> NewServices() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace brackenfold::test
