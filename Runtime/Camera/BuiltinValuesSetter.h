#pragma once
// [SECTION] BuiltinValuesSetter: a device's built-in vectors paired with a dynamic sheet.
// Batched passes set per-draw built-in values through it: each goes into the device's
// built-in block and, under the built-in's name, into the sheet. Applying merges the
// sheet's pending entries, hands it to the device as the next draw's properties and
// clears it (its memory kept).
//
//   BuiltinValuesSetter setter(device);
//   setter.SetVector(kShaderVecWorldSpaceCameraPos, position);
//   if (setter.HasValues())
//       setter.Apply();

#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"

class DynamicPropertySheet;
class GfxDevice;

struct BuiltinValuesSetter
{
    explicit BuiltinValuesSetter(GfxDevice& device);
    ~BuiltinValuesSetter();
    BuiltinValuesSetter(const BuiltinValuesSetter&) = delete;
    BuiltinValuesSetter& operator=(const BuiltinValuesSetter&) = delete;

    void SetVector(BuiltinVectorParam param, const Vector4f& value);
    // The sheet holds a property or a pending entry: only then is Apply called.
    bool HasValues() const;
    void Apply();

    BuiltinShaderParamValues* builtins;
    GfxDevice* device;
    DynamicPropertySheet* sheet;  // one reference, made empty
};
