/*
 * Builds threads, a mutex and a condition variable directly on Win32. A new thread receives its
 * callable as a heap pointer: the creator owns it until CreateThread succeeds, and run_thread owns
 * it from then on. The locks live in raw bytes inside their objects, constructed in place and
 * reached through the two cast helpers.
 */
#include "threads.h"

#include <memory>
#include <new>
#include <system_error>
#include <utility>

#include "win32.h"

namespace {

static_assert(sizeof(SRWLOCK) == sizeof(void*) && sizeof(CONDITION_VARIABLE) == sizeof(void*));

// Frees the callable when it returns. An exception leaving it ends the process, because of
// noexcept.
DWORD WINAPI run_thread(void* run) noexcept {
  std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(run));
  (*owned)();
  return 0;
}

SRWLOCK* srw_lock(std::byte* storage) { return std::launder(reinterpret_cast<SRWLOCK*>(storage)); }

CONDITION_VARIABLE* condition(std::byte* storage) {
  return std::launder(reinterpret_cast<CONDITION_VARIABLE*>(storage));
}

}  // namespace

Thread::Thread(std::function<void()> run) {
  auto owned = std::make_unique<std::function<void()>>(std::move(run));
  // A failed creation throws while owned still holds the callable, which is then freed.
  handle_ = CreateThread(nullptr, 0, run_thread, owned.get(), 0, nullptr);
  if (handle_ == nullptr)
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                            "CreateThread");
  owned.release();  // the thread's now
}

void start_detached(std::function<void()> run) {
  auto owned = std::make_unique<std::function<void()>>(std::move(run));
  // The flag makes the size the reserved address space instead of memory committed at the start.
  HANDLE thread = CreateThread(nullptr, THREAD_STACK_BYTES, run_thread, owned.get(),
                               STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr)
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                            "CreateThread");
  owned.release();  // the thread's now
  // Closing the handle does not stop the thread; it only gives up the means to wait for it.
  CloseHandle(thread);
}

// The source is left with a null handle, so its destructor neither waits nor closes.
Thread::Thread(Thread&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

// Joins without a time limit, so whatever the callable uses must let it finish.
Thread::~Thread() {
  if (handle_ == nullptr) return;
  WaitForSingleObject(handle_, INFINITE);
  CloseHandle(handle_);
}

Mutex::Mutex() { new (lock_) SRWLOCK SRWLOCK_INIT; }

void Mutex::lock() { AcquireSRWLockExclusive(srw_lock(lock_)); }

void Mutex::unlock() { ReleaseSRWLockExclusive(srw_lock(lock_)); }

ConditionVariable::ConditionVariable() {
  new (condition_) CONDITION_VARIABLE CONDITION_VARIABLE_INIT;
}

// The caller must hold the mutex; it is released during the sleep and held again on return. Wakes
// can be spurious, so callers recheck their condition.
void ConditionVariable::wait(std::unique_lock<Mutex>& held) {
  SleepConditionVariableSRW(condition(condition_), srw_lock(held.mutex()->lock_), INFINITE, 0);
}

// Returns nothing to tell a timeout from a wake.
void ConditionVariable::wait_milliseconds(std::unique_lock<Mutex>& held,
                                          unsigned long milliseconds) {
  SleepConditionVariableSRW(condition(condition_), srw_lock(held.mutex()->lock_), milliseconds, 0);
}

void ConditionVariable::notify_one() { WakeConditionVariable(condition(condition_)); }

void ConditionVariable::notify_all() { WakeAllConditionVariable(condition(condition_)); }
