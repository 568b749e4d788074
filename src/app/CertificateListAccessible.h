#pragma once

#include "controls/AccessibleControl.h"

namespace brackenfold {

class CEnhancedListCtrl;

// The certificate list as assistive technology reads it: the rows shown, the columns the
// window shows (the locked hidden ones left out), and each row's state in words, as its
// tooltip says it.
class CertificateListAccessible final : public AccessibleTableSource {
public:
    explicit CertificateListAccessible(CEnhancedListCtrl& list) : m_list(list) {}

    [[nodiscard]] int AccessibleRowCount() const override;
    [[nodiscard]] int AccessibleColumnCount() const override;
    [[nodiscard]] std::string AccessibleColumnName(int column) const override;
    [[nodiscard]] std::string AccessibleCellText(int row, int column) const override;
    [[nodiscard]] std::string AccessibleRowDescription(int row) const override;
    [[nodiscard]] int AccessibleSelectedRow() const override;
    void AccessibleSelectRow(int row) override;
    [[nodiscard]] int AccessibleSortColumn() const override;
    [[nodiscard]] bool AccessibleSortAscending() const override;

private:
    CEnhancedListCtrl& m_list;
};

} // namespace brackenfold
