/*
 * Deletes certificates from stores made of ordinary files and checks both sides: what is left in
 * the store and what arrived in the trash. A test writes files into a store folder, picks a
 * certificate by reading the store, then deletes it through a newly opened store. A file with
 * nothing else in it moves to the trash whole, while a block in a bundle is cut out and trashed as
 * a file of its own. Failures come from config.fileOps, whose functions can be swapped; after a
 * refusal, files, modes and trash must look as if nothing had been tried.
 */
#include "certstore/posix/PosixStoreServices.h"

#include "PosixStoreFixture.h"
#include "util/TestCerts.h"

#include <sys/stat.h>

#include <cerrno>
#include <map>

namespace brackenfold {
namespace {

namespace fs = std::filesystem;
using test::CertNamed;
using test::MakeCertDer;
using test::MakeCertPem;
using test::ReadFile;
using test::WriteFile;

// Different serials make two certificates differ although their subjects are the same.
std::string Pem(const std::string& name, long serial = 1) {
    test::CertSpec recipe = CertNamed(name);
    recipe.serial = serial;
    return MakeCertPem(recipe);
}

std::string Without(std::string text, const std::string& part) {
    const auto at = text.find(part);
    // A part that is not there is a mistake in the test's own expectation, and is reported as
    // such.
    EXPECT_NE(at, std::string::npos);
    return text.erase(at, part.size());
}

mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type and keeps the permission bits along with set-user-id,
    // set-group-id and sticky.
    return info.st_mode & 07777;
}

class PosixStoreDelete : public test::PosixStoreFixture {
protected:
    // Takes the first match in the store's order. With none, it records a failure and returns an
    // empty certificate, so the test runs on to its other checks.
    StoreCertificate Find(std::string_view subject, std::string_view store = "CA") {
        for (const auto& certificate : ReadStore(store)) {
            if (certificate.subjectName == subject)
                return certificate;
        }
        ADD_FAILURE() << "no certificate " << subject;
        return {};
    }

    fs::path Trashed(const std::string& name) const { return config.trashRoot / "files" / name; }

    // The Path key of an item's info file, unescaped (the paths here need no escape).
    std::string InfoPath(const std::string& name) const {
        const std::string info = ReadFile(config.trashRoot / "info" / (name + ".trashinfo"));
        const auto at = info.find("\nPath=");
        // The header must be the very first line. Otherwise the text itself is returned, which
        // cannot equal a path and shows the contents in the failure message.
        if (info.rfind("[Trash Info]\n", 0) != 0 || at == std::string::npos)
            return "not an info file: " + info;
        // The 6 is the length of "\nPath=". With the Path key on the second line, at is 12; a
        // value "/a" then starts at 18, its line ends at 20, and 20 - 12 - 6 = 2 characters are
        // taken.
        return info.substr(at + 6, info.find('\n', at + 1) - at - 6);
    }

    // As the deletion does it: the store is opened again for it.
    DeleteResult Delete(const StoreCertificate& certificate, std::string_view store = "CA") {
        // Built from the config as it stands at this call, so a trash folder or file operation
        // that a test changed beforehand takes effect.
        PosixStoreServices services(config);
        return services.OpenSystemStore(store)->Delete(certificate);
    }
};

TEST_F(PosixStoreDelete, MovesTheFileOfItsOnlyCertificateToTheTrash) {
    // Blank lines around the block do not count as other content: the file is still moved whole,
    // and arrives with those lines unchanged.
    const std::string alone = "\n" + Pem("Pem Alone") + "\r\n\n";
    const std::string der = MakeCertDer(CertNamed("Der Alone"));
    WriteFile(StoreDir() / "a.pem", alone);
    WriteFile(StoreDir() / "b.cer", der);
    WriteFile(StoreDir() / "c.pem", Pem("Stays"));
    // A mode unlike the usual default, to show that the move keeps it.
    fs::permissions(StoreDir() / "b.cer", fs::perms(0640));
    EXPECT_EQ(Delete(Find("Pem Alone")), DeleteResult::Deleted);
    EXPECT_EQ(Delete(Find("Der Alone")), DeleteResult::Deleted);
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"c.pem"}));

    // Every item in the trash has two parts: the file under files/ and its description, with
    // .trashinfo added to the name, under info/.
    EXPECT_EQ(TrashNames(),
              (std::vector<std::string>{"files/a.pem", "files/b.cer", "info/a.pem.trashinfo",
                                        "info/b.cer.trashinfo"}));
    EXPECT_EQ(ReadFile(Trashed("a.pem")), alone);
    EXPECT_EQ(ReadFile(Trashed("b.cer")), der);
    EXPECT_EQ(ModeOf(Trashed("b.cer")), 0640u);
    EXPECT_EQ(InfoPath("b.cer"), (StoreDir() / "b.cer").string());
}

