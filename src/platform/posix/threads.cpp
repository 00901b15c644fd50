#include "threads.h"

#include <pthread.h>
#include <signal.h>

#include <memory>
#include <system_error>
#include <utility>

namespace {

// Blocks, while it lives, every signal but the faults: a thread started meanwhile starts with
// that mask and leaves those signals to the program's own thread.
class SignalsLeftToTheProgram {
 public:
  SignalsLeftToTheProgram() {
    sigset_t all;
    sigfillset(&all);
    for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS}) sigdelset(&all, fault);
    pthread_sigmask(SIG_BLOCK, &all, &before_);
  }
  ~SignalsLeftToTheProgram() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  SignalsLeftToTheProgram(const SignalsLeftToTheProgram&) = delete;
  SignalsLeftToTheProgram& operator=(const SignalsLeftToTheProgram&) = delete;

 private:
  sigset_t before_;
};

void* run_thread(void* run) {
  std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(run));
  (*owned)();
  return nullptr;
}

// Starts run on a thread of the program's own stack size, detached or to be joined; its id, or
// std::system_error.
pthread_t start(std::function<void()> run, int detach_state) {
  auto owned = std::make_unique<std::function<void()>>(std::move(run));
  pthread_attr_t attributes;
  pthread_t thread{};
  int error = pthread_attr_init(&attributes);
  if (error == 0) {
    pthread_attr_setdetachstate(&attributes, detach_state);
    pthread_attr_setstacksize(&attributes, THREAD_STACK_BYTES);
    SignalsLeftToTheProgram blocked;
    error = pthread_create(&thread, &attributes, run_thread, owned.get());
    pthread_attr_destroy(&attributes);
  }
  if (error != 0) throw std::system_error(error, std::generic_category(), "pthread_create");
  owned.release();  // the thread's now
  return thread;
}

}  // namespace

Thread::Thread(std::function<void()> run)
    : handle_(new pthread_t(start(std::move(run), PTHREAD_CREATE_JOINABLE))) {}

Thread::Thread(Thread&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

Thread::~Thread() {
  if (handle_ == nullptr) return;
  std::unique_ptr<pthread_t> thread(static_cast<pthread_t*>(handle_));
  pthread_join(*thread, nullptr);
}

void start_detached(std::function<void()> run) { start(std::move(run), PTHREAD_CREATE_DETACHED); }
