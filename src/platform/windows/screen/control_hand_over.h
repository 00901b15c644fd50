// The console's parts between the program's thread and the one the system runs the Ctrl+C
// handler on.
#pragma once

#include <optional>
#include <utility>

#include "threads.h"

// Hands the parts that give the console back (its keyboard and display) to at most one of the
// two threads: to the handler, which gives them back and ends the process, or to the program at
// its end. Once the handler has begun, the program must not go on to release the parts, which
// the handler may be using: take_back says so.
template <typename Parts>
class HandOver {
 public:
  // The program's thread: the parts the handler is to give back, should it run.
  void offer(Parts parts) {
    std::lock_guard lock(mutex_);
    parts_ = std::move(parts);
  }
  // The handler's thread: the parts, none once the program took them back. From here on the
  // process is the handler's to end.
  std::optional<Parts> take_for_handler() {
    std::lock_guard lock(mutex_);
    handler_began_ = true;
    return std::exchange(parts_, std::nullopt);
  }
  // The program's thread, at its end: takes the parts back from the handler's reach. False when
  // the handler began first: it is ending the process, and the parts must stay as they are.
  bool take_back() {
    std::lock_guard lock(mutex_);
    parts_.reset();
    return !handler_began_;
  }

 private:
  Mutex mutex_;
  std::optional<Parts> parts_;
  bool handler_began_ = false;
};