TEST_F(PosixStoreDelete, CutsExactlyTheBlockOutOfABundleIntoAFileOfItsOwn) {
    std::string broken = Pem("Broken");
    // Five past the line end is the fifth character of the first base64 line. "*" is not in that
    // alphabet, so the block cannot be decoded; it has to stay in the bundle untouched.
    broken[broken.find('\n') + 5] = '*';
    std::string two;
    // Gives this one block CRLF line ends, so the cut must take its carriage returns with it and
    // leave the neighbours' plain line ends alone.
    for (char c : Pem("Two/Part"))
        two += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const std::string bundle = "# comment\n" + Pem("One") + "text between blocks\n" + broken + two +
                               Pem("Three") + "trailer without line end";
    const fs::path path = StoreDir() / "bundle.pem";
    WriteFile(path, bundle);
    fs::permissions(path, fs::perms(0640));

    EXPECT_EQ(Delete(Find("Two/Part")), DeleteResult::Deleted);
    // Everything around the block survives byte for byte: the comment, the text in between, the
    // broken block and the trailer without a line end.
    EXPECT_EQ(ReadFile(path), Without(bundle, two));
    EXPECT_EQ(ModeOf(path), 0640u);
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"bundle.pem"}));
    EXPECT_EQ(Subjects(), (std::vector<std::string>{"One", "Three"}));
    // Restored, it would be a file of the store beside the bundle, not the bundle.
    EXPECT_EQ(ReadFile(Trashed("Two_Part.pem")), two);
    EXPECT_EQ(InfoPath("Two_Part.pem"), (StoreDir() / "Two_Part.pem").string());

    const std::string before = ReadFile(path);
    // Looked up after the first cut, because that moved the block and the offset is used in the
    // expectation below.
    const StoreCertificate three = Find("Three");
    EXPECT_EQ(Delete(three), DeleteResult::Deleted);
    EXPECT_EQ(ReadFile(path), before.substr(0, three.location.offset) + "trailer without line end");
}

// A name is free only if neither files/ nor info/ has it. Here a.pem is taken in the first and
// a.2.pem in the second, so the two deletions get a.3.pem and a.4.pem.
TEST_F(PosixStoreDelete, NameClashesInTheTrashGetNumberedNames) {
    fs::create_directories(config.trashRoot / "files");
    fs::create_directories(config.trashRoot / "info");
    WriteFile(config.trashRoot / "files" / "a.pem", "an earlier item");
    WriteFile(config.trashRoot / "info" / "a.2.pem.trashinfo", "an item being trashed elsewhere");
    const std::string first = Pem("First");
    const std::string second = Pem("Second");
    for (const std::string& pem : {first, second}) {
        WriteFile(StoreDir() / "a.pem", pem);
        EXPECT_EQ(Delete(ReadStore().at(0)), DeleteResult::Deleted);
    }
    EXPECT_EQ(ReadFile(config.trashRoot / "files" / "a.pem"), "an earlier item");
    EXPECT_EQ(ReadFile(Trashed("a.3.pem")), first);
    EXPECT_EQ(ReadFile(Trashed("a.4.pem")), second);
    // The info file keeps the original name; the number belongs to the trash only and must not
    // come back when the item is restored.
    EXPECT_EQ(InfoPath("a.4.pem"), (StoreDir() / "a.pem").string());
}

