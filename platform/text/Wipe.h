#pragma once
// Overwriting text that held a secret before its memory goes back to the allocator, so a
// password read or decoded on the way leaves no copy behind in freed memory.

#include <string>

namespace text {

// Overwrites the whole buffer of `secret` (its capacity, so bytes beyond a shortened text go
// too) with zeros, in a way the compiler cannot leave out, then empties it.
void wipe(std::string& secret);

}  // namespace text
