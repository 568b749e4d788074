/*
 * Deletes a certificate's copies from store files in two phases, so that a failure can leave the
 * files as they were. The locations are checked and the files read again, then Prepare reserves
 * trash entries and writes new file contents beside the old ones. Only when that has worked for
 * all files does Apply commit them one by one, undoing the earlier ones if a later one fails. A
 * FileChange carries one file's state through these steps, including the old bytes that an undo
 * writes back.
 */
#include "certstore/posix/CertFileDeletion.h"

#include "certstore/CertificateFileName.h"

#include "certstore/der/Sha256Hasher.h"
#include "certstore/posix/AtomicRewrite.h"
#include "certstore/posix/CertFileReader.h"
#include "certstore/posix/StoreFiles.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>

namespace brackenfold {

namespace {

namespace fs = std::filesystem;

// One store file that holds copies, and what its deletion prepared.
struct FileChange {
    std::string path;
    // Must outlive the commit: Undo rebuilds a rewritten file from these bytes.
    std::vector<std::uint8_t> buffer;
    std::size_t size = 0;
    // The state as read, against which Commit detects changes by other programs.
    struct stat info {};
    std::vector<ByteRange> cuts; // in file order
    bool whole = false;          // nothing but the copies and white space
    std::optional<PreparedRewrite> rewrite;
    // For a whole file just one, for the file itself; otherwise one for each cut.
    std::vector<TrashEntry> entries;

