/*
 * Fills one certificate list with pseudo-random rows for the benchmarks to sort, filter and write
 * as reports. A single seeded generator passes through the helpers for names, dates and
 * fingerprints, so adding, dropping or moving a draw changes the values of what follows. The
 * finished corpus is shared and const, and a benchmark that sorts or filters works on its own copy
 * of the list.
 */
#include "ListCorpus.h"

#include "certstore/CertStoreCatalog.h"
#include "certstore/CertificateRow.h"
#include "report/CertificateListSetup.h"

#include <array>
#include <cstdio>
#include <random>

namespace brackenfold::bench {
namespace {

// Fixed, so that repeated runs of one build measure the same rows.
constexpr unsigned kSeed = 20240501;

constexpr std::array kOrganisations = {
    "DigiCert",  "GlobalSign", "Sectigo", "Let's Encrypt", "Baltimore CyberTrust",
    "ISRG",      "Microsoft",  "Amazon",  "Entrust",       "GoDaddy",
    "USERTrust", "QuoVadis",   "Certum",  "Buypass",       "Starfield",
    "SwissSign", "Actalis",    "Izenpe",  "T-TeleSec",     "AT&T Services"};
constexpr std::array kKinds = {"Root CA",        "Global Root G2",   "TLS RSA CA 2020",
                               "Intermediate 3", "EV Server CA",     "Code Signing CA",
                               "ECC Root",       "Client Auth CA 1", "Timestamping CA"};
constexpr std::array kPeople = {"alice", "Bob",   "CAROL", "dave", "Erin",
                                "frank", "Grace", "heidi", "IVAN", "judy"};

std::string SubjectName(std::mt19937& random) {
    const auto pick = [&random](const auto& list) { return list[random() % list.size()]; };
    char text[128];
    switch (random() % 3) {
    case 0:
        std::snprintf(text, sizeof text, "%s %s", pick(kOrganisations), pick(kKinds));
        break;
    case 1:
        std::snprintf(text, sizeof text, "www.host%05u.example.com",
                      static_cast<unsigned>(random() % 50'000));
        break;
    default:
        std::snprintf(text, sizeof text, "%s %s %u", pick(kPeople), pick(kPeople),
                      static_cast<unsigned>(random() % 1'000));
        break;
    }
    return text;
}

// Month first, as in 02/28/2039. Days stop at 28 so that every month has them, and years run from
// 1995 to 2039.
std::string DateText(std::mt19937& random) {
    char text[16];
    std::snprintf(text, sizeof text, "%02u/%02u/%04u", static_cast<unsigned>(1 + random() % 12),
                  static_cast<unsigned>(1 + random() % 28),
                  static_cast<unsigned>(1995 + random() % 45));
    return text;
}

std::string Fingerprint(std::mt19937& random) {
    static constexpr char kHex[] = "0123456789abcdef";
    constexpr std::size_t kHexDigits = 64;
    std::string text(kHexDigits, '0');
    for (auto& c : text)
        c = kHex[random() % 16];
    return text;
}

} // namespace

const ListCorpus& TheListCorpus() {
    static const ListCorpus corpus = [] {
        ListCorpus c;
        SetUpCertificateList(c.list);
        c.list.Rows().Reserve(kListRows);
        std::mt19937 random(kSeed);
        for (int i = 0; i < kListRows; ++i) {
            CertificateRow row;
            row.storeName = CertStoreCatalog[random() % CertStoreCatalog.size()].displayName;
            row.subject = SubjectName(random);
            row.issuer = SubjectName(random);
            row.issueDate = DateText(random);
            row.expiryDate = DateText(random);
            // Drawn apart from the dates, so a red row's expiry date need not be past.
            row.textColor = random() % 20 == 0 ? kColorRed : kColorBlack;
            row.fingerprint = Fingerprint(random);
            AddCertificateToList(c.list, row);
            // Kept in the order the rows are added, so that a plain sort can work on the same keys
            // without the list.
            c.subjects.push_back(row.subject);
            c.issueDates.push_back(row.issueDate);
        }
        return c;
    }();
    return corpus;
}

} // namespace brackenfold::bench