TEST_F(PosixStoreDelete, ATrashThatCannotBeWrittenRefusesTheDeletion) {
    WriteFile(StoreDir() / "alone.pem", Pem("Alone"));
    WriteFile(StoreDir() / "bundle.pem", Pem("Cut") + Pem("Kept"));
    fs::create_directories(config.trashRoot);
    // An ordinary file where a folder is needed makes the trash unusable, even for a user whom
    // permissions do not stop.
    WriteFile(config.trashRoot / "files", "not a folder");
    // Both ways of deleting are tried: moving a whole file, and cutting a block out of a bundle.
    EXPECT_EQ(Delete(Find("Alone")), DeleteResult::Refused);
    EXPECT_EQ(Delete(Find("Cut")), DeleteResult::Refused);
    EXPECT_EQ(Subjects(), (std::vector<std::string>{"Alone", "Cut", "Kept"}));
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"alone.pem", "bundle.pem"}));

    config.trashRoot.clear(); // no trash at all: nothing may be deleted for good
    EXPECT_EQ(Delete(Find("Alone")), DeleteResult::Refused);
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"alone.pem", "bundle.pem"}));
}

TEST_F(PosixStoreDelete, AcrossFileSystemsTheFileIsCopiedThenRemoved) {
    const std::string moved = Pem("Moved");
    WriteFile(StoreDir() / "a.pem", moved);
    fs::permissions(StoreDir() / "a.pem", fs::perms(0604));
    // Fails with EXDEV only for targets in the trash, as a rename between two file systems does;
    // others go through. The lambda captures nothing, because it has to turn into a plain function
    // pointer.
    config.fileOps.rename = [](const char* from, const char* to) {
        if (std::string_view(to).find("/Trash/") != std::string_view::npos) {
            errno = EXDEV;
            return -1;
        }
        return ::rename(from, to);
    };
    EXPECT_EQ(Delete(Find("Moved")), DeleteResult::Deleted);
    EXPECT_TRUE(FileNames().empty());
    EXPECT_EQ(ReadFile(Trashed("a.pem")), moved);
    // A copy gets the mode of a new file unless it is carried over; 0604 is odd enough not to come
    // about by chance.
    EXPECT_EQ(ModeOf(Trashed("a.pem")), 0604u);
}

TEST_F(PosixStoreDelete, OfTwoWithEqualSubjectAndDatesDeletesTheOneGiven) {
    WriteFile(StoreDir() / "a.pem", Pem("Same", 1) + Pem("Same", 2));
    const auto certs = ReadStore();
    ASSERT_EQ(certs.size(), 2u);
    // Name and dates cannot tell the two apart, so the second must be recognized by the
    // certificate itself.
    EXPECT_EQ(Delete(certs[1]), DeleteResult::Deleted);
    const auto left = ReadStore();
    ASSERT_EQ(left.size(), 1u);
    // The fingerprint is compared since the subject would be the same whichever one was left.
    EXPECT_EQ(left[0].fingerprint, certs[0].fingerprint);
}

