// Polling with a deadline, for what a test waits on outside itself.
#pragma once

#include <chrono>
#include <thread>

// Polls until done() holds, for at most the given seconds; whether it came to hold.
template <class Done>
bool eventually(Done done, double seconds = 10) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}
