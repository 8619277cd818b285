// Tavelin's entry: the application object, the main window, the event loop. The program takes
// no command-line arguments; Qt's own are left to Qt. Outside a graphical session it says so on
// standard error and ends with exit code 1.

#include <cstdio>

#include "app/UTavelin.h"
#include "platform/os/CoreDumps.h"
#include "platform/ui/GraphicalSession.h"
#include "platform/ui/TApplication.h"

int main(int argc, char** argv) {
    // The decoded database password stays in memory for the whole run: no core file may hold it.
    os::disableCoreDumps();
    if (const std::optional<std::string> missing = ui::missingGraphicalSession()) {
        std::fputs(missing->c_str(), stderr);
        return 1;
    }
    ui::TApplication application(argc, argv);
    application.createForm(FTavelin);
    return application.run();
}
