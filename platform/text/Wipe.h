#pragma once
// Overwriting text that held a secret before its memory goes back to the allocator, so a
// password read or decoded on the way leaves no copy behind in freed memory.

#include <cstddef>
#include <string>

namespace text {

// Overwrites `size` bytes at `bytes` with zeros, in a way the compiler cannot leave out.
void wipeBytes(void* bytes, std::size_t size);

// Overwrites the whole buffer of `secret` (its capacity, so bytes beyond a shortened text go
// too) with zeros, in a way the compiler cannot leave out, then empties it.
void wipe(std::string& secret);

}  // namespace text
