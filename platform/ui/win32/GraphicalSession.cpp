// Every Windows session that starts a program with a window has a desktop to show it on.

#include "platform/ui/GraphicalSession.h"

namespace ui {

std::optional<std::string> missingGraphicalSession() {
    return std::nullopt;
}

}  // namespace ui
