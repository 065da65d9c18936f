// The computer player's worker pool: a batch of independent jobs run on worker threads and joined.
#include "ai2/core/ai2parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <sched.h>

namespace Windows {

namespace {

constexpr int kMaxThreads = 8;

std::atomic<int> gOverride{0};
thread_local bool tInsideJob = false;

int DefaultThreads() {
  static const int n = [] {
    if (const char* s = std::getenv("TESSARCH_AI2_THREADS")) {
      const int v = std::atoi(s);
      if (v >= 1) return std::min(v, kMaxThreads);
    }
    // The cores this process may run on, not all the machine's.
    cpu_set_t set;
    CPU_ZERO(&set);
    int cores = sched_getaffinity(0, sizeof set, &set) == 0
                    ? CPU_COUNT(&set)
                    : static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores, 1, kMaxThreads);
  }();
  return n;
}

// A batch of jobs: handed out one index at a time, under the pool's lock.
struct Batch {
  const std::function<void(size_t)>* job = nullptr;
  size_t n = 0;
  size_t next = 0;  // the next index to hand out
  size_t done = 0;  // indices finished
};

void RunJob(const Batch& b, size_t i) {
  const bool outer = tInsideJob;
  tInsideJob = true;
  (*b.job)(i);
  tInsideJob = outer;
}

// Idle workers take jobs of the newest batch that has some left. A caller
// runs its own batch's jobs too and then, until the rest are done, jobs of
// batches started after its own; a job may start a batch of its own (the
// caller of that one waits only for it, so the waits always end).
class Pool {
 public:
  Pool() = default;
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  void Run(size_t n, const std::function<void(size_t)>& job, int threads) {
    Batch b{.job = &job, .n = n};
    {
      const std::lock_guard<std::mutex> lock(mMutex);
      while (static_cast<int>(mThreads.size()) < threads - 1)
        mThreads.emplace_back([this] { Work(); });
      mActive.push_back(&b);
      ++mChanges;
    }
    mChanged.notify_all();
    for (;;) {
      size_t i = 0;
      {
        const std::lock_guard<std::mutex> lock(mMutex);
        if (b.next >= b.n) break;
        i = b.next++;
      }
      RunJob(b, i);
      Finish(b);
    }
    // While the rest run, the caller takes jobs of batches started after
    // its own (jobs of jobs), as an idle worker would.
    std::unique_lock<std::mutex> lock(mMutex);
    while (b.done != b.n) {
      if (Batch* o = OpenAfter(&b)) {
        const size_t i = o->next++;
        lock.unlock();
        RunJob(*o, i);
        Finish(*o);
        lock.lock();
        continue;
      }
      ++mIdle;
      AwaitChange(lock);
      --mIdle;
    }
    mActive.erase(std::find(mActive.begin(), mActive.end(), &b));
  }

 private:
  // Under the lock: the newest batch with jobs left, or null.
  Batch* Open() const {
    for (auto it = mActive.rbegin(); it != mActive.rend(); ++it)
      if ((*it)->next < (*it)->n) return *it;
    return nullptr;
  }

  // Under the lock: the newest batch started after `b` with jobs left, or
  // null.
  Batch* OpenAfter(const Batch* b) const {
    for (auto it = mActive.rbegin(); it != mActive.rend() && *it != b; ++it)
      if ((*it)->next < (*it)->n) return *it;
    return nullptr;
  }

  // Under the lock: sleeps until a batch starts or finishes (no spinning:
  // a watching thread would burn a core the jobs could use).
  void AwaitChange(std::unique_lock<std::mutex>& lock) {
    const uint64_t seen = mChanges;
    mChanged.wait(lock, [&] { return mChanges != seen; });
  }

  void Finish(Batch& b) {
    bool all = false;
    {
      const std::lock_guard<std::mutex> lock(mMutex);
      all = ++b.done == b.n;
      if (all) ++mChanges;
    }
    if (all) mChanged.notify_all();
  }

  void Work() {
    for (;;) {
      Batch* b = nullptr;
      size_t i = 0;
      {
        std::unique_lock<std::mutex> lock(mMutex);
        ++mIdle;
        while (!Open()) AwaitChange(lock);
        --mIdle;
        b = Open();
        i = b->next++;
      }
      RunJob(*b, i);
      Finish(*b);
    }
  }

  std::mutex mMutex;
  std::condition_variable mChanged;
  uint64_t mChanges = 0;  // batches started and finished, under the lock
  std::vector<std::thread> mThreads;
  std::vector<Batch*> mActive;

 public:
  std::atomic<int> mIdle{0};
};

// Never destroyed: the process may end while a computer player still
// thinks on another thread, and its workers must outlive that.
Pool& ThePool() {
  static Pool* const pool = new Pool;
  return *pool;
}

}  // namespace

bool ai2InsideParallelJob() {
  return tInsideJob;
}

int ai2IdleWorkers() {
  return ai2WorkerThreads() > 1 ? ThePool().mIdle.load() : 0;
}

int ai2WorkerThreads() {
  const int o = gOverride.load();
  return o > 0 ? std::min(o, kMaxThreads) : DefaultThreads();
}

void ai2SetWorkerThreads(int n) {
  gOverride.store(std::max(0, n));
}

void ai2ParallelFor(size_t n, const std::function<void(size_t)>& job) {
  const int threads = ai2WorkerThreads();
  if (n == 0) return;
  if (n == 1 || threads <= 1) {
    const Batch b{.job = &job, .n = n};
    for (size_t i = 0; i < n; ++i) RunJob(b, i);
    return;
  }
  ThePool().Run(n, job, threads);
}

}  // namespace Windows
