/*
 * Answers accessibility queries about the certificate list from the control and its model. Callers
 * number rows as shown, whereas the model has its own numbering, so RowOfShown and ShownIndexOf
 * translate between the two.
 */
#include "app/CertificateListAccessible.h"

#include "certstore/CertLocationText.h"
#include "certstore/CertState.h"
#include "certstore/CertificateRow.h"
#include "controls/EnhancedListCtrl.h"

namespace brackenfold {

int CertificateListAccessible::AccessibleColumnCount() const {
    return m_list.VisibleColumnCount();
}

// The rows the list shows: while a scan streams rows in, the model holds more.
int CertificateListAccessible::AccessibleRowCount() const {
    return m_list.GetItemCount();
}

std::string CertificateListAccessible::AccessibleColumnName(int column) const {
    return m_list.Model().Rows().GetColumnHeading(column);
}

std::string CertificateListAccessible::AccessibleCellText(int row, int column) const {
    return std::string(m_list.Model().Rows().GetItemText(m_list.Model().RowOfShown(row), column));
}

// The state is worked out against the current time at each call, so the answer can change while
// the row does not. A validity text that cannot be decoded gives an empty description.
std::string CertificateListAccessible::AccessibleRowDescription(int row) const {
    FileTime notBefore = 0;
    FileTime notAfter = 0;
    const auto validity =
        m_list.Model().Rows().GetItemText(m_list.Model().RowOfShown(row), COL_VALIDITY);
    if (!DecodeValidity(validity, notBefore, notAfter))
        return {};
    return StateInWords(CurrentFileTime(), notBefore, notAfter);
}

int CertificateListAccessible::AccessibleSelectedRow() const {
    const int row = m_list.GetFirstSelectedRow();
    return row < 0 ? -1 : m_list.Model().ShownIndexOf(row);
}

// A negative row clears the first selected row. That row is a model row and goes to SelectRow
// untranslated, while SetItemState below takes the shown position.
void CertificateListAccessible::AccessibleSelectRow(int row) {
    if (row < 0) {
        const int selected = m_list.GetFirstSelectedRow();
        if (selected >= 0)
            m_list.SelectRow(selected, false);
        return;
    }
    constexpr long kSelectedAndFocused = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
    // The second argument gives the new state and the third the bits to change, so other state
    // bits stay as they are.
    m_list.SetItemState(row, kSelectedAndFocused, kSelectedAndFocused);
    m_list.EnsureVisible(row);
}

int CertificateListAccessible::AccessibleSortColumn() const {
    return m_list.GetSortIndicator();
}

bool CertificateListAccessible::AccessibleSortAscending() const {
    return m_list.IsAscendingSortIndicator();
}

} // namespace brackenfold
