#include "platform/os/VectorState.h"

namespace os {

void clearUpperVectorState() {
#if defined(__x86_64__) || defined(__i386__)
    static const bool hasAvx = __builtin_cpu_supports("avx");
    if (hasAvx) {
        // Only the upper halves change, which SSE-built code never reads: nothing to clobber.
        __asm__ volatile("vzeroupper");
    }
#endif
}

}  // namespace os