TEST_F(PosixStoreDelete, ACertificateChangedBehindOurBackIsFoundWhereItIsNow) {
    const fs::path path = StoreDir() / "a.pem";
    const std::string original = Pem("Original") + Pem("Second");
    WriteFile(path, original);
    // Keeps the offset in the original file, which the next write makes stale.
    const StoreCertificate second = Find("Second");

    // Found again where it is now, since the store no longer lists it only when no copy is left.
    const std::string inserted = Pem("Inserted");
    // Shifts the certificate by the length of the inserted one. Cutting at the remembered offset
    // would damage the file.
    WriteFile(path, inserted + original);
    EXPECT_EQ(Delete(second), DeleteResult::Deleted);
    // The old offset still helps here: in the original text it marks where the part that has to
    // remain ends.
    EXPECT_EQ(ReadFile(path), inserted + original.substr(0, second.location.offset));

    // Another certificate now follows the first one. It must not be deleted in place of the one
    // that was asked for, and the file stays as it is.
    const std::string replaced = Pem("Original") + Pem("Replacement");
    WriteFile(path, replaced);
    EXPECT_EQ(Delete(second), DeleteResult::NotFound);
    EXPECT_EQ(ReadFile(path), replaced);

    // A missing file is reported like a missing certificate, not as a refusal.
    fs::remove(path);
    EXPECT_EQ(Delete(second), DeleteResult::NotFound);
}

TEST_F(PosixStoreDelete, RefusesAnchorsAndFilesOutsideTheStore) {
    const std::string anchors = Pem("Anchor");
    WriteFile(temp / "anchors.crt", anchors);
    config.anchorFile = temp / "anchors.crt";
    const StoreCertificate anchor = Find("Anchor", "ROOT");
    EXPECT_TRUE(anchor.location.readOnly);
    // ReadOnly tells the caller that the certificate belongs to the system's anchors; the attempts
    // below get Refused instead.
    EXPECT_EQ(Delete(anchor, "ROOT"), DeleteResult::ReadOnly);

    // A certificate whose flag claims that it may be deleted, while its path still leads outside
    // the store. The flag alone must not be enough.
    StoreCertificate forged = anchor;
    forged.location.readOnly = false;
    EXPECT_EQ(Delete(forged, "ROOT"), DeleteResult::Refused);
    // This path begins with the store's own folder and climbs out through "..", so comparing only
    // the start of the text would let it through.
    forged.location.path = (StoreDir("ROOT") / ".." / ".." / "anchors.crt").string();
    EXPECT_EQ(Delete(forged, "ROOT"), DeleteResult::Refused);
    EXPECT_EQ(ReadFile(temp / "anchors.crt"), anchors);
    EXPECT_TRUE(TrashNames().empty());
}

// The store lists a certificate once however many files hold it; a deletion that left a
// copy behind would bring it back at the next scan.
TEST_F(PosixStoreDelete, DeletesEveryCopyOfTheCertificateInTheStore) {
    const std::string twin = Pem("Twin");
    const std::string b = Pem("B");
    const std::string c = Pem("C");
    // The copies sit in each position that matters: alone in a file, at the end of a bundle, and
    // at both ends of another. The last needs two cuts in one file.
    WriteFile(StoreDir() / "a.pem", twin);
    WriteFile(StoreDir() / "b.pem", b + twin);
    WriteFile(StoreDir() / "c.pem", twin + c + twin);
    WriteFile(StoreDir("MY") / "d.pem", twin); // another store keeps its own
    EXPECT_EQ(Subjects(), (std::vector<std::string>{"Twin", "B", "C"}));

    EXPECT_EQ(Delete(Find("Twin")), DeleteResult::Deleted);
    EXPECT_EQ(Subjects(), (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(ReadFile(StoreDir() / "b.pem"), b);
    EXPECT_EQ(ReadFile(StoreDir() / "c.pem"), c);
    EXPECT_EQ(Subjects("MY"), (std::vector<std::string>{"Twin"}));
    // Four copies give four items. The file that held only the twin keeps its name, while the
    // three cut out of b.pem and c.pem are named after the subject and numbered.
    for (const char* name : {"a.pem", "Twin.pem", "Twin.2.pem", "Twin.3.pem"})
        EXPECT_EQ(ReadFile(Trashed(name)), twin) << name;
}

// The deletion as the window runs it: the store enumerated up to the match, then Delete.
TEST_F(PosixStoreDelete, CopiesBeforeAndAfterTheEnumerationsPlaceAreFound) {
    const std::string twin = Pem("Twin");
    const std::string other = Pem("Other");
    WriteFile(StoreDir() / "a.pem", twin + other);
    WriteFile(StoreDir() / "b.pem", other);
    WriteFile(StoreDir() / "c.pem", twin);
    PosixStoreServices services(config);
    auto store = services.OpenSystemStore("CA");
    StoreCertificate certificate;
    // The empty body is intended: the loop stops on the match and leaves the enumeration halfway,
    // with copies possibly still ahead of it.
    while (store->EnumNext(certificate) && certificate.subjectName != "Other") {
    }
    // Other is the second block of a.pem and all of b.pem, so one file is rewritten and the other
    // leaves the store.
    EXPECT_EQ(store->Delete(certificate), DeleteResult::Deleted);
    EXPECT_EQ(ReadFile(StoreDir() / "a.pem"), twin);
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"a.pem", "c.pem"}));

    // And the other way round: the match is the second of the file, a copy came before it.
    WriteFile(StoreDir() / "b.pem", other);
    // A new store starts the enumeration over. By now a.pem and c.pem hold only the twin, so both
    // must go and b.pem stays.
    store = services.OpenSystemStore("CA");
    while (store->EnumNext(certificate) && certificate.subjectName != "Twin") {
    }
    EXPECT_EQ(store->Delete(certificate), DeleteResult::Deleted);
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"b.pem"}));
}

