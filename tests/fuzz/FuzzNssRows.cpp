// DecodeNssRows over any rows and private key ids. The input is a run of attributes, each
// a tag byte, a two-byte big-endian length and that many bytes (cut short at the end of the
// input). The tag modulo 17 says where the bytes go: 0 to 14 a field of the current row in
// NssObjectRow's order, 15 a new row, 16 a private key's CKA_ID. SeedCorpus.cpp writes seeds
// in this framing.
#include "FuzzCheck.h"
#include "certstore/posix/NssRows.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <vector>

namespace brackenfold::fuzz {
namespace {

using Bytes = std::vector<std::uint8_t>;
using AttributeField = std::optional<Bytes> NssObjectRow::*;

// A field's index is its tag, so tag 2 fills value. Reordering the entries would change what
// existing inputs mean.
constexpr std::array<AttributeField, 15> kFields{
    &NssObjectRow::objectClass, &NssObjectRow::label,     &NssObjectRow::value,
    &NssObjectRow::issuer,      &NssObjectRow::serial,    &NssObjectRow::id,
    &NssObjectRow::nssServer,   &NssObjectRow::nssClient, &NssObjectRow::nssCodeSigning,
    &NssObjectRow::nssEmail,    &NssObjectRow::server,    &NssObjectRow::client,
    &NssObjectRow::codeSigning, &NssObjectRow::email,     &NssObjectRow::certHash};
// These follow from the field count: 15, 16 and a modulus of 17. Adding a field shifts all three,
// and with them the framing the seeds use.
constexpr std::size_t kNewRow = kFields.size();
constexpr std::size_t kKeyId = kFields.size() + 1;
constexpr std::size_t kTags = kFields.size() + 2;

// Usable treats an attribute holding exactly these bytes as absent.
const Bytes kExplicitNull{0xA5, 0x00, 0x5A};
// Compared byte for byte, so a class of any other length does not match.
const Bytes kCertificateClass{0x00, 0x00, 0x00, 0x01};

struct Input {
    std::vector<NssObjectRow> rows;
    std::vector<Bytes> keyIds;
};

// Accepts any bytes. For example 00 00 04 00 00 00 01 sets objectClass to the certificate class,
// and 02 00 01 30 then sets value to the single byte 30.
Input Parse(std::span<const std::uint8_t> data) {
    Input input;
    // Fields may come before any new-row tag, so there must be a row for rows.back() to return.
    input.rows.emplace_back();
    std::size_t at = 0;
    while (at < data.size()) {
        const std::size_t tag = data[at++] % kTags;
        std::size_t length = 0;
        // When the input ends inside the length, the bytes that are there still count, but the cut
        // below then makes the length 0.
        for (int i = 0; i < 2 && at < data.size(); ++i)
            length = length << 8 | data[at++];
        // The position never passes the end, so the subtraction cannot wrap.
        length = std::min(length, data.size() - at);
        Bytes bytes(data.begin() + at, data.begin() + at + length);
        at += length;
        // A new-row tag drops its bytes, though they are still skipped. A field tag that repeats
        // within a row replaces the earlier value.
        if (tag == kNewRow)
            input.rows.emplace_back();
        else if (tag == kKeyId)
            input.keyIds.push_back(std::move(bytes));
        else
            input.rows.back().*kFields[tag] = std::move(bytes);
    }
    return input;
}

bool Usable(const std::optional<Bytes>& attribute) {
    return attribute && !attribute->empty() && *attribute != kExplicitNull;
}

// Gives a view into the row's bytes, or empty text for an unusable label, which is the nickname
// CheckRecords then expects.
std::string_view Text(const std::optional<Bytes>& attribute) {
    if (!Usable(attribute))
        return {};
    return {reinterpret_cast<const char*>(attribute->data()), attribute->size()};
}

// A row without a usable id has no key, even when an equal empty id is among keyIds.
bool HasKey(const NssObjectRow& row, const std::vector<Bytes>& keyIds) {
    return Usable(row.id) && std::ranges::find(keyIds, *row.id) != keyIds.end();
}

bool IsOneOf(const std::string& letters, std::initializer_list<std::string_view> allowed) {
    return std::ranges::find(allowed, letters) != allowed.end();
}

// The lists are closed and compared as whole strings, so "CT" passes for SSL while "cT" and "TT"
// fail.
void CheckTrust(const CertTrust& trust) {
    Check(IsOneOf(trust.ssl, {"", "P", "C", "p", "c", "T", "PT", "CT", "pT"}),
          "the SSL letters are a trust letter and perhaps 'T'");
    Check(IsOneOf(trust.email, {"", "P", "C", "p", "c"}), "the e-mail letter is a trust letter");
    Check(IsOneOf(trust.codeSigning, {"", "P", "C", "p", "c"}),
          "the code-signing letter is a trust letter");
    Check(!trust.anchor && !trust.distrusted, "NSS rows make no system anchors or distrust");
}

// Every certificate row with DER, in row order, and nothing else.
void CheckRecords(const Input& input, const std::vector<NssCertificateRecord>& records) {
    // Moves on only for a row that must give a record. Skipped rows use up none, which keeps the
    // two sequences aligned.
    std::size_t next = 0;
    for (const NssObjectRow& row : input.rows) {
        if (row.objectClass != kCertificateClass || !Usable(row.value))
            continue;
        // Also keeps the index below inside the vector.
        Check(next < records.size(), "every certificate row with DER is handed out");
        const NssCertificateRecord& record = records[next++];
        Check(record.der == *row.value, "a certificate's DER is its row's bytes");
        Check(record.nickname == Text(row.label), "a certificate's nickname is its label");
        Check(record.trust.hasPrivateKey == HasKey(row, input.keyIds),
              "a private key is found exactly by CKA_ID");
        CheckTrust(record.trust);
    }
    // Catches records left over after the last matching row.
    Check(next == records.size(), "only certificate rows with DER are handed out");
}

// Compares the listed members one by one through references, without copying the DER. The
// four-iterator form of std::equal also makes lists of different lengths unequal.
bool Same(const std::vector<NssCertificateRecord>& a, const std::vector<NssCertificateRecord>& b) {
    const auto fields = [](const NssCertificateRecord& r) {
        return std::tie(r.der, r.nickname, r.trust.ssl, r.trust.email, r.trust.codeSigning,
                        r.trust.hasPrivateKey, r.trust.anchor, r.trust.distrusted);
    };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [&](const auto& x, const auto& y) { return fields(x) == fields(y); });
}

} // namespace
} // namespace brackenfold::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brackenfold;
    fuzz::Input input = fuzz::Parse({data, size});
    // The rows are passed as an lvalue here, because CheckRecords still needs their bytes to
    // compare with.
    const auto records = DecodeNssRows(input.rows, input.keyIds);
    fuzz::CheckRecords(input, records);
    // The second decoding gets its own copy to consume, and its result must equal the first.
    auto rows = input.rows;
    fuzz::Check(fuzz::Same(DecodeNssRows(std::move(rows), input.keyIds), records),
                "taking the DER out of the rows gives what copying it gives");
    return 0;
}
