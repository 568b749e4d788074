// An NSS database of generated certificates, listed by the program and by NSS's own tool:
//   bench_nss CERTS COUNT SCRATCH HOME BRACKENFOLD RUNS [--certutil CERTUTIL_RUNS]
// builds a database of the first COUNT certificates under CERTS (generate_corpus's files,
// taken by file name) with one certutil batch in SCRATCH, moves it to HOME/.pki/nssdb and
// checks that `BRACKENFOLD --list` shows every one of them, with HOME as the user's home and
// no system anchors. Then times --list RUNS times (and with --certutil, `certutil -L` of the
// same database CERTUTIL_RUNS times), output thrown away. Prints `FIGURE <key> <value>`
// lines: the count, the build's time and the medians, in milliseconds.
// SCRATCH is best on a memory file system: certutil adds each certificate in a transaction
// of its own, which on a disk waits for the disk every time.
#include "common/Median.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace brackenfold::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Mixed trust, so that every store the program fills from NSS gets rows: trusted issuers and
// peers for servers, mail and code, an issuer valid but not trusted, and no trust at all.
constexpr const char* kTrusts[] = {"C,,", "P,,", ",,", "c,,", ",C,", ",,P"};
// generate_corpus names every issuer so; no subject holds it.
constexpr std::string_view kIssuerField = "\tBenchmark Issuing CA";
constexpr const char* kDiscard = "/dev/null";

void Figure(const char* key, double value) {
    std::printf("FIGURE %s %.1f\n", key, value);
    std::fflush(stdout);
}

class SpawnActions {
public:
    SpawnActions() {
        if (posix_spawn_file_actions_init(&m_actions) != 0)
            throw std::runtime_error("posix_spawn_file_actions_init failed");
    }
    // Destroying an initialised object cannot fail.
    ~SpawnActions() { (void)posix_spawn_file_actions_destroy(&m_actions); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;

    void Open(int fd, const std::string& path) {
        if (posix_spawn_file_actions_addopen(&m_actions, fd, path.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644) != 0)
            throw std::runtime_error("posix_spawn_file_actions_addopen failed for " + path);
    }
    const posix_spawn_file_actions_t* Get() const { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions{};
};

// Runs args[0], looked up in PATH unless it holds a slash, with its output to outPath and
// its error output to the terminal or, when quiet, thrown away; its wall time. Throws unless
// it exits 0.
double Run(const std::vector<std::string>& args, const std::string& outPath, bool quiet) {
    std::vector<char*> argv;
    for (const auto& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    SpawnActions actions;
    actions.Open(STDOUT_FILENO, outPath);
    if (quiet)
        actions.Open(STDERR_FILENO, kDiscard);
    const auto start = Clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], actions.Get(), nullptr, argv.data(), environ);
    if (spawned != 0)
        throw std::runtime_error("cannot run " + args[0] + ": " + std::strerror(spawned));
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        throw std::runtime_error("waitpid failed for " + args[0]);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(args[0] + " " + args[1] + " failed (wait status " +
                                 std::to_string(status) + ")");
    return ms;
}

// The first count certificate files under root by file name: the same certificates for a
// smaller count, whichever store folder they are in.
std::vector<fs::path> FirstCertificates(const fs::path& root, std::size_t count) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file())
            files.push_back(entry.path());
    }
    if (files.size() < count)
        throw std::runtime_error(root.string() + " holds only " + std::to_string(files.size()) +
                                 " certificates");
    std::sort(files.begin(), files.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
    files.resize(count);
    return files;
}

void WriteBatch(const fs::path& batch, const std::vector<fs::path>& certificates) {
    std::ofstream out(batch);
    for (std::size_t i = 0; i < certificates.size(); ++i) {
        const std::string path = certificates[i].string();
        if (path.find('"') != std::string::npos)
            throw std::runtime_error("a batch line cannot quote " + path);
        out << "-A -n bench-" << i << " -t " << kTrusts[i % std::size(kTrusts)] << " -a -i \""
            << path << "\"\n";
    }
    if (!out.flush())
        throw std::runtime_error("cannot write " + batch.string());
}

