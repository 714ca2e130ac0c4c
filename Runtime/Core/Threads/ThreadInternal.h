#pragma once
// Pieces of Thread that are pure functions or seams, for Thread.cpp and its tests.

#include <pthread.h>
#include <time.h>

// The platform priority a ThreadPriority value selects within a policy's range:
// 0 and 3 the minimum, 1 halfway to the default (truncating), 2 the default, 4 the
// maximum. Other values keep the default.
int MapThreadPriority(int value, int minimum, int defaultPriority, int maximum);

// What Thread::Sleep asks nanosleep for: whole seconds from the single-precision value
// (rounded toward negative infinity), then whole microseconds of the rest.
timespec ThreadSleepInterval(double seconds);

// Thread creation goes through this function (pthread_create unless a test replaces
// it); null restores pthread_create.
typedef int (*CreatePlatformThreadFunction)(pthread_t* thread, const pthread_attr_t* attributes,
                                             void* (*start)(void*), void* argument);
void SetCreatePlatformThreadFunction(CreatePlatformThreadFunction function);
