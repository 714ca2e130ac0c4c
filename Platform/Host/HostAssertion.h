#pragma once
// [SECTION] The platform's assertion handler: shell classes report misuse through it with a
// fixed message. It records the failure (tests read it), logs it as an assertion and
// returns, so the caller goes on. Main thread.

#include <stddef.h>

enum { kHostKeptAssertionFailures = 64, kHostAssertionTextCapacity = 512 };

struct HostAssertionFailure
{
    char function[128];
    char file[128];
    int line;
    char message[kHostAssertionTextCapacity];  // cut to fit
};

// Logs "*** Assertion failure in <function>, <file>:<line>" followed by the message.
void HostHandleAssertionFailure(const char* function, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// Failures since the last clear; only the last kHostKeptAssertionFailures are kept.
size_t HostGetAssertionFailureCount();
bool HostGetAssertionFailure(size_t index, HostAssertionFailure& out);
void HostClearAssertionFailures();
