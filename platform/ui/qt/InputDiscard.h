#pragma once
// Throws away the keyboard and mouse input the window system has handed the program and that no
// window has taken yet: what the operator typed or clicked while a busy task ran (BusyTask).
//
// During the task Qt is let in with ExcludeUserInputEvents, which keeps the X server's input
// events, and its close request (WM_DELETE_WINDOW), aside in Qt's own queue. When the task ends
// the queue is served with this filter installed up to a fence, a message sent through the X
// server after all it has sent before (Qt reads the connection on a thread of its own): input
// events are eaten before Qt turns them into key and mouse events, and a close request is handed
// to DeferredClose, which holds it until the handler is done, as it holds one that arrives while
// a modal dialog is open.

#include <QAbstractNativeEventFilter>
#include <cstdint>

#include "platform/ui/qt/DeferredClose.h"

namespace ui {

class InputDiscard : public QAbstractNativeEventFilter {
  public:
    // Installs itself on the running Qt application; removes itself when it goes.
    explicit InputDiscard(DeferredClose& deferredClose);
    ~InputDiscard() override;
    InputDiscard(const InputDiscard&) = delete;
    InputDiscard& operator=(const InputDiscard&) = delete;

    // Serves the queue, with every keyboard and mouse event in it, and every one the X server
    // has sent up to now, thrown away.
    void discardQueuedInput();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    static constexpr int kMostFenceWaitMs = 2000;

    DeferredClose& m_deferredClose;
    std::uint8_t m_inputExtension = 0;  // the X Input extension's major opcode; 0 when absent
    std::uint32_t m_fenceAtom = 0;
    std::uint32_t m_fenceSerial = 0;
    bool m_fenceSeen = false;
    bool m_discarding = false;
};

}  // namespace ui
