#include "controls/EnhancedListCtrl.h"

#include "controls/AccessibleControl.h"

#include <wx/renderer.h>
#if defined(__WXGTK__)
#include <gtk/gtk.h>
#endif

namespace brackenfold {

namespace {

// The generic list control draws its header in a child window of this name.
constexpr const char* kGenericHeaderName = "wxlistctrlcolumntitles";
// A new count repaints the list and the window behind it, which takes tens of milliseconds
// on a slow desktop; twice a second keeps that a small share of the main thread during a
// large scan, while the scroll bar still grows steadily.
constexpr auto kStreamedCountInterval = std::chrono::milliseconds(500);

wxColour ToWx(ColorRef c) {
    return wxColour(RedOf(c), GreenOf(c), BlueOf(c));
}

// Gives the header a height of our choosing while the list is created. The generic list
// asks the renderer for the desktop's header height, and GTK answers by building and
// measuring a hidden tree view: more work than the rest of the list together, for a height
// the list does not keep.
class FixedHeaderHeight {
public:
    explicit FixedHeaderHeight(int height) : m_previous(SetRenderer(new Renderer(height))) {}
    ~FixedHeaderHeight() { delete wxRendererNative::Set(m_previous); }
    FixedHeaderHeight(const FixedHeaderHeight&) = delete;
    FixedHeaderHeight& operator=(const FixedHeaderHeight&) = delete;

private:
    class Renderer : public wxDelegateRendererNative {
    public:
        explicit Renderer(int height)
            : wxDelegateRendererNative(wxRendererNative::GetDefault()), m_height(height) {}
        int GetHeaderButtonHeight(wxWindow*) override { return m_height; }

    private:
        int m_height;
    };

    // The toolkit sets its global renderer up at the first Get() and would replace one set
    // before that: it is asked first.
    static wxRendererNative* SetRenderer(wxRendererNative* renderer) {
        static_cast<void>(wxRendererNative::Get());
        return wxRendererNative::Set(renderer);
    }

    // The renderer in use before, which the toolkit hands back to us while ours is set.
    wxRendererNative* m_previous;
};

} // namespace

CEnhancedListCtrl::CEnhancedListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                     const wxSize& size, int headerHeight)
    : m_countTimer(this) {
    {
        const FixedHeaderHeight header(headerHeight);
        Create(parent, id, pos, size,
               wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL | wxBORDER_SUNKEN);
    }
    if (wxWindow* header = GetHeaderWindow()) {
        header->SetMinSize(wxSize(header->GetMinSize().GetWidth(), headerHeight));
        Layout();
    }
    Bind(wxEVT_LIST_COL_CLICK, &CEnhancedListCtrl::OnColumnClick, this);
    Bind(wxEVT_LIST_COL_BEGIN_DRAG, &CEnhancedListCtrl::OnBeginTrack, this);
    Bind(wxEVT_KEY_DOWN, &CEnhancedListCtrl::OnKeyDown, this);
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { CatchUpItemCount(); }, m_countTimer.GetId());
    Bind(wxEVT_LIST_ITEM_SELECTED, &CEnhancedListCtrl::OnSelectionChange, this);
    Bind(wxEVT_LIST_ITEM_DESELECTED, &CEnhancedListCtrl::OnSelectionChange, this);
    PassFocusByWhileEmpty();
}

// An empty list would take the focus and show none, so Tab passes it by until it has rows.
// GTK's scrolled windows take the focus even when told they cannot, so the toolkit's search
// for the next control is stopped at the list instead.
void CEnhancedListCtrl::PassFocusByWhileEmpty() {
#if defined(__WXGTK__)
    const auto refuseWhileEmpty = +[](GtkWidget* widget, GtkDirectionType, gpointer list) {
        if (static_cast<CEnhancedListCtrl*>(list)->GetItemCount() == 0)
            g_signal_stop_emission_by_name(widget, "focus");
        return FALSE;
    };
    for (wxWindow* window : {static_cast<wxWindow*>(this), GetRowsWindow()})
        g_signal_connect(window->GetHandle(), "focus", G_CALLBACK(refuseWhileEmpty), this);
#endif
}

wxWindow* CEnhancedListCtrl::GetRowsWindow() {
    for (wxWindow* child : GetChildren()) {
        if (child != GetHeaderWindow())
            return child;
    }
    return this;
}

void CEnhancedListCtrl::ShownRowsChanged() {
    NotifyAccessibleRowsChanged(*GetRowsWindow());
}

