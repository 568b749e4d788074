/*
 * Yields the certificates of a file held in memory. Start picks DER if the bytes begin with a
 * whole certificate and PEM otherwise, and Next then runs a small state machine that ends in Done.
 * The blocks it hands out are views into the file or into m_decoded, not copies.
 */
#include "certstore/posix/CertFileReader.h"

#include "certstore/der/Base64.h"
#include "certstore/der/PemBlocks.h"

#include <array>
#include <string_view>

namespace brackenfold {

namespace {

constexpr std::array<std::string_view, 3> kCertificateLabels{"CERTIFICATE", "TRUSTED CERTIFICATE",
                                                             "X509 CERTIFICATE"};

bool IsCertificateLabel(std::string_view label) {
    for (const auto known : kCertificateLabels) {
        if (label == known)
            return true;
    }
    return false;
}

std::string_view AsText(ByteSpan bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

} // namespace

void CertFileReader::Start(ByteSpan file) {
    m_file = file;
    m_position = 0;
    m_mode = Mode::Pem;
    if (const auto der = LeadingCertificate(file)) {
        m_mode = Mode::Der;
        // In DER mode the position holds the certificate's length, so bytes after it are ignored.
        m_position = der->size();
    }
}

void CertFileReader::StartPem(ByteSpan text) {
    m_file = text;
    m_position = 0;
    m_mode = Mode::Pem;
}

bool CertFileReader::Next(CertBlock& block) {
    switch (m_mode) {
    case Mode::Der:
        // Set before returning, so the second call reports the end.
        m_mode = Mode::Done;
        block.offset = 0;
        block.length = m_position;
        block.der = m_file.first(m_position);
        return true;
    case Mode::Pem:
        if (NextPem(block))
            return true;
        m_mode = Mode::Done;
        return false;
    case Mode::Done:
        break;
    }
    return false;
}

bool CertFileReader::NextPem(CertBlock& block) {
    const std::string_view text = AsText(m_file);
    PemBlock pem;
    // NextPemBlock moves m_position past the block before it is judged, so each continue goes on
    // with the block after it.
    while (NextPemBlock(text, m_position, pem)) {
        if (!IsCertificateLabel(pem.label) || !DecodeBase64(pem.body, m_decoded))
            continue;
        // Only the leading certificate is taken, which leaves out whatever follows it in the
        // decoded bytes.
        const auto der = LeadingCertificate(m_decoded);
        if (!der)
            continue;
        block.offset = pem.offset;
        block.length = pem.length;
        block.der = *der;
        return true;
    }
    return false;
}

} // namespace brackenfold
