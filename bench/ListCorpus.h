#pragma once

#include "controls/EnhancedListModel.h"

#include <string>
#include <vector>

namespace brackenfold::bench {

inline constexpr int kListRows = 100'000;

// A certificate list as a scan of a large store leaves it: the window's columns, names of
// authorities, hosts and people in mixed letter case with many repeats (some with the
// characters reports must escape), dates of 45 years, one row in twenty expired, in scan
// order. Built once per program.
struct ListCorpus {
    EnhancedListModel list;
    std::vector<std::string> subjects;
    std::vector<std::string> issueDates;
};

const ListCorpus& TheListCorpus();

} // namespace brackenfold::bench
