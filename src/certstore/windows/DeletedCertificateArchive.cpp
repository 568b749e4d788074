#include "certstore/windows/DeletedCertificateArchive.h"

#include "certstore/CertificateFileName.h"
#include "certstore/der/PemText.h"
#include "common/WideText.h"

// windows.h first: the headers below build on its types.
#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <filesystem>
#include <random>

namespace brackenfold {

namespace {

namespace fs = std::filesystem;

constexpr const wchar_t* kProgramFolder = L"Brackenfold";
constexpr const wchar_t* kArchiveFolder = L"Deleted certificates";
// Tries for a free name in the archive folder: "name.pem", "name (2).pem" ...
constexpr int kMaxNameTries = 1000;

// Creates the file, failing if it exists, and writes it through to the disk.
bool WriteNewFile(const fs::path& path, const std::string& text) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok =
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
        written == text.size() && FlushFileBuffers(file);
    CloseHandle(file);
    if (!ok)
        DeleteFileW(path.c_str());
    return ok;
}

// A new folder of its own in the temporary folder, so that the file moved to the Recycle
// Bin has exactly the certificate's name.
std::optional<fs::path> NewTemporaryFolder() {
    std::error_code error;
    const fs::path temporary = fs::temp_directory_path(error);
    if (error)
        return std::nullopt;
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const fs::path folder = temporary / (L"brackenfold-" + std::to_wstring(random()));
        if (CreateDirectoryW(folder.c_str(), nullptr))
            return folder;
    }
    return std::nullopt;
}

// The shell moves a file to the Recycle Bin when it "deletes" it with undo allowed.
bool MoveToRecycleBin(const fs::path& file) {
    std::wstring from = file.wstring();
    from.push_back(L'\0'); // the list of files ends with an empty one
    SHFILEOPSTRUCTW operation{};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    operation.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
    return SHFileOperationW(&operation) == 0 && !operation.fAnyOperationsAborted &&
           GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES;
}

bool ToRecycleBin(const fs::path& name, const std::string& pem) {
    const auto folder = NewTemporaryFolder();
    if (!folder)
        return false;
    const fs::path file = *folder / name;
    const bool moved = WriteNewFile(file, pem) && MoveToRecycleBin(file);
    DeleteFileW(file.c_str());
    RemoveDirectoryW(folder->c_str());
    return moved;
}

std::optional<fs::path> ArchiveFolder() {
    PWSTR local = nullptr;
    if (FAILED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local)))
        return std::nullopt;
    fs::path folder = fs::path(local) / kProgramFolder / kArchiveFolder;
    CoTaskMemFree(local);
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        return std::nullopt;
    return folder;
}

bool ToArchiveFolder(const fs::path& name, const std::string& pem) {
    const auto folder = ArchiveFolder();
    if (!folder)
        return false;
    for (int attempt = 1; attempt <= kMaxNameTries; ++attempt) {
        fs::path file = *folder / name;
        if (attempt > 1)
            file.replace_filename(name.stem().wstring() + L" (" + std::to_wstring(attempt) + L")" +
                                  name.extension().wstring());
        if (WriteNewFile(file, pem))
            return true;
        if (GetLastError() != ERROR_FILE_EXISTS)
            return false;
    }
    return false;
}

} // namespace

bool ArchiveDeletedCertificate(const std::optional<std::string>& subjectName, ByteSpan der) {
    const fs::path name(Utf8ToWide(CutCertificateFileName(subjectName)));
    const std::string pem = PemCertificate(der);
    return ToRecycleBin(name, pem) || ToArchiveFolder(name, pem);
}

} // namespace brackenfold
