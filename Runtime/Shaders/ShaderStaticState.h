#pragma once
// [SECTION] The shader code's process-wide state made before the engine starts.
// The names of the built-in constant buffers shaders may declare (interned during static
// initialisation, resolved when the name table is built) and the two lists of shader
// instance ids waiting for a reset or a recheck; the registrar's shut-down empties both.

#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"

struct FastPropertyName;

enum BuiltinConstantBuffer : int
{
    kCBufferStereoGlobals = 1,             // "MorvaStereoGlobals"
    kCBufferStereoGlobalsLeftRight = 2,    // "MorvaStereoGlobals_LeftRight"
    kCBufferStereoEyeIndex = 3,            // "MorvaStereoEyeIndex"
    kCBufferEyeIndexLeft = 4,              // "MorvaEyeIndex_Left"
    kCBufferEyeIndexRight = 5,             // "MorvaEyeIndex_Right"
    kCBufferStereoEyeIndices = 6,          // "MorvaStereoEyeIndices"
    kCBufferStereoEyeIndicesLeftRight = 7, // "MorvaStereoEyeIndices_LeftRight"
    kCBufferDrawCallInfo = 8,              // "MorvaDrawCallInfo"
    kBuiltinConstantBufferCount = 8,
};

// The name of buffer number 1-8; -1 for another number.
const FastPropertyName& GetBuiltinConstantBufferName(int number);

// Shader instance ids queued for a reset and for a recheck.
dynamic_array<int32_t>& GetShaderResetList();
dynamic_array<int32_t>& GetShaderRecheckList();
