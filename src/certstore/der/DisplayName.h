#pragma once

#include "certstore/der/DerWalk.h"

#include <optional>
#include <string>

namespace brackenfold {

// The attribute values of a Name that its simple display name can come from: the first
// common name, else the first organizational unit, else the organization, else the e-mail
// address (PKCS #9); and the first attribute of any kind, for when none of these is there.
struct NameChoice {
    std::optional<DerElement> preferred;
    std::optional<DerElement> first;
};

// Walks the encoding of a Name element by element, so that an attribute that is not valid
// in its string type (invalid UTF-8, a BMPString of odd length...) cannot hide the others,
// as it does where the whole Name is decoded first. Malformed parts are left out.
[[nodiscard]] NameChoice ChooseDisplayEntry(ByteSpan nameEncoding);

// The attribute value as a row shows it (UTF-8, made safe, cut to length). A value that is
// no string shows as '#' and the hex of its whole encoding.
void NameValueText(const DerElement& value, std::string& out);

// The first rfc822Name of the subjectAltName among the certificate's extensions (the
// contents of its [3] field): only asked for when the subject has no attribute of its own
// to show.
[[nodiscard]] bool SubjectAltNameEmail(ByteSpan extensions, std::string& out);

} // namespace brackenfold
