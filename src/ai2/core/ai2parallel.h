// Runs independent jobs of the computer player on worker threads. Each job
// writes only its own results; the caller reads them after the call in its
// own order, so a turn comes out the same whatever the number of threads.
#pragma once

#include <cstddef>
#include <functional>

namespace Windows {

// Calls job(0) .. job(n - 1), spread over the workers and the calling
// thread; returns when all have finished. Jobs must not throw. A job may
// call it again: idle workers help with the inner jobs, the calling thread
// runs some of them itself (so a job must not keep scratch of its thread in
// use across such a call unless the inner jobs leave it alone).
void ai2ParallelFor(size_t n, const std::function<void(size_t)>& job);

// Workers waiting for a job at this moment (a hint: it may change at once).
int ai2IdleWorkers();

// Whether the calling thread is running a job of ai2ParallelFor.
bool ai2InsideParallelJob();

// The number of threads ai2ParallelFor uses: TESSARCH_AI2_THREADS when set
// (1 runs everything on the calling thread), else the cores the process may
// run on, at most 8.
int ai2WorkerThreads();
// Overrides the number (0 goes back to the default); for tests.
void ai2SetWorkerThreads(int n);

}  // namespace Windows
