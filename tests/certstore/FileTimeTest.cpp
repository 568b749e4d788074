/*
 * Checks the date code on ticks of 100 nanoseconds counted from 1601-01-01 UTC. Civil dates go to
 * ticks, to text and back again, so an error in either direction shows. The other tests pin the
 * tick values themselves, the independence from the process's time zone, and the edges of the
 * validity comparison.
 */
#include "certstore/FileTime.h"

#include "util/TimeZone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace brackenfold {
namespace {

struct DateCase {
    int year, month, day, hour, minute, second;
    const char* text;
};

TEST(FileTime, FormatsCivilDatesExactly) {
    // The dates sit on edges: the tick origin, both sides of 1970, leap days, the second after a
    // signed 32-bit time_t runs out, the 2049/2050 switch between the two X.509 time encodings,
    // and 2100, which is no leap year.
    const DateCase cases[] = {
        {1601, 1, 1, 0, 0, 0, "01/01/1601"},      {1950, 1, 1, 0, 0, 0, "01/01/1950"},
        {1969, 12, 31, 23, 59, 59, "12/31/1969"}, {1970, 1, 1, 0, 0, 0, "01/01/1970"},
        {2000, 2, 29, 12, 0, 0, "02/29/2000"},    {2021, 3, 1, 0, 0, 0, "03/01/2021"},
        {2024, 2, 29, 23, 59, 59, "02/29/2024"},  {2030, 12, 31, 23, 30, 0, "12/31/2030"},
        {2038, 1, 19, 3, 14, 8, "01/19/2038"},    {2049, 12, 31, 23, 59, 59, "12/31/2049"},
        {2050, 1, 1, 0, 0, 0, "01/01/2050"},      {2100, 3, 1, 0, 0, 0, "03/01/2100"},
        {9999, 12, 31, 23, 59, 59, "12/31/9999"},
    };
    for (const auto& c : cases) {
        const FileTime t = FileTimeFromCivil(c.year, c.month, c.day, c.hour, c.minute, c.second);
        EXPECT_EQ(FormatCertDate(t), c.text) << c.year << "-" << c.month << "-" << c.day;
        // The time of day is dropped on the way back, so 23:59:59 must not round up into the next
        // day.
        const CivilDate back = CivilDateFromFileTime(t);
        EXPECT_EQ(back.year, c.year);
        EXPECT_EQ(back.month, c.month);
        EXPECT_EQ(back.day, c.day);
    }
}

TEST(FileTime, IgnoresTheLocalTimeZone) {
    // POSIX counts offsets west of Greenwich as positive, hence the minus sign. 23:30 UTC is
    // already 13:30 on January 1 there, so a local conversion would print 01/01/2031.
    test::SetTimeZone("XXX-14"); // UTC+14, as on Kiritimati
    EXPECT_EQ(FormatCertDate(FileTimeFromCivil(2030, 12, 31, 23, 30, 0)), "12/31/2030");
    // Here 00:30 UTC is still 12:30 on December 31, the opposite error.
    test::SetTimeZone("XXX+12"); // UTC-12
    EXPECT_EQ(FormatCertDate(FileTimeFromCivil(2031, 1, 1, 0, 30, 0)), "01/01/2031");
    test::SetTimeZone(nullptr);
}

TEST(FileTime, UnixEpochAndTickUnit) {
    // 11,644,473,600 seconds lie between 1601 and 1970, times 10,000,000 ticks per second.
    EXPECT_EQ(FileTimeFromUnixSeconds(0), 116444736000000000LL);
    EXPECT_EQ(FileTimeFromCivil(1601, 1, 1, 0, 0, 0), 0);
    // One tick before the epoch belongs to the previous day, so negative Unix times must round
    // down, not towards zero.
    EXPECT_EQ(FormatCertDate(FileTimeFromUnixSeconds(0) - 1), "12/31/1969");
}

TEST(FileTime, ValidityIsInclusiveOfBothEnds) {
    const FileTime from = FileTimeFromCivil(2020, 1, 15, 0, 0, 0);
    const FileTime to = FileTimeFromCivil(2030, 1, 14, 0, 0, 0);
    // A single tick outside either end already changes the result: -1 before the start, 1 after
    // the end.
    EXPECT_EQ(VerifyTimeValidity(from - 1, from, to), -1);
    EXPECT_EQ(VerifyTimeValidity(from, from, to), 0);
    EXPECT_EQ(VerifyTimeValidity(to, from, to), 0);
    EXPECT_EQ(VerifyTimeValidity(to + 1, from, to), 1);
}

} // namespace
} // namespace brackenfold
