/*
 * Builds stores out of broken, oversized and misleading files, lists them through
 * PosixStoreServices and checks the exact rows, their order and the time taken. In the first table
 * a case's build function fills the store, a certificate that must sort last is added, and
 * ReadWithin lists it all on its own thread under a time limit. A second table sends odd names
 * through the rows, --list and the reports, whose output a Python script reads back for
 * comparison. The remaining tests cover very many files, memory use and deletion inside a bundle.
 */
#include "certstore/NameText.h"
#include "certstore/posix/PosixStoreServices.h"
#include "cli/ListCommand.h"
#include "cli/ReportCommand.h"
#include "common/UniqueFd.h"
#include "report/ReportText.h"

#include "PosixStoreFixture.h"
#include "util/TestCerts.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <random>
#include <sstream>
#include <thread>

namespace brackenfold {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace std::string_literals;
using test::CertNamed;
using test::MakeCertDer;
using test::MakeCertPem;
using test::PemFromDer;
using test::WriteFile;

using Seconds = std::chrono::duration<double>;

std::string Pem(const std::string& name) {
    return MakeCertPem(CertNamed(name));
}

std::string Der(const std::string& name) {
    return MakeCertDer(CertNamed(name));
}

// The text must have bare LF line ends; one that is CRLF already would come out as CR CR LF.
std::string WithCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// A DER header: the tag byte and the length in its shortest form.
std::string DerHeader(std::uint8_t tag, std::size_t length) {
    std::string header(1, static_cast<char>(tag));
    // Lengths up to 127 fit in the one length byte itself.
    if (length < 0x80)
        return header + static_cast<char>(length);
    // The long form: base-256 digits, most significant first, after a byte holding 0x80 plus their
    // count. A length of 300 (0x012C) gives 82 01 2C.
    std::string bytes;
    for (; length > 0; length >>= 8)
        bytes.insert(bytes.begin(), static_cast<char>(length & 0xFF));
    return header + static_cast<char>(0x80 | bytes.size()) + bytes;
}

// depth SEQUENCEs, each the only element of the one around it.
std::string NestedSequences(std::size_t depth) {
    // Sizes must be known from the inside out but headers are written from the outside in, hence
    // two passes. Depth 3 gives contents of 0, 2 and 4 bytes, written as 30 04 30 02 30 00. Loops
    // instead of recursion let the depth reach 100,000 without using up the stack here.
    std::vector<std::size_t> lengths(depth); // of each level's contents, innermost first
    std::size_t size = 0;
    for (std::size_t level = 0; level < depth; ++level) {
        lengths[level] = size;
        size += DerHeader(0x30, size).size();
    }
    std::string out;
    out.reserve(size);
    for (std::size_t level = depth; level-- > 0;)
        out += DerHeader(0x30, lengths[level]);
    return out;
}

// A CERTIFICATE block whose DER is cut short: decodes, but holds no certificate.
std::string MalformedBlock() {
    // The cut is made before the base64 encoding, so the block's lines and padding are well formed
    // and the failure appears only when the DER is parsed.
    const std::string der = Der("Cut Short");
    return PemFromDer(der.substr(0, der.size() / 2));
}

// A listing, or nothing when the store did not finish within the limit (the reading thread
// is then left behind: it holds copies of everything it uses).
struct Listing {
    // Rows in the order in which EnumNext gave them, which the tests compare as it is.
    std::vector<StoreCertificate> certificates;
    Seconds elapsed{};
};

std::optional<Listing> ReadWithin(const PosixStoreConfig& config, Seconds limit) {
    // The configuration is captured by copy, since after a timeout the thread may outlive the
    // caller's object. The clock starts before the store is opened, so opening counts as well.
    std::packaged_task<Listing()> task([config] {
        const auto start = std::chrono::steady_clock::now();
        Listing listing;
        PosixStoreServices services(config);
        const auto store = services.OpenSystemStore("CA");
        StoreCertificate certificate;
        // A store that cannot be opened ends as an empty listing, not as a timeout.
        while (store && store->EnumNext(certificate))
            listing.certificates.push_back(certificate);
        listing.elapsed = std::chrono::steady_clock::now() - start;
        return listing;
    });
    // The future has to be taken before the task is moved into the thread.
    auto result = task.get_future();
    // Joining would hang the test together with a hanging store. The future of a packaged_task,
    // unlike that of std::async, does not wait in its destructor, so returning early really
    // returns.
    std::thread(std::move(task)).detach();
    if (result.wait_for(limit) != std::future_status::ready)
        return std::nullopt;
    // An exception thrown while reading is rethrown here, in the test's own thread.
    return result.get();
}

// A certificate without a subject name still takes a place in the list, as "unknown", so an
// unexpected row cannot go unnoticed.
std::vector<std::string> SubjectsOf(const Listing& listing) {
    std::vector<std::string> subjects;
    for (const auto& certificate : listing.certificates)
        subjects.push_back(certificate.subjectName.value_or("unknown"));
    return subjects;
}

// One store directory, built by the case, and the rows it must give before the certificate
// that every case ends with (the reading goes on after whatever came first).
struct StoreCase {
    const char* label;
    // Runs inside the test, after both directories exist. The second one lies outside the store
    // and holds link targets, which must not be listed on their own.
    std::function<void(const fs::path& store, const fs::path& outside)> build;
    std::vector<std::string> subjects;
    Seconds limit = 10s; // a store that takes longer is taken to hang
};

// GoogleTest finds this by its name and argument types and prints the label; without it a failing
// case would be shown as raw bytes.
void PrintTo(const StoreCase& c, std::ostream* out) {
    *out << c.label;
}

class HostileStore : public test::PosixStoreFixture,
                     public ::testing::WithParamInterface<StoreCase> {};

// A fatal failure inside build leaves only that function, not this test, which then goes on to
// list whatever was written so far.
TEST_P(HostileStore, ListsTheCertificatesAndNothingElseInTime) {
    const StoreCase& c = GetParam();
    fs::create_directories(StoreDir());
    fs::create_directories(temp / "outside");
    c.build(StoreDir(), temp / "outside");
    // The tilde is 0x7E, above the letters and digits that begin the other names, so in byte order
    // this file comes last. Its row proves that the reading got past everything before it.
    WriteFile(StoreDir() / "~last.pem", Pem("Last"));

    const auto listing = ReadWithin(config, c.limit);
    ASSERT_TRUE(listing) << "not done within " << c.limit.count() << " s";
    std::vector<std::string> expected = c.subjects;
    expected.push_back("Last");
    EXPECT_EQ(SubjectsOf(*listing), expected);
    for (const auto& certificate : listing->certificates) {
        const CertLocation& at = certificate.location;
        // A certificate reached through a link must be reported under the link's own path in the
        // store, not under that of its target.
        EXPECT_EQ(fs::path(at.path).parent_path(), StoreDir());
        // The range must lie inside the file even where a header claims more. file_size follows
        // links, so it measures the file that was read.
        EXPECT_LE(at.offset + at.length, fs::file_size(at.path)) << at.path;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, HostileStore, ::testing::Values(
    StoreCase{"empty_blank_and_noise_files", [](const fs::path& dir, const fs::path&) {
        WriteFile(dir / "a-empty.pem", "");
        WriteFile(dir / "b-blank.pem", " \r\n\t\n");
        // The fixed seed gives the same noise on each run, so a failure can be repeated.
        std::string noise(4096, '\0');
        std::mt19937 random(9);
        for (char& c : noise)
            c = static_cast<char>(random());
        WriteFile(dir / "c-noise.bin", noise);
    }, {}},
    StoreCase{"every_prefix_of_a_der_certificate", [](const fs::path& dir, const fs::path&) {
        const std::string der = Der("Whole");
        // Covers each cut from 0 bytes to one byte short of the end. None of them may yield a row,
        // so the single "Whole" comes from the complete file.
        for (std::size_t size = 0; size < der.size(); ++size) {
            char name[32];
            std::snprintf(name, sizeof name, "prefix-%04zu.der", size);
            WriteFile(dir / name, der.substr(0, size));
        }
        WriteFile(dir / "prefix-whole.der", der);
    }, {"Whole"}},
    StoreCase{"huge_lengths_in_the_der_header", [](const fs::path& dir, const fs::path&) {
        const std::string der = Der("Huge");
        // 30 82 is a SEQUENCE whose length takes two bytes, so bytes 2 and 3 hold the outer
        // length. The change at byte 6 counts on the inner header, at bytes 4 to 7, having the
        // same form.
        ASSERT_EQ(der.substr(0, 2), "\x30\x82");
        std::string outer = der, tbs = der, onePast = der;
        outer.replace(2, 2, "\xFF\xFF");
        tbs.replace(6, 2, "\xFF\xFF");
        // Joins the two bytes before adding one, so a carry comes out right: 0x01FF becomes
        // 0x0200. The header then claims exactly one byte more than the file has.
        const unsigned length = (static_cast<unsigned char>(der[2]) << 8 |
                                 static_cast<unsigned char>(der[3])) + 1;
        onePast[2] = static_cast<char>(length >> 8);
        onePast[3] = static_cast<char>(length & 0xFF);
        WriteFile(dir / "a-outer.der", outer);
        WriteFile(dir / "b-tbs.der", tbs);
        WriteFile(dir / "c-one-past-the-end.der", onePast);
        // The new header takes the place of the four old bytes and claims 4,294,967,295 bytes of
        // contents.
        WriteFile(dir / "d-4-gib.der", "\x30\x84\xFF\xFF\xFF\xFF" + der.substr(4));
        // With all eight length bytes set, adding even a small offset to the length wraps around
        // in 64 bits.
        WriteFile(dir / "e-8-length-bytes.der", "\x30\x88" + std::string(8, '\xFF') + der.substr(4));
        // 0xFF announces 127 length bytes, so the certificate's own contents stand where the
        // length should be.
        WriteFile(dir / "f-127-length-bytes.der", "\x30\xFF" + der.substr(4));
        // The same header inside base64, to reach the parser by the PEM route too.
        WriteFile(dir / "g-4-gib.pem", PemFromDer("\x30\x84\xFF\xFF\xFF\xFF" + der.substr(4)));
    }, {}},
    StoreCase{"deep_nesting", [](const fs::path& dir, const fs::path&) {
        // A parser that calls itself once per level would need 100,000 stack frames for this.
        const std::string nested = NestedSequences(100'000);
        WriteFile(dir / "a-nested.der", nested);
        WriteFile(dir / "b-nested.pem", PemFromDer(nested));
    }, {}},
    StoreCase{"trailing_garbage", [](const fs::path& dir, const fs::path&) {
        // The s suffix keeps the bytes after an embedded NUL; a plain literal would be cut there.
        // The three files put the garbage after bare DER, inside the base64 of a block, and after
        // the END line.
        WriteFile(dir / "a.der", Der("Der Then Garbage") + "garbage\0\xFF\x30\x82"s);
        WriteFile(dir / "b.pem", PemFromDer(Der("Garbage Inside The Block") + "\x05\x00junk"s));
        WriteFile(dir / "c.pem", Pem("Pem Then Garbage") + "\0\xFFgarbage"s);
    }, {"Der Then Garbage", "Garbage Inside The Block", "Pem Then Garbage"}},
    StoreCase{"pem_with_crlf", [](const fs::path& dir, const fs::path&) {
        WriteFile(dir / "a.pem", WithCrLf(Pem("Crlf One") + Pem("Crlf Two")));
    }, {"Crlf One", "Crlf Two"}},
    StoreCase{"pem_without_final_newline", [](const fs::path& dir, const fs::path&) {
        const std::string pem = Pem("No Final Newline");
        WriteFile(dir / "a.pem", pem.substr(0, pem.size() - 1));
        const std::string crlf = WithCrLf(Pem("No Final Crlf"));
        // Two characters go here, since the line end is CR LF; the END line itself stays whole.
        WriteFile(dir / "b.pem", crlf.substr(0, crlf.size() - 2));
    }, {"No Final Newline", "No Final Crlf"}},
    StoreCase{"text_between_blocks", [](const fs::path& dir, const fs::path&) {
        // Lines of dashes and a header that ends in dashes must not pass for the start of a block.
        WriteFile(dir / "a.pem", "Subject: one\nIssuer: -----\n" + Pem("Text One") +
                                 "\n-----\nBag Attributes\r\n  friendlyName: x\n" + Pem("Text Two") +
                                 "trailer without newline");
    }, {"Text One", "Text Two"}},
    StoreCase{"begin_without_end", [](const fs::path& dir, const fs::path&) {
        const std::string pem = Pem("Lost");
        // Everything up to the END line, so the base64 is complete and only its closing line is
        // absent.
        const std::string lostEnd = pem.substr(0, pem.find("-----END"));
        WriteFile(dir / "a-alone.pem", lostEnd);
        // The open block must not swallow the whole one behind it: "Lost" gives no row, "After
        // Lost End" does.
        WriteFile(dir / "b-first.pem", lostEnd + Pem("After Lost End"));
        WriteFile(dir / "c-last.pem", Pem("Before Lost End") + lostEnd);
        WriteFile(dir / "d-cut-begin.pem", "-----BEGIN CERTIF");
    }, {"After Lost End", "Before Lost End"}},
    // Every BEGIN line looks for its END: a file of BEGIN lines must not make that quadratic.
    StoreCase{"many_begin_lines_one_end", [](const fs::path& dir, const fs::path&) {
        std::string text;
        // 200,000 lines of 28 bytes make 5.6 MB. Searching from each one to the single END would
        // read about 560 GB in all, far more than the two seconds allow.
        for (int i = 0; i < 200'000; ++i)
            text += "-----BEGIN CERTIFICATE-----\n";
        WriteFile(dir / "a.pem", text + "-----END CERTIFICATE-----\n");
    }, {}, 2s},
    StoreCase{"bad_base64", [](const fs::path& dir, const fs::path&) {
        const std::string pem = Pem("Bad");
        const std::size_t body = pem.find('\n') + 1;
        std::string bundle;
        // The bad bytes overwrite as many good ones, ten characters into the first base64 line, so
        // the block keeps its length and its lines. A padding sign counts as bad here because data
        // follows it.
        for (const std::string& bad : {"!"s, "="s, "\xC3\xA9"s, "\0"s, "-"s}) {
            std::string broken = pem;
            broken.replace(body + 10, bad.size(), bad);
            bundle += broken;
        }
        std::string shortGroup = pem;
        // Drops the last base64 character, so the final group has three instead of four.
        shortGroup.erase(pem.find("\n-----END") - 1, 1);
        WriteFile(dir / "a.pem", bundle + shortGroup + Pem("After Bad Base64"));
    }, {"After Bad Base64"}},
    StoreCase{"trusted_certificate_blocks", [](const fs::path& dir, const fs::path&) {
        // This label allows further data after the certificate in the same block. The short
        // SEQUENCE stands in for that data; alone, in the third block, it is no certificate and
        // gives no row.
        WriteFile(dir / "a.pem", PemFromDer(Der("Trusted Plain"), "TRUSTED CERTIFICATE") +
                                 PemFromDer(Der("Trusted With Aux") + "\x30\x03\x0C\x01x"s,
                                            "TRUSTED CERTIFICATE") +
                                 PemFromDer("\x30\x03\x0C\x01x"s, "TRUSTED CERTIFICATE"));
    }, {"Trusted Plain", "Trusted With Aux"}},
    StoreCase{"bundle_valid_malformed_valid", [](const fs::path& dir, const fs::path&) {
        // A block that fails to parse must cost only its own row, not the rest of the file.
        WriteFile(dir / "a.pem", Pem("Valid One") + MalformedBlock() + Pem("Valid Two"));
    }, {"Valid One", "Valid Two"}},
    StoreCase{"dangling_looping_and_device_links", [](const fs::path& dir, const fs::path& outside) {
        fs::create_symlink(outside / "missing.pem", dir / "a-dangling.pem");
        // A link may be made before its target exists, so the pair can point at each other.
        // Opening either one fails with too many levels of links.
        fs::create_symlink(dir / "b-loop-2.pem", dir / "b-loop-1.pem");
        fs::create_symlink(dir / "b-loop-1.pem", dir / "b-loop-2.pem");
        fs::create_symlink(dir / "c-self.pem", dir / "c-self.pem");
        // Reading this device never reaches an end, so a reader that waits for one would hang or
        // fill the memory.
        fs::create_symlink("/dev/zero", dir / "d-dev-zero.pem");
        WriteFile(outside / "linked.pem", Pem("Through Two Links"));
        // The chain is store link, outside link, file. Links as such are therefore followed; it is
        // the kind of target that decides.
        fs::create_symlink(outside / "linked.pem", outside / "link");
        fs::create_symlink(outside / "link", dir / "e-chain.pem");
    }, {"Through Two Links"}},
    StoreCase{"fifo_without_a_writer", [](const fs::path& dir, const fs::path&) {
        // A plain open for reading blocks on a FIFO until someone opens it for writing, which
        // nobody does here. The link leads to the same FIFO by another name.
        ASSERT_EQ(::mkfifo((dir / "a-fifo.pem").c_str(), 0600), 0);
        fs::create_symlink(dir / "a-fifo.pem", dir / "b-fifo-link.pem");
    }, {}, 5s},
    StoreCase{"directory_named_x_pem", [](const fs::path& dir, const fs::path&) {
        // The directory's name looks like a certificate file, but the listing must not go down
        // into it.
        WriteFile(dir / "x.pem" / "inner.pem", Pem("Inside A Directory"));
    }, {}},
    StoreCase{"sparse_file_of_1_gib", [](const fs::path& dir, const fs::path&) {
        WriteFile(dir / "a-big.pem", Pem("Big"));
        // Growing the file adds a hole that reads as zeros and takes hardly any disk space. No row
        // is expected although a valid certificate stands at the front, and half a second leaves
        // little time for reading 1 GiB.
        fs::resize_file(dir / "a-big.pem", std::uintmax_t{1} << 30);
    }, {}, 0.5s}),
    [](const auto& info) { return std::string(info.param.label); });
// clang-format on

// Names that try to break the row, the window, --list or a report.
struct NameCase {
    const char* label;
    test::NameSpec name; // of the subject and the issuer
    std::string shown;   // the row's text
};

// U+FFFD in UTF-8, three bytes long.
const std::string kReplacement = "\xEF\xBF\xBD";
constexpr int kUtf8 = V_ASN1_UTF8STRING;

std::string Repeat(std::string_view unit, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += unit;
    return text;
}

std::string UpperHex(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string hex;
    for (const char c : bytes) {
        // The cast matters: where char is signed, a byte of 0x80 or more would give a negative
        // index.
        hex += kHex[static_cast<unsigned char>(c) >> 4];
        hex += kHex[static_cast<unsigned char>(c) & 0x0F];
    }
    return hex;
}

// 999 units and then the common name, so the one component that is shown comes last of the
// thousand.
test::NameSpec ThousandComponents() {
    test::NameSpec name;
    for (int i = 1; i < 1000; ++i)
        name.push_back({"OU", kUtf8, "Unit " + std::to_string(i)});
    name.push_back({"CN", kUtf8, "Last Of 1000"});
    return name;
}

NameCase NestedValue() {
    // The contents of the value go in without a header of their own; the tag 0x30 is given apart.
    // The expected text therefore puts that outer header back before turning the bytes into hex. A
    // value that is no string is shown as # and hex, which is plain ASCII and can be cut at any
    // byte.
    const std::string nested = NestedSequences(1000);
    const std::string shown = "#" + UpperHex(DerHeader(0x30, nested.size()) + nested);
    return {"deeply_nested_value", {{"CN", 0x30, nested, true}}, shown.substr(0, kMaxNameBytes)};
}

// A case's index numbers its certificate file and picks its expected row, so the order of the
// table is also the order of the listing.
const std::vector<NameCase>& HostileNameCases() {
    // Invalid parts turn into U+FFFD one by one. The odd BMP string 00 4F 00 64 00 gives "Od" and
    // one replacement for the leftover byte, and a C3 before "f8" is replaced without taking the f
    // along. Bidi controls and U+0085 are replaced too, while zero-width characters and U+2028 and
    // U+2029 stay. The 65,536-byte name is cut to 2,499 whole characters, 4,998 bytes. Markup and
    // percent signs pass unchanged, since escaping is up to each output format.
    static const std::vector<NameCase> cases{
        {"embedded_nul", {{"CN", kUtf8, "nul\0inside"s}}, "nul" + kReplacement + "inside"},
        {"bmp_string_of_odd_length",
         {{"CN", V_ASN1_BMPSTRING, "\0O\0d\0"s, true}},
         "Od" + kReplacement},
        {"universal_string",
         {{"CN", V_ASN1_UNIVERSALSTRING, "\0\0\0U\0\x01\xF5\x12"s}},
         "U\xF0\x9F\x94\x92"},
        {"universal_string_cut_short",
         {{"CN", V_ASN1_UNIVERSALSTRING, "\0\0\0U\0\0"s, true}},
         "U" + kReplacement},
        {"invalid_utf8",
         {{"CN", kUtf8,
           "bad\xFF"
           "ut\xC3"
           "f8",
           true}},
         "bad" + kReplacement + "ut" + kReplacement + "f8"},
        {"invalid_attribute_beside_the_cn",
         {{"O", kUtf8, "\xFF\xFE", true}, {"CN", kUtf8, "Beside Invalid"}},
         "Beside Invalid"},
        {"bidi_controls",
         {{"CN", kUtf8, "invoice\u202Egpj.exe\u2066x\u2069"}},
         "invoice" + kReplacement + "gpj.exe" + kReplacement + "x" + kReplacement},
        {"zero_width_characters",
         {{"CN", kUtf8, "ze\u200Bro\u200C\u200D\u2060wid\uFEFFth"}},
         "ze\u200Bro\u200C\u200D\u2060wid\uFEFFth"},
        {"line_and_paragraph_separators",
         {{"CN", kUtf8, "one\u2028two\u2029three\u0085four"}},
         "one\u2028two\u2029three" + kReplacement + "four"},
        {"common_name_of_64_kib",
         {{"CN", kUtf8, Repeat("\xC3\xA9", 32768)}},
         Repeat("\xC3\xA9", 2499)},
        {"thousand_name_components", ThousandComponents(), "Last Of 1000"},
        {"markup",
         {{"CN", kUtf8, "<b>bold</b> & <i>x</i> &amp; \"q\" 'a'"}},
         "<b>bold</b> & <i>x</i> &amp; \"q\" 'a'"},
        {"format_directives",
         {{"CN", kUtf8, "%n%n%n%n %s%s%s%s %x %p %%"}},
         "%n%n%n%n %s%s%s%s %x %p %%"},
        NestedValue(),
    };
    return cases;
}

// What --list shows of a row's text: the line and paragraph separators end no line there.
std::string ListField(std::string text) {
    for (const std::string separator : {"\u2028", "\u2029"}) {
        // Searching from the start again ends, because the space put in cannot form a new
        // separator; three bytes become one.
        for (auto at = text.find(separator); at != std::string::npos; at = text.find(separator))
            text.replace(at, separator.size(), " ");
    }
    return text;
}

// Reads the subject and issuer texts back out of --list output or a report, as their
// readers would, strictly as UTF-8; one line per row, the two texts in hex.
constexpr const char* kReader = R"(import csv, sys, xml.etree.ElementTree as ET
from html.parser import HTMLParser
kind, path = sys.argv[1], sys.argv[2]
def text():
    return open(path, encoding='utf-8', newline='').read()
rows = []
if kind == 'list':
    lines = text().split('\n')
    assert lines.pop() == '', 'no line end after the last line'
    assert len('\n'.join(lines).splitlines()) == len(lines), 'a line break inside a line'
    for line in lines:
        fields = line.split('\t')
        assert len(fields) == 6, repr(line[:80])
        rows.append(fields[1:3])
elif kind == 'txt':
    lines = text().split('\r\n')
    def field(label):
        return [line[len(label):] for line in lines if line.startswith(label)]
    rows = zip(field(' Cert Subject Name: '), field(' Cert Issuer Name: '))
elif kind == 'csv':
    with open(path, newline='', encoding='utf-8') as f:
        rows = [record[1:3] for record in list(csv.reader(f))[1:]]
elif kind == 'xml':
    for cert in ET.parse(path).getroot().findall('ssl_certificate'):
        rows.append([cert.find(n).text or '' for n in ('cert_subject_name', 'cert_issuer_name')])
else:
    class Cells(HTMLParser):
        def __init__(self):
            super().__init__(convert_charrefs=True)
            self.rows, self.cell = [], None
        def handle_starttag(self, tag, attrs):
            if tag == 'tr': self.rows.append([])
            if tag == 'td': self.cell = ''
        def handle_endtag(self, tag):
            if tag == 'td': self.rows[-1].append(self.cell); self.cell = None
        def handle_data(self, data):
            if self.cell is not None: self.cell += data
    parser = Cells()
    parser.feed(text())
    parser.close()
    rows = [row[2:4] for row in parser.rows if row]
for row in rows:
    print(' '.join(cell.encode().hex() or '-' for cell in row))
)";

std::string LowerHex(std::string_view bytes) {
    std::string hex = UpperHex(bytes);
    for (char& c : hex)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The dash matches what the reader script prints for an empty cell, so a line always has two
    // words.
    return hex.empty() ? "-" : hex;
}

class HostileCertificateNames : public test::PosixStoreFixture {
protected:
    // Only the subject is set, yet the tests expect the same text for the issuer, so they rely on
    // MakeCertPem using the subject for both.
    HostileCertificateNames() {
        for (std::size_t i = 0; i < Cases().size(); ++i) {
            test::CertSpec recipe;
            recipe.subject = Cases()[i].name;
            // Two digits keep byte order and case order the same for up to 100 cases; without the
            // zero, "10.pem" would come before "2.pem".
            const std::string name = (i < 10 ? "0" : "") + std::to_string(i) + ".pem";
            WriteFile(StoreDir() / name, MakeCertPem(recipe));
        }
    }

    static const std::vector<NameCase>& Cases() { return HostileNameCases(); }

    // The reader's lines.
    std::vector<std::string> ReadBack(const char* kind, const fs::path& path) {
        WriteFile(temp / "reader.py", kReader);
        // The single quotes protect spaces in the paths, but a path that itself contains a single
        // quote would break the command.
        const std::string command =
            "python3 '" + (temp / "reader.py").string() + "' " + kind + " '" + path.string() + "'";
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) {
            ADD_FAILURE() << "cannot run python3";
            return {};
        }
        std::string output;
        char buffer[4096];
        // Reads to the end before closing the pipe, so the script can write all its output without
        // being stopped half way.
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, got);
        // A failed assert or a strict UTF-8 decoding error in the script ends it with a non-zero
        // status, which is how a malformed output file is reported.
        EXPECT_EQ(::pclose(pipe), 0) << kind;
        std::vector<std::string> lines;
        std::istringstream stream(output);
        for (std::string line; std::getline(stream, line);)
            lines.push_back(line);
        return lines;
    }

    // Each row's subject and issuer as the reader prints them, from what a format keeps.
    void ExpectReadBack(const char* kind, const fs::path& path,
                        const std::function<std::string(const std::string&)>& kept) {
        const auto lines = ReadBack(kind, path);
        // The counts must agree before the lines are compared by index. Being fatal, it leaves
        // this helper, not the calling test.
        ASSERT_EQ(lines.size(), Cases().size()) << kind;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // One text serves for both columns, since subject and issuer have the same name.
            // Comparing hex keeps line breaks and separators in a name from disturbing the line
            // format.
            const std::string cell = LowerHex(kept(Cases()[i].shown));
            EXPECT_EQ(lines[i], cell + " " + cell) << kind << ": " << Cases()[i].label;
        }
    }

