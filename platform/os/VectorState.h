#pragma once
// The processor's vector registers between libraries built for different instruction sets.
//
// Code built for AVX leaves the upper halves of the vector registers in use unless it clears
// them on leaving. Code built for SSE alone (the program's own, for any x86-64 processor) then
// pays on many processors for every vector instruction: each one waits on, or merges with, the
// stale upper halves. A library that starts up with AVX code (the window system's, for one) can
// leave them so, and a pass over a large register runs its per-row SSE code millions of times
// afterwards.

namespace os {

// Clears the upper halves of the vector registers (VZEROUPPER) when the processor has them;
// nothing elsewhere. The values the compiler keeps in the lower halves are untouched. Cheap:
// call it before long stretches of the program's own work.
void clearUpperVectorState();

}  // namespace os
