#pragma once
// [SECTION] The 161 built-in animator curve names, in the order of a muscle clip's index
// array: motion and root transforms (0-13), the four goals (14-41), the 55 body muscles
// (42-96), the left and right fingers (97-136), the translation degrees of freedom
// (137-160). Each name is also known by its ID, the CRC-32 of its text.

#include <stdint.h>

namespace kinetra
{
    enum : int32_t
    {
        kMuscleCurveCount = 161,
        kLastRootCurve = 13,  // entries up to here move the whole body, not a humanoid's parts
    };

    // 0 to 160; the table is built on first use.
    const char* GetMuscleCurveName(int32_t index);
    // The index of the first name whose ID this is, or -1.
    int32_t FindMuscleCurveIndex(uint32_t id);
}
