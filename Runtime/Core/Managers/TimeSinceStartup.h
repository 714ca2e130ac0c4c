#pragma once
// Real time since start-up: seconds on the monotonic clock since the first call, which
// answers 0. Any thread.

// The shape of a real-time source: the time manager and the joystick registry read their
// clock through one of these so that tests can drive it.
typedef double (*RealTimeFunction)();

double GetTimeSinceStartup();