// A file of the store paths that a test makes fail, for the plain function pointers of the
// file-operation seam.
std::string failingPath;

// All copies go or none does. Had a.pem and b.pem been changed for good before c.pem failed, the
// certificate would still be listed and the files half altered.
TEST_F(PosixStoreDelete, ACopyThatCannotGoKeepsEveryFileAsItWas) {
    const std::string twin = Pem("Twin");
    const std::map<std::string, std::string> files{
        {"a.pem", twin}, {"b.pem", Pem("B") + twin}, {"c.pem", twin + Pem("C")}};
    for (const auto& [name, contents] : files)
        WriteFile(StoreDir() / name, contents);
    // The last file's new bytes cannot take its place, after the others changed.
    failingPath = (StoreDir() / "c.pem").string();
    config.fileOps.rename = [](const char* from, const char* to) {
        // Matches the target exactly, so renames into the trash and of the other files work, and
        // so does putting them back.
        if (to == failingPath) {
            errno = EACCES;
            return -1;
        }
        return ::rename(from, to);
    };
    EXPECT_EQ(Delete(Find("Twin")), DeleteResult::Refused);
    // Also shows that no temporary file is left beside the originals.
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"a.pem", "b.pem", "c.pem"}));
    for (const auto& [name, contents] : files)
        EXPECT_EQ(ReadFile(StoreDir() / name), contents) << name;
    // Items already trashed for the other copies have to be taken back, both files and info.
    EXPECT_TRUE(TrashNames().empty());

    // A copy among the operating system's anchors cannot go either.
    WriteFile(temp / "anchors.crt", twin);
    config.anchorFile = temp / "anchors.crt";
    WriteFile(StoreDir("ROOT") / "mine.pem", twin);
    // The copy in mine.pem could go by itself, but the one among the anchors would keep the
    // certificate listed. The whole deletion is turned down before anything moves.
    EXPECT_EQ(Delete(Find("Twin", "ROOT"), "ROOT"), DeleteResult::ReadOnly);
    EXPECT_EQ(FileNames("ROOT"), (std::vector<std::string>{"mine.pem"}));
    EXPECT_TRUE(TrashNames().empty());
}

struct FailingOperation {
    const char* label;
    // Replaces one or more entries of the table it is given and leaves the others at their working
    // defaults.
    void (*inject)(PosixFileOps& ops);
    bool onlyCertificate = false; // the file would be removed rather than rewritten
};

// Names the case in gtest's messages (instead of a dump of its bytes).
void PrintTo(const FailingOperation& c, std::ostream* out) {
    *out << c.label;
}