void CEnhancedListCtrl::OnSelectionChange(wxListEvent& event) {
    event.Skip();
    NotifyAccessibleSelectionChanged(*GetRowsWindow());
}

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

void CEnhancedListCtrl::LockHiddenColumn(int column) {
    wxListCtrl::SetColumnWidth(column, 0);
    m_model.LockHiddenColumn(column);
}

int CEnhancedListCtrl::VisibleColumnCount() const {
    int count = 0;
    while (count < GetColumnCount() && !m_model.IsLockedColumn(count))
        ++count;
    return count;
}

bool CEnhancedListCtrl::SetColumnWidth(int col, int width) {
    if (m_model.IsLockedColumn(col))
        return false;
    return wxListCtrl::SetColumnWidth(col, width);
}

// A divider drag ends in the list's own width change, which SetColumnWidth never sees, so a
// locked column is refused when the drag starts.
void CEnhancedListCtrl::OnBeginTrack(wxListEvent& event) {
    if (m_model.IsLockedColumn(event.GetColumn()))
        event.Veto();
    else
        event.Skip();
}

// The generic list makes row 0 its current row, unselected, as soon as it has the focus,
// and Down then goes on to row 1: from no selection, Down selects the first row.
void CEnhancedListCtrl::OnKeyDown(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    const bool down = key == WXK_DOWN || key == WXK_NUMPAD_DOWN;
    if (!down || event.HasAnyModifiers() || GetItemCount() == 0 || GetFirstSelectedItem() >= 0) {
        event.Skip();
        return;
    }
    constexpr long kSelectedAndFocused = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
    SetItemState(0, kSelectedAndFocused, kSelectedAndFocused);
    EnsureVisible(0);
}

void CEnhancedListCtrl::SetSortArrow(int column, bool ascending) {
    ShowSortIndicator(column, ascending);
}

wxWindow* CEnhancedListCtrl::GetHeaderWindow() const {
    for (wxWindow* child : GetChildren()) {
        if (child->GetName() == kGenericHeaderName)
            return child;
    }
    return nullptr;
}

// The generic list lays its header out in a sizer at the header's minimal height.
void CEnhancedListCtrl::SetHeaderFont(const wxFont& font) {
    if (wxWindow* header = GetHeaderWindow()) {
        header->SetFont(font);
        header->Refresh();
    }
}

// The click is left unconsumed so that the parent may see it as well.
void CEnhancedListCtrl::OnColumnClick(wxListEvent& event) {
    event.Skip();
    SortByColumn(event.GetColumn());
}

void CEnhancedListCtrl::SortByColumn(int column) {
    // The selection may follow its row into the streamed rows not shown yet.
    FlushStreamedRows();
    const int selected = GetFirstSelectedItem();
    const ColumnClick click = m_model.OnColumnClick(column, m_model.RowOfShown(selected));
    if (!click.sorted)
        return;
    SetFocus();
    const int followed = m_model.ShownIndexOf(click.followedRow);
    MoveSelection(selected, followed);
    // The selected row may have sorted far from the rows in view. Only the sort scrolls:
    // rows placed while a scan streams in leave the view where the user keeps it.
    if (followed >= 0)
        EnsureVisible(followed);
    SetSortArrow(click.arrowColumn, click.arrowAscending);
    Refresh();
    ShownRowsChanged();
}

// The virtual list keeps its selection by index; the selected row keeps it at its new one.
void CEnhancedListCtrl::MoveSelection(int from, int to) {
    if (from < 0 || to < 0 || from == to)
        return;
    constexpr long kSelectedAndFocused = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
    SetItemState(from, 0, kSelectedAndFocused);
    SetItemState(to, kSelectedAndFocused, kSelectedAndFocused);
}

void CEnhancedListCtrl::SetRowColors(int row, ColorRef text, ColorRef back) {
    m_model.SetRowColors(row, text, back);
    const int item = m_model.ShownIndexOf(row);
    if (item >= 0 && item < GetItemCount())
        RefreshItem(item);
}

// The widget deletes its item too, so that a selection below it moves up with its row.
bool CEnhancedListCtrl::DeleteRow(int row) {
    const int item = m_model.ShownIndexOf(row);
    if (item >= 0 && item < GetItemCount())
        DeleteItem(item);
    const bool deleted = m_model.DeleteRow(row);
    SyncItemCount();
    return deleted;
}

void CEnhancedListCtrl::DeleteAllRows() {
    m_model.DeleteAllRows();
    SyncItemCount();
}