    static bool HavePython() { return std::system("command -v python3 >/dev/null 2>&1") == 0; }
};

TEST_F(HostileCertificateNames, RowsHoldTheConvertedTextsWithinTheCut) {
    const auto certificates = ReadStore();
    ASSERT_EQ(certificates.size(), Cases().size());
    for (std::size_t i = 0; i < certificates.size(); ++i) {
        const NameCase& c = Cases()[i];
        // Compares an optional with a string, so a name that is missing altogether fails here too.
        EXPECT_EQ(certificates[i].subjectName, c.shown) << c.label;
        EXPECT_EQ(certificates[i].issuerName, c.shown) << c.label;
        EXPECT_LE(certificates[i].subjectName.value_or("").size(), kMaxNameBytes) << c.label;
    }
}

TEST_F(HostileCertificateNames, ListPrintsOneLineOfSixFieldsPerCertificate) {
    PosixStoreServices services(config);
    std::ostringstream out, err;
    ASSERT_EQ(RunListCommand(services, out, err), 0);
    EXPECT_EQ(err.str(), "");
    for (const char c : out.str()) {
        const auto byte = static_cast<unsigned char>(c);
        // Tab and newline are the only control bytes allowed, and DEL is refused. The byte is
        // unsigned so that UTF-8 bytes of 0x80 and above count as text.
        EXPECT_TRUE(byte >= 0x20 ? byte != 0x7F : c == '\t' || c == '\n') << int{byte};
    }
    // The byte check above has already run, so a machine without Python skips only the reading
    // back.
    if (!HavePython())
        GTEST_SKIP() << "python3 is not installed";
    WriteFile(temp / "list.txt", out.str());
    ExpectReadBack("list", temp / "list.txt", ListField);
}

