// Win32 threads: freeing, cooperative stops and joins.
#include "platform/base/threads.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/win32/iunknown.h"

namespace {

using Windows::DWORD;
using Windows::HANDLE;

void waitFor(const std::atomic<int>& flag, int value) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (flag.load() != value && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(flag.load(), value);
}

struct Shared {
  std::atomic<int> started{0};
  std::atomic<int> finished{0};
  std::atomic<int> unwound{0};
  std::mutex lock;
  int pipeRead = -1;
  void* seenParameter = nullptr;
};

DWORD returnsAtOnce(void* p) {
  auto* s = static_cast<Shared*>(p);
  s->seenParameter = p;
  s->finished = 1;
  return 42;
}

TEST(Threads, FinishedThreadIsFreedWithoutCancelling) {
  Shared s;
  HANDLE h = Windows::CreateThread(nullptr, 0, &returnsAtOnce, &s, 0, nullptr);
  ASSERT_NE(h, nullptr);
  waitFor(s.finished, 1);
  auto* thread = static_cast<Windows::WindowsThread*>(h);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!thread->finished() && std::chrono::steady_clock::now() < end) std::this_thread::yield();
  EXPECT_TRUE(thread->finished());
  EXPECT_FALSE(thread->stopRequested());
  DWORD code = 77;
  EXPECT_EQ(Windows::GetExitCodeThread(h, &code), 1);
  EXPECT_EQ(code, 0u);  // never STILL_ACTIVE, never the procedure's result
  EXPECT_EQ(s.seenParameter, &s);
  // The handle is gone: a second end does nothing (no double free).
  EXPECT_EQ(Windows::TerminateThread(h, 0), 1);
  EXPECT_EQ(Windows::GetExitCodeThread(h, &code), 1);
}

DWORD pollsStopFlag(void* p) {
  auto* s = static_cast<Shared*>(p);
  s->started = 1;
  while (!Windows::threadStopRequested()) {
    std::lock_guard<std::mutex> guard(s->lock);
    std::this_thread::yield();
  }
  s->finished = 1;
  return 0;
}

TEST(Threads, RunningThreadStopsCooperativelyAndIsJoined) {
  Shared s;
  EXPECT_FALSE(Windows::threadStopRequested());  // not a worker
  HANDLE h = Windows::CreateThread(nullptr, 0, &pollsStopFlag, &s, 0, nullptr);
  ASSERT_NE(h, nullptr);
  waitFor(s.started, 1);
  DWORD code = 5;
  EXPECT_EQ(Windows::GetExitCodeThread(h, &code), 1);
  EXPECT_EQ(code, 0u);
  // Joined before the handle was freed: the procedure has returned.
  EXPECT_EQ(s.finished.load(), 1);
  EXPECT_TRUE(s.lock.try_lock());
  s.lock.unlock();
}

struct MarksUnwound {
  Shared* s;
  ~MarksUnwound() { s->unwound = 1; }
};

// Blocks in a cancellation point (a pipe read) with a lock held.
DWORD blocksHoldingLock(void* p) {
  auto* s = static_cast<Shared*>(p);
  MarksUnwound marker{s};
  std::lock_guard<std::mutex> guard(s->lock);
  s->started = 1;
  char byte;
  while (read(s->pipeRead, &byte, 1) != 0) {
  }
  s->finished = 1;
  return 0;
}

TEST(Threads, CancelledThreadReleasesItsLockAndIsJoined) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  Shared s;
  s.pipeRead = fds[0];
  HANDLE h = Windows::CreateThread(nullptr, 0, &blocksHoldingLock, &s, 0, nullptr);
  ASSERT_NE(h, nullptr);
  waitFor(s.started, 1);
  EXPECT_EQ(Windows::TerminateThread(h, 259), 1);
  EXPECT_EQ(s.unwound.load(), 1);   // its stack was unwound before the handle went
  EXPECT_EQ(s.finished.load(), 0);  // it never got past the read
  EXPECT_TRUE(s.lock.try_lock());   // the lock was not left held
  s.lock.unlock();
  close(fds[0]);
  close(fds[1]);
}

DWORD blocksWithoutCancel(void* p) {
  auto* s = static_cast<Shared*>(p);
  Windows::NoCancelScope noCancel;
  s->started = 1;
  while (!Windows::threadStopRequested()) usleep(100);  // usleep is a cancellation point
  s->finished = 1;
  return 0;
}

TEST(Threads, NoCancelScopeWaitsForTheProcedure) {
  Shared s;
  HANDLE h = Windows::CreateThread(nullptr, 0, &blocksWithoutCancel, &s, 0, nullptr);
  ASSERT_NE(h, nullptr);
  waitFor(s.started, 1);
  EXPECT_EQ(Windows::TerminateThread(h, 0), 1);
  EXPECT_EQ(s.finished.load(), 1);
}

struct SelfEnd {
  HANDLE handle = nullptr;
  std::atomic<int> go{0};
  std::atomic<int> done{0};
};

DWORD endsItself(void* p) {
  auto* s = static_cast<SelfEnd*>(p);
  while (s->go.load() == 0) std::this_thread::yield();
  Windows::TerminateThread(s->handle, 0);  // may not free the object under itself
  s->done = 1;
  return 0;
}

TEST(Threads, ThreadEndingItselfFreesItsObjectAtItsEnd) {
  SelfEnd s;
  s.handle = Windows::CreateThread(nullptr, 0, &endsItself, &s, 0, nullptr);
  ASSERT_NE(s.handle, nullptr);
  s.go = 1;
  waitFor(s.done, 1);
  // The object is freed by the thread itself (the leak checker would see
  // it otherwise); give it time to finish.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

TEST(Threads, NullHandlesAndInertCalls) {
  DWORD code = 9;
  EXPECT_EQ(Windows::GetExitCodeThread(nullptr, &code), 1);
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(Windows::TerminateThread(nullptr, 0), 1);
  EXPECT_EQ(Windows::CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
  EXPECT_EQ(Windows::SetThreadPriority(nullptr, 1), 0);
  EXPECT_EQ(Windows::CreateProcessA(nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr,
                                    nullptr, nullptr),
            0);
  EXPECT_EQ(Windows::GetExitCodeProcess(nullptr, &code), 0);
  EXPECT_EQ(Windows::CreateEventA(nullptr, 1, 0, "e"), nullptr);
  EXPECT_EQ(Windows::WaitForSingleObject(nullptr, 0xFFFFFFFF), 0u);
  EXPECT_EQ(Windows::WaitForSingleObject(reinterpret_cast<HANDLE>(1), 10), 0u);
  EXPECT_EQ(Windows::SetEvent(nullptr), 0);
  EXPECT_EQ(Windows::startMemoryPool(), nullptr);

  // A mutex handle is a reference-counted object that is not a thread.
  HANDLE mutex = Windows::CreateMutexA(nullptr, 1, "m");
  ASSERT_NE(mutex, nullptr);
  auto* object = static_cast<Quarn::IUnknownImp*>(mutex);
  EXPECT_EQ(object->refCount(), 1);
  EXPECT_EQ(Windows::TerminateThread(mutex, 0), 1);  // not a thread: left alone
  EXPECT_EQ(object->AddRef(), 2u);
  EXPECT_EQ(object->Release(), 0u);
  EXPECT_EQ(object->refCount(), 1);
  void* out = &code;
  EXPECT_EQ(object->QueryInterface(Windows::GUID{}, &out), 0);
  EXPECT_EQ(out, &code);
  EXPECT_EQ(object->Release(), 0u);  // frees it
}

}  // namespace
