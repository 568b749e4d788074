/*
 * Lists the files of a corpus's store folders and runs three loops over them: reading alone,
 * reading with a walk to the names and dates, and reading with a full X509 decode. Each loop pulls
 * a file through ReadFileInto into a buffer reused from file to file, skips the file when that
 * fails and adds its size to the result. The two decoding loops tell bare DER from PEM by the
 * first byte, share one Digester per run, and count a certificate only when both names and both
 * dates came out.
 */
#include "BaselineLoops.h"

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <algorithm>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace brackenfold::bench {
namespace {

constexpr std::string_view kBegin = "-----BEGIN CERTIFICATE-----";
constexpr std::string_view kEnd = "-----END CERTIFICATE-----";

// The buffer is sized from fstat and filled by a single read, so a shorter read counts as failure
// and may leave partial data the caller must not use. An empty file succeeds with an empty buffer.
bool ReadFileInto(const std::string& path, std::string& buffer) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    // A directory opens with O_RDONLY too, and CorpusFiles lists whatever a store folder holds, so
    // only regular files go on.
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (ok) {
        buffer.resize(static_cast<std::size_t>(info.st_size));
        ok = ::read(fd, buffer.data(), buffer.size()) == static_cast<ssize_t>(buffer.size());
    }
    ::close(fd);
    return ok;
}

// Calls onDer with the DER of every certificate in the file's bytes.
template <typename OnDer> void ForEachDer(const std::string& file, std::string& der, OnDer onDer) {
    // 0x30 is the DER tag of a SEQUENCE, the outer element of a certificate; such a file is taken
    // whole as one certificate.
    if (!file.empty() && file[0] == 0x30) {
        onDer(reinterpret_cast<const unsigned char*>(file.data()), file.size());
        return;
    }
    std::string base64;
    for (auto begin = file.find(kBegin); begin != std::string::npos;
         begin = file.find(kBegin, begin + 1)) {
        const auto start = begin + kBegin.size();
        const auto end = file.find(kEnd, start);
        // A block without its end marker ends the file; the blocks before it have already been
        // handed over.
        if (end == std::string::npos)
            return;
        base64.clear();
        // Line breaks and spaces go first, as EVP_DecodeBlock does not skip them inside the text.
        for (auto i = start; i < end; ++i) {
            if (file[i] > ' ')
                base64.push_back(file[i]);
        }
        der.resize(base64.size() / 4 * 3 + 3);
        const int decoded = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(der.data()),
                                            reinterpret_cast<const unsigned char*>(base64.data()),
                                            static_cast<int>(base64.size()));
        // A negative result, as for a length that is no multiple of four, drops this block only.
        if (decoded < 0)
            continue;
        // EVP_DecodeBlock counts padding as decoded zero bytes. "MA==" yields 3, has two '=' and
        // so leaves a length of 1.
        const auto pad = static_cast<std::size_t>(std::count(base64.end() - 2, base64.end(), '='));
        onDer(reinterpret_cast<const unsigned char*>(der.data()),
              static_cast<std::size_t>(decoded) - pad);
    }
}

// Steps into a constructed element: p moves to its contents, end to their end.
bool Enter(const unsigned char*& p, const unsigned char*& end) {
    long length = 0;
    int tag = 0;
    int cls = 0;
    const auto* start = p;
    // Bit 0x80 of the result marks a bad header or a length that runs past end, so the new end
    // cannot lie beyond the old one.
    if (ASN1_get_object(&p, &length, &tag, &cls, end - start) & 0x80)
        return false;
    end = p + length;
    return true;
}

// Passes over one element.
bool Skip(const unsigned char*& p, const unsigned char* end) {
    long length = 0;
    int tag = 0;
    int cls = 0;
    if (ASN1_get_object(&p, &length, &tag, &cls, end - p) & 0x80)
        return false;
    p += length;
    return true;
}

// Fetches the algorithm once and holds it for a whole loop, so that no certificate pays for the
// lookup.
struct Digester {
    Digester() : md(EVP_MD_fetch(nullptr, "SHA256", nullptr)) {}
    ~Digester() { EVP_MD_free(md); }
    void Digest(const unsigned char* der, std::size_t length, unsigned char* out) const {
        unsigned int size = 0;
        EVP_Digest(der, length, out, &size, md, nullptr);
    }
    EVP_MD* md;
};

