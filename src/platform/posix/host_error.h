// Host calls that fail, as values, and what they mean to the program.
#pragma once

#include <string>

#include "services.h"

// A host call that failed: the call's name and the errno it left.
struct HostError {
  const char* call = "";
  int code = 0;

  // The failure of call, from errno as the call left it.
  static HostError from_errno(const char* call);
};

// What a host error means to the program: the service code of its kind (no entry, not a
// directory, a loop of links, no permission, an I/O error, ...; ERROR_GEN_FAILURE for an errno
// no code names), the call that failed and the system's own words for it.
Failure failure_of(const HostError& error);

// The system's own words for an errno, in English whatever the locale (as the messages around
// them are), in CP437.
std::string system_words(int code);
