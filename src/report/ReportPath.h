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

// The save dialog asks before the name the user confirmed is replaced; the report goes to
// the final name, whose extension the chosen type may have changed. A file already at the
// final name is replaced only after asking, unless it is the file the dialog asked about:
// the same name, or another name of the same file (as on a case-insensitive file system),
// which is not asked about twice.
bool MustAskBeforeReplacing(const std::string& confirmedPath, const std::string& finalPath);

// The question asked before replacing, for a Yes/No message box titled "Brackenfold".
std::string ReplaceQuestion(std::string_view path);

} // namespace brackenfold
