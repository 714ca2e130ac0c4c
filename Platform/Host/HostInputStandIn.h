#pragma once
// Controls of the host touch and controller stand-in, for tests. Everything starts empty.

#include "Platform/Host/HostInput.h"

enum { kHostStandInMaxTouches = 128, kHostStandInMaxJoysticks = 16, kHostStandInJoystickNameCapacity = 128 };

// Replaces the published touches; more than kHostStandInMaxTouches are cut off.
void HostStandInSetTouches(const TouchRecord* touches, int count);
void HostStandInClearTouches();

// Replaces the connected controllers; names are cut to kHostStandInJoystickNameCapacity - 1
// bytes, more than kHostStandInMaxJoysticks names are cut off.
void HostStandInSetJoystickNames(const char* const* names, int count);
// GetJoystickNames calls since the last reset.
int HostStandInGetJoystickNamesCallCount();
void HostStandInResetJoystickNamesCallCount();
