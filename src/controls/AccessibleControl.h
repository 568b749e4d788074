#pragma once

#include <functional>
#include <memory>
#include <string>

class wxWindow;

namespace brackenfold {

// What a painted control is to assistive technology (screen readers): the toolkit shows our
// own controls as nameless panels, so each tells its role here; its name is its label, its
// description its tooltip, and its one action does what a click does.
enum class AccessibleRole { PushButton, Link };

// Call from the control's constructor, before it is first shown. activate runs on the main
// thread, after the request that asked for it has returned.
void MakeAccessible(wxWindow& control, AccessibleRole role, std::function<void()> activate);

// The name a screen reader gives a window that shows its words as a picture (the banner).
void SetAccessibleName(wxWindow& window, const std::string& name);

// A window of our own that a screen reader should announce as a dialog: GTK names every
// top-level window a frame.
void MakeAccessibleDialog(wxWindow& dialog);

// What a list tells assistive technology about its rows and columns: the rows shown and the
// columns visible, each cell's text, a row's description (its state in words), the one
// selected row, and the sort.
class AccessibleTableSource {
public:
    virtual ~AccessibleTableSource() = default;
    [[nodiscard]] virtual int AccessibleRowCount() const = 0;
    [[nodiscard]] virtual int AccessibleColumnCount() const = 0;
    [[nodiscard]] virtual std::string AccessibleColumnName(int column) const = 0;
    [[nodiscard]] virtual std::string AccessibleCellText(int row, int column) const = 0;
    [[nodiscard]] virtual std::string AccessibleRowDescription(int row) const = 0;
    // The selected row, or -1.
    [[nodiscard]] virtual int AccessibleSelectedRow() const = 0;
    // Selects row as a click would, or nothing for -1.
    virtual void AccessibleSelectRow(int row) = 0;
    // The column the rows are sorted by, or -1, and its direction.
    [[nodiscard]] virtual int AccessibleSortColumn() const = 0;
    [[nodiscard]] virtual bool AccessibleSortAscending() const = 0;
};

// Shows rowsWindow as a table named name over source, which lives as long as the window.
// Call before it is shown.
void MakeAccessibleTable(wxWindow& rowsWindow, const std::string& name,
                         std::unique_ptr<AccessibleTableSource> source);

// Tell assistive technology what changed in a table: its rows (a scan, a sort, a filter, a
// deletion), after which the cells it holds are gone; or which row is selected, which a
// screen reader then reads. Nothing for a window that is no table.
void NotifyAccessibleRowsChanged(wxWindow& rowsWindow);
void NotifyAccessibleSelectionChanged(wxWindow& rowsWindow);

} // namespace brackenfold
