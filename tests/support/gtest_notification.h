// GoogleTest's Notification for the Windows build, whose C++ library (the win32-threads one) has
// no std::mutex or std::condition_variable to make GoogleTest's own of: a Windows event.
// GoogleTest takes it in place of its own where GTEST_HAS_NOTIFICATION_ is set, so every file
// that includes GoogleTest's headers includes this one first.
#pragma once

namespace testing::internal {

class Notification {
 public:
  Notification();
  ~Notification();
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;

  // Lets every thread that waits, and every one that will, go on.
  void Notify();
  void WaitForNotification();

 private:
  void* event_;
};

}  // namespace testing::internal
