// Tavelin's entry: the application object, the main window, the event loop. The program takes
// no command-line arguments; Qt's own are left to Qt.

#include "app/UTavelin.h"
#include "platform/os/CoreDumps.h"
#include "platform/ui/TApplication.h"

int main(int argc, char** argv) {
    // The decoded database password stays in memory for the whole run: no core file may hold it.
    os::disableCoreDumps();
    ui::TApplication application(argc, argv);
    application.createForm(FTavelin);
    return application.run();
}
