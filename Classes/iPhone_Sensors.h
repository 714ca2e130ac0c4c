#pragma once
// [SECTION] Sensors (first cut): the shell's optional-input switches and the motion
// sensors' stop. This host has no sensors: starting, polling and stopping only count.

extern bool GyroscopeEnabled;
// The precise-stylus switch of touch input.
extern bool PreciseStylusEnabled;

// Clears the two optional-input switches (process entry).
void InitShellInputFlags();
void SensorsStopMotion();
int GetSensorsStopMotionCount();
