/*
 * Gives painted wx windows a role, name, state and action for screen readers through ATK. A
 * registry maps each GTK widget to its entry; the accessible class set up here looks its widget up
 * there and falls back to the toolkit's methods when there is no entry. Registration must come
 * before the widget's accessible object exists, because the type is chosen when that object is
 * created. Table entries send child queries to the table functions, and the destroy signal removes
 * an entry with its widget.
 */
#include "controls/AccessibleControl.h"
#include "controls/AccessibleGtk.h"

#include <wx/app.h>
#include <wx/window.h>

#include <unordered_map>

namespace brackenfold {

namespace {

std::unordered_map<GtkWidget*, AccessibleEntry>& Entries() {
    static std::unordered_map<GtkWidget*, AccessibleEntry> entries;
    return entries;
}

// The toolkit's class, which the overrides call for windows without an entry; InitClass sets it
// before any override can run.
AtkObjectClass* g_parentClass = nullptr;
// Each call's answer must outlive the call: ATK borrows the strings.
std::string g_nameText;
// Kept apart from the name, so asking for a description leaves a name returned before intact.
std::string g_descriptionText;

AtkRole GetRole(AtkObject* accessible) {
    if (const AccessibleEntry* entry = AccessibleEntryOf(accessible)) {
        if (entry->table)
            return ATK_ROLE_TABLE;
        return entry->role == AccessibleRole::PushButton ? ATK_ROLE_PUSH_BUTTON : ATK_ROLE_LINK;
    }
    return g_parentClass->get_role(accessible);
}

const gchar* GetName(AtkObject* accessible) {
    if (const AccessibleEntry* entry = AccessibleEntryOf(accessible)) {
        g_nameText = entry->table ? entry->tableName : entry->control->GetLabel().utf8_string();
        return g_nameText.c_str();
    }
    return g_parentClass->get_name(accessible);
}

const gchar* GetDescription(AtkObject* accessible) {
    if (const AccessibleEntry* entry = AccessibleEntryOf(accessible)) {
        g_descriptionText = entry->control->GetToolTipText().utf8_string();
        return g_descriptionText.c_str();
    }
    return g_parentClass->get_description(accessible);
}

// A link with no text yet (the new version's, until there is one) is not there for a
// screen reader either; a table manages its cells, which are too many to walk.
AtkStateSet* GetStates(AtkObject* accessible) {
    // The reference passes on to the caller, so nothing is released here.
    AtkStateSet* states = g_parentClass->ref_state_set(accessible);
    if (const AccessibleEntry* entry = AccessibleEntryOf(accessible)) {
        if (entry->table)
            atk_state_set_add_state(states, ATK_STATE_MANAGES_DESCENDANTS);
        else if (entry->control->GetLabel().empty())
            atk_state_set_remove_state(states, ATK_STATE_SHOWING);
    }
    return states;
}

gint ChildCount(AtkObject* accessible) {
    if (const AccessibleEntry* entry = AccessibleEntryOf(accessible); entry && entry->table)
        return AccessibleTableChildCount(*entry);
    return g_parentClass->get_n_children(accessible);
}

AtkObject* ChildAt(AtkObject* accessible, gint index) {
    if (const AccessibleEntry* entry = AccessibleEntryOf(accessible); entry && entry->table)
        return AccessibleTableChildAt(accessible, index);
    return g_parentClass->ref_child(accessible, index);
}

// The class carries the action interface for all windows using it, so tables and unregistered
// windows must report zero actions.
gint ActionCount(AtkAction* action) {
    const AccessibleEntry* entry = AccessibleEntryOf(action);
    return entry && !entry->table ? 1 : 0;
}

const gchar* ActionName(AtkAction* action, gint index) {
    return ActionCount(action) > 0 && index == 0 ? "click" : nullptr;
}

// Deferred: the action may open a modal dialog, and the screen reader waits for the answer.
gboolean DoAction(AtkAction* action, gint index) {
    const AccessibleEntry* entry = AccessibleEntryOf(action);
    if (!entry || entry->table || index != 0 || !entry->control->IsEnabled())
        return FALSE;
    // CallAfter keeps its own copy of the function, so the entry may be gone by the time it runs.
    // TRUE means queued, not finished.
    wxTheApp->CallAfter(entry->activate);
    return TRUE;
}

void InitActionInterface(gpointer interface, gpointer) {
    auto* iface = static_cast<AtkActionIface*>(interface);
    iface->get_n_actions = ActionCount;
    iface->get_name = ActionName;
    iface->do_action = DoAction;
}

// A new class starts with its parent's methods, so only these six change. The parent is saved
// because each replacement falls back to it.
void InitClass(gpointer klass, gpointer) {
    auto* objectClass = ATK_OBJECT_CLASS(klass);
    g_parentClass = ATK_OBJECT_CLASS(g_type_class_peek_parent(klass));
    objectClass->get_role = GetRole;
    objectClass->get_name = GetName;
    objectClass->get_description = GetDescription;
    objectClass->ref_state_set = GetStates;
    objectClass->get_n_children = ChildCount;
    objectClass->ref_child = ChildAt;
}

// A kind of the toolkit's own accessible for wx's windows that asks the registry first. An
// interface cannot be added to a type once it is in use, so the windows' class is given this
// type before any of them has an accessible object.
GType AccessibleType(GType parent) {
    // The parent argument counts only on the first call; later calls return the type already
    // registered.
    static GType type = 0;
    if (type == 0) {
        GTypeQuery query;
        g_type_query(parent, &query);
        // Takes the parent's sizes unchanged, which leaves no room for fields of its own, so data
        // for each control must live in the registry.
        type =
            g_type_register_static_simple(parent, "BrackenfoldAccessible", query.class_size,
                                          InitClass, query.instance_size, nullptr, GTypeFlags(0));
        static const GInterfaceInfo action{InitActionInterface, nullptr, nullptr};
        g_type_add_interface_static(type, ATK_TYPE_ACTION, &action);
        static const GInterfaceInfo table{InitAccessibleTableInterface, nullptr, nullptr};
        g_type_add_interface_static(type, ATK_TYPE_TABLE, &table);
        static const GInterfaceInfo selection{InitAccessibleSelectionInterface, nullptr, nullptr};
        g_type_add_interface_static(type, ATK_TYPE_SELECTION, &selection);
    }
    return type;
}

} // namespace

// Null for a widget never registered or already destroyed. The pointer survives later
// registrations, since the map does not move its elements, but not the widget's destruction.
AccessibleEntry* AccessibleEntryOfWidget(GtkWidget* widget) {
    const auto found = Entries().find(widget);
    return found == Entries().end() ? nullptr : &found->second;
}

// An accessible can outlive its widget; GTK then gives null, which is not in the registry, so the
// overrides take the toolkit's path.
AccessibleEntry* AccessibleEntryOf(gpointer accessible) {
    return AccessibleEntryOfWidget(gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible)));
}

