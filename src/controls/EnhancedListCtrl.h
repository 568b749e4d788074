#pragma once

#include "controls/EnhancedListModel.h"

#include <chrono>
#include <string>
#include <wx/listctrl.h>
#include <wx/timer.h>

namespace brackenfold {

// The certificate list: a virtual report-view list over an EnhancedListModel, so that
// 100,000 rows show, scroll and sort without copying them into the widget. Every change to
// the rows goes through this class, which keeps the widget's row count and selection in
// step (rows streamed in by a scan within half a second). A header click sorts the model
// and only refreshes the widget.
//
// The widget's items are the rows the model's filter shows. Its own item calls
// (GetItemCount, GetItemText, ...) count shown rows; the calls declared here take and give
// rows of the model, shown or not.
class CEnhancedListCtrl : public wxListCtrl {
public:
    // The header is headerHeight pixels high and the rows start below it. Where the
    // platform draws the header itself, it keeps its own height.
    CEnhancedListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                      int headerHeight);

    EnhancedListModel& Model() { return m_model; }
    const EnhancedListModel& Model() const { return m_model; }

    // A column of the widget and of the model at once.
    void InsertListColumn(int index, const wxString& heading, int width);
    void EnableColorColumns();
    void SetColumnType(int column, int type) { m_model.SetColumnType(column, type); }
    // Makes a column hidden for good: 0 pixels wide, and no drag or call widens it.
    void LockHiddenColumn(int column);
    // The columns before the locked hidden ones, which the user sees.
    int VisibleColumnCount() const;

    // What a click on the column's header does: sorts by it, or the other way round when the
    // rows are sorted by it already.
    void SortByColumn(int column);
    // Shows the sort arrow on that column's header, and on no other.
    void SetSortArrow(int column, bool ascending);
    void SetHeaderFont(const wxFont& font);
    // The header window of the list, or null where the platform draws the header itself.
    wxWindow* GetHeaderWindow() const;
    // The window that draws the rows: the generic list's child beside its header, else the
    // list itself.
    wxWindow* GetRowsWindow();

    void SetRowColors(int row, ColorRef text, ColorRef back);
    void GetRowColors(int row, int* text, int* back) const {
        m_model.GetRowColors(row, text, back);
    }
    bool DeleteRow(int row);
    int RenumberItemData() { return m_model.RenumberItemData(); }
    void DeleteAllRows();
    // Called after rows were appended to the model.
    void RowsAppended();
    // The same while a scan streams rows in. Every change of the count repaints the list
    // and the window behind it, so past the first page the widget learns the count at most
    // twice a second; a timer brings the last rows in. After a sort, the rows wait at the
    // end of the model until then, and go to their sorted place as the count catches up.
    void RowsStreamed();
    // Brings streamed rows that wait for the interval in at once.
    void FlushStreamedRows();

    // The selected row of the model, or -1.
    int GetFirstSelectedRow() const;
    // Does nothing for a row the filter hides.
    void SelectRow(int row, bool select);

    // Shows only the rows holding every word of text (EnhancedListModel::SetFilter). The
    // selected row stays selected, and in view, when it stays shown; else nothing is.
    void SetFilter(const std::string& text);
    int ShownRowCount() const { return m_model.ShownCount(); }

    // Refused, returning false, for a locked hidden column.
    bool SetColumnWidth(int col, int width) override;

protected:
    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemImage(long item) const override;
    wxItemAttr* OnGetItemAttr(long item) const override;

private:
    void OnColumnClick(wxListEvent& event);
    void OnBeginTrack(wxListEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    // Assistive technology hears the selected row.
    void OnSelectionChange(wxListEvent& event);
    // The first selected item (a shown row's index), or -1.
    int GetFirstSelectedItem() const;
    int RowOfItem(long item) const { return m_model.RowOfShown(static_cast<int>(item)); }
    void MoveSelection(int from, int to);
    void SyncItemCount();
    // After the rows shown changed: their number, order or filter.
    void ShownRowsChanged();
    void PassFocusByWhileEmpty();
    void CatchUpItemCount();

    EnhancedListModel m_model;
    mutable wxItemAttr m_attr;
    wxTimer m_countTimer;
    std::chrono::steady_clock::time_point m_lastCountSync;
};

} // namespace brackenfold
