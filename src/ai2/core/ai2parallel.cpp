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
    const unsigned hw = std::thread::hardware_concurrency();
    return std::clamp(static_cast<int>(hw), 1, kMaxThreads);
  }();
  return n;
}

// Workers wait for a batch; the caller hands one out and takes part in it.
class Pool {
 public:
  ~Pool() {
    {
      const std::lock_guard<std::mutex> lock(mMutex);
      bStop = true;
    }
    mWake.notify_all();
    for (std::thread& t : mThreads) t.join();
  }

  void Run(size_t n, const std::function<void(size_t)>& job, int threads) {
    const std::lock_guard<std::mutex> one(mRunMutex);  // one batch at a time
    while (static_cast<int>(mThreads.size()) < threads - 1)
      mThreads.emplace_back([this] { Work(); });
    {
      const std::lock_guard<std::mutex> lock(mMutex);
      pJob = &job;
      nJobs = n;
      mNext.store(0);
      nHelpers = std::min<size_t>(static_cast<size_t>(threads - 1), n - 1);
      nBusy = nHelpers;
      ++nBatch;
    }
    mWake.notify_all();
    Drain();
    std::unique_lock<std::mutex> lock(mMutex);
    mDone.wait(lock, [this] { return nBusy == 0; });
    pJob = nullptr;
  }

 private:
  void Drain() {
    tInsideJob = true;
    for (size_t i = mNext.fetch_add(1); i < nJobs; i = mNext.fetch_add(1)) (*pJob)(i);
    tInsideJob = false;
  }

  void Work() {
    uint64_t seen = 0;
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mMutex);
        mWake.wait(lock, [&] { return bStop || (nBatch != seen && nHelpers > 0); });
        if (bStop) return;
        seen = nBatch;
        --nHelpers;  // this worker joins the batch
      }
      Drain();
      {
        const std::lock_guard<std::mutex> lock(mMutex);
        if (--nBusy == 0) mDone.notify_one();
      }
    }
  }

  std::mutex mRunMutex;
  std::mutex mMutex;
  std::condition_variable mWake, mDone;
  std::vector<std::thread> mThreads;
  const std::function<void(size_t)>* pJob = nullptr;
  size_t nJobs = 0;
  std::atomic<size_t> mNext{0};
  size_t nHelpers = 0;  // workers still to join the batch
  size_t nBusy = 0;     // workers of the batch not yet finished
  uint64_t nBatch = 0;
  bool bStop = false;
};

Pool& ThePool() {
  static Pool pool;
  return pool;
}

}  // namespace

bool ai2InsideParallelJob() { return tInsideJob; }

int ai2WorkerThreads() {
  const int o = gOverride.load();
  return o > 0 ? std::min(o, kMaxThreads) : DefaultThreads();
}

void ai2SetWorkerThreads(int n) { gOverride.store(std::max(0, n)); }

void ai2ParallelFor(size_t n, const std::function<void(size_t)>& job) {
  const int threads = ai2WorkerThreads();
  if (n == 0) return;
  if (n == 1 || threads <= 1 || tInsideJob) {
    for (size_t i = 0; i < n; ++i) job(i);
    return;
  }
  ThePool().Run(n, job, threads);
}

}  // namespace Windows
