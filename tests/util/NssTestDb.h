#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace brackenfold::test {

// NSS databases made at test time with Debian's certutil (libnss3-tools). Every call fails
// the current test (ADD_FAILURE) when certutil fails, and returns its output.
class NssTestDb {
public:
    // Creates cert9.db and key4.db in directory (made if missing); an empty password makes
    // a database without a master password.
    explicit NssTestDb(std::filesystem::path directory, std::string password = "");

    const std::filesystem::path& Directory() const { return m_directory; }
    // "sql:<directory>", as certutil's -d wants it.
    std::string DbArg() const;

    // certutil -A: adds a certificate (PEM or DER bytes) with trust such as "C,,", "P,p,".
    void AddCertificate(const std::string& nickname, const std::string& certificate,
                        const std::string& trust);
    // certutil -S: a self-signed certificate with its private key in key4.db.
    void AddSelfSignedWithKey(const std::string& nickname, const std::string& commonName,
                              const std::string& trust = "u,u,u");
    // certutil -L: the listing, one line per certificate after the header.
    std::string List();
    // The nicknames certutil -L lists, in its order.
    std::vector<std::string> Nicknames();

    // Runs certutil with these arguments after "-d sql:<directory>" and the password file.
    std::string Certutil(const std::vector<std::string>& arguments, int* status = nullptr);

private:
    std::filesystem::path m_directory;
    std::filesystem::path m_passwordFile;
};

// Runs a program (found on PATH) with its arguments, without a shell, and returns what it
// wrote to standard output and standard error; status gets its exit status.
std::string RunProgram(const std::vector<std::string>& argv, int* status = nullptr);

} // namespace brackenfold::test
