#pragma once

// What the GTK side of AccessibleControl.h keeps: the controls that told their role, by
// their widget, which the accessible objects of wx's windows look up.
#include "controls/AccessibleControl.h"

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace brackenfold {

// A table's cells that assistive technology was given, kept so that it gets the same object
// when it asks again: it tells cells apart by their object.
struct AccessibleTableCells {
    AccessibleTableCells() = default;
    AccessibleTableCells(const AccessibleTableCells&) = delete;
    AccessibleTableCells& operator=(const AccessibleTableCells&) = delete;
    ~AccessibleTableCells() { Drop(); }
    void Drop();

    // Bumped when the rows change: a cell of an older generation is gone.
    unsigned generation = 0;
    // By row and column; the column headers are row -1.
    std::map<std::pair<int, int>, AtkObject*> made;
    // The row that was selected when assistive technology was last told.
    int selectedRow = -1;
};

struct AccessibleEntry {
    wxWindow* control = nullptr;
    AccessibleRole role = AccessibleRole::PushButton;
    std::function<void()> activate;
    // Set for a table, which has no action.
    std::string tableName;
    std::unique_ptr<AccessibleTableSource> table;
    std::unique_ptr<AccessibleTableCells> cells;
};

AccessibleEntry* AccessibleEntryOfWidget(GtkWidget* widget);
AccessibleEntry* AccessibleEntryOf(gpointer accessible);
void RegisterAccessible(wxWindow& control, AccessibleEntry entry);

// What the table adds to the accessible type of wx's windows.
void InitAccessibleTableInterface(gpointer iface, gpointer);
void InitAccessibleSelectionInterface(gpointer iface, gpointer);
gint AccessibleTableChildCount(const AccessibleEntry& entry);
AtkObject* AccessibleTableChildAt(AtkObject* table, gint index);

} // namespace brackenfold
