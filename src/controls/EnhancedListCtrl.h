#pragma once

#include "controls/EnhancedListModel.h"

#include <wx/listctrl.h>

namespace brackenfold {

// The certificate list: a virtual report-view list over an EnhancedListModel, so that
// 100,000 rows show and scroll without copying them into the widget. Every change to the
// rows goes through this class, which keeps the widget's row count and selection in step.
class CEnhancedListCtrl : public wxListCtrl {
public:
    CEnhancedListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);

    EnhancedListModel& Model() { return m_model; }
    const EnhancedListModel& Model() const { return m_model; }

    // A column of the widget and of the model at once.
    void InsertListColumn(int index, const wxString& heading, int width);
    void EnableColorColumns();
    void SetColumnType(int column, int type) { m_model.SetColumnType(column, type); }
    void SetRowColors(int row, ColorRef text, ColorRef back);
    bool DeleteRow(int row);
    void DeleteAllRows();
    // Called after rows were appended to the model.
    void RowsAppended();

    int GetFirstSelectedRow() const;
    void SelectRow(int row, bool select);

protected:
    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemImage(long item) const override;
    wxItemAttr* OnGetItemAttr(long item) const override;

private:
    void SyncItemCount();

    EnhancedListModel m_model;
    mutable wxItemAttr m_attr;
};

} // namespace brackenfold
