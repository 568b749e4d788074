/*
 * Flattens a store's sources into one file path per call to Next, holding the names of one
 * directory at a time.
 */
#include "certstore/posix/StoreWalk.h"

#include "certstore/posix/StoreFiles.h"

namespace brackenfold {

bool StoreWalk::Next(std::string& path, bool& readOnly) {
    while (true) {
        if (m_nextName < m_names.size()) {
            // m_nextSource already points past the directory being walked, hence the 1 taken off.
            const StoreSource& source = m_sources[m_nextSource - 1];
            path.assign(source.path).append("/").append(m_names[m_nextName++]);
            readOnly = source.readOnly;
            return true;
        }
        if (m_nextSource >= m_sources.size())
            return false;
        const StoreSource& source = m_sources[m_nextSource++];
        m_names.clear();
        m_nextName = 0;
        // An empty or unreadable directory yields no names, so the loop simply goes on to the next
        // source.
        if (source.isDirectory) {
            m_names = ListStoreFileNames(source.path);
        } else {
            path = source.path;
            readOnly = source.readOnly;
            return true;
        }
    }
}

} // namespace brackenfold
