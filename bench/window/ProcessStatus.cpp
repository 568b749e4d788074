/*
 * Looks up one field of the process's own status text, line by line.
 */
#include "ProcessStatus.h"

#include <fstream>
#include <sstream>
#include <string>

namespace brackenfold::bench {

long ReadStatusKb(std::string_view field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The colon must follow directly, so a field that is only a prefix of a longer name does
        // not match.
        if (!line.starts_with(field) || line.size() <= field.size() || line[field.size()] != ':')
            continue;
        std::istringstream value(line.substr(field.size() + 1));
        long kb = -1;
        value >> kb;
        return value ? kb : -1;
    }
    return -1;
}

} // namespace brackenfold::bench
