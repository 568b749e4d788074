#include "app/HollinApp.h"
#include "cli/CommandLineMain.h"

#include <wx/app.h>

wxIMPLEMENT_APP_NO_MAIN(brackenfold::CHollinApp);

int main(int argc, char** argv) {
    // With arguments the program works without a display and never starts the toolkit.
    if (argc > 1)
        return brackenfold::RunCommandLine(argc, argv);
    return wxEntry(argc, argv);
}
