#pragma once
// Event handlers: what a component passes to them, and how they are run.

#include <functional>

namespace ui {

// What a handler receives as the event's sender: the component the event happened to.
class TObject {
  public:
    virtual ~TObject() = default;
};

// A handler of a plain event (a click, the creation of a window).
using NotifyHandler = std::function<void(TObject* sender)>;

// Runs `handler` (nothing when it is empty, or while a BusyTask is open). An exception escaping it
// is reported once by the running application's general error report and goes no further, so the
// event loop carries on; an exception of a type not derived from std::exception is reported as
// well, with a message of its own. Afterwards a close request held back while the handler ran takes
// effect (TApplication::handlerDone).
void invokeHandler(const NotifyHandler& handler, TObject* sender);

}  // namespace ui