void ExecuteSql(const fs::path& database, const char* sql) {
    sqlite3* opened = nullptr;
    const int status = sqlite3_open_v2(database.c_str(), &opened, SQLITE_OPEN_READWRITE, nullptr);
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> handle(opened, sqlite3_close);
    if (status != SQLITE_OK)
        throw std::runtime_error("cannot open " + database.string() + ": " +
                                 sqlite3_errstr(status));
    char* message = nullptr;
    if (sqlite3_exec(handle.get(), sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message != nullptr ? message : "unknown error";
        sqlite3_free(message);
        throw std::runtime_error(std::string(sql) + ": " + text);
    }
    if (sqlite3_close(handle.release()) != SQLITE_OK)
        throw std::runtime_error("cannot close " + database.string());
}

// certutil looks up every certificate it adds by issuer and serial number, and NSS indexes
// the issuer alone: with one issuer for all, each addition reads all the earlier ones. An
// index of both makes the build linear; it is dropped before anything is measured, which
// leaves NSS's own layout.
constexpr const char* kAddBuildIndex = "CREATE INDEX bench_issuer_serial ON nssPublic (a81, a82);";
constexpr const char* kDropBuildIndex = "DROP INDEX bench_issuer_serial;";

// Builds the database in scratch and moves it to nssdb; the build's time.
double BuildDatabase(const std::vector<fs::path>& certificates, const fs::path& scratch,
                     const fs::path& nssdb) {
    const fs::path building = scratch / "nssdb";
    const fs::path batch = scratch / "batch.txt";
    fs::remove_all(building);
    fs::create_directories(building);
    WriteBatch(batch, certificates);
    const std::string database = "sql:" + building.string();
    const auto start = Clock::now();
    Run({"certutil", "-N", "-d", database, "--empty-password"}, kDiscard, false);
    ExecuteSql(building / "cert9.db", kAddBuildIndex);
    Run({"certutil", "-B", "-i", batch.string(), "-d", database}, kDiscard, false);
    ExecuteSql(building / "cert9.db", kDropBuildIndex);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    fs::create_directories(nssdb.parent_path());
    fs::copy(building, nssdb, fs::copy_options::recursive);
    fs::remove_all(building);
    fs::remove(batch);
    return ms;
}

void SetVariable(const char* name, const std::string& value) {
    if (setenv(name, value.c_str(), 1) != 0)
        throw std::runtime_error(std::string("setenv ") + name + " failed");
}

// The program reads home's NSS database and nothing of the machine's: no store folders, no
// system anchors and so no p11-kit.
void UseHome(const fs::path& home) {
    SetVariable("HOME", home.string());
    SetVariable("XDG_DATA_HOME", (home / ".local/share").string());
    SetVariable("XDG_CONFIG_HOME", (home / ".config").string());
    SetVariable("SSL_CERT_FILE", "/nonexistent");
    SetVariable("SSL_CERT_DIR", "/nonexistent");
}

std::size_t ListedCertificates(const std::string& program, const fs::path& listing) {
    Run({program, "--list"}, listing.string(), false);
    std::ifstream lines(listing);
    std::size_t listed = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.find(kIssuerField) != std::string::npos)
            ++listed;
    }
    fs::remove(listing);
    return listed;
}

double MedianRunMs(const std::vector<std::string>& args, int runs) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(Run(args, kDiscard, true));
    return Median(std::move(times));
}

struct Options {
    fs::path certificates;
    std::size_t count = 0;
    fs::path scratch;
    fs::path home;
    std::string program;
    int runs = 1;
    int certutilRuns = 0;
};

int Bench(const Options& options) {
    const auto certificates = FirstCertificates(options.certificates, options.count);
    const fs::path nssdb = options.home / ".pki" / "nssdb";
    Figure("certificates", static_cast<double>(options.count));
    Figure("build_ms", BuildDatabase(certificates, options.scratch, nssdb));
    UseHome(options.home);
    const std::size_t listed = ListedCertificates(options.program, options.home / "list.txt");
    if (listed != options.count) {
        std::fprintf(stderr, "bench_nss: --list shows %zu of the database's %zu certificates\n",
                     listed, options.count);
        return 1;
    }
    // No run needs to warm the file cache: the build and the check above read everything
    // either side reads.
    Figure("list_ms", MedianRunMs({options.program, "--list"}, options.runs));
    if (options.certutilRuns > 0)
        Figure("certutil_ms", MedianRunMs({"certutil", "-L", "-d", "sql:" + nssdb.string()},
                                          options.certutilRuns));
    return 0;
}

} // namespace
} // namespace brackenfold::bench

int main(int argc, char** argv) {
    const bool certutil = argc == 9 && std::string_view(argv[7]) == "--certutil";
    if (argc != 7 && !certutil) {
        std::fprintf(stderr,
                     "usage: %s CERTS COUNT SCRATCH HOME BRACKENFOLD RUNS [--certutil RUNS]\n",
                     argv[0]);
        return 2;
    }
    brackenfold::bench::Options options;
    options.count = static_cast<std::size_t>(std::max(1, std::atoi(argv[2])));
    options.program = argv[5];
    options.runs = std::max(1, std::atoi(argv[6]));
    options.certutilRuns = certutil ? std::max(1, std::atoi(argv[8])) : 0;
    try {
        // The program passes over a relative home, as it must for the user's.
        options.certificates = std::filesystem::absolute(argv[1]);
        options.scratch = std::filesystem::absolute(argv[3]);
        options.home = std::filesystem::absolute(argv[4]);
        return brackenfold::bench::Bench(options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_nss: %s\n", error.what());
        return 1;
    }
}
