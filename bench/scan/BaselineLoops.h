#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace brackenfold::bench {

// The files of the corpus's stores, in the order a scan reads them.
std::vector<std::string> CorpusFiles(const std::filesystem::path& storesRoot);

// What each plain loop got through, so that no loop can be optimised away.
struct LoopResult {
    std::size_t certificates = 0;
    std::size_t bytes = 0;
};

// Reads every file with one read into a reused buffer.
LoopResult ReadEveryFile(const std::vector<std::string>& files);
// Reads, decodes PEM, walks the DER to the two names and the two times, decodes only those
// (d2i_X509_NAME, d2i_ASN1_TIME) and hashes the DER with SHA-256: what a lister must do.
LoopResult DecodeNamesAndDates(const std::vector<std::string>& files);
// Reads and decodes each certificate whole with PEM_read_bio_X509 / d2i_X509, then takes its
// names and dates and SHA-256 from the X509.
LoopResult DecodeWholeCertificates(const std::vector<std::string>& files);

} // namespace brackenfold::bench
