#include "Runtime/Core/ScriptBindings/AnimationCurveBindings.h"

#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace AnimationCurveBindings
{
    typedef AnimationCurve<float> Curve;
    static_assert(sizeof(Curve::KeyframeType) == 16, "managed keyframes are four floats");

    void Init(ScriptingObjectPtr self, ScriptingArrayPtr keys)
    {
        ScriptingNullCheck(self);
        Curve* curve = MORVA_NEW(Curve, kMemAnimation)();
        SetCachedNativePointer(self, curve);
        const int32_t count = ScriptingArrayLength(keys);
        if (count > 0)
            curve->AssignSorted(static_cast<const Curve::KeyframeType*>(ScriptingArrayElementAddress(keys, sizeof(Curve::KeyframeType), 0)), count);
    }

    void Cleanup(ScriptingObjectPtr self)
    {
        Curve* curve = static_cast<Curve*>(GetCachedNativePointer(self));
        if (curve == nullptr)
            return;
        SetCachedNativePointer(self, nullptr);
        MORVA_DELETE(curve, kMemAnimation);
    }
}
