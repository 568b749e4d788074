/*
 * Finds the text that names a certificate's subject or issuer directly in the DER.
 * ChooseDisplayEntry ranks the attributes of a Name and returns views of the best one and of the
 * first one; NameValueText then converts the one the caller chose. SubjectAltNameEmail is a
 * separate search through the extensions, for a caller left without a preferred attribute. The
 * views point into the certificate's bytes, which must stay alive until the text is made.
 */
#include "certstore/der/DisplayName.h"

#include "certstore/NameText.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace brackenfold {

namespace {

constexpr std::uint8_t kBoolean = 0x01;
constexpr std::uint8_t kUtf8String = 0x0C;
constexpr std::uint8_t kUniversalString = 0x1C;
constexpr std::uint8_t kBmpString = 0x1E;
constexpr std::uint8_t kOctetString = 0x04;
constexpr std::uint8_t kObjectId = 0x06;
constexpr std::uint8_t kDerSet = 0x31;
constexpr std::uint8_t kRfc822Name = 0x81; // [1] IMPLICIT IA5String in a GeneralName

// The contents of the OIDs the display name comes from, in order of preference.
constexpr std::uint8_t kCommonName[] = {0x55, 0x04, 0x03};
constexpr std::uint8_t kUnitName[] = {0x55, 0x04, 0x0B};
constexpr std::uint8_t kOrganizationName[] = {0x55, 0x04, 0x0A};
constexpr std::uint8_t kEmailAddress[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x09, 0x01};
constexpr std::array<ByteSpan, 4> kPreferredOids{ByteSpan(kCommonName), ByteSpan(kUnitName),
                                                 ByteSpan(kOrganizationName),
                                                 ByteSpan(kEmailAddress)};
constexpr std::uint8_t kSubjectAltName[] = {0x55, 0x1D, 0x11};

bool IsOid(ByteSpan contents, ByteSpan oid) {
    return std::equal(contents.begin(), contents.end(), oid.begin(), oid.end());
}

// A lower rank is better; an OID outside the list gets the list's size, 4, which can't beat the
// starting value of best.
std::size_t RankOf(ByteSpan oid) {
    std::size_t rank = 0;
    while (rank < kPreferredOids.size() && !IsOid(oid, kPreferredOids[rank]))
        ++rank;
    return rank;
}

NameStringType StringTypeOf(std::uint8_t tag) {
    switch (tag) {
    case kUtf8String:
        return NameStringType::Utf8;
    case kBmpString:
        return NameStringType::Bmp;
    case kUniversalString:
        return NameStringType::Universal;
    case 0x12: // NumericString
    case 0x13: // PrintableString
    case 0x14: // T61String
    case 0x15: // VideotexString
    case 0x16: // IA5String
    case 0x19: // GraphicString
    case 0x1A: // VisibleString
    case 0x1B: // GeneralString
        return NameStringType::Latin1;
    default:
        return NameStringType::Other;
    }
}

std::string_view AsText(ByteSpan bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Takes the next element of input; true when it is whole and has that tag.
bool TakeTagged(ByteSpan& input, std::uint8_t tag, DerElement& element) {
    // Unlike the function of the same name in DerWalk.cpp, this moves input past a whole element
    // even when its tag differs, so a span can't be tried for a second tag after false; the
    // callers here stop reading it instead.
    return TakeDerElement(input, element) && element.tag == tag;
}

// AttributeTypeAndValue: the type's OID contents and the value.
bool TakeAttribute(ByteSpan& attributes, ByteSpan& oid, DerElement& value) {
    DerElement attribute, type;
    if (!TakeTagged(attributes, kDerSequence, attribute))
        return false;
    ByteSpan fields = attribute.contents;
    if (!TakeTagged(fields, kObjectId, type) || !TakeDerElement(fields, value))
        return false;
    oid = type.contents;
    return true;
}

// The GeneralNames inside the extnValue of one Extension, when it is the subjectAltName.
bool SubjectAltNames(const DerElement& extension, ByteSpan& names) {
    ByteSpan fields = extension.contents;
    DerElement id, value, sequence;
    if (!TakeTagged(fields, kObjectId, id) || !IsOid(id.contents, ByteSpan(kSubjectAltName)))
        return false;
    if (!TakeDerElement(fields, value) || (value.tag == kBoolean && !TakeDerElement(fields, value)))
        return false; // the critical flag comes before the value when it is there
    ByteSpan inner = value.contents;
    if (value.tag != kOctetString || !TakeTagged(inner, kDerSequence, sequence))
        return false;
    names = sequence.contents;
    return true;
}

} // namespace

NameChoice ChooseDisplayEntry(ByteSpan nameEncoding) {
    NameChoice choice;
    DerElement name, rdn, value;
    if (!TakeTagged(nameEncoding, kDerSequence, name))
        return choice;
    std::size_t best = kPreferredOids.size();
    ByteSpan rdns = name.contents;
    // Rank 0 can't be improved on, so a common name ends both loops. An organization followed by a
    // common name takes best from 4 to 2 to 0. A malformed attribute ends just its own set, and
    // the walk goes on with the next.
    while (best > 0 && TakeTagged(rdns, kDerSet, rdn)) {
        ByteSpan attributes = rdn.contents;
        ByteSpan oid;
        while (best > 0 && TakeAttribute(attributes, oid, value)) {
            // Recorded whatever its OID and before ranking, so first is set whenever preferred is.
            if (!choice.first)
                choice.first = value;
            // The strict comparison keeps the earliest of several attributes with the same OID.
            if (const std::size_t rank = RankOf(oid); rank < best) {
                best = rank;
                choice.preferred = value;
            }
        }
    }
    return choice;
}

void NameValueText(const DerElement& value, std::string& out) {
    const NameStringType type = StringTypeOf(value.tag);
    NameTextToUtf8(type, AsText(type == NameStringType::Other ? value.encoding : value.contents),
                   out);
}

bool SubjectAltNameEmail(ByteSpan extensions, std::string& out) {
    DerElement sequence, extension, name;
    if (!TakeTagged(extensions, kDerSequence, sequence))
        return false;
    ByteSpan list = sequence.contents;
    ByteSpan names;
    while (TakeTagged(list, kDerSequence, extension)) {
        // Another extension, or a subjectAltName that can't be parsed, is passed over and the
        // search goes on.
        if (!SubjectAltNames(extension, names))
            continue;
        while (TakeDerElement(names, name)) {
            if (name.tag == kRfc822Name) {
                // The implicit tag 0x81 stands in place of the string's own tag, so the type is
                // given here; StringTypeOf would return Other for it.
                NameTextToUtf8(NameStringType::Latin1, AsText(name.contents), out);
                return true;
            }
        }
        // The first readable subjectAltName settles the matter: without an e-mail address in it,
        // later extensions aren't searched and out stays untouched.
        return false;
    }
    return false;
}

} // namespace brackenfold
