/*
 * Searches the catalogue from front to back; the pointer it returns leads into that constant
 * table, so it stays valid and is never freed.
 */
#include "certstore/CertStoreCatalog.h"

#include "certstore/TextCompare.h"

namespace brackenfold {

const CertStoreInfo* FindStoreByDisplayName(std::string_view text) {
    for (const auto& info : CertStoreCatalog) {
        if (EqualsNoCaseAscii(info.displayName, text))
            return &info;
    }
    return nullptr;
}

} // namespace brackenfold