void RegisterAccessible(wxWindow& control, AccessibleEntry entry) {
    GtkWidget* widget = control.GetHandle();
    static bool classSet = false;
    // Only the GTK class of the first control is changed, so later controls must share that class
    // for their entries to be consulted.
    if (!classSet) {
        gtk_widget_class_set_accessible_type(GTK_WIDGET_GET_CLASS(widget),
                                             AccessibleType(GTK_TYPE_CONTAINER_ACCESSIBLE));
        classSet = true;
    }
    Entries()[widget] = std::move(entry);
    // Without this the entry would keep a pointer to a dead control, and a new widget at the same
    // address would inherit it.
    g_signal_connect(widget, "destroy",
                     G_CALLBACK(+[](GtkWidget* gone, gpointer) { Entries().erase(gone); }),
                     nullptr);
}

void MakeAccessible(wxWindow& control, AccessibleRole role, std::function<void()> activate) {
    AccessibleEntry entry;
    entry.control = &control;
    entry.role = role;
    entry.activate = std::move(activate);
    RegisterAccessible(control, std::move(entry));
}

// On a registered control the name set here goes unseen, because GetName answers from the entry.
void SetAccessibleName(wxWindow& window, const std::string& name) {
    atk_object_set_name(gtk_widget_get_accessible(window.GetHandle()), name.c_str());
}

void MakeAccessibleDialog(wxWindow& dialog) {
    // Sets the role on this one object, so the dialog needs no registry entry.
    atk_object_set_role(gtk_widget_get_accessible(dialog.GetHandle()), ATK_ROLE_DIALOG);
}

} // namespace brackenfold