    ByteSpan Contents() const { return ByteSpan(buffer.data(), size); }
};

// Compares the paths as text after normalizing, so "/a/./b" equals "/a/b", but symbolic links are
// not resolved. Only files directly in the directory match, not those in its subfolders.
bool IsInDirectory(const std::string& path, const std::string& directory) {
    if (directory.empty())
        return false;
    return fs::path(path).parent_path().lexically_normal() ==
           fs::path(directory).lexically_normal();
}

bool IsWhiteSpace(std::uint8_t byte) {
    return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n';
}

// Checks the gaps between the cuts and the tail. With cuts {0, 100} and {102, 50} in a file of 153
// bytes, bytes 100, 101 and 152 must be white space. The cuts must be in order and within the
// file.
bool OnlyWhiteSpaceOutside(ByteSpan file, const std::vector<ByteRange>& cuts) {
    std::size_t from = 0;
    auto blank = [&](std::size_t to) {
        return std::all_of(file.begin() + from, file.begin() + to, IsWhiteSpace);
    };
    for (const ByteRange& cut : cuts) {
        if (!blank(cut.offset))
            return false;
        from = cut.offset + cut.length;
    }
    return blank(file.size());
}

// The ranges of wanted that still hold, at exactly that place, a certificate with that
// digest: another program may have changed the file since the scan.
std::vector<ByteRange> RangesStillThere(ByteSpan file, const std::vector<ByteRange>& wanted,
                                        const Sha256Digest& fingerprint) {
    std::vector<ByteRange> found;
    CertFileReader reader;
    reader.Start(file);
    CertBlock block;
    Sha256Hasher hasher;
    Sha256Digest digest{};
    // Walking the file rather than wanted gives the ranges in file order and without duplicates,
    // even if a location was listed twice, as PreparedRewrite needs them.
    while (reader.Next(block)) {
        const bool isWanted = std::any_of(wanted.begin(), wanted.end(), [&](const ByteRange& r) {
            return r.offset == block.offset && r.length == block.length;
        });
        if (isWanted && hasher.Digest(block.der, digest) && digest == fingerprint)
            found.push_back(
                {static_cast<std::size_t>(block.offset), static_cast<std::size_t>(block.length)});
    }
    return found;
}

// The files that still hold copies, each read once. nullopt when one cannot be read.
std::optional<std::vector<FileChange>> ReadChanges(const CertificateCopies& certificate,
                                                   const PosixFileOps& ops) {
    std::map<std::string, std::vector<ByteRange>> byFile;
    for (const CertLocation& location : certificate.locations)
        byFile[location.path].push_back(
            {static_cast<std::size_t>(location.offset), static_cast<std::size_t>(location.length)});
    std::vector<FileChange> changes;
    for (const auto& [path, ranges] : byFile) {
        struct stat info {};
        // A file that is gone holds no copy any more and is no failure. Other stat errors fall
        // through to the read, which decides.
        if (::stat(path.c_str(), &info) != 0 && errno == ENOENT)
            continue;
        FileChange change;
        change.path = path;
        const auto contents = ReadStoreFile(path, ops, change.buffer);
        if (!contents)
            return std::nullopt;
        change.size = contents->size;
        change.info = contents->info;
        change.cuts = RangesStillThere(change.Contents(), ranges, certificate.fingerprint);
        // Each change kept thus has at least one cut, so a prepared one has at least one trash
        // entry, which Commit and Undo rely on when they use entries[0].
        if (change.cuts.empty())
            continue;
        change.whole = OnlyWhiteSpaceOutside(change.Contents(), change.cuts);
        changes.push_back(std::move(change));
    }
    return changes;
}

// Everything that can fail before a store file changes: the trash entries and the bundle's
// new bytes.
bool Prepare(FileChange& change, const std::string& cutName, const std::string& userDirectory,
             HomeTrash& trash, const PosixFileOps& ops) {
    if (change.whole) {
        // The trash entry records an absolute path, so that restoring does not depend on the
        // working directory. The file itself moves only in Commit.
        const fs::path absolute = fs::absolute(change.path);
        auto entry = trash.Reserve(absolute.filename().string(), absolute.string());
        if (!entry)
            return false;
        change.entries.push_back(std::move(*entry));
        return true;
    }
    change.rewrite =
        PreparedRewrite::Prepare(change.path, change.Contents(), change.cuts, change.info, ops);
    if (!change.rewrite)
        return false;
    const std::string restoreAt = (fs::absolute(userDirectory) / cutName).string();
    for (const ByteRange& cut : change.cuts) {
        auto entry = trash.Reserve(cutName, restoreAt);
        // The trash receives the exact bytes of the block as they stood in the file, not a new
        // encoding.
        if (!entry || !entry->WriteCopy(change.Contents().subspan(cut.offset, cut.length)))
            return false;
        change.entries.push_back(std::move(*entry));
    }
    return true;
}

// Needs a successful Prepare. A whole file is compared with its recorded state here, while
// PreparedRewrite makes the same check itself.
bool Commit(FileChange& change) {
    if (change.whole)
        return FileUnchanged(change.path, change.info) && change.entries[0].MoveIn(change.path);
    return change.rewrite->Commit();
}

// Puts a committed file back as it was. Where that fails, the trash keeps what it holds, so
// that nothing is lost either way.
void Undo(FileChange& change, const PosixFileOps& ops) {
    if (change.whole) {
        (void)change.entries[0].MoveBack(change.path);
        return;
    }
    struct stat now {};
    std::optional<PreparedRewrite> restore;
    // The file now has the state our commit gave it, so the restore is checked against a fresh
    // stat; change.info would no longer match. With no cuts, all the old bytes are written.
    if (::stat(change.path.c_str(), &now) == 0)
        restore = PreparedRewrite::Prepare(change.path, change.Contents(), {}, now, ops);
    if (restore && restore->Commit())
        return;
    for (TrashEntry& entry : change.entries)
        entry.Keep();
}

DeleteResult Apply(std::vector<FileChange>& changes, const PosixFileOps& ops) {
    for (std::size_t i = 0; i < changes.size(); ++i) {
        if (Commit(changes[i]))
            continue;
        // Undoes in reverse, leaving out the file that failed: if changes[2] fails, changes[1] and
        // then changes[0] are put back.
        while (i-- > 0)
            Undo(changes[i], ops);
        return DeleteResult::Refused;
    }
    for (FileChange& change : changes) {
        // Entries are kept only once every file is committed. The sync results are ignored because
        // the deletion has already happened and is reported as such.
        for (TrashEntry& entry : change.entries)
            entry.Keep();
        (void)SyncDirectory(fs::path(change.path).parent_path().string(), ops);
        if (change.whole)
            (void)SyncDirectory(change.entries[0].File().parent_path().string(), ops);
    }
    return DeleteResult::Deleted;
}

} // namespace

DeleteResult DeleteCertificateCopies(const CertificateCopies& certificate,
                                     const std::string& userDirectory, HomeTrash& trash,
                                     const PosixFileOps& ops) {
    // All locations are checked before any file is read, so one read-only or outside copy stops
    // the whole deletion.
    for (const CertLocation& location : certificate.locations) {
        if (location.readOnly)
            return DeleteResult::ReadOnly;
        if (!IsInDirectory(location.path, userDirectory))
            return DeleteResult::Refused;
    }
    auto changes = ReadChanges(certificate, ops);
    if (!changes)
        return DeleteResult::Refused;
    if (changes->empty())
        return DeleteResult::NotFound;
    const std::string cutName = CutCertificateFileName(certificate.subjectName);
    for (FileChange& change : *changes) {
        // Nothing in the store has changed yet at this point; returning destroys the changes, and
        // with them the temporary files of their rewrites.
        if (!Prepare(change, cutName, userDirectory, trash, ops))
            return DeleteResult::Refused;
    }
    return Apply(*changes, ops);
}

} // namespace brackenfold
