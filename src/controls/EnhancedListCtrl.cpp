#include "controls/EnhancedListCtrl.h"

namespace brackenfold {

namespace {

wxColour ToWx(ColorRef c) { return wxColour(RedOf(c), GreenOf(c), BlueOf(c)); }

} // namespace

CEnhancedListCtrl::CEnhancedListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                     const wxSize& size)
    : wxListCtrl(parent, id, pos, size,
                 wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL | wxBORDER_SUNKEN) {}

void CEnhancedListCtrl::InsertListColumn(int index, const wxString& heading, int width) {
    const int at = m_model.Rows().InsertColumn(index, heading.utf8_string());
    InsertColumn(at, heading, wxLIST_FORMAT_LEFT, width);
}

void CEnhancedListCtrl::EnableColorColumns() {
    if (m_model.HasColorColumns())
        return;
    m_model.EnableColorColumns();
    for (int c : {m_model.BackColorColumn(), m_model.TextColorColumn()})
        InsertColumn(c, wxString::FromUTF8(m_model.Rows().GetColumnHeading(c)), wxLIST_FORMAT_LEFT,
                     0);
}

void CEnhancedListCtrl::SetRowColors(int row, ColorRef text, ColorRef back) {
    m_model.SetRowColors(row, text, back);
    if (row >= 0 && row < GetItemCount())
        RefreshItem(row);
}

bool CEnhancedListCtrl::DeleteRow(int row) {
    const bool deleted = m_model.DeleteRow(row);
    SyncItemCount();
    return deleted;
}

void CEnhancedListCtrl::DeleteAllRows() {
    m_model.Rows().DeleteAllItems();
    SyncItemCount();
}

void CEnhancedListCtrl::RowsAppended() { SyncItemCount(); }

void CEnhancedListCtrl::SyncItemCount() {
    SetItemCount(m_model.Rows().GetItemCount());
    Refresh();
}

int CEnhancedListCtrl::GetFirstSelectedRow() const {
    return static_cast<int>(GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
}

void CEnhancedListCtrl::SelectRow(int row, bool select) {
    SetItemState(row, select ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
}

wxString CEnhancedListCtrl::OnGetItemText(long item, long column) const {
    const auto text = m_model.Rows().GetItemText(static_cast<int>(item), static_cast<int>(column));
    return wxString::FromUTF8(text.data(), text.size());
}

int CEnhancedListCtrl::OnGetItemImage(long item) const {
    return m_model.Rows().GetItemImage(static_cast<int>(item));
}

// A row is painted in its own colours only when both colour cells are set.
wxItemAttr* CEnhancedListCtrl::OnGetItemAttr(long item) const {
    if (!m_model.HasColorColumns())
        return nullptr;
    int text = -1;
    int back = -1;
    m_model.GetRowColors(static_cast<int>(item), &text, &back);
    if (text < 0 || back < 0)
        return nullptr;
    m_attr.SetTextColour(ToWx(static_cast<ColorRef>(text)));
    m_attr.SetBackgroundColour(ToWx(static_cast<ColorRef>(back)));
    return &m_attr;
}

} // namespace brackenfold
