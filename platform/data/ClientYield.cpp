#include "platform/data/ClientYield.h"

#include <utility>

namespace data {

namespace {

// The engine is used from one thread per table; each thread has its own client.
thread_local const std::function<void()>* t_yield = nullptr;

}  // namespace

ScopedClientYield::ScopedClientYield(std::function<void()> yield)
    : m_yield(std::move(yield)), m_previous(t_yield) {
    t_yield = &m_yield;
}

ScopedClientYield::~ScopedClientYield() {
    t_yield = m_previous;
}

void yieldToClient() noexcept {
    if (t_yield != nullptr && *t_yield) {
        (*t_yield)();
    }
}

}  // namespace data
