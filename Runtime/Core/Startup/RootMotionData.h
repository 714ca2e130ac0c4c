#pragma once
// [SECTION] RootMotionData: the record the animator sends with "OnAnimatorMoveBuiltin" (the
// message's parameter type). A handler that moves the object itself sets handled, and the
// animator then leaves the transform alone.

#include <stdint.h>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

class RootMotionData
{
public:
    Vector3f deltaPosition;
    Quaternionf targetRotation;
    float gravityWeight;
    uint8_t didApply;  // handled
};
