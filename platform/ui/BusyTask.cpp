#include "platform/ui/BusyTask.h"

#include <exception>

#include "platform/os/VectorState.h"
#include "platform/ui/TApplication.h"

namespace ui {

BusyTask::BusyTask(TApplication& application)
    : m_application(application),
      m_cursor(application.screen(), crHourGlass, crArrow),
      m_uncaughtAtStart(std::uncaught_exceptions()),
      m_lastServed(std::chrono::steady_clock::now()) {
    ++m_application.m_busyTasks;
    m_application.beginBusyTask();
    // Whatever the window system ran before (its start-up, the busy cursor) may have left the
    // vector registers in a state that slows the task's own code down (os/VectorState.h).
    os::clearUpperVectorState();
}

BusyTask::~BusyTask() {
    m_application.endBusyTask(std::uncaught_exceptions() > m_uncaughtAtStart);
    --m_application.m_busyTasks;
}

void BusyTask::serveIfDue() {
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastServed < kServeInterval) {
        return;
    }
    m_application.serveWindowSystem(m_done, m_total);
    // The window system's drawing code may be built for AVX and leave the vector registers in a
    // state that slows the task's own code down (os/VectorState.h).
    os::clearUpperVectorState();
    m_lastServed = std::chrono::steady_clock::now();
}

}  // namespace ui
