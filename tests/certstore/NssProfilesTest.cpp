/*
 * Lays out invented homes below a temporary folder and checks which database folders
 * FindNssDatabases returns for them, and in which order. MakeDatabase puts an empty file where a
 * database would be, a profiles.ini names folders, and the search starts from the NssSearchPlaces
 * it is handed. Whole lists are compared, so a folder too many, a duplicate or a wrong order fails
 * as surely as a missing one. Expected folders pass through fs::canonical first, because results
 * come back with symlinks resolved. Two tests change the working directory, which belongs to the
 * whole process, and put it back at their end.
 */
#include "certstore/posix/NssProfiles.h"

#include "util/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace brackenfold {
namespace {

namespace fs = std::filesystem;

// The literal's bytes, NULs included.
template <std::size_t N> std::string Bytes(const char (&text)[N]) {
    // N counts the terminating NUL the compiler adds, so one is taken off: "a\0b" has N = 4 and
    // gives 3 bytes. Building a string from the bare pointer would stop at the first NUL and lose
    // the junk the binary cases are about.
    return std::string(text, N - 1);
}

// A temporary home with its own data and config folders; the real home is never read.
class NssProfilesTest : public ::testing::Test {
protected:
    fs::path Home() const { return m_temp / "home"; }
    // The order is home, data, config, as in the brace lists further down; swapping two would
    // still compile, since all are paths.
    NssSearchPlaces Places() const { return {Home(), m_temp / "data", m_temp / "config"}; }

    // The lookup only asks whether the file is there, so an empty one stands for a database.
    static fs::path MakeDatabase(const fs::path& folder, const char* file = "cert9.db") {
        // Callers pass folders that do not exist yet, so this counts on WriteFile to create
        // missing parents. Passing "cert8.db" makes a folder that looks like a database but must
        // not be listed.
        test::WriteFile(folder / file, "");
        // Handing the folder back lets a test create a database and add it to its expected list in
        // one expression.
        return folder;
    }

    // Resolves symlinks in the expected folders, including any on the way to the temporary folder
    // itself. fs::canonical throws for a path that does not exist, so call this only once the
    // folders have been made.
    static std::vector<fs::path> Canonical(const std::vector<fs::path>& folders) {
        std::vector<fs::path> result;
        for (const auto& folder : folders)
            result.push_back(fs::canonical(folder));
        return result;
    }

