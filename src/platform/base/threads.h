// Win32 threads over POSIX threads, and the inert mutex and event calls.
//
// A worker started with CreateThread is ended by TerminateThread or
// GetExitCodeThread: they first set the thread's stop flag and give it a
// moment to return by itself (threadStopRequested), then request a deferred
// cancellation, and always join the thread before its object is freed.
// Cancellation unwinds the worker's stack, so locks held through RAII guards
// (std::lock_guard, std::unique_lock) are released; code that holds a lock
// in any other way across a cancellation point (socket waits, Sleep) must
// hold a NoCancelScope meanwhile.
#pragma once

#include <pthread.h>

#include <atomic>

#include "platform/win32/wintypes.h"

namespace Windows {

struct SECURITY_ATTRIBUTES;
struct STARTUPINFOA;
struct PROCESS_INFORMATION;

constexpr DWORD STILL_ACTIVE = 259;
constexpr DWORD WAIT_OBJECT_0 = 0;

using LPTHREAD_START_ROUTINE = DWORD (*)(void* parameter);

// Autorelease pools do not exist here: the pool is always null.
struct OpaqueMemPool;
OpaqueMemPool* startMemoryPool();
void cleanMemoryPool(OpaqueMemPool* pool);

// The object behind a thread handle. Created running.
class WindowsThread {
 public:
  // Throws std::system_error when the thread cannot be started.
  WindowsThread(LPTHREAD_START_ROUTINE procedure, void* parameter);
  // Ends the thread unless it has finished, and reaps it.
  ~WindowsThread();
  WindowsThread(const WindowsThread&) = delete;
  WindowsThread& operator=(const WindowsThread&) = delete;

  // Ends and frees the thread; from the thread itself, the object is freed
  // when the thread ends instead.
  static void release(WindowsThread* thread);

  bool finished() const { return mFinished.load(std::memory_order_acquire) != 0; }
  bool stopRequested() const { return mStopRequested.load(std::memory_order_acquire); }

 private:
  static void* threadMain(void* arg);
  DWORD run();
  void cleanup();

  pthread_t mThread{};
  std::atomic<int32_t> mFinished{0};
  OpaqueMemPool* mPool = nullptr;
  LPTHREAD_START_ROUTINE mProcedure;
  void* mParameter;
  std::atomic<bool> mStopRequested{false};
  bool mJoinable = false;
  bool mReleaseAtEnd = false;  // touched only by the thread itself
};

// True on a CreateThread worker whose handle is being ended: the procedure
// should return soon. False on any other thread.
bool threadStopRequested();

// Keeps the calling thread from being cancelled while it lives.
class NoCancelScope {
 public:
  NoCancelScope();
  ~NoCancelScope();
  NoCancelScope(const NoCancelScope&) = delete;
  NoCancelScope& operator=(const NoCancelScope&) = delete;

 private:
  int mOldState = 0;
};

// Starts procedure(parameter) on a new thread at once; null when it cannot.
// Security attributes, stack size and flags are ignored; threadId is not
// written.
HANDLE CreateThread(SECURITY_ATTRIBUTES* securityAttributes, size_t stackSize,
                    LPTHREAD_START_ROUTINE procedure, void* parameter, DWORD creationFlags,
                    DWORD* threadId);
// Ends the thread and frees its handle; returns 1. A null or unknown handle
// (already freed, or not a thread) does nothing.
BOOL TerminateThread(HANDLE thread, DWORD exitCode);
// Writes 0 to *exitCode, then ends the thread and frees its handle as
// TerminateThread does; returns 1. Never reports STILL_ACTIVE.
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);
BOOL SetThreadPriority(HANDLE thread, int priority);

BOOL CreateProcessA(LPCSTR application, LPSTR commandLine, SECURITY_ATTRIBUTES* processAttributes,
                    SECURITY_ATTRIBUTES* threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCSTR currentDirectory, STARTUPINFOA* startupInfo,
                    PROCESS_INFORMATION* processInformation);
BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode);

// A new reference-counted object (Quarn::IUnknownImp, count 1) with no
// locking behaviour.
HANDLE CreateMutexA(SECURITY_ATTRIBUTES* securityAttributes, BOOL initialOwner, LPCSTR name);
// Null: events do not exist here.
HANDLE CreateEventA(SECURITY_ATTRIBUTES* securityAttributes, BOOL manualReset, BOOL initialState,
                    LPCSTR name);
// 0 at once: every object counts as signalled.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
BOOL SetEvent(HANDLE event);

}  // namespace Windows
