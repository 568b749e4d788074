#pragma once

// Control ids of the main window; the Scan button keeps id 1 so that Enter starts a scan.
namespace brackenfold::ids {
inline constexpr int kScanButton = 1;
inline constexpr int kReportButton = 21;
inline constexpr int kDeleteButton = 23;
inline constexpr int kCertList = 1006;
inline constexpr int kUserLine = 1007;
inline constexpr int kPlatformLine = 1008;
inline constexpr int kEnterpriseLink = 1011;
inline constexpr int kHelpLink = 1018;
inline constexpr int kAboutLink = 1019;
inline constexpr int kNewVersionLink = 1020;
inline constexpr int kBanner = 1023;
inline constexpr int kAboutCommand = 16;
inline constexpr int kDetailsCommand = 1030;
inline constexpr int kSearchField = 1031;
inline constexpr int kSearchCount = 1032;
// "Sort By" on the list's context menu: one command per visible column, from this one on.
inline constexpr int kSortByFirstCommand = 1040;
} // namespace brackenfold::ids
