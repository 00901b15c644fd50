// Host calls that fail, as values, and the file descriptors the host backends hold.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

// A host call that failed: the call's name and the errno it left.
struct HostError {
  const char* call = "";
  int code = 0;

  // The failure of call, from errno as the call left it.
  static HostError from_errno(const char* call);
};

// The service error code that says what a host error means to the program: no entry, not a
// directory, a loop of links, no permission, an I/O error, ...
uint16_t service_code(const HostError& error);

// A value, or the host error that stands in its place.
template <typename T>
struct HostResult {
  T value{};
  std::optional<HostError> error;

  HostResult() = default;
  HostResult(T v) : value(std::move(v)) {}  // NOLINT: a value converts, as an error does
  HostResult(HostError e) : error(e) {}     // NOLINT
  bool ok() const { return !error.has_value(); }
};

// A file descriptor that closes itself.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  void reset();
  int fd_ = -1;
};
