// Backing the heap with huge pages where the kernel gives them on request.
#pragma once

#include <string>

namespace Quarn {

// The GLIBC_TUNABLES value that also asks the C library to back its heap
// with transparent huge pages, keeping the tunables already set; empty when
// `current` asks for that (or forbids it) already.
std::string hugePageTunables(const char* current);

// Starts this program again (same arguments, same process) with
// hugePageTunables in its environment, unless it holds them already. The C
// library reads its tunables only at start-up. The opponents' tables grow
// to some hundred megabytes in the first turns: backed by huge pages they
// cost far fewer page faults and address misses. Returns when nothing is to
// be done or the program cannot be started again; the process then runs on
// as it is. Call first thing in main, before any thread starts.
void restartWithHugePageHeap(char** argv);

}  // namespace Quarn
