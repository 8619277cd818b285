#pragma once
// Starting a process in the Windows edition's tests. Wine, on a loaded machine, sometimes
// refuses a CreateProcess with ERROR_INTERNAL_ERROR (1359) that succeeds when made again: the
// harness then retries, for that error only, a few times; any other failure is the call's own.

#include <windows.h>

#include <chrono>
#include <thread>

namespace testsupport {

// Runs `create` (a CreateProcessA/W call returning BOOL) until it succeeds, fails with another
// error, or has been refused with ERROR_INTERNAL_ERROR five times; returns its last result, with
// GetLastError() as that call left it.
template <typename Create>
BOOL startProcess(Create&& create) {
    constexpr int kTries = 5;
    for (int attempt = 1;; ++attempt) {
        const BOOL started = create();
        if (started || GetLastError() != ERROR_INTERNAL_ERROR || attempt == kTries) {
            return started;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200 * attempt));
    }
}

}  // namespace testsupport
