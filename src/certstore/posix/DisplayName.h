#pragma once

#include "certstore/posix/DerWalk.h"
#include "certstore/posix/OpenSslHandles.h"

#include <string>

namespace brackenfold {

// The attributes of a Name that its simple display name can come from: the first common
// name, else the first organizational unit, else the organization, else the e-mail address
// (PKCS #9); and the first attribute of any kind, for when none of these is there.
struct NameChoice {
    const X509_NAME_ENTRY* preferred = nullptr;
    const X509_NAME_ENTRY* first = nullptr;
};

[[nodiscard]] NameChoice ChooseDisplayEntry(const X509_NAME* name);

// The attribute's value as a row shows it (UTF-8, made safe, cut to length).
void NameEntryText(const X509_NAME_ENTRY* entry, std::string& out);

// The first rfc822Name of the certificate's subjectAltName, decoding the whole certificate:
// only asked for when the subject has no attribute of its own to show.
[[nodiscard]] bool SubjectAltNameEmail(ByteSpan certificate, std::string& out);

} // namespace brackenfold