TEST_F(HostileCertificateNames, EveryReportReadsBackAsTheRowTexts) {
    if (!HavePython())
        GTEST_SKIP() << "python3 is not installed";
    PosixStoreServices services(config);
    // Makes the cut for one format. CutUtf8 is given that format's cell limit in bytes, and npos,
    // used for CSV, leaves the text whole.
    const auto keep = [](std::size_t bytes) {
        return [bytes](const std::string& text) { return std::string(CutUtf8(text, bytes)); };
    };
    const struct {
        const char* format;
        std::size_t cellBytes;
    } formats[] = {{"html", kHtmlCellBytes},
                   {"xml", kXmlCellBytes},
                   {"csv", std::string::npos},
                   {"txt", kTextCellBytes}};
    for (const auto& f : formats) {
        const fs::path path = temp / (std::string("report.") + f.format);
        ReportCommandOptions options;
        options.bannerFolder = (temp / "banner").string();
        std::ostringstream out, err;
        ASSERT_EQ(RunReportCommand(services, path.string(), f.format, out, err, options), 0)
            << err.str();
        ExpectReadBack(f.format, path, keep(f.cellBytes));
    }
}

// Many files: read at the speed of the file system, and a certificate that several files
// hold listed once, from the first of them.
class HostileStoreFiles : public test::PosixStoreFixture {};

