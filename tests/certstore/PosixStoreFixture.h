#pragma once

#include "certstore/posix/PosixStoreServices.h"

#include "util/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace brackenfold::test {

// Stores and their trash under a temporary folder, with no operating-system anchors unless a
// test adds them.
class PosixStoreFixture : public ::testing::Test {
protected:
    TempDir temp;
    PosixStoreConfig config = MakeConfig(temp);

    std::filesystem::path StoreDir(std::string_view name = "CA") const {
        return config.storesRoot / name;
    }

    std::vector<StoreCertificate> ReadStore(std::string_view name = "CA") {
        PosixStoreServices services(config);
        auto store = services.OpenSystemStore(name);
        EXPECT_NE(store, nullptr);
        std::vector<StoreCertificate> certificates;
        StoreCertificate certificate;
        while (store && store->EnumNext(certificate))
            certificates.push_back(certificate);
        return certificates;
    }

    std::vector<std::string> Subjects(std::string_view name = "CA") {
        std::vector<std::string> subjects;
        for (const auto& certificate : ReadStore(name))
            subjects.push_back(certificate.subjectName.value_or("unknown"));
        return subjects;
    }

    // Files of a store directory, hidden ones too (a temporary file left over shows).
    std::vector<std::string> FileNames(std::string_view name = "CA") const {
        return NamesIn(StoreDir(name));
    }

    // The trash's items and info files ("files/a.pem", "info/a.pem.trashinfo").
    std::vector<std::string> TrashNames() const {
        std::vector<std::string> names;
        for (const char* folder : {"files", "info"}) {
            for (const auto& name : NamesIn(config.trashRoot / folder))
                names.push_back(std::string(folder) + "/" + name);
        }
        return names;
    }

    static PosixStoreConfig MakeConfig(const TempDir& folder) {
        PosixStoreConfig made;
        made.storesRoot = folder / "stores";
        made.trashRoot = folder / "Trash";
        return made;
    }

    static std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
        std::vector<std::string> names;
        std::error_code missing;
        for (const auto& entry : std::filesystem::directory_iterator(folder, missing))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

} // namespace brackenfold::test
