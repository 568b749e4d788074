#include "certstore/posix/NssProfiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace brackenfold {

namespace {

namespace fs = std::filesystem;

// A real profiles.ini is a few hundred bytes; anything past this is not one worth reading.
constexpr std::size_t kMaxIniBytes = 1024 * 1024;
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kBlank = " \t\r";
constexpr std::string_view kDatabaseFile = "cert9.db";

enum class Base { Home, ConfigHome };

struct ProfilePlace {
    Base base;
    std::string_view folder;
};

// Firefox and Thunderbird, installed the usual way, then as snaps, then from Flatpak.
constexpr ProfilePlace kProfilePlaces[] = {
    {Base::Home, ".mozilla/firefox"},
    {Base::ConfigHome, "mozilla/firefox"},
    {Base::Home, ".thunderbird"},
    {Base::Home, "snap/firefox/common/.mozilla/firefox"},
    {Base::Home, "snap/thunderbird/common/.thunderbird"},
    {Base::Home, ".var/app/org.mozilla.firefox/.mozilla/firefox"},
    {Base::Home, ".var/app/org.mozilla.Thunderbird/.thunderbird"},
};

struct IniSection {
    std::string name;
    std::vector<std::pair<std::string, std::string>> keys;
};

bool IsSearchable(const fs::path& base) {
    return !base.empty() && base.is_absolute();
}

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(kBlank);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlank) - first + 1);
}

// Non-blocking, and only a regular file is read: a FIFO or device planted as profiles.ini
// must not hang the scan.
std::string ReadIniHead(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string text;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        // One byte more than kept tells whether the file goes on past the limit.
        text.resize(kMaxIniBytes + 1);
        std::size_t filled = 0;
        while (filled < text.size()) {
            const ssize_t got = ::read(fd, text.data() + filled, text.size() - filled);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            filled += static_cast<std::size_t>(got);
        }
        text.resize(filled);
    }
    if (::close(fd) != 0)
        return {};
    if (text.size() > kMaxIniBytes) {
        // A line cut at the limit could name a different folder than the file does.
        text.resize(kMaxIniBytes);
        const auto lastEnd = text.rfind('\n');
        text.resize(lastEnd == std::string::npos ? 0 : lastEnd + 1);
    }
    return text;
}

void ParseIniLine(std::string_view line, std::vector<IniSection>& sections) {
    if (line.empty() || line.front() == ';' || line.front() == '#')
        return;
    if (line.front() == '[') {
        const auto close = line.find(']');
        if (close != std::string_view::npos)
            sections.push_back({std::string(Trim(line.substr(1, close - 1))), {}});
        return;
    }
    const auto equals = line.find('=');
    if (equals == std::string_view::npos || sections.empty())
        return;
    sections.back().keys.emplace_back(std::string(Trim(line.substr(0, equals))),
                                      std::string(Trim(line.substr(equals + 1))));
}

std::vector<IniSection> ParseIni(std::string_view text) {
    if (text.starts_with(kUtf8Bom))
        text.remove_prefix(kUtf8Bom.size());
    std::vector<IniSection> sections;
    while (!text.empty()) {
        const auto end = text.find('\n');
        ParseIniLine(Trim(text.substr(0, end)), sections);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return sections;
}

std::optional<std::string_view> FindKey(const IniSection& section, std::string_view key) {
    std::optional<std::string_view> value;
    for (const auto& [name, text] : section.keys) {
        if (name == key)
            value = text;
    }
    return value;
}

// A NUL inside a value would cut the path short at the system call and name another folder.
std::optional<fs::path> ResolveProfilePath(const fs::path& folder, std::string_view value,
                                           std::optional<std::string_view> isRelative) {
    if (value.empty() || value.find('\0') != std::string_view::npos)
        return std::nullopt;
    const fs::path path(value);
    bool relative = path.is_relative();
    if (isRelative == "1")
        relative = true;
    else if (isRelative == "0")
        relative = false;
    if (relative)
        return folder / path;
    // An absolute flag on a relative path would make it depend on our working directory.
    if (path.is_relative())
        return std::nullopt;
    return path;
}

// [Profile] sections first, in file order; then the [Install] defaults, which usually repeat
// a profile already listed but may name one that no [Profile] section does.
std::vector<fs::path> ProfilesIn(const fs::path& folder) {
    const auto sections = ParseIni(ReadIniHead(folder / "profiles.ini"));
    std::vector<fs::path> profiles;
    for (const auto& section : sections) {
        const auto path = FindKey(section, "Path");
        if (!section.name.starts_with("Profile") || !path)
            continue;
        if (auto resolved = ResolveProfilePath(folder, *path, FindKey(section, "IsRelative")))
            profiles.push_back(std::move(*resolved));
    }
    for (const auto& section : sections) {
        const auto path = FindKey(section, "Default");
        if (!section.name.starts_with("Install") || !path)
            continue;
        if (auto resolved = ResolveProfilePath(folder, *path, std::nullopt))
            profiles.push_back(std::move(*resolved));
    }
    return profiles;
}

// Collects databases by their canonical path, so that a symlink, a snap folder or an absolute
// entry leading to a folder already listed adds nothing.
class DatabaseList {
public:
    void Add(const fs::path& folder) {
        std::error_code error;
        auto canonical = fs::canonical(folder, error);
        if (error || !fs::is_directory(canonical, error) || error)
            return;
        if (!fs::is_regular_file(canonical / kDatabaseFile, error) || error)
            return;
        if (m_seen.insert(canonical).second)
            m_found.push_back(std::move(canonical));
    }

    std::vector<fs::path> Take() { return std::move(m_found); }

private:
    std::vector<fs::path> m_found;
    std::set<fs::path> m_seen;
};

std::optional<fs::path> SharedDatabaseFolder(const NssSearchPlaces& places) {
    if (IsSearchable(places.home)) {
        const auto folder = places.home / ".pki" / "nssdb";
        std::error_code error;
        if (fs::is_directory(folder, error))
            return folder;
    }
    if (IsSearchable(places.dataHome))
        return places.dataHome / "pki" / "nssdb";
    return std::nullopt;
}

} // namespace

std::vector<fs::path> FindNssDatabases(const NssSearchPlaces& places) {
    DatabaseList databases;
    if (const auto shared = SharedDatabaseFolder(places))
        databases.Add(*shared);
    for (const auto& place : kProfilePlaces) {
        const fs::path& base = place.base == Base::Home ? places.home : places.configHome;
        if (!IsSearchable(base))
            continue;
        for (const auto& profile : ProfilesIn(base / place.folder))
            databases.Add(profile);
    }
    return databases.Take();
}

} // namespace brackenfold
