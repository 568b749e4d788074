// A list as a table to assistive technology on GTK: its cells are objects made when first
// asked for, so a list of 100,000 rows costs nothing until a screen reader reads it.
#include "controls/AccessibleControl.h"
#include "controls/AccessibleGtk.h"

#include <wx/window.h>

namespace brackenfold {

namespace {

// A cell of row -1 is its column's header.
constexpr int kHeaderRow = -1;
// Past this many kept cells, the rows' cells are let go (the headers stay): a screen reader
// reads a few rows around the selection, not the whole list.
constexpr std::size_t kMostKeptCells = 4096;

// GObject allocates this struct zeroed and frees it without running C++ constructors or
// destructors, so it can hold only plain fields. The AtkObject must stay first: the functions
// below cast an AtkObject pointer straight to a Cell. The table pointer holds no reference; it is
// the key by which the entry is looked up.
struct Cell {
    AtkObject parent;
    GtkWidget* table;
    int row;
    int column;
    unsigned generation;
};
// The parent class comes first here too, as GObject lays a derived class over its base.
struct CellClass {
    AtkObjectClass parent;
};

// Each call's answer must outlive the call: ATK borrows the strings.
std::string g_cellText;
// Kept apart from g_cellText, so that asking for a column's description does not overwrite the
// cell text handed out last.
std::string g_columnName;

// An entry without a table belongs to a control that only told its role; the table functions treat
// it like no entry at all.
const AccessibleEntry* TableEntryOf(gpointer accessible) {
    const AccessibleEntry* entry = AccessibleEntryOf(accessible);
    return entry && entry->table ? entry : nullptr;
}

const AccessibleTableSource* TableOf(gpointer accessible) {
    const AccessibleEntry* entry = TableEntryOf(accessible);
    return entry ? entry->table.get() : nullptr;
}

// The table of a cell that still stands for what it was made for: its rows have not changed
// since, and its row is still there.
const AccessibleTableSource* LiveSourceOf(AtkObject* object) {
    const auto* cell = reinterpret_cast<Cell*>(object);
    // Looked up again on each call, since assistive technology may hold a cell longer than the
    // table's entry exists.
    const AccessibleEntry* entry = AccessibleEntryOfWidget(cell->table);
    if (!entry || !entry->table)
        return nullptr;
    // A cell made at generation 3 is dead once the table is at 4, even if its row number still
    // exists, because that number may now show other data. The row count also catches rows that
    // went before the change was told. Headers skip both tests, as they are kept through row
    // changes.
    if (cell->row != kHeaderRow && (cell->generation != entry->cells->generation ||
                                    cell->row >= entry->table->AccessibleRowCount()))
        return nullptr;
    return entry->table.get();
}

// A cell that no longer stands for anything answers with an empty string rather than null. The
// pointer returned is good until the next name or description is asked of any cell, since they
// share one buffer.
const gchar* CellName(AtkObject* object) {
    const auto* cell = reinterpret_cast<Cell*>(object);
    const AccessibleTableSource* source = LiveSourceOf(object);
    if (!source)
        return "";
    g_cellText = cell->row == kHeaderRow ? source->AccessibleColumnName(cell->column)
                                         : source->AccessibleCellText(cell->row, cell->column);
    return g_cellText.c_str();
}

// A sorted column's header says how, as the web's sorted headers do to screen readers.
AtkAttributeSet* CellAttributes(AtkObject* object) {
    const auto* cell = reinterpret_cast<Cell*>(object);
    const AccessibleTableSource* source = LiveSourceOf(object);
    if (!source || cell->row != kHeaderRow || source->AccessibleSortColumn() != cell->column)
        return nullptr;
    // Whoever asked frees the set with ATK's own function, which calls g_free on the name, the
    // value and the attribute, so all three must come from GLib's allocator.
    auto* sort = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
    sort->name = g_strdup("sort");
    sort->value = g_strdup(source->AccessibleSortAscending() ? "ascending" : "descending");
    return g_slist_append(nullptr, sort);
}

// The description belongs to the row, so each cell of a row gives the same one, whatever its
// column.
const gchar* CellDescription(AtkObject* object) {
    const auto* cell = reinterpret_cast<Cell*>(object);
    const AccessibleTableSource* source = LiveSourceOf(object);
    if (!source || cell->row == kHeaderRow)
        return "";
    g_cellText = source->AccessibleRowDescription(cell->row);
    return g_cellText.c_str();
}

// Children are numbered row by row: with 5 columns, row 2 column 3 is child 2 * 5 + 3 = 13.
// Headers are not among the counted children and answer -1, as dead cells do.
gint CellIndex(AtkObject* object) {
    const auto* cell = reinterpret_cast<Cell*>(object);
    const AccessibleTableSource* source = LiveSourceOf(object);
    return source && cell->row != kHeaderRow
               ? cell->row * source->AccessibleColumnCount() + cell->column
               : -1;
}

// The selected row's first cell is focused while the list has the keyboard focus, which is
// how a screen reader knows where the user is in the table; it then reads the row.
AtkStateSet* CellStates(AtkObject* object) {
    // The set is new for each call and its reference goes to the caller.
    AtkStateSet* states = atk_state_set_new();
    const auto* cell = reinterpret_cast<Cell*>(object);
    const AccessibleTableSource* source = LiveSourceOf(object);
    if (!source) {
        // Defunct is the only state of a dead cell: with no live source there is nothing to say
        // about selection or focus.
        atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
        return states;
    }
    for (AtkStateType state :
         {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_VISIBLE, ATK_STATE_TRANSIENT})
        atk_state_set_add_state(states, state);
    if (cell->row == kHeaderRow)
        return states;
    atk_state_set_add_state(states, ATK_STATE_SELECTABLE);
    atk_state_set_add_state(states, ATK_STATE_FOCUSABLE);
    if (source->AccessibleSelectedRow() == cell->row) {
        atk_state_set_add_state(states, ATK_STATE_SELECTED);
        // The same column 0 that NotifyAccessibleSelectionChanged names as the active descendant;
        // the two must agree, or the announced cell would not report itself focused.
        if (cell->column == 0 && gtk_widget_has_focus(cell->table))
            atk_state_set_add_state(states, ATK_STATE_FOCUSED);
    }
    return states;
}

// Slots not set here keep AtkObject's own behaviour, which serves the parent and role that NewCell
// stores.
void InitCellClass(gpointer klass, gpointer) {
    auto* objectClass = ATK_OBJECT_CLASS(klass);
    objectClass->get_name = CellName;
    objectClass->get_attributes = CellAttributes;
    objectClass->get_description = CellDescription;
    objectClass->get_index_in_parent = CellIndex;
    objectClass->ref_state_set = CellStates;
}

// A type name can be registered only once in a process, so the static holds the result of the
// first call.
GType CellType() {
    static const GType type =
        g_type_register_static_simple(ATK_TYPE_OBJECT, "BrackenfoldTableCell", sizeof(CellClass),
                                      InitCellClass, sizeof(Cell), nullptr, GTypeFlags(0));
    return type;
}

// Returns the object with its first reference, which KeptCell puts in the map without adding
// another.
AtkObject* NewCell(AtkObject* table, const AccessibleEntry& entry, int row, int column) {
    auto* cell = static_cast<Cell*>(g_object_new(CellType(), nullptr));
    cell->table = gtk_accessible_get_widget(GTK_ACCESSIBLE(table));
    cell->row = row;
    cell->column = column;
    // Stamped at creation and not updated later: this is what lets LiveSourceOf tell an old cell
    // from a current one.
    cell->generation = entry.cells->generation;
    auto* object = ATK_OBJECT(cell);
    object->role = row == kHeaderRow ? ATK_ROLE_COLUMN_HEADER : ATK_ROLE_TABLE_CELL;
    atk_object_set_parent(object, table);
    return object;
}

// Gives up only the table's reference. A cell that assistive technology still holds lives on and
// goes on answering through LiveSourceOf.
void DropRowCells(AccessibleTableCells& cells) {
    for (auto it = cells.made.begin(); it != cells.made.end();) {
        if (it->first.first == kHeaderRow) {
            ++it;
            continue;
        }
        g_object_unref(it->second);
        it = cells.made.erase(it);
    }
}

// The kept cell at row and column, made if need be; the table keeps the reference.
AtkObject* KeptCell(AtkObject* table, AccessibleEntry& entry, int row, int column) {
    AccessibleTableCells& cells = *entry.cells;
    // A miss inserts an empty slot, and the reference lets the new cell be stored without a second
    // lookup.
    AtkObject*& kept = cells.made[{row, column}];
    if (!kept) {
        // The new slot is already counted: with 4096 cells kept, the next one makes 4097 and
        // triggers the clearing.
        if (cells.made.size() > kMostKeptCells) {
            // The empty slot goes first, as DropRowCells would otherwise unref a null pointer.
            // That also ends the life of the reference above, so the call starts over. By then
            // only headers are left, so the limit must stay above the number of columns for this
            // to end.
            cells.made.erase({row, column});
            DropRowCells(cells);
            return KeptCell(table, entry, row, column);
        }
        kept = NewCell(table, entry, row, column);
    }
    return kept;
}

// Row -1 passes, so that headers share the column check; they can be had even when the list has no
// rows.
AccessibleEntry* TableEntryIn(AtkTable* table, gint row, gint column) {
    auto* entry = AccessibleEntryOf(table);
    if (!entry || !entry->table || row < kHeaderRow || column < 0 ||
        row >= entry->table->AccessibleRowCount() ||
        column >= entry->table->AccessibleColumnCount())
        return nullptr;
    return entry;
}

// Headers are refused here and reached through TableColumnHeader only. ATK's ref_at gives the
// caller a reference of its own, hence the extra ref on top of the table's.
AtkObject* TableCellAt(AtkTable* table, gint row, gint column) {
    AccessibleEntry* entry = row == kHeaderRow ? nullptr : TableEntryIn(table, row, column);
    return entry ? ATK_OBJECT(g_object_ref(KeptCell(ATK_OBJECT(table), *entry, row, column)))
                 : nullptr;
}

// No ref is added, unlike in TableCellAt: ATK's get_column_header lends the object, and the table
// goes on owning it.
AtkObject* TableColumnHeader(AtkTable* table, gint column) {
    AccessibleEntry* entry = TableEntryIn(table, kHeaderRow, column);
    return entry ? KeptCell(ATK_OBJECT(table), *entry, kHeaderRow, column) : nullptr;
}

gint TableRows(AtkTable* table) {
    const AccessibleTableSource* source = TableOf(table);
    return source ? source->AccessibleRowCount() : 0;
}

gint TableColumns(AtkTable* table) {
    const AccessibleTableSource* source = TableOf(table);
    return source ? source->AccessibleColumnCount() : 0;
}

gint TableIndexAt(AtkTable* table, gint row, gint column) {
    return row * TableColumns(table) + column;
}

// The reverse of TableIndexAt: with 5 columns, index 13 is row 13 / 5 = 2 and column 13 % 5 = 3. A
// table without columns answers -1 instead of dividing by zero.
gint TableRowAtIndex(AtkTable* table, gint index) {
    const gint columns = TableColumns(table);
    return columns > 0 ? index / columns : -1;
}

gint TableColumnAtIndex(AtkTable* table, gint index) {
    const gint columns = TableColumns(table);
    return columns > 0 ? index % columns : -1;
}

const gchar* TableColumnDescription(AtkTable* table, gint column) {
    const AccessibleTableSource* source = TableOf(table);
    if (!source || column < 0 || column >= source->AccessibleColumnCount())
        return nullptr;
    g_columnName = source->AccessibleColumnName(column);
    return g_columnName.c_str();
}

int SelectedRow(gpointer table) {
    const AccessibleTableSource* source = TableOf(table);
    return source ? source->AccessibleSelectedRow() : -1;
}

// Without the first test, asking about row -1 would match the -1 that stands for no selection.
gboolean TableRowSelected(AtkTable* table, gint row) {
    return row >= 0 && SelectedRow(table) == row;
}

// The caller frees the array with g_free, so it comes from g_new. With nothing selected, no array
// is made and the pointer is left as it was.
gint TableSelectedRows(AtkTable* table, gint** rows) {
    const int selected = SelectedRow(table);
    if (selected < 0)
        return 0;
    *rows = g_new(gint, 1);
    (*rows)[0] = selected;
    return 1;
}

// Row -1 clears the selection, so callers that mean a real row must rule it out first. TRUE says
// that the request was passed to the source, not that the selection changed.
gboolean SelectRow(gpointer table, int row) {
    auto* entry = AccessibleEntryOf(table);
    if (!entry || !entry->table || row < -1 || row >= entry->table->AccessibleRowCount())
        return FALSE;
    entry->table->AccessibleSelectRow(row);
    return TRUE;
}

gboolean TableAddRowSelection(AtkTable* table, gint row) {
    return row >= 0 && SelectRow(table, row);
}

// Removing a row that is not the selected one returns FALSE and leaves the selection alone.
gboolean TableRemoveRowSelection(AtkTable* table, gint row) {
    return TableRowSelected(table, row) && SelectRow(table, -1);
}

// The selection's children are the selected row's first cell, as GTK's own tree view has
// it; any cell of a row selects the row.
gboolean SelectionAdd(AtkSelection* selection, gint index) {
    const gint row = TableRowAtIndex(ATK_TABLE(selection), index);
    return row >= 0 && SelectRow(selection, row);
}

gboolean SelectionClear(AtkSelection* selection) {
    return SelectRow(selection, -1);
}

// The index counts selected children, not table children, and at most one row is selected, so only
// 0 can name anything. The reference from TableCellAt passes on to the caller.
AtkObject* SelectionRef(AtkSelection* selection, gint index) {
    const int selected = SelectedRow(selection);
    return index == 0 && selected >= 0 ? TableCellAt(ATK_TABLE(selection), selected, 0) : nullptr;
}

gint SelectionCount(AtkSelection* selection) {
    return SelectedRow(selection) >= 0 ? 1 : 0;
}

// Takes a child index of the table: with 5 columns and row 2 selected, children 10 to 14 all count
// as selected.
gboolean SelectionHas(AtkSelection* selection, gint index) {
    const int selected = SelectedRow(selection);
    return selected >= 0 && TableRowAtIndex(ATK_TABLE(selection), index) == selected;
}

// Here the index is a place in the selection, as in SelectionRef, not a child of the table.
gboolean SelectionRemove(AtkSelection* selection, gint index) {
    return index == 0 && SelectionCount(selection) == 1 && SelectRow(selection, -1);
}

} // namespace

// Unlike DropRowCells, this releases the headers too. The map holds bare pointers, so clearing it
// without the unrefs would leak each cell.
void AccessibleTableCells::Drop() {
    for (auto& [at, cell] : made)
        g_object_unref(cell);
    made.clear();
}

void InitAccessibleTableInterface(gpointer interface, gpointer) {
    auto* iface = static_cast<AtkTableIface*>(interface);
    iface->ref_at = TableCellAt;
    iface->get_index_at = TableIndexAt;
    iface->get_row_at_index = TableRowAtIndex;
    iface->get_column_at_index = TableColumnAtIndex;
    iface->get_n_rows = TableRows;
    iface->get_n_columns = TableColumns;
    iface->get_column_description = TableColumnDescription;
    iface->get_column_header = TableColumnHeader;
    iface->is_row_selected = TableRowSelected;
    iface->get_selected_rows = TableSelectedRows;
    iface->add_row_selection = TableAddRowSelection;
    iface->remove_row_selection = TableRemoveRowSelection;
}

void InitAccessibleSelectionInterface(gpointer interface, gpointer) {
    auto* iface = static_cast<AtkSelectionIface*>(interface);
    iface->add_selection = SelectionAdd;
    iface->clear_selection = SelectionClear;
    iface->ref_selection = SelectionRef;
    iface->get_selection_count = SelectionCount;
    iface->is_child_selected = SelectionHas;
    iface->remove_selection = SelectionRemove;
}

// The entry must have a table; this is not checked here. With 100 rows and 5 columns there are 500
// children, the last at index 499.
gint AccessibleTableChildCount(const AccessibleEntry& entry) {
    return entry.table->AccessibleRowCount() * entry.table->AccessibleColumnCount();
}

// An index past the end gives a row past the last one, which TableCellAt answers with null.
AtkObject* AccessibleTableChildAt(AtkObject* table, gint index) {
    const gint columns = TableColumns(ATK_TABLE(table));
    return columns > 0 ? TableCellAt(ATK_TABLE(table), index / columns, index % columns) : nullptr;
}

void MakeAccessibleTable(wxWindow& rowsWindow, const std::string& name,
                         std::unique_ptr<AccessibleTableSource> source) {
    AccessibleEntry entry;
    entry.control = &rowsWindow;
    entry.tableName = name;
    entry.table = std::move(source);
    // Set together with the table: the code above tests only the table before it uses the cells.
    entry.cells = std::make_unique<AccessibleTableCells>();
    RegisterAccessible(rowsWindow, std::move(entry));
}

void NotifyAccessibleRowsChanged(wxWindow& rowsWindow) {
    AccessibleEntry* entry = AccessibleEntryOfWidget(rowsWindow.GetHandle());
    if (!entry || !entry->table)
        return;
    AccessibleTableCells& cells = *entry->cells;
    // Bumped so that cells held elsewhere turn defunct, since dropping them from the map does not
    // reach those.
    ++cells.generation;
    DropRowCells(cells);
    // Recorded without a selection signal, so that the next selection change is measured against
    // the row's new index.
    cells.selectedRow = entry->table->AccessibleSelectedRow();
    // Emitted last, so that a listener that asks for cells at once gets new ones of the current
    // generation.
    g_signal_emit_by_name(gtk_widget_get_accessible(rowsWindow.GetHandle()), "model-changed");
}

// The cells a screen reader holds hear that they are no longer selected, the new row's first
// cell becomes the active one, and the table says its selection changed.
void NotifyAccessibleSelectionChanged(wxWindow& rowsWindow) {
    GtkWidget* widget = rowsWindow.GetHandle();
    AccessibleEntry* entry = AccessibleEntryOfWidget(widget);
    if (!entry || !entry->table)
        return;
    AccessibleTableCells& cells = *entry->cells;
    const int selected = entry->table->AccessibleSelectedRow();
    // The list reports a deselection and a selection as separate events; one that leaves the
    // selected row as last told sends nothing.
    if (selected == cells.selectedRow)
        return;
    const bool focused = gtk_widget_has_focus(widget);
    // When the selection goes from row 2 to row 7, the kept cells of row 2 hear false and those of
    // row 7 hear true. Cells that were not made yet have no one to tell.
    for (auto& [at, cell] : cells.made) {
        if (at.first != cells.selectedRow && at.first != selected)
            continue;
        const bool now = at.first == selected;
        atk_object_notify_state_change(cell, ATK_STATE_SELECTED, now);
        if (focused && at.second == 0)
            atk_object_notify_state_change(cell, ATK_STATE_FOCUSED, now);
    }
    cells.selectedRow = selected;
    AtkObject* table = gtk_widget_get_accessible(widget);
    if (selected >= 0) {
        // Must come after the loop: KeptCell may insert into the map or clear its rows, which
        // would break the iteration.
        AtkObject* active = KeptCell(table, *entry, selected, 0);
        g_signal_emit_by_name(table, "active-descendant-changed", active);
    }
    // Sent for a cleared selection as well, where there is no active cell to name.
    g_signal_emit_by_name(table, "selection-changed");
}

} // namespace brackenfold
