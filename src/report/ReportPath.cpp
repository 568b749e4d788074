/*
 * Turns the path confirmed in the dialog into the path written and decides whether the difference
 * calls for a second question. BuildReportPath puts the type's extension in place of the last one;
 * MustAskBeforeReplacing then compares both paths, first as text and then on disk.
 */
#include "report/ReportPath.h"

#include "common/Utf8Path.h"

#include <filesystem>

namespace brackenfold {

namespace {

namespace fs = std::filesystem;

#if defined(_WIN32)
constexpr std::string_view kSeparators = "/\\";
#else
constexpr std::string_view kSeparators = "/";
#endif

// Anything (a file, a folder, a link, even a dangling one) would be replaced.
bool PathExists(const std::string& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(PathFromUtf8(path), error));
}

// Links followed: the dialog's question about one name covered the file behind both.
bool NameTheSameFile(const std::string& first, const std::string& second) {
    std::error_code error;
    // An error counts as two different files, so the user is asked rather than a file replaced
    // unasked.
    return fs::equivalent(PathFromUtf8(first), PathFromUtf8(second), error) && !error;
}

} // namespace

std::string_view FileTitle(std::string_view fileName) {
    const auto dot = fileName.rfind('.');
    return dot == std::string_view::npos ? fileName : fileName.substr(0, dot);
}

std::string BuildReportPath(std::string_view confirmedPath, const ReportType& type) {
    const auto slash = confirmedPath.find_last_of(kSeparators);
    const std::string_view folder =
        slash == std::string_view::npos ? std::string_view() : confirmedPath.substr(0, slash);
    const std::string_view fileName =
        slash == std::string_view::npos ? confirmedPath : confirmedPath.substr(slash + 1);
    std::string path(folder);
    // The separator found is kept, so a Windows path keeps its backslash; for "/a.txt" the folder
    // is empty and this character alone preserves the root.
    path.push_back(slash == std::string_view::npos ? '/' : confirmedPath[slash]);
    path.append(FileTitle(fileName));
    path.append(type.extension);
    return path;
}

bool MustAskBeforeReplacing(const std::string& confirmedPath, const std::string& finalPath) {
    // "d/a.HTML" confirmed as HTML becomes "d/a.html": the texts differ, but where case is ignored
    // both name one file and no question follows.
    return PathExists(finalPath) && finalPath != confirmedPath &&
           !NameTheSameFile(confirmedPath, finalPath);
}

std::string ReplaceQuestion(std::string_view path) {
    std::string question(path);
    question += " already exists.\nDo you want to replace it?";
    return question;
}

} // namespace brackenfold
