#include "platform/ui/Event.h"

#include <stdexcept>

#include "platform/ui/TApplication.h"

namespace ui {

namespace {
constexpr const char* kUnknownExceptionMessage = "Unexpected error of unknown type";
}

void invokeHandler(const NotifyHandler& handler, TObject* sender) {
    // A handler started from inside a busy task (a click the window system delivered while the
    // task let it in) would run a second task inside the first.
    if (!handler || application().busy()) {
        return;
    }
    try {
        handler(sender);
    } catch (const std::exception& error) {
        application().handleException(error);
    } catch (...) {
        application().handleException(std::runtime_error(kUnknownExceptionMessage));
    }
    application().handlerDone();
}

}  // namespace ui