TEST_F(HostileStoreFiles, HundredThousandFilesHalfOfThemCopies) {
    constexpr int kFiles = 100'000;
    constexpr int kDistinct = kFiles / 2;
    test::CertSpec recipe = CertNamed("File 000000");
    // A separate issuer leaves "File 000000" in the certificate once, so the search below finds
    // the subject and not an issuer of the same name.
    recipe.issuer = test::NameSpec{{"CN", V_ASN1_UTF8STRING, "Bulk Issuer"}};
    std::string der = MakeCertDer(recipe);
    const std::size_t name = der.find("File 000000");
    ASSERT_NE(name, std::string::npos);
    fs::create_directories(StoreDir());
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFiles; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "%06d", i % kDistinct);
        // Overwrites the six digits after "File " in the finished DER, which avoids making a key
        // and a signature per file. The lengths stay right because the number keeps its width. The
        // signature no longer fits, so the test relies on the listing not checking it.
        der.replace(name + 5, 6, number);
        // The contents repeat after 50,000 files but the file names do not: 050007 holds the same
        // bytes as 000007.
        std::snprintf(number, sizeof number, "%06d", i);
        const UniqueFd file(
            ::open((StoreDir() / number).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644));
        ASSERT_EQ(::write(file.get(), der.data(), der.size()), static_cast<ssize_t>(der.size()));
    }
    const Seconds writing = std::chrono::steady_clock::now() - start;

    const auto listing = ReadWithin(config, 60s);
    ASSERT_TRUE(listing);
    std::printf("100,000 files: written in %.2f s, listed in %.2f s\n", writing.count(),
                listing->elapsed.count());
    ASSERT_EQ(listing->certificates.size(), static_cast<std::size_t>(kDistinct));
    // The copies have the higher numbers, so each row must name the lower-numbered file, and the
    // rows must follow the file names.
    for (int i = 0; i < kDistinct; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "%06d", i);
        const StoreCertificate& certificate = listing->certificates[i];
        // Fatal on purpose in a loop of this size: one wrong row at the front would otherwise
        // report up to 50,000 failures.
        ASSERT_EQ(certificate.subjectName, "File " + std::string(number));
        ASSERT_EQ(certificate.issuerName, "Bulk Issuer");
        ASSERT_EQ(certificate.location.path, (StoreDir() / number).string());
    }
}

