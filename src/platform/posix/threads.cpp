#include "threads.h"

#include <pthread.h>
#include <signal.h>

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

}  // namespace

Thread::Thread(std::function<void()> run) {
  SignalsLeftToTheProgram blocked;
  thread_ = std::thread(std::move(run));
}

void start_detached(std::function<void()> run) {
  SignalsLeftToTheProgram blocked;
  std::thread(std::move(run)).detach();
}
