#pragma once
// A close request that arrives while a handler runs takes effect once the handler is done.
//
// The program runs its handlers on the one thread that also runs the event loop, so a close
// request (the window manager's close button, Alt+F4) made during a pass waits in the window
// system's queue. Qt takes it off the queue only in the next event loop, which is the one of the
// modal dialog that ends the pass (the completion message or the error box); a window that a
// modal dialog blocks gets no close event from Qt, so the request would be lost and the window
// would stay open after the dialog. This filter notes such a request as the window system hands
// it over, and the application object closes the window once the handler, dialog included, has
// returned, as the request would have been served in a program whose message queue keeps it.
//
// The window system's message is recognised on X11 (WM_DELETE_WINDOW of WM_PROTOCOLS); other
// platforms deliver nothing here and lose nothing either (the offscreen platform has no window
// manager).

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>
#include <cstdint>

namespace ui {

class DeferredClose : public QAbstractNativeEventFilter {
  public:
    // Installs itself on the running Qt application; removes itself when it goes.
    DeferredClose();
    ~DeferredClose() override;
    DeferredClose(const DeferredClose&) = delete;
    DeferredClose& operator=(const DeferredClose&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // Closes the window whose close request a modal dialog held back, if any, once no modal
    // window is open any more.
    void closePending();

    // While `on`, a close request is held back also when no modal window is open, and Qt never
    // sees it (InputDiscard serves the queue so at the end of a busy task).
    void holdBackAll(bool on) { m_holdingAll = on; }

  private:
    std::uint32_t m_protocolsAtom = 0;
    std::uint32_t m_deleteWindowAtom = 0;
    QPointer<QWidget> m_pending;
    bool m_holdingAll = false;
};

}  // namespace ui
