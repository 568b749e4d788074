// The certificate file reader over any file contents, and for each certificate it finds
// the field extraction and the row the store backend builds from it. The same file read as
// a stream, in reads of a size the input picks, must give the same blocks.
#include "CertNamesOracle.h"
#include "FuzzCheck.h"
#include "Utf8Decode.h"
#include "certstore/CertificateRow.h"
#include "certstore/NameText.h"
#include "certstore/der/CertificateFields.h"
#include "certstore/posix/CertFileReader.h"
#include "certstore/posix/CertFileStream.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace brackenfold::fuzz {
namespace {

constexpr std::string_view kPemBegin = "-----BEGIN ";
// Any fixed moment will do: the row's colour is all it decides.
constexpr FileTime kNow = 133'000'000'000'000'000;

void CheckName(const std::optional<std::string>& name) {
    if (!name)
        return;
    Check(name->size() <= kMaxNameBytes, "a name fits the row buffer");
    Check(DecodeUtf8(*name).has_value(), "a name is UTF-8");
}

void CheckBlockPlace(ByteSpan file, const CertBlock& block, std::uint64_t& readUpTo) {
    Check(block.length > 0 && block.offset >= readUpTo && block.length <= file.size() &&
              block.offset <= file.size() - block.length,
          "blocks lie inside the file, in order, without overlapping");
    readUpTo = block.offset + block.length;
    Check(!block.der.empty() && block.der.size() <= block.length, "a block holds its DER");
    const auto* begin = file.data() + block.offset;
    const bool isDer = block.der.data() == begin && block.der.size() == block.length;
    const std::string_view text(reinterpret_cast<const char*>(begin), block.length);
    Check(isDer || text.starts_with(kPemBegin), "a PEM block starts with its BEGIN line");
}

// "MM/DD/YYYY": a certificate's dates lie within years 0 to 9999.
bool IsCertDate(std::string_view text) {
    constexpr std::string_view kShape = "00/00/0000";
    if (text.size() != kShape.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (kShape[i] == '/' ? text[i] != '/' : !digit)
            return false;
    }
    return true;
}

void ReadRow(CertificateFieldReader& fields, ByteSpan der) {
    StoreCertificate certificate;
    if (!fields.Read(der, certificate))
        return;
    CheckName(certificate.subjectName);
    CheckName(certificate.issuerName);
    const OpenSslNames judged = OpenSslDisplayNames(der);
    Check(!judged.subject || certificate.subjectName == judged.subject,
          "the subject's display name is the one OpenSSL's decoding gives");
    Check(!judged.issuer || certificate.issuerName == judged.issuer,
          "the issuer's display name is the one OpenSSL's decoding gives");
    const CertificateRow row = BuildCertificateRow("Root Certificates", certificate, kNow);
    Check(IsCertDate(row.issueDate) && IsCertDate(row.expiryDate), "a row's dates are dates");
}

struct FoundBlock {
    std::uint64_t offset;
    std::uint64_t length;
    std::vector<std::uint8_t> der;
    bool operator==(const FoundBlock&) const = default;
};

FoundBlock Keep(const CertBlock& block) {
    return {block.offset, block.length, {block.der.begin(), block.der.end()}};
}

std::vector<FoundBlock> ReadStreamed(ByteSpan file) {
    // Reads that the input's first byte sizes, so that every block boundary falls across
    // the end of some read.
    const std::size_t step = file.empty() ? 1 : 1 + file[0] % 61;
    std::size_t handedOut = 0;
    CertFileStream stream(CertFileStreamLimits{step, 1 << 20});
    stream.Start([&](std::uint8_t* data, std::size_t size) -> std::optional<std::size_t> {
        const std::size_t count = std::min({size, step, file.size() - handedOut});
        std::memcpy(data, file.data() + handedOut, count);
        handedOut += count;
        return count;
    });
    std::vector<FoundBlock> found;
    CertBlock block;
    while (stream.Next(block))
        found.push_back(Keep(block));
    return found;
}

} // namespace
} // namespace brackenfold::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brackenfold;
    const ByteSpan file(data, size);
    CertFileReader reader;
    reader.Start(file);
    // One field reader for the whole file, as the backend keeps one for a whole store.
    CertificateFieldReader fields;
    CertBlock block;
    std::uint64_t readUpTo = 0;
    std::vector<fuzz::FoundBlock> found;
    while (reader.Next(block)) {
        fuzz::CheckBlockPlace(file, block, readUpTo);
        fuzz::ReadRow(fields, block.der);
        found.push_back(fuzz::Keep(block));
    }
    fuzz::Check(!reader.Next(block), "the reader stays at its end");
    fuzz::Check(fuzz::ReadStreamed(file) == found, "a stream gives the blocks of the whole file");
    return 0;
}
