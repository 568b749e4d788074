// Every file operation of a deletion fails in turn: the calls of a good deletion are
// counted, then call k fails for each k.
#include "certstore/posix/PosixStoreServices.h"

#include "PosixStoreFixture.h"
#include "util/TestCerts.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <iostream>

namespace brackenfold {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

// The seam takes plain function pointers, so the counting lives here, at namespace scope.
struct Injection {
    int failAt = 0; // from 1; 0: none
    std::size_t maxWriteBytes = 0;
    bool trashElsewhere = false;    // the trash is on another file system
    std::vector<std::string> calls; // the kind of each call, in order
    bool failed = false;

    bool Fails(const char* kind) {
        calls.emplace_back(kind);
        if (static_cast<int>(calls.size()) != failAt)
            return false;
        failed = true;
        errno = EIO;
        return true;
    }
};
Injection injection;

PosixFileOps CountingOps() {
    PosixFileOps ops;
    ops.openRead = [](const char* path) {
        return injection.Fails("open") ? -1 : PosixFileOps{}.openRead(path);
    };
    ops.read = [](int fd, void* buffer, size_t size) -> ssize_t {
        return injection.Fails("read") ? -1 : ::read(fd, buffer, size);
    };
    ops.makeTemp = [](char* pathTemplate) {
        return injection.Fails("mkstemp") ? -1 : PosixFileOps{}.makeTemp(pathTemplate);
    };
    ops.createNew = [](const char* path, mode_t mode) {
        return injection.Fails("create") ? -1 : PosixFileOps{}.createNew(path, mode);
    };
    ops.write = [](int fd, const void* buffer, size_t size) -> ssize_t {
        if (injection.Fails("write"))
            return -1;
        if (injection.maxWriteBytes != 0)
            size = std::min(size, injection.maxWriteBytes);
        return ::write(fd, buffer, size);
    };
    ops.fsync = [](int fd) { return injection.Fails("fsync") ? -1 : ::fsync(fd); };
    ops.fchmod = [](int fd, mode_t mode) {
        return injection.Fails("fchmod") ? -1 : ::fchmod(fd, mode);
    };
    ops.close = [](int fd) {
        const bool fails = injection.Fails("close");
        const int result = ::close(fd); // released either way, as on Linux
        if (!fails)
            return result;
        errno = EIO;
        return -1;
    };
    ops.rename = [](const char* from, const char* to) {
        if (injection.Fails("rename"))
            return -1;
        if (injection.trashElsewhere && std::string_view(to).find("/Trash/") != std::string::npos) {
            errno = EXDEV;
            return -1;
        }
        return ::rename(from, to);
    };
    ops.unlink = [](const char* path) { return injection.Fails("unlink") ? -1 : ::unlink(path); };
    return ops;
}

std::string Pem(const std::string& name) {
    return test::MakeCertPem(test::CertNamed(name));
}

struct DeletionCase {
    const char* name;
    bool bundle;               // rewritten without the certificate, or moved to the trash whole
    std::size_t maxWriteBytes; // 0: whole writes
    bool trashElsewhere = false;
    // The call that changes the store: until it has run, a failure changes nothing.
    const char* changingCall = "rename";
};

void PrintTo(const DeletionCase& c, std::ostream* out) {
    *out << c.name;
}

class DeletionFaults : public test::PosixStoreFixture,
                       public ::testing::WithParamInterface<DeletionCase> {
protected:
    void TearDown() override { injection = {}; }

    // As the window deletes: the store enumerated up to the certificate, then the deletion,
    // whose calls alone are counted and made to fail.
    DeleteResult DeleteTarget(int failAt) {
        injection = {};
        PosixStoreConfig counted = config;
        counted.fileOps = CountingOps();
        PosixStoreServices services(counted);
        auto store = services.OpenSystemStore("CA");
        StoreCertificate target;
        while (store->EnumNext(target) && target.subjectName != "Target") {
        }
        injection.calls.clear();
        injection.failAt = failAt;
        injection.maxWriteBytes = GetParam().maxWriteBytes;
        injection.trashElsewhere = GetParam().trashElsewhere;
        return store->Delete(target);
    }

    mode_t Mode() const {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0);
        return info.st_mode & 07777;
    }

    const fs::path path = StoreDir() / "bundle.pem";
};

TEST_P(DeletionFaults, EachFailingCallIsRefusedUntilTheFileIsReplaced) {
    fs::create_directories(StoreDir());
    const std::string target = Pem("Target");
    // Large enough, with other certificates around it, that the rewrite takes several writes.
    std::string before;
    std::string after;
    if (GetParam().bundle) {
        for (int i = 0; i < 20; ++i) {
            before += Pem("Before " + std::to_string(i));
            after += Pem("After " + std::to_string(i));
        }
    }
    const std::string contents = before + target + after;
    WriteFile(path, contents);
    fs::permissions(path, fs::perms(0640));

    ASSERT_EQ(DeleteTarget(0), DeleteResult::Deleted);
    const std::vector<std::string> goodCalls = injection.calls;
    const auto done = std::find(goodCalls.rbegin(), goodCalls.rend(), GetParam().changingCall);
    ASSERT_NE(done, goodCalls.rend());
    // After that call only the folders' syncs are left, which cannot undo it.
    const int lastUndoable = static_cast<int>(goodCalls.rend() - done);
    const auto trashed = TrashNames();
    ASSERT_EQ(trashed.size(), 2u); // the certificate's item and its info file

    for (int k = 1; k <= static_cast<int>(goodCalls.size()); ++k) {
        fs::remove_all(config.trashRoot);
        WriteFile(path, contents);
        fs::permissions(path, fs::perms(0640));
        const std::string where = "call " + std::to_string(k) + " (" + goodCalls[k - 1] + ")";

        const DeleteResult result = DeleteTarget(k);
        EXPECT_TRUE(injection.failed) << where;
        if (k <= lastUndoable) {
            EXPECT_EQ(result, DeleteResult::Refused) << where;
            EXPECT_EQ(ReadFile(path), contents) << where;
            EXPECT_TRUE(TrashNames().empty()) << where;
        } else {
            EXPECT_EQ(TrashNames(), trashed) << where;
            EXPECT_EQ(result, DeleteResult::Deleted) << where;
            if (GetParam().bundle) {
                EXPECT_EQ(ReadFile(path), before + after) << where;
            }
        }
        if (fs::exists(path)) {
            EXPECT_EQ(Mode(), 0640u) << where;
        }
        const auto expected = k <= lastUndoable || GetParam().bundle
                                  ? std::vector<std::string>{"bundle.pem"}
                                  : std::vector<std::string>{};
        EXPECT_EQ(FileNames(), expected) << where;
    }
    // For the closing figures of the work: how many fault points this case injected.
    std::cout << GetParam().name << ": " << goodCalls.size() << " fault points\n";
}

INSTANTIATE_TEST_SUITE_P(EveryCall, DeletionFaults,
                         ::testing::Values(DeletionCase{"bundle_whole_writes", true, 0},
                                           DeletionCase{"bundle_short_writes", true, 700},
                                           DeletionCase{"only_certificate", false, 0},
                                           DeletionCase{"only_certificate_trash_elsewhere", false,
                                                        0, true, "unlink"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace brackenfold
