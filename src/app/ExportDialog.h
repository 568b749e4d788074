#pragma once

#include "certinfo/CertificateExport.h"

#include <functional>
#include <optional>
#include <string>

class wxWindow;

namespace brackenfold {

struct ExportFileChoice {
    std::string path;
    CertificateFileType type = CertificateFileType::Pem;
};

// The save dialog of the details window's Export command: PEM or DER by the chosen type,
// and the toolkit asks before a file is replaced; name is the file name it proposes. Tests
// replace it.
using ExportFileChooser =
    std::function<std::optional<ExportFileChoice>(wxWindow* owner, const std::string& name)>;
void SetExportFileChooser(ExportFileChooser chooser);
std::optional<ExportFileChoice> ChooseExportFile(wxWindow* owner, const std::string& name);

} // namespace brackenfold
