/*
 * Names OIDs for display, with the dotted form as the fallback for those OpenSSL has no name for.
 */
#include "certinfo/ObjectText.h"

#include <openssl/objects.h>

namespace brackenfold {

std::string DottedOid(const ASN1_OBJECT* object) {
    char buffer[128];
    // The final 1 asks for digits even when OpenSSL knows a name. The returned length is the full
    // one even if the buffer was too small: 127 still fits beside the terminator, 128 does not.
    const int length = OBJ_obj2txt(buffer, sizeof buffer, object, 1);
    if (length <= 0)
        return "?";
    if (static_cast<std::size_t>(length) < sizeof buffer)
        return std::string(buffer, static_cast<std::size_t>(length));
    // A hostile certificate can hold an OID of any length.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    OBJ_obj2txt(text.data(), length + 1, object, 1);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

std::string ObjectLongName(const ASN1_OBJECT* object) {
    const int nid = OBJ_obj2nid(object);
    // NID_undef has a long name of its own, so it must be caught before the lookup.
    const char* name = nid == NID_undef ? nullptr : OBJ_nid2ln(nid);
    return name ? std::string(name) : DottedOid(object);
}

} // namespace brackenfold
