// Win32 threads over POSIX threads, stopped cooperatively, and the inert mutex and event calls.
#include "platform/base/threads.h"

#include <time.h>

#include <mutex>
#include <system_error>
#include <unordered_set>

#include "platform/win32/iunknown.h"

namespace Windows {

namespace {

thread_local WindowsThread* tCurrentThread = nullptr;

// Live thread handles, so that a handle freed once (or one that is not a
// thread at all) is never ended or freed again.
std::mutex& registryMutex() {
  static std::mutex mutex;
  return mutex;
}

std::unordered_set<WindowsThread*>& registry() {
  static std::unordered_set<WindowsThread*> handles;
  return handles;
}

WindowsThread* takeHandle(HANDLE handle) {
  if (handle == nullptr) return nullptr;
  auto* thread = static_cast<WindowsThread*>(handle);
  std::lock_guard<std::mutex> lock(registryMutex());
  return registry().erase(thread) != 0 ? thread : nullptr;
}

void sleepMicroseconds(long us) {
  timespec ts{0, us * 1000};
  while (nanosleep(&ts, &ts) != 0) {
  }
}

}  // namespace

OpaqueMemPool* startMemoryPool() {
  return nullptr;
}

void cleanMemoryPool(OpaqueMemPool*) {}

WindowsThread::WindowsThread(LPTHREAD_START_ROUTINE procedure, void* parameter)
    : mProcedure(procedure), mParameter(parameter) {
  mJoinable = true;
  const int err = pthread_create(&mThread, nullptr, &WindowsThread::threadMain, this);
  if (err != 0) {
    mJoinable = false;
    throw std::system_error(err, std::generic_category(), "pthread_create");
  }
}

WindowsThread::~WindowsThread() {
  if (!mJoinable) return;
  // Ask the procedure to return by itself first; cancel only when it does
  // not. Either way the thread is joined, so this object outlives it.
  mStopRequested.store(true, std::memory_order_release);
  for (int attempt = 0; attempt < 201 && !finished(); ++attempt) sleepMicroseconds(10);
  if (!finished()) pthread_cancel(mThread);
  pthread_join(mThread, nullptr);
}

void WindowsThread::cleanup() {
  if (mPool != nullptr) cleanMemoryPool(mPool);
  mPool = nullptr;
  mFinished.store(1, std::memory_order_release);
}

void WindowsThread::release(WindowsThread* thread) {
  if (thread == nullptr) return;
  if (tCurrentThread == thread) {
    // A thread cannot wait for itself: it frees its object when it ends.
    thread->mReleaseAtEnd = true;
    return;
  }
  delete thread;
}

void* WindowsThread::threadMain(void* arg) {
  auto* self = static_cast<WindowsThread*>(arg);
  pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
  const DWORD result = self->run();
  if (self->mReleaseAtEnd) {
    self->mJoinable = false;
    pthread_detach(pthread_self());
    delete self;
  }
  return reinterpret_cast<void*>(static_cast<uintptr_t>(result));
}

DWORD WindowsThread::run() {
  WindowsThread* self = this;
  tCurrentThread = self;
  self->mPool = startMemoryPool();
  // Runs when the procedure returns and when a cancellation unwinds it.
  struct CleanupOnExit {
    WindowsThread* thread;
    ~CleanupOnExit() {
      tCurrentThread = nullptr;
      thread->cleanup();
    }
  } cleanupOnExit{self};
  pthread_setcanceltype(PTHREAD_CANCEL_DEFERRED, nullptr);
  pthread_setcancelstate(PTHREAD_CANCEL_ENABLE, nullptr);
  const DWORD result = mProcedure(mParameter);
  pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
  return result;
}

bool threadStopRequested() {
  WindowsThread* current = tCurrentThread;
  return current != nullptr && current->stopRequested();
}

NoCancelScope::NoCancelScope() {
  pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &mOldState);
}

NoCancelScope::~NoCancelScope() {
  pthread_setcancelstate(mOldState, nullptr);
}

HANDLE CreateThread(SECURITY_ATTRIBUTES*, size_t, LPTHREAD_START_ROUTINE procedure, void* parameter,
                    DWORD, DWORD*) {
  if (procedure == nullptr) return nullptr;
  WindowsThread* thread = nullptr;
  try {
    thread = new WindowsThread(procedure, parameter);
  } catch (const std::exception&) {
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(registryMutex());
  registry().insert(thread);
  return thread;
}

BOOL TerminateThread(HANDLE handle, DWORD) {
  WindowsThread::release(takeHandle(handle));
  return 1;
}

BOOL GetExitCodeThread(HANDLE handle, DWORD* exitCode) {
  if (exitCode != nullptr) *exitCode = 0;
  WindowsThread::release(takeHandle(handle));
  return 1;
}

BOOL SetThreadPriority(HANDLE, int) {
  return 0;
}

BOOL CreateProcessA(LPCSTR, LPSTR, SECURITY_ATTRIBUTES*, SECURITY_ATTRIBUTES*, BOOL, DWORD, LPVOID,
                    LPCSTR, STARTUPINFOA*, PROCESS_INFORMATION*) {
  return 0;
}

BOOL GetExitCodeProcess(HANDLE, DWORD*) {
  return 0;
}

HANDLE CreateMutexA(SECURITY_ATTRIBUTES*, BOOL, LPCSTR) {
  return new Quarn::IUnknownImp();
}

HANDLE CreateEventA(SECURITY_ATTRIBUTES*, BOOL, BOOL, LPCSTR) {
  return nullptr;
}

DWORD WaitForSingleObject(HANDLE, DWORD) {
  return WAIT_OBJECT_0;
}

BOOL SetEvent(HANDLE) {
  return 0;
}

}  // namespace Windows
