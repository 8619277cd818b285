#include "platform/ui/Event.h"

#include <stdexcept>

#include "platform/ui/TApplication.h"

namespace ui {

namespace {
constexpr const char* kUnknownExceptionMessage = "Unexpected error of unknown type";
}

void invokeHandler(const NotifyHandler& handler, TObject* sender) {
    if (!handler) {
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
