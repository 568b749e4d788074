#pragma once

#include "report/ReportTypes.h"

#include <string>
#include <string_view>

namespace brackenfold {

// A file name without its last extension: the last dot and what follows it go; a name
// without a dot stays whole.
std::string_view FileTitle(std::string_view fileName);

// The path a report of this type is written to: the folder of the confirmed path (the
// text before its last '/', empty when there is none), '/', the title of the confirmed
// file name and the type's extension. "dir/a.b.c" as XML gives "dir/a.b.xml".
std::string BuildReportPath(std::string_view confirmedPath, const ReportType& type);

// The user confirmed one name and the report goes to another (its extension was
// replaced): a file already there is replaced only after asking. A name the user
// confirmed as it is is replaced without asking, as the dialog allowed it.
bool MustAskBeforeReplacing(std::string_view confirmedPath, std::string_view finalPath,
                            bool finalPathExists);

// Whether anything (a file, a folder, a link, even a dangling one) has that name.
bool PathExists(const std::string& path);

// The question asked before replacing, for a Yes/No message box titled "Brackenfold".
std::string ReplaceQuestion(std::string_view path);

} // namespace brackenfold
