#include "report/ReportPath.h"

#include <sys/stat.h>

namespace brackenfold {

namespace {

// Anything (a file, a folder, a link, even a dangling one) would be replaced.
bool PathExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Links followed: the dialog's question about one name covered the file behind both.
bool NameTheSameFile(const std::string& first, const std::string& second) {
    struct stat a {};
    struct stat b {};
    return ::stat(first.c_str(), &a) == 0 && ::stat(second.c_str(), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

std::string_view FileTitle(std::string_view fileName) {
    const auto dot = fileName.rfind('.');
    return dot == std::string_view::npos ? fileName : fileName.substr(0, dot);
}

std::string BuildReportPath(std::string_view confirmedPath, const ReportType& type) {
    const auto slash = confirmedPath.rfind('/');
    const std::string_view folder =
        slash == std::string_view::npos ? std::string_view() : confirmedPath.substr(0, slash);
    const std::string_view fileName =
        slash == std::string_view::npos ? confirmedPath : confirmedPath.substr(slash + 1);
    std::string path(folder);
    path.push_back('/');
    path.append(FileTitle(fileName));
    path.append(type.extension);
    return path;
}

bool MustAskBeforeReplacing(const std::string& confirmedPath, const std::string& finalPath) {
    return PathExists(finalPath) && finalPath != confirmedPath &&
           !NameTheSameFile(confirmedPath, finalPath);
}

std::string ReplaceQuestion(std::string_view path) {
    std::string question(path);
    question += " already exists.\nDo you want to replace it?";
    return question;
}

} // namespace brackenfold
