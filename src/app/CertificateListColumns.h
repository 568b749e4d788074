#pragma once

namespace brackenfold {

class CEnhancedListCtrl;

// Gives an empty list control the certificate list's columns as the main window shows
// them: the five visible ones with their headings and widths, the colour columns, the
// hidden fingerprint column locked at width 0, and each visible column's sort type.
void SetUpCertificateColumns(CEnhancedListCtrl& list);

} // namespace brackenfold