// The base is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class PosixStoreDeleteFailure : public PosixStoreDelete,
                                public ::testing::WithParamInterface<FailingOperation> {};

TEST_P(PosixStoreDeleteFailure, IsRefusedAndLeavesTheFileAsItWas) {
    const fs::path path = StoreDir() / "a.pem";
    // A target between two others forces the file to be rewritten, and both neighbours show any
    // damage. A target alone takes the route of moving the file to the trash.
    const std::string contents =
        GetParam().onlyCertificate ? Pem("Target") : Pem("Before") + Pem("Target") + Pem("After");
    WriteFile(path, contents);
    fs::permissions(path, fs::perms(0644));
    // Read before the failure is put in place, as some of the operations replaced are ones that
    // reading may need as well.
    const StoreCertificate target = Find("Target");

    GetParam().inject(config.fileOps);
    EXPECT_EQ(Delete(target), DeleteResult::Refused);
    EXPECT_EQ(ReadFile(path), contents);
    EXPECT_EQ(ModeOf(path), 0644u);
    // Catches temporary files that a failed step left in the store folder.
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"a.pem"}));
    EXPECT_TRUE(TrashNames().empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(EachStep, PosixStoreDeleteFailure, ::testing::Values(
    FailingOperation{"read_only_directory", [](PosixFileOps& ops) {
        ops.makeTemp = [](char*) { errno = EROFS; return -1; }; }},
    FailingOperation{"file_unreadable", [](PosixFileOps& ops) {
        ops.openRead = [](const char*) { errno = EACCES; return -1; }; }},
    FailingOperation{"disk_full", [](PosixFileOps& ops) {
        ops.write = [](int, const void*, size_t) -> ssize_t { errno = ENOSPC; return -1; }; }},
    FailingOperation{"disk_full_after_partial_writes", [](PosixFileOps& ops) {
        ops.write = [](int fd, const void* bytes, size_t size) -> ssize_t {
            // Writes half and says so, which is a success the caller must continue from. For 8
            // bytes it writes 4, 2 and 1, then fails on the last one, so the error comes when most
            // of the data is already in the file.
            if (size > 1)
                return ::write(fd, bytes, size / 2);
            errno = ENOSPC;
            return -1;
        }; }},
    FailingOperation{"fsync", [](PosixFileOps& ops) {
        // Until this succeeds the new bytes may not have reached the disk, so a failure has to
        // stop the replacement of the old file.
        ops.fsync = [](int) { errno = EIO; return -1; }; }},
    FailingOperation{"fchmod", [](PosixFileOps& ops) {
        ops.fchmod = [](int, mode_t) { errno = EPERM; return -1; }; }},
    FailingOperation{"close", [](PosixFileOps& ops) {
        // Closes the descriptor for real before reporting the error, so the test leaks none. Some
        // file systems report a failed write only at this point.
        ops.close = [](int fd) { ::close(fd); errno = EIO; return -1; }; }},
    FailingOperation{"rename", [](PosixFileOps& ops) {
        ops.rename = [](const char*, const char*) { errno = EACCES; return -1; }; }},
    FailingOperation{"move_to_trash", [](PosixFileOps& ops) {
        // The same failure as in the case before, but for a file with a single certificate, so it
        // hits the move to the trash and not the replacement of a bundle.
        ops.rename = [](const char*, const char*) { errno = EACCES; return -1; }; }, true},
    FailingOperation{"remove_after_copy_to_another_file_system", [](PosixFileOps& ops) {
        // EXDEV leads to copying, and then the original cannot be removed. The copy must not stay
        // in the trash while the file is still in the store. As this unlink fails for every path,
        // the empty trash checked afterwards cannot come about through it.
        ops.rename = [](const char*, const char*) { errno = EXDEV; return -1; };
        ops.unlink = [](const char*) { errno = EPERM; return -1; }; }, true}),
    [](const auto& info) { return std::string(info.param.label); });
// clang-format on

} // namespace
} // namespace brackenfold
