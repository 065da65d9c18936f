// Runs independent jobs of the computer player on worker threads. Each job
// writes only its own results; the caller reads them after the call in its
// own order, so a turn comes out the same whatever the number of threads.
#pragma once

#include <cstddef>
#include <functional>

namespace Windows {

// Calls job(0) .. job(n - 1), spread over the workers and the calling
// thread; returns when all have finished. Jobs must not throw. A call made
// from inside a job runs its jobs on the calling thread.
void ai2ParallelFor(size_t n, const std::function<void(size_t)>& job);

// Whether the calling thread is running a job of ai2ParallelFor.
bool ai2InsideParallelJob();

// The number of threads ai2ParallelFor uses: TESSARCH_AI2_THREADS when set
// (1 runs everything on the calling thread), else the machine's cores, at
// most 8.
int ai2WorkerThreads();
// Overrides the number (0 goes back to the default); for tests.
void ai2SetWorkerThreads(int n);

}  // namespace Windows
