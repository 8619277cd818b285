#include "platform/os/CoreDumps.h"

#include <windows.h>

#include <system_error>

namespace os {

// Windows writes no core file of its own; a crashed program is offered to Windows Error
// Reporting, whose reports may carry a memory dump. The program asks for no crash dialog, and
// for reports without its heap (where the password lives).
void disableCoreDumps() {
    ::SetErrorMode(::GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    using SetFlags = HRESULT(WINAPI*)(DWORD);
    const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    const auto setFlags = kernel ? reinterpret_cast<SetFlags>(reinterpret_cast<void*>(
                                       ::GetProcAddress(kernel, "WerSetFlags")))
                                 : nullptr;
    constexpr DWORD kNoHeap = 1;  // WER_FAULT_REPORTING_FLAG_NOHEAP
    if (setFlags) {
        const HRESULT result = setFlags(kNoHeap);
        if (FAILED(result)) {
            throw std::system_error(int(result), std::system_category(),
                                    "Cannot keep the process's heap out of error reports");
        }
    }
}

}  // namespace os
