#include "certstore/der/DerTime.h"

#include <climits>
#include <ctime>

namespace brackenfold {

namespace {

constexpr int kTmYearBase = 1900;

} // namespace

std::optional<FileTime> DerTimeDecoder::Decode(ByteSpan encoding) {
    if (encoding.size() > static_cast<std::size_t>(LONG_MAX))
        return std::nullopt;
    const unsigned char* cursor = encoding.data();
    ASN1_TIME* reused = m_time.release();
    ASN1_TIME* decoded = d2i_ASN1_TIME(&reused, &cursor, static_cast<long>(encoding.size()));
    m_time.reset(decoded ? decoded : reused);
    // ASN1_TIME_to_tm reads the fields straight from the text and checks them (month,
    // day of month with leap years, hour...); a zone offset is applied by day arithmetic.
    std::tm fields{};
    if (!decoded || ASN1_TIME_to_tm(decoded, &fields) != 1)
        return std::nullopt;
    return FileTimeFromCivil(fields.tm_year + kTmYearBase, fields.tm_mon + 1, fields.tm_mday,
                             fields.tm_hour, fields.tm_min, fields.tm_sec);
}

} // namespace brackenfold
