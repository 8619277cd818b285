#pragma once
// A long task run inside an event handler (the pass over a register) that leaves the window
// answering the window system and the operator's type-ahead unread.
//
// The task runs on the thread that also serves the windows, so while it runs nothing else would
// be served: the window stops repainting, and the system, which asks every window now and then
// whether it is alive, marks it as not responding after a few seconds. A busy task therefore
// lets the window system in between its steps, at a bounded rate, for what is not input:
// repaints, the system's liveness pings and its own messages. Keyboard and mouse input stays
// queued meanwhile and is thrown away when the task ends, so that the box that reports the
// outcome opens on a clean queue and is read before anything answers it; a close request made
// meanwhile stays held back until the handler is done, as for any handler
// (TApplication::handlerDone). No event handler runs while a busy task is open
// (invokeHandler), so a click cannot start a second task inside the first.

#include <chrono>
#include <cstdint>

#include "platform/ui/TScreen.h"

namespace ui {

class TApplication;

class BusyTask {
  public:
    // The busy cursor until the task ends, the arrow afterwards; the task's progress where the
    // platform shows one (the taskbar button on Windows).
    explicit BusyTask(TApplication& application);
    // Throws the input given during the task away, then shows the arrow. When the task is left
    // by an exception, the platform's progress shows the failure until the handler is done.
    ~BusyTask();
    BusyTask(const BusyTask&) = delete;
    BusyTask& operator=(const BusyTask&) = delete;

    // One step of the task is done: `done` of `total` (0 when unknown). Cheap enough for every
    // row of a pass: it reads the clock every kStepsPerClockRead steps and lets the window
    // system in at most every kServeInterval.
    void stepDone(std::int64_t done, std::int64_t total) {
        m_done = done;
        m_total = total;
        if (++m_stepsSinceClockRead < kStepsPerClockRead) {
            return;
        }
        m_stepsSinceClockRead = 0;
        serveIfDue();
    }

    // Still inside a step that takes long (an engine's commit of many rows): lets the window
    // system in when it is due, the progress as the last step left it. Reads the clock each
    // call, so it is for callers that come every few hundred microseconds at most.
    void keepAnswering() { serveIfDue(); }

    static constexpr int kStepsPerClockRead = 16;
    static constexpr std::chrono::milliseconds kServeInterval{50};

  private:
    void serveIfDue();

    TApplication& m_application;
    ScopedCursor m_cursor;
    int m_uncaughtAtStart;
    int m_stepsSinceClockRead = 0;
    std::int64_t m_done = 0;
    std::int64_t m_total = 0;
    std::chrono::steady_clock::time_point m_lastServed;
};

}  // namespace ui