// Rows that wait for their sorted place go there first, as the list shows sorted rows
// only. The old selection is cleared while its index still names an item.
void CEnhancedListCtrl::SetFilter(const std::string& text) {
    FlushStreamedRows();
    const int selected = GetFirstSelectedItem();
    const int row = m_model.RowOfShown(selected);
    m_model.SetFilter(text);
    const int item = m_model.ShownIndexOf(row);
    constexpr long kSelectedAndFocused = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
    if (selected >= 0 && item != selected)
        SetItemState(selected, 0, kSelectedAndFocused);
    SetItemCount(m_model.ShownCount());
    if (item >= 0) {
        if (item != selected)
            SetItemState(item, kSelectedAndFocused, kSelectedAndFocused);
        EnsureVisible(item);
    }
    Refresh();
    ShownRowsChanged();
}

void CEnhancedListCtrl::RowsAppended() {
    SyncItemCount();
}

// The first page shows at once; later rows wait for the interval, and rows that arrive
// meanwhile wait for the same timer.
void CEnhancedListCtrl::RowsStreamed() {
    if (m_countTimer.IsRunning())
        return;
    const auto due = m_lastCountSync + kStreamedCountInterval;
    const auto now = std::chrono::steady_clock::now();
    if (GetItemCount() < GetCountPerPage() || now >= due) {
        CatchUpItemCount();
        return;
    }
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - now);
    m_countTimer.StartOnce(static_cast<int>(wait.count()));
}

void CEnhancedListCtrl::FlushStreamedRows() {
    if (m_countTimer.IsRunning())
        CatchUpItemCount();
}

void CEnhancedListCtrl::SyncItemCount() {
    CatchUpItemCount();
    Refresh();
}

// The list repaints its rows and scroll bar after a new count by itself; a further
// Refresh would paint the header and the window behind the list once more. After a sort,
// the rows that waited go to their sorted place first, all in one sort, so the list only
// ever shows sorted rows. They may go above the selected row, which the virtual list keeps
// by index only: the selection moves with its row, the view stays where it is.
void CEnhancedListCtrl::CatchUpItemCount() {
    m_countTimer.Stop();
    m_lastCountSync = std::chrono::steady_clock::now();
    // Finding the selection walks the list's rows: only when rows move.
    const bool move = m_model.HasRowsToPlace() && GetSelectedItemCount() > 0;
    const int selected = move ? GetFirstSelectedItem() : -1;
    const int followed = m_model.PlaceAppendedRows(m_model.RowOfShown(selected));
    SetItemCount(m_model.ShownCount());
    MoveSelection(selected, m_model.ShownIndexOf(followed));
    ShownRowsChanged();
}

int CEnhancedListCtrl::GetFirstSelectedItem() const {
    return static_cast<int>(GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
}

int CEnhancedListCtrl::GetFirstSelectedRow() const {
    return m_model.RowOfShown(GetFirstSelectedItem());
}

void CEnhancedListCtrl::SelectRow(int row, bool select) {
    const int item = m_model.ShownIndexOf(row);
    if (item >= 0 && item < GetItemCount())
        SetItemState(item, select ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
}

// The generic list clips each cell's text to its column's width less a margin: for a
// 0-wide column that is a negative width, which the device context turns around into a
// few pixels that end at the column's left edge, so the start of the hidden text showed
// past the last visible column. A hidden column has no text to paint.
wxString CEnhancedListCtrl::OnGetItemText(long item, long column) const {
    if (m_model.IsLockedColumn(static_cast<int>(column)))
        return {};
    const auto text = m_model.Rows().GetItemText(RowOfItem(item), static_cast<int>(column));
    return wxString::FromUTF8(text.data(), text.size());
}

int CEnhancedListCtrl::OnGetItemImage(long item) const {
    return m_model.Rows().GetItemImage(RowOfItem(item));
}

// A row is painted in its own colours only when both colour cells are set; the selection
// highlight stays the platform's.
wxItemAttr* CEnhancedListCtrl::OnGetItemAttr(long item) const {
    int text = -1;
    int back = -1;
    m_model.GetRowColors(RowOfItem(item), &text, &back);
    if (text < 0 || back < 0)
        return nullptr;
    m_attr.SetTextColour(ToWx(static_cast<ColorRef>(text)));
    m_attr.SetBackgroundColour(ToWx(static_cast<ColorRef>(back)));
    return &m_attr;
}

} // namespace brackenfold