// Hashes the whole DER first, then moves p forward through the fields in their encoded order; each
// step relies on the one before having left p at the next element. False means that some field
// could not be read.
bool NamesAndDates(const unsigned char* der, std::size_t length, const Digester& digester) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    digester.Digest(der, length, digest);
    const unsigned char* p = der;
    const unsigned char* end = der + length;
    if (!Enter(p, end) || !Enter(p, end)) // Certificate, TBSCertificate
        return false;
    // The version is an optional element tagged [0]; a version 1 certificate leaves it out and
    // starts with the serial.
    if (*p == 0xA0 && !Skip(p, end)) // version
        return false;
    if (!Skip(p, end) || !Skip(p, end)) // serial, signature algorithm
        return false;
    X509_NAME* issuer = d2i_X509_NAME(nullptr, &p, end - p);
    // Enter narrows the end it is given, so the validity gets its own copy; the subject after it
    // still needs the outer end.
    const unsigned char* validityEnd = end;
    bool ok = issuer != nullptr && Enter(p, validityEnd);
    ASN1_TIME* notBefore = ok ? d2i_ASN1_TIME(nullptr, &p, validityEnd - p) : nullptr;
    ASN1_TIME* notAfter = notBefore ? d2i_ASN1_TIME(nullptr, &p, validityEnd - p) : nullptr;
    X509_NAME* subject = notAfter ? d2i_X509_NAME(nullptr, &p, end - p) : nullptr;
    // Each decode runs only if the one before succeeded, so a subject proves all four. The free
    // functions accept null, which lets every outcome share this cleanup.
    ok = subject != nullptr;
    X509_NAME_free(subject);
    ASN1_TIME_free(notAfter);
    ASN1_TIME_free(notBefore);
    X509_NAME_free(issuer);
    return ok;
}

} // namespace

std::vector<std::string> CorpusFiles(const std::filesystem::path& storesRoot) {
    std::vector<std::string> files;
    for (const char* store :
         {"CA", "MY", "ROOT", "SPC", "TRUST", "TrustedPublisher", "Disallowed"}) {
        std::error_code error;
        std::vector<std::string> names;
        // With the error code, a store folder that cannot be opened adds no files instead of
        // throwing.
        for (const auto& entry : std::filesystem::directory_iterator(storesRoot / store, error))
            names.push_back(entry.path().string());
        // Directory order is unspecified; sorting within each store keeps the list the same from
        // run to run.
        std::sort(names.begin(), names.end());
        files.insert(files.end(), names.begin(), names.end());
    }
    return files;
}

LoopResult ReadEveryFile(const std::vector<std::string>& files) {
    LoopResult result;
    std::string buffer;
    for (const auto& path : files) {
        if (ReadFileInto(path, buffer))
            result.bytes += buffer.size();
    }
    return result;
}

LoopResult DecodeNamesAndDates(const std::vector<std::string>& files) {
    LoopResult result;
    const Digester digester;
    std::string buffer;
    std::string der;
    for (const auto& path : files) {
        if (!ReadFileInto(path, buffer))
            continue;
        result.bytes += buffer.size();
        ForEachDer(buffer, der, [&](const unsigned char* bytes, std::size_t length) {
            result.certificates += NamesAndDates(bytes, length, digester) ? 1 : 0;
        });
    }
    return result;
}

LoopResult DecodeWholeCertificates(const std::vector<std::string>& files) {
    LoopResult result;
    const Digester digester;
    std::string buffer;
    for (const auto& path : files) {
        if (!ReadFileInto(path, buffer))
            continue;
        result.bytes += buffer.size();
        // Takes ownership: the certificate is freed here, whichever branch below decoded it.
        const auto take = [&](X509* certificate) {
            unsigned char digest[EVP_MAX_MD_SIZE];
            unsigned int size = 0;
            X509_digest(certificate, digester.md, digest, &size);
            const bool ok = X509_get_subject_name(certificate) &&
                            X509_get_issuer_name(certificate) && X509_get0_notBefore(certificate) &&
                            X509_get0_notAfter(certificate);
            result.certificates += ok ? 1 : 0;
            X509_free(certificate);
        };
        if (!buffer.empty() && buffer[0] == 0x30) {
            const auto* p = reinterpret_cast<const unsigned char*>(buffer.data());
            if (X509* certificate = d2i_X509(nullptr, &p, static_cast<long>(buffer.size())))
                take(certificate);
            continue;
        }
        // The BIO reads straight from the buffer without copying, so it must be gone before the
        // next file overwrites it; it ends with this iteration.
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(
            BIO_new_mem_buf(buffer.data(), static_cast<int>(buffer.size())), &BIO_free);
        // Null ends the loop, at the end of the data or at the first certificate that fails to
        // decode.
        while (X509* certificate = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr))
            take(certificate);
    }
    return result;
}

} // namespace brackenfold::bench
