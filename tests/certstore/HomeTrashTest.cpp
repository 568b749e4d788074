/*
 * Checks two pure text functions: the content of a trash info file for a deleted path, and the
 * file name made from a certificate's subject. Both take bytes that a path or a line of text
 * cannot hold as they are, so the tables compare whole results, byte for byte.
 */
#include "certstore/posix/HomeTrash.h"
#include "certstore/CertificateFileName.h"
#include "certstore/posix/CertFileDeletion.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace brackenfold {
namespace {

TEST(TrashInfoText, EscapesThePathAsAnUrlAndGivesTheLocalDeletionTime) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    constexpr std::time_t kDeleted = 1'700'000'000; // 2023-11-14 22:13:20 UTC
    // Escaping works on bytes, not characters: the two bytes of an accented e become %C3%A9.
    // Slashes stay, while the percent sign becomes %25, or decoding would misread it. A raw
    // newline would end the Path line early, so it becomes %0A.
    const struct {
        const char* path;
        const char* escaped;
    } cases[] = {
        {"/home/u/.local/share/brackenfold/stores/CA/a.pem",
         "/home/u/.local/share/brackenfold/stores/CA/a.pem"},
        {"/s/My Root #1%.pem", "/s/My%20Root%20%231%25.pem"},
        {"/s/\xc3\xa9t\xc3\xa9\n.pem", "/s/%C3%A9t%C3%A9%0A.pem"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrashInfoText(c.path, kDeleted), std::string("[Trash Info]\nPath=") + c.escaped +
                                                       "\nDeletionDate=2023-11-14T22:13:20\n")
            << c.path;
    }
}

TEST(CutCertificateFileName, IsOneSafeFileNameAfterTheSubject) {
    // Slashes and control bytes each become an underscore, but dots go only from the front:
    // "..hidden" loses both and "a/b/../c" keeps its inner pair. A subject with nothing left, such
    // as "...", falls back to "certificate". In the last case 149 + 2 bytes is too long, and the
    // two-byte character goes whole.
    const struct {
        std::optional<std::string> subject;
        std::string name;
    } cases[] = {
        {"Example Root CA", "Example Root CA.pem"},
        {"a/b/../c", "a_b_.._c.pem"},
        {"..hidden", "hidden.pem"},
        {"tab\there\x7f", "tab_here_.pem"},
        {std::nullopt, "certificate.pem"},
        {"", "certificate.pem"},
        {"...", "certificate.pem"},
        // Cut short, but never inside a character.
        {std::string(149, 'x') + "\xc3\xa9", std::string(149, 'x') + ".pem"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CutCertificateFileName(c.subject), c.name) << c.subject.value_or("(none)");
}

} // namespace
} // namespace brackenfold
