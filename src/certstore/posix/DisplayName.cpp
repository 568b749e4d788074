/*
 * Picks the attribute of an X.509 Name that stands for a certificate and converts its string to
 * UTF-8. Choosing and converting are separate steps: the chosen entries are borrowed from the
 * Name, which must therefore outlive the conversion. The e-mail fallback works on the whole
 * certificate instead and frees what it decodes.
 */
#include "certstore/posix/DisplayName.h"

#include "certstore/NameText.h"

#include <array>
#include <climits>
#include <string_view>

namespace brackenfold {

namespace {

// In order of preference.
constexpr std::array<int, 4> kPreferredNids{NID_commonName, NID_organizationalUnitName,
                                            NID_organizationName, NID_pkcs9_emailAddress};

// The types grouped under Latin1 are read as one byte per character, whereas a BMPString has two
// and a UniversalString four.
NameStringType StringTypeOf(int asn1Type) {
    switch (asn1Type) {
    case V_ASN1_UTF8STRING:
        return NameStringType::Utf8;
    case V_ASN1_BMPSTRING:
        return NameStringType::Bmp;
    case V_ASN1_UNIVERSALSTRING:
        return NameStringType::Universal;
    case V_ASN1_T61STRING:
    case V_ASN1_IA5STRING:
    case V_ASN1_PRINTABLESTRING:
    case V_ASN1_VISIBLESTRING:
    case V_ASN1_NUMERICSTRING:
    case V_ASN1_VIDEOTEXSTRING:
    case V_ASN1_GRAPHICSTRING:
    case V_ASN1_GENERALSTRING:
        return NameStringType::Latin1;
    default:
        return NameStringType::Other;
    }
}

void StringText(const ASN1_STRING* value, std::string& out) {
    if (!value) {
        out.clear();
        return;
    }
    const auto* data = reinterpret_cast<const char*>(ASN1_STRING_get0_data(value));
    const int length = ASN1_STRING_length(value);
    const std::string_view bytes =
        data && length > 0 ? std::string_view(data, static_cast<std::size_t>(length)) : "";
    NameTextToUtf8(StringTypeOf(ASN1_STRING_type(value)), bytes, out);
}

} // namespace

NameChoice ChooseDisplayEntry(const X509_NAME* name) {
    NameChoice choice;
    // The rank of the best attribute so far, 4 meaning none. For a Name with O, CN, OU, the O
    // gives 2 and the CN 0, which ends the loop. Only ranks below best are tried, so a later
    // attribute of the same kind does not replace the first.
    std::size_t best = kPreferredNids.size();
    const int count = X509_NAME_entry_count(name);
    for (int i = 0; i < count && best > 0; ++i) {
        const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, i);
        if (!choice.first)
            choice.first = entry;
        const int nid = OBJ_obj2nid(X509_NAME_ENTRY_get_object(entry));
        for (std::size_t rank = 0; rank < best; ++rank) {
            if (kPreferredNids[rank] == nid) {
                best = rank;
                choice.preferred = entry;
            }
        }
    }
    return choice;
}

void NameEntryText(const X509_NAME_ENTRY* entry, std::string& out) {
    StringText(X509_NAME_ENTRY_get_data(entry), out);
}

bool SubjectAltNameEmail(ByteSpan certificate, std::string& out) {
    // OpenSSL takes the length as a long, so a larger size would not survive the cast below.
    if (certificate.size() > static_cast<std::size_t>(LONG_MAX))
        return false;
    const unsigned char* cursor = certificate.data();
    const X509Ptr full(d2i_X509(nullptr, &cursor, static_cast<long>(certificate.size())));
    if (!full)
        return false;
    const GeneralNamesPtr names(static_cast<GENERAL_NAMES*>(
        X509_get_ext_d2i(full.get(), NID_subject_alt_name, nullptr, nullptr)));
    // The list is null when the extension is absent, repeated or does not decode; each of these
    // counts as no address.
    const int count = names ? sk_GENERAL_NAME_num(names.get()) : 0;
    for (int i = 0; i < count; ++i) {
        const GENERAL_NAME* name = sk_GENERAL_NAME_value(names.get(), i);
        if (name->type == GEN_EMAIL) {
            StringText(name->d.rfc822Name, out);
            return true;
        }
    }
    return false;
}

} // namespace brackenfold