// Memory follows the file being read, not the store: issuer names are not kept from one
// certificate to the next when they are huge.
TEST_F(HostileStoreFiles, HugeIssuerNamesAreNotKept) {
    constexpr int kFiles = 16;
    const std::string huge((std::size_t{1} << 20) - 64, 'I'); // within what OpenSSL encodes
    for (int i = 0; i < kFiles; ++i) {
        test::CertSpec recipe = CertNamed("Subject " + std::to_string(i));
        // The number in front makes the 16 issuers differ, so sharing equal names could not keep
        // the memory low.
        recipe.issuer = test::NameSpec{{"CN", V_ASN1_UTF8STRING, std::to_string(i) + huge}};
        WriteFile(StoreDir() / (std::to_string(i) + ".der"), MakeCertDer(recipe));
    }
    const auto inUse = [] {
        const struct mallinfo2 heap = ::mallinfo2();
        // Adds the blocks that malloc maps on their own to those in its arenas; glibc may map
        // blocks of about a megabyte separately, and they would be missed otherwise.
        return heap.uordblks + heap.hblkhd;
    };
    const std::size_t before = inUse();
    PosixStoreServices services(config);
    const auto store = services.OpenSystemStore("CA");
    StoreCertificate certificate;
    int count = 0;
    while (store->EnumNext(certificate))
        ++count;
    EXPECT_EQ(count, kFiles);
    // Keeping all the issuer names would take about 16 MiB, and the bound is 8 MiB. The store and
    // its services are still alive here, so whatever they hold is counted.
    EXPECT_LT(inUse(), before + (std::size_t{kFiles / 2} << 20)); // while the store is open
}

