/*
 * Supplies the report tests with lists, expected texts, failing file operations and a way to run
 * other programs. Lists are filled through the program's own set-up and add functions, so the
 * writers meet rows in the form the window has. Golden files hold placeholders that are filled
 * from the build settings when read. The failing file operations pass calls on to the real ones
 * until the chosen call comes, which lets a test break a write at a known step.
 */
#include "ReportTestSupport.h"

#include "brackenfold/BuildSettings.h"
#include "certstore/CertificateRow.h"
#include "report/CertificateListSetup.h"
#include "report/ReportText.h"
#include "util/TempDir.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <memory>

#if defined(_WIN32)
#include "common/WideText.h"

// windows.h first: the headers below build on its types.
#include <windows.h>
#else
#include <sys/wait.h>
#endif

namespace brackenfold::test {

namespace {

// The search resumes after the inserted text, so a replacement that contains the sought text is
// not replaced again: "a" to "aa" turns "a-a" into "aa-aa". The sought text must not be empty, as
// it would be found at every place and the loop would not end.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (auto pos = text.find(from); pos != std::string::npos;
         pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
}

std::string HtmlEscaped(std::string_view text) {
    std::string out;
    AppendHtmlEscaped(out, text);
    return out;
}

} // namespace

EnhancedListModel MakeList(const std::vector<RowSpec>& rows) {
    EnhancedListModel list;
    SetUpCertificateList(list);
    for (const auto& recipe : rows) {
        CertificateRow row;
        row.storeName = recipe.store;
        row.subject = recipe.subject;
        row.issuer = recipe.issuer;
        row.issueDate = recipe.issueDate;
        row.expiryDate = recipe.expiryDate;
        // The colour is all that carries the expired flag into the list; the page's highlighting
        // is decided from it.
        row.textColor = recipe.expired ? kColorRed : kColorBlack;
        row.fingerprint = std::string(64, 'f'); // a report never shows it
        AddCertificateToList(list, row);
    }
    return list;
}

std::vector<RowSpec> ThreeRows() {
    return {
        {"CA Certificates", "Alpha Root CA", "Alpha Root CA", "01/15/2020", "01/14/2030", false},
        {"Root Certificates", "Expired Example", "Old Issuer", "03/01/2001", "03/01/2011", true},
        {"Untrusted Certificates", "Gamma Signing", "unknown", "06/30/2019", "12/31/2030", false},
    };
}

std::string ReadGolden(const std::string& name, const std::string& bannerUrlPath) {
    std::string text = ReadFile(std::filesystem::path(BF_GOLDEN_DIR) / name);
    // The file name's ending decides how addresses go in: a page needs them escaped as its writer
    // escapes them, the other formats take them as they are.
    const bool html = name.ends_with(".html");
    ReplaceAll(text, "@PRODUCT_URL@",
               html ? HtmlEscaped(settings::kProductUrl) : std::string(settings::kProductUrl));
    ReplaceAll(text, "@MAKER_URL@",
               html ? HtmlEscaped(settings::kMakerUrl) : std::string(settings::kMakerUrl));
    ReplaceAll(text, "@BANNER_URL@", HtmlEscaped(bannerUrlPath));
    return text;
}

// The order of the two tests matters: calls of other operations stop at the first and are not
// counted. With Write chosen and failOnCall 2, the first write passes, the second fails with the
// set errno, and the third passes again because the count has moved on.
bool FailingFileOps::ShouldFail(Op op) {
    if (op != failing || ++m_calls != failOnCall)
        return false;
    errno = errorNumber;
    return true;
}

int FailingFileOps::CreateNew(int dirFd, const char* name, mode_t mode) {
    return ShouldFail(Op::CreateNew) ? -1 : SystemFileOps().CreateNew(dirFd, name, mode);
}

int FailingFileOps::OpenExisting(const char* path) {
    return ShouldFail(Op::OpenExisting) ? -1 : SystemFileOps().OpenExisting(path);
}

ssize_t FailingFileOps::Write(int fd, const void* data, std::size_t size) {
    if (ShouldFail(Op::Write))
        return -1;
    // A short write, as the system may make at any time: of 10 bytes with a limit of 4, 4 are
    // written and returned, and the caller has to send the other 6 itself.
    if (maxWriteBytes != 0)
        size = std::min(size, maxWriteBytes);
    return SystemFileOps().Write(fd, data, size);
}

int FailingFileOps::Sync(int fd) {
    return ShouldFail(Op::Sync) ? -1 : SystemFileOps().Sync(fd);
}

int FailingFileOps::Close(int fd) {
    // A failed close still releases the descriptor, as on Linux.
    if (ShouldFail(Op::Close)) {
        (void)SystemFileOps().Close(fd);
        // Set again because the real close just above may have changed it.
        errno = errorNumber;
        return -1;
    }
    return SystemFileOps().Close(fd);
}

int FailingFileOps::Rename(int dirFd, const char* from, const char* to) {
    return ShouldFail(Op::Rename) ? -1 : SystemFileOps().Rename(dirFd, from, to);
}

// Always the real call, so cleaning up after a failure made on purpose still works.
int FailingFileOps::Remove(int dirFd, const char* name) {
    return SystemFileOps().Remove(dirFd, name);
}

std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no particular order; sorting lets tests compare the result with a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return result;
    std::array<char, 4096> buffer{};
    std::size_t got = 0;
    // Output is read to its end before the wait for the exit status; a program facing a full pipe
    // would otherwise block or be cut off.
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0)
        result.output.append(buffer.data(), got);
    // Releasing the pointer first keeps its deleter from closing the same stream a second time.
    const int status = pclose(pipe.release());
#if defined(_WIN32)
    result.status = status; // the program's exit code itself
#else
    // A shell ended by a signal has no exit code and gives -1, the same value as a pipe that could
    // not be opened.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    return result;
}

#if defined(_WIN32)
// Looked up as cmd.exe would find it; Wine's "where" finds everything.
bool HaveProgram(const std::string& name) {
    const std::wstring wide = Utf8ToWide(name);
    // With no buffer given, the call returns the size it would need, which is nonzero when the
    // file is found, and 0 when it is not.
    return SearchPathW(nullptr, wide.c_str(), L".exe", 0, nullptr, nullptr) != 0;
}

// cmd.exe takes a double-quoted word as it is; Windows paths hold no double quotes.
std::string ShellQuoted(const std::string& word) {
    return '"' + word + '"';
}
#else
bool HaveProgram(const std::string& name) {
    return RunCommand("command -v " + name + " >/dev/null 2>&1").status == 0;
}

// Nothing is special to the shell within single quotes except the quote itself. It is written by
// closing the quotes, adding an escaped quote and opening them again: it's becomes 'it'\''s'.
std::string ShellQuoted(const std::string& word) {
    std::string quoted = "'";
    for (const char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}
#endif

std::string Hex(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        // Plain char may be signed; without the cast a byte such as 0xE9 would be negative and
        // index outside the digits. As unsigned it gives "e", then "9".
        const auto byte = static_cast<unsigned char>(c);
        hex.push_back(kHex[byte >> 4]);
        hex.push_back(kHex[byte & 0xF]);
    }
    return hex;
}

} // namespace brackenfold::test
