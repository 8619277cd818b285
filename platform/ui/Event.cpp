#include "platform/ui/Event.h"

#include <stdexcept>

#include "platform/ui/TApplication.h"

namespace ui {

namespace {
// Windows-1252, as every text of the program.
constexpr const char* kUnknownExceptionMessage =
    "Erro inesperado, de um tipo que o programa n\xE3o reconhece.\n"
    "Feche o programa e abra-o de novo; se o erro voltar, anote o que estava fazendo e avise o "
    "suporte";
}  // namespace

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