class HostileStoreDelete : public test::PosixStoreFixture {
protected:
    // Opens the store anew on each call, so the certificate handed to Delete carries its present
    // place in the file and not one from before an earlier deletion.
    DeleteResult DeleteNamed(const std::string& subject) {
        PosixStoreServices services(config);
        const auto store = services.OpenSystemStore("CA");
        StoreCertificate certificate;
        while (store->EnumNext(certificate)) {
            if (certificate.subjectName == subject)
                return store->Delete(certificate);
        }
        // Both the recorded failure and the returned NotFound make a missing certificate visible
        // to the caller.
        ADD_FAILURE() << "no certificate " << subject;
        return DeleteResult::NotFound;
    }
};

TEST_F(HostileStoreDelete, DeletingAroundAMalformedBlockKeepsItsBytes) {
    const std::string one = Pem("Valid One"), malformed = MalformedBlock(), two = Pem("Valid Two");
    const fs::path bundle = StoreDir() / "bundle.pem";
    WriteFile(bundle, one + malformed + two);
    // Takes the last block first and then the first one, so bytes are removed behind the malformed
    // block and in front of it.
    ASSERT_EQ(DeleteNamed("Valid Two"), DeleteResult::Deleted);
    EXPECT_EQ(test::ReadFile(bundle), one + malformed);
    ASSERT_EQ(DeleteNamed("Valid One"), DeleteResult::Deleted);
    // With no certificate left the file still stays, as it holds bytes that the store did not
    // list.
    EXPECT_EQ(test::ReadFile(bundle), malformed);
    EXPECT_TRUE(ReadStore().empty());
    EXPECT_EQ(FileNames(), std::vector<std::string>{"bundle.pem"});
}

} // namespace
} // namespace brackenfold
