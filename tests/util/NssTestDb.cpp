/*
 * Creates and fills NSS certificate databases for tests by running the certutil program. The
 * constructor writes a password file and makes the database; the other methods build an argument
 * list and pass it to Certutil, which adds the database and password options and starts the
 * process through RunProgram. Helper files lie beside the database directory, named after it.
 * Failures are reported to GoogleTest rather than thrown.
 */
#include "util/NssTestDb.h"

#include "util/TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <regex>
#include <sstream>

namespace brackenfold::test {

namespace fs = std::filesystem;

// argv must hold at least the program name, which is looked up in PATH. The result is stdout and
// stderr together; status may be null.
std::string RunProgram(const std::vector<std::string>& argv, int* status) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        ADD_FAILURE() << "pipe failed";
        return {};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::dup2(pipeFds[1], STDERR_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        std::vector<char*> args;
        for (const auto& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    std::string output;
    std::array<char, 4096> buffer{};
    ssize_t got;
    // The read ends only when every copy of the write end is closed, which is why the parent
    // closed its own first. Reading comes before waitpid, as a child with more output than the
    // pipe holds would never exit.
    while ((got = ::read(pipeFds[0], buffer.data(), buffer.size())) > 0)
        output.append(buffer.data(), static_cast<std::size_t>(got));
    ::close(pipeFds[0]);
    int wait = 0;
    ::waitpid(child, &wait, 0);
    // -1 stands for a child ended by a signal; 127 also results when the program could not be
    // started.
    const int exitStatus = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    if (status)
        *status = exitStatus;
    return output;
}

NssTestDb::NssTestDb(fs::path directory, std::string password) : m_directory(std::move(directory)) {
    fs::create_directories(m_directory);
    m_passwordFile = m_directory.parent_path() / (m_directory.filename().string() + ".pw");
    WriteFile(m_passwordFile, password + "\n");
    // The password file must exist by now, because Certutil passes it with -f.
    Certutil(password.empty() ? std::vector<std::string>{"-N", "--empty-password"}
                              : std::vector<std::string>{"-N"});
}

std::string NssTestDb::DbArg() const {
    return "sql:" + m_directory.string();
}

std::string NssTestDb::Certutil(const std::vector<std::string>& arguments, int* status) {
    std::vector<std::string> argv{"certutil", "-d", DbArg(), "-f", m_passwordFile.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    int exitStatus = 0;
    std::string output = RunProgram(argv, &exitStatus);
    // A caller that passes status judges the exit code itself; without it, a nonzero code fails
    // the test.
    if (status)
        *status = exitStatus;
    else if (exitStatus != 0)
        ADD_FAILURE() << "certutil failed (" << exitStatus << "): " << output;
    return output;
}

void NssTestDb::AddCertificate(const std::string& nickname, const std::string& certificate,
                               const std::string& trust) {
    const fs::path file = m_directory.parent_path() / (m_directory.filename().string() + ".in");
    WriteFile(file, certificate);
    // certutil expects binary DER unless -a announces PEM text.
    const bool pem = certificate.find("-----BEGIN") != std::string::npos;
    std::vector<std::string> args{"-A", "-n", nickname, "-t", trust, "-i", file.string()};
    if (pem)
        args.push_back("-a");
    Certutil(args);
    fs::remove(file);
}

void NssTestDb::AddSelfSignedWithKey(const std::string& nickname, const std::string& commonName,
                                     const std::string& trust) {
    const fs::path noise = m_directory.parent_path() / (m_directory.filename().string() + ".noise");
    // Given with -z as seed data for the key, so that certutil does not ask for random keystrokes.
    WriteFile(noise, std::string(64, 'n') + nickname);
    Certutil({"-S", "-x", "-n", nickname, "-s", "CN=" + commonName, "-t", trust, "-k", "ec", "-q",
              "nistp256", "-z", noise.string(), "-v", "120"});
    fs::remove(noise);
}

std::string NssTestDb::List() {
    return Certutil({"-L"});
}

std::vector<std::string> NssTestDb::Nicknames() {
    // certutil -L: four header lines, then "<nickname><spaces><trust>" per certificate.
    static const std::regex entry(R"(^(.*\S)\s+\S+\s*$)");
    std::vector<std::string> names;
    std::istringstream lines(List());
    std::string line;
    for (int header = 0; header < 4 && std::getline(lines, line); ++header) {
    }
    std::smatch match;
    while (std::getline(lines, line)) {
        // The greedy group runs up to the last column, so names may contain spaces: "My CA
        // CT,C,C" gives "My CA". Blank lines do not match.
        if (std::regex_match(line, match, entry))
            names.push_back(match[1]);
    }
    return names;
}

} // namespace brackenfold::test
