#include "threads.h"

#include <pthread.h>
#include <signal.h>

#include <memory>
#include <system_error>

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

}  // namespace

Thread::Thread(std::function<void()> run) {
  SignalsLeftToTheProgram blocked;
  thread_ = std::jthread(std::move(run));
}

void start_detached(std::function<void()> run) {
  auto owned = std::make_unique<std::function<void()>>(std::move(run));
  pthread_attr_t attributes;
  int error = pthread_attr_init(&attributes);
  if (error == 0) {
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attributes, THREAD_STACK_BYTES);
    SignalsLeftToTheProgram blocked;
    pthread_t thread;
    error = pthread_create(&thread, &attributes, run_thread, owned.get());
    pthread_attr_destroy(&attributes);
  }
  if (error != 0) throw std::system_error(error, std::generic_category(), "pthread_create");
  owned.release();  // the thread's now
}
