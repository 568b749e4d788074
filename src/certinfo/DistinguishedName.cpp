#include "certinfo/DistinguishedName.h"

#include "certinfo/CertInfoHandles.h"
#include "certinfo/ObjectText.h"
#include "certstore/NameText.h"
#include "certstore/der/DisplayName.h"

#include <openssl/objects.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace brackenfold {

namespace {

// OpenSSL escapes characters outside ASCII as \XX unless told not to; they are kept as
// UTF-8 here, and control characters stay escaped.
constexpr unsigned long kPrintFlags = XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB;

constexpr std::uint8_t kDerSet = 0x31;
constexpr std::uint8_t kObjectId = 0x06;

constexpr std::array kShortNamedTypes{
    NID_commonName,         NID_organizationName,    NID_organizationalUnitName,
    NID_countryName,        NID_stateOrProvinceName, NID_localityName,
    NID_pkcs9_emailAddress, NID_domainComponent,     NID_serialNumber};

std::string_view AsText(ByteSpan bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The string types NameValueText decodes to text; it shows any other value in hex.
bool IsStringTag(std::uint8_t tag) {
    return tag == 0x0C || (tag >= 0x12 && tag <= 0x16) || (tag >= 0x19 && tag <= 0x1C) ||
           tag == 0x1E;
}

// RFC 4514's escapes, as OpenSSL writes them.
std::string Escaped(std::string_view value) {
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        const bool special = std::string_view(",+\"\\<>;").find(c) != std::string_view::npos;
        const bool edge = (i == 0 && (c == ' ' || c == '#')) || (i + 1 == value.size() && c == ' ');
        if (special || edge)
            text += '\\';
        text += c;
    }
    return text;
}

// "type=value", or nothing when the attribute's type is no OID.
std::string AttributeText(const DerElement& type, const DerElement& value) {
    const unsigned char* cursor = type.encoding.data();
    const Asn1ObjectPtr object(
        d2i_ASN1_OBJECT(nullptr, &cursor, static_cast<long>(type.encoding.size())));
    if (!object)
        return {};
    const int nid = OBJ_obj2nid(object.get());
    std::string text;
    if (std::find(kShortNamedTypes.begin(), kShortNamedTypes.end(), nid) ==
        kShortNamedTypes.end()) {
        NameTextToUtf8(NameStringType::Other, AsText(value.encoding), text);
        return DottedOid(object.get()) + '=' + text;
    }
    NameValueText(value, text);
    return std::string(OBJ_nid2sn(nid)) + '=' + (IsStringTag(value.tag) ? Escaped(text) : text);
}

// The elements of a SEQUENCE or SET that have the given tag, up to the first that does not.
std::vector<DerElement> ElementsOf(ByteSpan contents, std::uint8_t tag) {
    std::vector<DerElement> elements;
    DerElement element;
    while (TakeDerElement(contents, element) && element.tag == tag)
        elements.push_back(element);
    return elements;
}

// Appends one AttributeTypeAndValue, after separator when text is not empty.
void AppendAttribute(const DerElement& attribute, char separator, std::string& text) {
    ByteSpan fields = attribute.contents;
    DerElement type, value;
    if (!TakeDerElement(fields, type) || type.tag != kObjectId || !TakeDerElement(fields, value))
        return;
    const std::string attributeText = AttributeText(type, value);
    if (attributeText.empty())
        return;
    if (!text.empty())
        text += separator;
    text += attributeText;
}

} // namespace

std::string DistinguishedNameText(const X509_NAME* name) {
    const BioPtr bio(BIO_new(BIO_s_mem()));
    char* printed = nullptr;
    if (bio && X509_NAME_print_ex(bio.get(), name, 0, kPrintFlags) >= 0) {
        const long length = BIO_get_mem_data(bio.get(), &printed);
        return NameTextToUtf8(NameStringType::Utf8,
                              std::string_view(printed, static_cast<std::size_t>(length)));
    }
    const unsigned char* der = nullptr;
    std::size_t length = 0;
    if (X509_NAME_get0_der(name, &der, &length) != 1)
        return {};
    return WalkedDistinguishedName(ByteSpan(der, length));
}

std::string WalkedDistinguishedName(ByteSpan nameEncoding) {
    DerElement name;
    if (!TakeDerElement(nameEncoding, name) || name.tag != kDerSequence)
        return {};
    // Every attribute from last to first, as OpenSSL prints them, the attributes of one RDN
    // joined by '+'; only as many as the cut keeps are turned into text.
    const std::vector<DerElement> rdns = ElementsOf(name.contents, kDerSet);
    std::string text;
    for (auto rdn = rdns.rbegin(); rdn != rdns.rend() && text.size() <= kMaxNameBytes; ++rdn) {
        const std::vector<DerElement> attributes = ElementsOf(rdn->contents, kDerSequence);
        char separator = ',';
        for (auto a = attributes.rbegin(); a != attributes.rend() && text.size() <= kMaxNameBytes;
             ++a) {
            const std::size_t before = text.size();
            AppendAttribute(*a, separator, text);
            if (text.size() != before)
                separator = '+';
        }
    }
    return NameTextToUtf8(NameStringType::Utf8, text);
}

} // namespace brackenfold
