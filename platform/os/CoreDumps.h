#pragma once
// Keeping the process's memory out of core files. The decoded database password lives in the
// database component's parameters for the whole run, so a core file of the program would hold
// it in plain text; like ssh-agent, the program asks the system for no core file at all.

namespace os {

// Makes the process non-dumpable (no core file, and no other process of the same user may
// attach to it or read its memory) and sets its core file size limit to zero, soft and hard.
// Throws std::system_error when the system refuses either.
void disableCoreDumps();

}  // namespace os
