#pragma once
// The shell's touch and game-controller answers, read by the engine once per frame on the
// main thread: the touches published for the frame and the names of the connected
// controllers.
//
// HostInput.cpp answers from the touch slots that the main view's touch callbacks fill (the
// desktop window's mouse is one source of them), or from what tests put in
// (HostInputStandIn.h); the running program sees no controllers.

#include <stdint.h>

#include <vector>

#include "Runtime/Core/Utilities/CoreString.h"

// One published touch, laid out as the managed touch record (68 bytes; offsets binding).
struct TouchRecord
{
    enum Phase : int32_t { kBegan = 0, kMoved = 1, kStationary = 2, kEnded = 3, kCancelled = 4 };
    enum Kind : int32_t { kDirect = 0, kIndirect = 1, kStylus = 2 };

    int32_t fingerId;
    float position[2];       // engine pixels, origin bottom left
    float rawPosition[2];    // view points, origin top left
    float deltaPosition[2];  // since the last publication
    float deltaTime;
    int32_t tapCount;
    int32_t phase;
    int32_t type;            // Kind
    float pressure;
    float maximumPossiblePressure;
    float radius;
    float radiusVariance;
    float altitudeAngle;
    float azimuthAngle;
};
static_assert(sizeof(TouchRecord) == 68, "the managed touch record");

// Touches published for the current frame, ended and cancelled ones included.
int GetTouchCount();
// Copies published touch index; false when index is not below GetTouchCount().
bool GetTouchRecord(int index, TouchRecord& out);
// Published touches that are neither ended nor cancelled and not indirect (kind 1): the
// fingers down.
int CountActiveNonIndirectTouches();

// Empties the list, then appends the name of every connected controller.
void GetJoystickNames(std::vector<core::string>& names);
