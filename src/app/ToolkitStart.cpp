#include "app/ToolkitStart.h"

#include "brackenfold/BuildSettings.h"
#include "common/ChildEnvironment.h"

#include <wx/defs.h>

#if defined(__WXGTK__)
#include <fontconfig/fontconfig.h>
#include <glib.h>
#endif

namespace brackenfold {

void PrepareToolkitStart() {
#if defined(__WXGTK__)
    SetOwnEnvironmentVariable("GDK_GL", "disable");
    g_set_prgname(settings::kAppId);
#endif
}

// The toolkit's text layout loads the configuration on a thread of its own only when the
// first text is measured, and the measuring waits for it; fontconfig lets any thread load
// it, once per process.
void LoadFontConfigurationAhead() {
#if defined(__WXGTK__)
    FcInit();
#endif
}

} // namespace brackenfold
