/*
 * Turns the trust settings of one certificate into lines of text, first one per NSS column that
 * has letters, then one for each flag that is set. The columns come from a table, so their order
 * there is the order of the lines.
 */
#include "certstore/posix/TrustInWords.h"

#include <string_view>

namespace brackenfold {

namespace {

// The member pointer lets one loop read all three columns of a CertTrust.
struct TrustColumn {
    std::string CertTrust::*letters;
    std::string_view heading;
    std::string_view trustedCa; // what 'C' trusts the CA to issue in this column
};

constexpr TrustColumn kColumns[] = {
    {&CertTrust::ssl, "SSL", "trusted CA to issue server certificates"},
    {&CertTrust::email, "E-mail", "trusted CA to issue e-mail certificates"},
    {&CertTrust::codeSigning, "Code signing", "trusted CA to issue code-signing certificates"},
};

// The letter is case-sensitive: 'p' distrusts, 'P' trusts. Only 'C' depends on the column.
std::string LetterInWords(const TrustColumn& column, char letter) {
    std::string_view words;
    switch (letter) {
    case 'p':
        words = "explicitly distrusted";
        break;
    case 'P':
        words = "trusted peer";
        break;
    case 'c':
        words = "valid CA";
        break;
    case 'C':
        words = column.trustedCa;
        break;
    case 'T':
        words = "trusted CA to issue client certificates";
        break;
    case 'u':
        words = "private key";
        break;
    case 'w':
        words = "send warning";
        break;
    default:
        words = "unknown trust flag";
        break;
    }
    // Spaces, control characters and bytes outside ASCII are shown as '?', whether char is signed
    // or not.
    const bool printable = letter > ' ' && letter < 0x7F;
    return std::string(words) + " (" + (printable ? letter : '?') + ')';
}

} // namespace

std::vector<std::string> TrustInWords(const CertTrust& trust) {
    std::vector<std::string> lines;
    for (const TrustColumn& column : kColumns) {
        const std::string& letters = trust.*column.letters;
        if (letters.empty())
            continue;
        std::string line(column.heading);
        line += ": ";
        // Letters keep their order: "CT" for SSL gives the C text, a comma, then the T text.
        for (std::size_t i = 0; i < letters.size(); ++i)
            line += (i > 0 ? ", " : "") + LetterInWords(column, letters[i]);
        lines.push_back(std::move(line));
    }
    if (trust.hasPrivateKey)
        lines.emplace_back("private key (u)");
    if (trust.anchor)
        lines.emplace_back("trust anchor");
    if (trust.distrusted)
        lines.emplace_back("distrusted (blocklist)");
    return lines;
}

} // namespace brackenfold
