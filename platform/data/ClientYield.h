#pragma once
// The engine's way of letting its caller in during an operation that does not return for a
// while: a commit that writes the rows of a whole step. A program that serves its window on the
// thread that calls the engine installs a yield for the length of its task; the engine calls it
// now and then from inside such an operation, as it would return between rows, and the program
// answers its window system there (the old engines' "yield to client" callback).
//
// The engine calls the yield at points where nothing of the operation is half done in memory:
// a yield may take its time, but it must not call back into the engine, and it must not throw
// (a commit it interrupted could not finish; the call site is noexcept, so a throw ends the
// process, which leaves the journal to undo the step at the next open).

#include <functional>

namespace data {

// Installs `yield` for the calling thread while this object lives; the one installed before
// (if any) is back afterwards.
class ScopedClientYield {
  public:
    explicit ScopedClientYield(std::function<void()> yield);
    ~ScopedClientYield();
    ScopedClientYield(const ScopedClientYield&) = delete;
    ScopedClientYield& operator=(const ScopedClientYield&) = delete;

  private:
    std::function<void()> m_yield;
    const std::function<void()>* m_previous;
};

// Calls the yield installed for the calling thread, if any. Costs a test when none is.
void yieldToClient() noexcept;

}  // namespace data
