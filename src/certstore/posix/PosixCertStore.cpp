/*
 * Hands out a store's certificates segment by segment, ready ones before those decoded from files,
 * and deletes a certificate together with its copies. NextCopy moves one forward-only cursor over
 * the segments; EnumNext filters what it yields by fingerprint and sets the locations of repeats
 * aside. Delete drives the same cursor to the end to find copies not yet reached, so EnumNext
 * yields nothing after that. Database copies are deleted first, then files folder by folder.
 */
#include "certstore/posix/PosixCertStore.h"

#include "certstore/posix/CertFileDeletion.h"
#include "certstore/posix/HomeTrash.h"
#include "certstore/posix/NssCopiesDeletion.h"

#include <algorithm>
#include <map>

namespace fs = std::filesystem;

namespace brackenfold {

PosixCertStore::PosixCertStore(std::string userDirectory, std::vector<StoreSegment> segments,
                               std::filesystem::path trashRoot, const PosixFileOps& ops,
                               int helperThreads, std::chrono::milliseconds busyTimeout,
                               std::vector<std::string> tokenFolders)
    : m_userDirectory(std::move(userDirectory)), m_trashRoot(std::move(trashRoot)), m_ops(ops),
      m_helperThreads(helperThreads), m_busyTimeout(busyTimeout),
      m_writableFolders(std::move(tokenFolders)), m_segments(std::move(segments)) {
    m_writableFolders.push_back(m_userDirectory);
    // IsWritableFolder compares folders as text, so both sides are normalized first: "/a/b/../c"
    // becomes "/a/c". Symbolic links are not resolved.
    for (std::string& folder : m_writableFolders)
        folder = fs::path(folder).lexically_normal().string();
}

bool PosixCertStore::IsWritableFolder(const std::string& folder) const {
    // Without a user directory the list holds an empty string, which would otherwise match a file
    // path that has no parent folder.
    return !folder.empty() && std::find(m_writableFolders.begin(), m_writableFolders.end(),
                                        folder) != m_writableFolders.end();
}

bool PosixCertStore::NextInSegment(StoreSegment& segment, StoreCertificate& out) {
    if (m_nextReady < segment.certificates.size()) {
        out = std::move(segment.certificates[m_nextReady++]);
        return true;
    }
    if (!m_files) {
        if (segment.files.empty())
            return false;
        m_files = std::make_unique<DecodeAhead>(StoreWalk(std::move(segment.files)), m_ops,
                                                m_helperThreads);
    }
    // A loop, so that a file without certificates is passed over instead of ending the segment:
    // with files of 0, 0 and 2 certificates, NextFile runs three times before the first one is
    // handed out.
    while (m_nextCertificate >= m_fileCertificates.size()) {
        m_nextCertificate = 0;
        if (!m_files->NextFile(m_fileCertificates))
            return false;
    }
    out = std::move(m_fileCertificates[m_nextCertificate++]);
    return true;
}

bool PosixCertStore::NextCopy(StoreCertificate& out) {
    for (; m_segment < m_segments.size(); ++m_segment) {
        if (NextInSegment(m_segments[m_segment], out))
            return true;
        // All of this belongs to the finished segment. A leftover m_files would be taken for the
        // next segment's decoder, and that segment's files would never be opened.
        m_files.reset();
        m_fileCertificates.clear();
        m_nextCertificate = 0;
        m_nextReady = 0;
    }
    return false;
}

bool PosixCertStore::EnumNext(StoreCertificate& out) {
    while (NextCopy(out)) {
        if (m_seen.insert(out.fingerprint).second)
            return true;
        // The cursor does not come back to this copy, so its location is kept here for CopiesOf.
        m_passedOver.emplace(out.fingerprint, std::move(out.location));
    }
    return false;
}

std::vector<CertLocation> PosixCertStore::CopiesOf(const StoreCertificate& certificate) {
    std::vector<CertLocation> copies{certificate.location};
    const auto [first, last] = m_passedOver.equal_range(certificate.fingerprint);
    for (auto it = first; it != last; ++it)
        copies.push_back(it->second);
    StoreCertificate next;
    while (NextCopy(next)) {
        // In a store not yet enumerated, the certificate itself is still ahead of the cursor; path
        // and offset tell it from its copies, so it is not listed twice. The same certificate at
        // two offsets of one bundle does count as two copies.
        if (next.fingerprint == certificate.fingerprint &&
            (next.location.path != certificate.location.path ||
             next.location.offset != certificate.location.offset))
            copies.push_back(std::move(next.location));
    }
    return copies;
}

DeleteResult PosixCertStore::Delete(const StoreCertificate& certificate) {
    if (certificate.location.readOnly)
        return DeleteResult::ReadOnly;
    // Files by their folder: the store's own, or a user's trust token.
    std::map<std::string, std::vector<CertLocation>> files;
    std::vector<CertLocation> databases;
    // Every copy is checked before the first is deleted, so one that is read-only or outside the
    // writable folders stops the deletion while nothing has changed.
    for (CertLocation& copy : CopiesOf(certificate)) {
        if (copy.readOnly)
            return DeleteResult::ReadOnly;
        if (copy.source == CertSource::NssDatabase) {
            databases.push_back(std::move(copy));
            continue;
        }
        std::string folder = fs::path(copy.path).parent_path().lexically_normal().string();
        if (!IsWritableFolder(folder))
            return DeleteResult::Refused;
        files[std::move(folder)].push_back(std::move(copy));
    }
    HomeTrash trash(m_trashRoot, m_ops);
    DeleteResult result = DeleteResult::NotFound;
    if (!databases.empty()) {
        result = DeleteDatabaseCopies(certificate.fingerprint, certificate.subjectName, databases,
                                      m_userDirectory, trash, m_busyTimeout);
        // NotFound does not stop here, since files may still hold the certificate.
        if (result != DeleteResult::Deleted && result != DeleteResult::NotFound)
            return result;
    }
    for (auto& [folder, copies] : files) {
        const DeleteResult fromFiles = DeleteCertificateCopies(
            {certificate.fingerprint, certificate.subjectName, std::move(copies)}, folder, trash,
            m_ops);
        // NotFound must not hide an earlier success: Deleted from one folder and NotFound from the
        // next give Deleted.
        if (fromFiles != DeleteResult::NotFound)
            result = fromFiles;
        if (result != DeleteResult::Deleted && result != DeleteResult::NotFound)
            return result;
    }
    return result;
}

} // namespace brackenfold
