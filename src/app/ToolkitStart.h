#pragma once

namespace brackenfold {

// Settings for the toolkit's start, made before it starts and before any other thread
// exists. On GTK: GDK is told not to probe OpenGL (unless the user says otherwise with
// GDK_GL), which loads the display's GL driver at every start although no window of this
// program draws with GL. The programs this one starts do not inherit the setting. The
// program's name becomes its application id, whatever name it was started by: GTK gives it
// to the windows as the instance half of their WM class (the class half is "Brackenfold")
// and as their application id on Wayland, so that the launcher finds the menu entry of
// that name and groups the window under it.
void PrepareToolkitStart();

// Loads the font configuration on the calling thread, so that the first text the window
// measures does not wait for it (GTK only; elsewhere nothing).
void LoadFontConfigurationAhead();

} // namespace brackenfold
