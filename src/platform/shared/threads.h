// Threads for the program's own parallel work: a thread that runs a function and is joined, a
// lock, and a condition to wait for under it. On POSIX they are the standard library's. On
// Windows they are the system's own (a thread of CreateThread, a slim reader/writer lock, a
// condition variable), so that the program carries no layer of POSIX threads, whose thread
// control (suspending threads, reading and setting their registers, opening other processes) a
// directory lister has no use for.
#pragma once

#include <functional>
#include <mutex>  // std::lock_guard and std::unique_lock, which take either lock

// Every thread the program starts leaves the signals sent to the process to the program's own
// thread, which handles them (holding some back while it writes to the terminal); faults stay
// with the thread that makes them.

// Runs a function on a thread of its own that lives as long as the process: never joined, it
// ends with the process. Throws std::system_error when the system starts no thread.
void start_detached(std::function<void()> run);

#ifdef _WIN32

#include <chrono>
#include <cstddef>

// A thread that runs a function, started at once and joined when it goes. Throws
// std::system_error when the system starts no thread. An exception that leaves the function
// ends the program (std::terminate), as it does from a std::thread.
class Thread {
 public:
  explicit Thread(std::function<void()> run);
  Thread(Thread&& other) noexcept;
  Thread& operator=(Thread&&) = delete;
  ~Thread();

 private:
  void* handle_ = nullptr;
};

// A lock, as std::mutex is one: neither recursive nor timed.
class Mutex {
 public:
  Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;
  void lock();
  void unlock();

 private:
  friend class ConditionVariable;
  alignas(void*) std::byte lock_[sizeof(void*)];  // an SRWLOCK
};

// A condition to wait for under a Mutex, as std::condition_variable is one: a wait may end
// without a notification, so it is waited for with what it stands for.
class ConditionVariable {
 public:
  ConditionVariable();
  ConditionVariable(const ConditionVariable&) = delete;
  ConditionVariable& operator=(const ConditionVariable&) = delete;
  void wait(std::unique_lock<Mutex>& held);
  template <typename Ready>
  void wait(std::unique_lock<Mutex>& held, Ready ready) {
    while (!ready()) wait(held);
  }
  // Waits until ready holds, for at most timeout; whether it holds.
  template <typename Rep, typename Period, typename Ready>
  bool wait_for(std::unique_lock<Mutex>& held, std::chrono::duration<Rep, Period> timeout,
                Ready ready) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!ready()) {
      auto left =
          std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return ready();
      wait_milliseconds(held, static_cast<unsigned long>(left.count()));
    }
    return true;
  }
  void notify_one();
  void notify_all();

 private:
  void wait_milliseconds(std::unique_lock<Mutex>& held, unsigned long milliseconds);
  alignas(void*) std::byte condition_[sizeof(void*)];  // a CONDITION_VARIABLE
};

#else

#include <condition_variable>
#include <thread>

// As on Windows, over std::thread.
class Thread {
 public:
  explicit Thread(std::function<void()> run);
  Thread(Thread&& other) noexcept = default;
  Thread& operator=(Thread&&) = delete;
  ~Thread() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
};

using Mutex = std::mutex;
using ConditionVariable = std::condition_variable;

#endif