    test::TempDir m_temp;
};

// The existence of ~/.pki/nssdb decides, not what it holds. In the third case it has only a
// cert8.db, and the good cert9.db in the data folder is still not used as a replacement, so
// nothing is found.
TEST_F(NssProfilesTest, SharedDatabaseIsTheHomeOneWhereThatFolderExists) {
    enum class Expect { None, Home, Data };
    const struct {
        const char* homeFile; // nullptr: no ~/.pki/nssdb at all
        const char* dataFile;
        Expect expect;
    } cases[] = {
        {"cert9.db", "cert9.db", Expect::Home},
        {nullptr, "cert9.db", Expect::Data},
        {"cert8.db", "cert9.db", Expect::None},
        {nullptr, "cert8.db", Expect::None},
    };
    for (const auto& c : cases) {
        // Each case needs a fresh tree: the home folder made for the first one would otherwise
        // still win in the second, which expects the data folder.
        test::TempDir temp;
        const NssSearchPlaces places{temp / "home", temp / "data", temp / "config"};
        const auto homeDb = places.home / ".pki" / "nssdb";
        const auto dataDb = places.dataHome / "pki" / "nssdb";
        if (c.homeFile)
            MakeDatabase(homeDb, c.homeFile);
        MakeDatabase(dataDb, c.dataFile);

        // Stays empty for Expect::None, so those cases demand that nothing is found.
        std::vector<fs::path> expected;
        if (c.expect == Expect::Home)
            expected.push_back(fs::canonical(homeDb));
        if (c.expect == Expect::Data)
            expected.push_back(fs::canonical(dataDb));
        EXPECT_EQ(FindNssDatabases(places), expected)
            << (c.homeFile ? c.homeFile : "no home folder") << " / " << c.dataFile;
    }
}

// Covers 22 folders: the shared database, then three in each of seven application folders.
TEST_F(NssProfilesTest, ListsSharedFirstThenEveryPlaceInOrderThenEachFileInItsOrder) {
    const auto places = Places();
    const fs::path folders[] = {
        Home() / ".mozilla/firefox",
        places.configHome / "mozilla/firefox",
        Home() / ".thunderbird",
        Home() / "snap/firefox/common/.mozilla/firefox",
        Home() / "snap/thunderbird/common/.thunderbird",
        Home() / ".var/app/org.mozilla.firefox/.mozilla/firefox",
        Home() / ".var/app/org.mozilla.Thunderbird/.thunderbird",
    };
    // Written in reverse so that an order taken from the file system or the names shows.
    std::vector<fs::path> expected{MakeDatabase(Home() / ".pki/nssdb")};
    for (const auto& folder : folders) {
        // The file starts with an install default, lists Profile1 before Profile0 and marks
        // Profile0 as default. The expected order is b, a, c: profile sections as they stand in
        // the file, whatever their number or Default key, and install defaults after them.
        test::WriteFile(folder / "profiles.ini", "[Install4F96D1932A9F858E]\nDefault=c\n"
                                                 "[Profile1]\nPath=b\n"
                                                 "[Profile0]\nPath=a\nDefault=1\n"
                                                 "[General]\nStartWithLastProfile=1\n");
        for (const char* name : {"b", "a", "c"})
            expected.push_back(MakeDatabase(folder / name));
    }
    EXPECT_EQ(FindNssDatabases(places), Canonical(expected));
}

TEST_F(NssProfilesTest, ReadsEachProfilesIniEntryTheWayTheApplicationDoes) {
    const auto firefox = Home() / ".mozilla/firefox";
    const auto outside = m_temp / "outside";
    for (const char* name : {"a", "b", "c"})
        MakeDatabase(firefox / name);
    // Has a database only in the older format, for the case that must pass over a profile without
    // cert9.db.
    MakeDatabase(firefox / "old", "cert8.db");
    MakeDatabase(outside);
    // A real database that no case may report. It turns up if a commented-out Path is read, or if
    // a path is cut at its NUL: "ghost\0junk" would then become "ghost".
    MakeDatabase(firefox / "ghost");
    test::WriteFile(firefox / "file", "");
    // The two links point at each other, so resolving either one fails. The lookup has to skip
    // such a profile and go on to the next instead of throwing.
    fs::create_symlink("loop2", firefox / "loop1");
    fs::create_symlink("loop1", firefox / "loop2");

    // "@" stands for the absolute folder outside the profiles folder.
    const struct {
        const char* name;
        std::string ini;
        std::vector<std::string> expected;
    } cases[] = {
        {"relative", "[Profile0]\nIsRelative=1\nPath=a\n", {"a"}},
        {"absolute", "[Profile0]\nIsRelative=0\nPath=@\n", {"@"}},
        {"no flag, relative", "[Profile0]\nPath=a\n", {"a"}},
        {"no flag, absolute", "[Profile0]\nPath=@\n", {"@"}},
        {"absolute flag on a relative path", "[Profile0]\nIsRelative=0\nPath=a\n", {}},
        {"install default not in a profile",
         "[Profile0]\nPath=a\n[Install1]\nDefault=b\nLocked=1\n[Install2]\nDefault=@\n",
         {"a", "b", "@"}},
        {"install default already listed", "[Install1]\nDefault=a\n[Profile0]\nPath=a\n", {"a"}},
        {"CRLF", "[Profile0]\r\nIsRelative=1\r\nPath=a\r\n[Profile1]\r\nPath=b\r\n", {"a", "b"}},
        {"BOM", "\xEF\xBB\xBF[Profile0]\nPath=a\n", {"a"}},
        {"spaces", "  [ Profile0 ]  \n  Path  =  a  \n\tIsRelative = 1\n", {"a"}},
        {"comments", "; [Profile9]\n[Profile0]\n# Path=ghost\n;Path=ghost\nPath=a\n", {"a"}},
        {"junk lines", "junk\n[Profile0\n=\n[Profile0]\nno equals here\n]]\nPath=a\n", {"a"}},
        {"key before any section", "Path=a\n[Profile0]\nPath=b\n", {"b"}},
        {"not a profile section", "[General]\nPath=a\n[Profile0]\nPath=b\n", {"b"}},
        {"missing path", "[Profile0]\nIsRelative=1\nName=x\n[Profile1]\nPath=b\n", {"b"}},
        {"empty path", "[Profile0]\nPath=\n[Profile1]\nPath=b\n", {"b"}},
        {"no cert9.db", "[Profile0]\nPath=old\n[Profile1]\nPath=b\n", {"b"}},
        {"path to nowhere", "[Profile0]\nPath=missing\n[Profile1]\nPath=/no/such\n", {}},
        {"path to a file", "[Profile0]\nPath=file\n[Profile1]\nPath=c\n", {"c"}},
        {"symlink loop", "[Profile0]\nPath=loop1\n[Profile1]\nPath=c\n", {"c"}},
        {"NUL in a path", Bytes("[Profile0]\nPath=ghost\0junk\n[Profile1]\nPath=c\n"), {"c"}},
        {"binary junk", Bytes("\x00\xff\xfe[\x01\n=\x80]\0\0Path\n\xc3("), {}},
        {"empty file", "", {}},
    };
    // Nothing may be looked up from the working directory, which here holds the profiles.
    const auto previous = fs::current_path();
    // With this working directory a bare "a" would resolve to a real database. That gives the case
    // with IsRelative=0 and Path=a its force: it expects an empty list, which a lookup relative to
    // the working directory would not give.
    fs::current_path(firefox);
    for (const auto& c : cases) {
        std::string ini = c.ini;
        // Puts the absolute path in for each "@". The loop ends only because the temporary path
        // holds no "@" of its own.
        for (auto at = ini.find('@'); at != std::string::npos; at = ini.find('@'))
            ini.replace(at, 1, outside.string());
        test::WriteFile(firefox / "profiles.ini", ini);

        std::vector<fs::path> expected;
        // The same "@" stands for the outside folder here; other names lie in the profiles folder.
        for (const auto& name : c.expected)
            expected.push_back(name == "@" ? outside : firefox / name);
        EXPECT_EQ(FindNssDatabases(Places()), Canonical(expected)) << c.name;
    }
    // Later tests run in the same process, and the folder is removed with the fixture. The loop
    // uses EXPECT rather than ASSERT, so a failed case still gets here.
    fs::current_path(previous);
}

// Folder a is named three ways (a, alias, ./a/) and b is reached from both applications and as the
// shared database. The shared one is looked at first, so the result is b, a, c, with b not
// repeated at its later places.
TEST_F(NssProfilesTest, EachDatabaseOnceWhereItWasFirstFound) {
    const auto firefox = Home() / ".mozilla/firefox";
    const auto thunderbird = Home() / ".thunderbird";
    const auto a = MakeDatabase(firefox / "a");
    const auto b = MakeDatabase(firefox / "b");
    const auto c = MakeDatabase(thunderbird / "c");
    fs::create_symlink("a", firefox / "alias");
    test::WriteFile(firefox / "profiles.ini", "[Profile0]\nPath=a\n[Profile1]\nPath=alias\n"
                                              "[Profile2]\nPath=./a/\n[Profile3]\nPath=b\n");
    // An absolute path without IsRelative, leading from the Thunderbird list into the Firefox
    // folder.
    test::WriteFile(thunderbird / "profiles.ini",
                    "[Profile0]\nPath=" + b.string() + "\n[Profile1]\nPath=c\n");
    // The snap folder is a symlink to the plain one, as a migration leaves it.
    fs::create_directories(Home() / "snap/firefox/common/.mozilla");
    fs::create_directory_symlink(firefox, Home() / "snap/firefox/common/.mozilla/firefox");
    // A shared database that is a symlink to a profile is still listed first.
    fs::create_directories(Home() / ".pki");
    fs::create_directory_symlink(b, Home() / ".pki/nssdb");

    EXPECT_EQ(FindNssDatabases(Places()), Canonical({b, a, c}));
}

TEST_F(NssProfilesTest, PlacesThatAreNotFoldersOrFilesAreSkippedWithoutHanging) {
    const auto firefox = Home() / ".mozilla/firefox";
    MakeDatabase(firefox / "a");
    // A FIFO as profiles.ini would block a reader that opened it blindly.
    fs::create_directories(Home() / ".thunderbird");
    ASSERT_EQ(::mkfifo((Home() / ".thunderbird/profiles.ini").c_str(), 0600), 0);
    fs::create_directories(Home() / "snap/firefox/common/.mozilla");
    // A link to its own name, so it can never be resolved; the shared database folder gets the
    // same treatment below.
    fs::create_symlink("firefox", Home() / "snap/firefox/common/.mozilla/firefox");
    fs::create_directories(Home() / ".pki");
    fs::create_symlink("nssdb", Home() / ".pki/nssdb");
    // Here profiles.ini is a folder: it exists under the right name but cannot be read as a file.
    fs::create_directories(Home() / "snap/thunderbird/common/.thunderbird/profiles.ini");
    test::WriteFile(firefox / "profiles.ini", "[Profile0]\nPath=a\n");

    // The one ordinary profile must still be found among all the places that fail.
    EXPECT_EQ(FindNssDatabases(Places()), Canonical({firefox / "a"}));
}

// Each folder tells of a different mistake: b of a line cut at the limit and taken as whole, bc
// and d of reading beyond it. Only a may be listed.
TEST_F(NssProfilesTest, ReadsOnlyTheHeadOfAHugeFileAndNoLineCutInTwo) {
    const auto firefox = Home() / ".mozilla/firefox";
    for (const char* name : {"a", "b", "bc", "d"})
        MakeDatabase(firefox / name);
    // Has to equal the limit of the reader under test, or the cut no longer falls inside the Path
    // line.
    constexpr std::size_t kLimit = 1024 * 1024;
    std::string ini = "[Profile0]\nPath=a\n";
    const std::string cutLine = "[Profile1]\nPath=bc\n";
    // The limit falls right after "Path=b", which names another database.
    const std::size_t cutAt = kLimit - std::string_view("[Profile1]\nPath=b").size();
    // A filler line is 2 + 97 + 1 = 100 bytes. The loop stops with 1 to 100 bytes to go, so the
    // count in the next statement lies between 0 and 99 and cannot wrap around.
    while (ini.size() + 100 < cutAt)
        ini += "; " + std::string(97, 'x') + "\n";
    ini += std::string(cutAt - ini.size() - 1, ';') + "\n";
    ini += cutLine + "[Profile2]\nPath=d\n";
    // Checks the arithmetic: six bytes, "Path=b", lie before the limit and the "c" is the first
    // one after it.
    ASSERT_EQ(ini.substr(kLimit - 6, 7), "Path=bc");
    test::WriteFile(firefox / "profiles.ini", ini);

    EXPECT_EQ(FindNssDatabases(Places()), Canonical({firefox / "a"}));
}

TEST_F(NssProfilesTest, WithoutAHomeOnlyTheXdgFoldersAreSearched) {
    const auto shared = MakeDatabase(m_temp / "data/pki/nssdb");
    const auto profile = MakeDatabase(m_temp / "config/mozilla/firefox/p");
    test::WriteFile(m_temp / "config/mozilla/firefox/profiles.ini", "[Profile0]\nPath=p\n");
    // A home database reachable from the working directory must not be picked up either.
    MakeDatabase(Home() / ".pki/nssdb");
    const auto previous = fs::current_path();
    fs::current_path(m_temp.Path());

    // An empty home would turn ".pki/nssdb" into a relative path, and "home" is relative already.
    // From this working directory the second leads to a real database, so only a search that
    // ignores homes that are not absolute passes.
    for (const fs::path& home : {fs::path(), fs::path("home")}) {
        const NssSearchPlaces places{home, m_temp / "data", m_temp / "config"};
        EXPECT_EQ(FindNssDatabases(places), Canonical({shared, profile})) << home;
    }
    // With every place empty there is nowhere to look, and the result is an empty list, not an
    // error.
    EXPECT_TRUE(FindNssDatabases({}).empty());
    fs::current_path(previous);
}

} // namespace
} // namespace brackenfold
