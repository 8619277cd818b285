/*
 * Keeps one process-wide pointer to the calls in use. ScopedFileCalls swaps it and later restores
 * it, so nested scopes must end in reverse order.
 */
#include "platform/data/files/FileCalls.h"

#include <atomic>

namespace files {
namespace {

FileCalls g_systemCalls;
std::atomic<FileCalls*> g_current{&g_systemCalls};

}  // namespace

FileCalls& fileCalls() {
    return *g_current.load(std::memory_order_relaxed);
}

ScopedFileCalls::ScopedFileCalls(FileCalls& calls) : m_previous(g_current.exchange(&calls)) {}

ScopedFileCalls::~ScopedFileCalls() {
    g_current.store(m_previous);
}

}  // namespace files
