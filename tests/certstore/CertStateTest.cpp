#include "certstore/CertState.h"
#include "certstore/CertLocationText.h"

#include <gtest/gtest.h>

namespace brackenfold {
namespace {

const FileTime kNow = FileTimeFromCivil(2026, 12, 17, 12, 0, 0);

FileTime Days(double days) {
    return kNow + static_cast<FileTime>(days * static_cast<double>(kTicksPerDay));
}

struct StateCase {
    double from, to; // days from now
    CertState state;
    const char* words;
    const char* keyword;
    std::int64_t daysLeft;
};

TEST(CertState, ClassifiesAndSaysTheStateInWords) {
    const StateCase cases[] = {
        {-100, 400, CertState::Valid, "valid, expires in 400 days", "valid", 400},
        {-100, 31, CertState::Valid, "valid, expires in 31 days", "valid", 31},
        {-100, 30, CertState::ExpiringSoon, "valid, expires in 30 days", "valid", 30},
        {-100, 23.5, CertState::ExpiringSoon, "valid, expires in 23 days", "valid", 23},
        {-100, 1, CertState::ExpiringSoon, "valid, expires in 1 day", "valid", 1},
        {-100, 0.25, CertState::ExpiringSoon, "valid, expires today", "valid", 0},
        {-100, -0.25, CertState::Expired, "expired today", "expired", -1},
        {-100, -1, CertState::Expired, "expired 1 day ago", "expired", -1},
        {-100, -14.5, CertState::Expired, "expired 14 days ago", "expired", -15},
        {0.5, 100, CertState::NotYetValid, "not yet valid, starts today", "not-yet-valid", 100},
        {3, 100, CertState::NotYetValid, "not yet valid, starts in 3 days", "not-yet-valid", 100},
        {1, 100, CertState::NotYetValid, "not yet valid, starts in 1 day", "not-yet-valid", 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        EXPECT_EQ(ClassifyCertificate(kNow, Days(c.from), Days(c.to)), c.state);
        EXPECT_EQ(StateInWords(kNow, Days(c.from), Days(c.to)), c.words);
        EXPECT_STREQ(StateKeyword(kNow, Days(c.from), Days(c.to)), c.keyword);
        EXPECT_EQ(DaysLeft(kNow, Days(c.to)), c.daysLeft);
    }
}

TEST(CertState, WritesIso8601InUtc) {
    EXPECT_EQ(FormatIso8601Utc(FileTimeFromCivil(2026, 12, 17, 20, 37, 14)),
              "2026-12-17T20:37:14Z");
    EXPECT_EQ(FormatIso8601Utc(FileTimeFromCivil(1950, 1, 1, 0, 0, 0)), "1950-01-01T00:00:00Z");
    EXPECT_EQ(FormatIso8601Utc(FileTimeFromCivil(9999, 12, 31, 23, 59, 59)),
              "9999-12-31T23:59:59Z");
}

TEST(CertLocationText, RoundTripsAnyPathAndNickname) {
    const CertLocation locations[] = {
        {"/home/u/stores/ROOT/a.pem", 1234, 987, false, CertSource::File, ""},
        {"/home/u/.pki/nssdb", 0, 0, false, CertSource::NssDatabase, "My Cert:12 x"},
        {"", 0, 0, true, CertSource::SystemTrust, ""},
        {"Disallowed", 0, 0, false, CertSource::SystemStore, ""},
        {std::string("/odd\t\n:7 path\0x", 15), 1ULL << 40, 5, true, CertSource::File,
         std::string("n\0:", 3)},
    };
    for (const auto& location : locations) {
        const auto back = DecodeLocation(EncodeLocation(location));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->path, location.path);
        EXPECT_EQ(back->nickname, location.nickname);
        EXPECT_EQ(back->offset, location.offset);
        EXPECT_EQ(back->length, location.length);
        EXPECT_EQ(back->readOnly, location.readOnly);
        EXPECT_EQ(back->source, location.source);
    }
    for (const char* junk : {"", "0", "40 1 2 0:", "00 1 2 9:short", "00 x 2 0:/p", "00 1 2"})
        EXPECT_FALSE(DecodeLocation(junk)) << junk;
}

TEST(CertLocationText, ReadsTheValidityAndFingerprintCellsBack) {
    FileTime from = 0;
    FileTime to = 0;
    ASSERT_TRUE(DecodeValidity(EncodeValidity(-5, kNow), from, to));
    EXPECT_EQ(from, -5);
    EXPECT_EQ(to, kNow);
    EXPECT_FALSE(DecodeValidity("12", from, to));
    EXPECT_FALSE(DecodeValidity("1 2x", from, to));

    Sha256Digest digest{};
    for (std::size_t i = 0; i < digest.size(); ++i)
        digest[i] = static_cast<std::uint8_t>(i * 37);
    EXPECT_EQ(DigestFromHex(FingerprintHex(digest)), digest);
    EXPECT_FALSE(DigestFromHex("abc"));
    EXPECT_FALSE(DigestFromHex(std::string(64, 'g')));
}

} // namespace
} // namespace brackenfold
