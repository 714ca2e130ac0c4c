#pragma once
// [SECTION] Property value lookup for drawing.
// What a draw reads of a property: the material's sheet first, then the pass context's,
// then the current device's built-in block (tagged names), then a default. The graphics
// device reads values through these when it fills program parameters; pass application
// reads its property-driven render state through GetFloatValue.
//
//   SheetPairPropertySource source(&materialSheet, &context.properties);
//   ShaderPropertyValueRef v = GetFloatValue(&materialSheet, &context.properties, name);
//   float f = *(const float*)v.data;   // never null
//
// Also here: the default texture of each texture dimension (texture IDs, 0 until the
// built-in textures are made) with its texture environment, and PrepareProgramParameters,
// which packs a pass's six parameter blocks into one buffer.
//
// Index: [SECTION] Lookups, Default textures, Sheet-pair source, Program parameters.

#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"

class GpuProgram;
class ShaderPropertySheet;
struct TexturePropertyValue;

// [SECTION] Lookups
// Either sheet may be null. data is never null: a missing value points at the default
// (position -1, count 1, source kPropertySourceDefault). A sheet's value has its byte
// offset as position and its array size as count; a built-in (tagged name) has its
// position in the device's built-in list.
ShaderPropertyValueRef GetFloatValue(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t name);
ShaderPropertyValueRef GetVectorValue(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t name);
ShaderPropertyValueRef GetMatrixValue(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t name);
// dimension 1 accepts any. A sheet's entry without a texture of an accepted dimension
// falls back to its default-texture name when that built-in slot qualifies, else the next
// sheet is searched; last the default texture environment of the dimension.
ShaderPropertyValueRef GetTextureValue(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t name,
                                       int dimension);
// A buffer holding 0 counts as absent.
ShaderPropertyValueRef GetBufferValue(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t name);
// The value's texture ID, or the default texture of its assigned dimension when it is 0.
GfxTextureBinding ResolveTextureBinding(const TexturePropertyValue* value, int unit, int sampler);

// [SECTION] Default textures
enum { kDefaultTextureDimensionCount = 7 };
// The texture ID for a dimension code 0 to 6; 0 outside or before it is set.
int32_t GetDefaultTextureIDForDimension(int dimension);
void SetDefaultTextureIDForDimension(int dimension, int32_t texture);
// The dimension's default texture environment: texture 0, dimension 0, expected 1 (any),
// extra 0, names and slots -1, until set. A dimension outside 0 to 6 gives entry 0.
const TexturePropertyValue& GetDefaultTexEnv(int dimension);
void SetDefaultTexEnv(int dimension, int32_t texture, int assignedDimension);
// Back to the start-up state (tests, shut-down).
void ResetDefaultTextures();

// [SECTION] Sheet-pair source
// The ShaderPropertySource of a draw: the lookups above over two sheets (per-draw data
// unused). Lives as long as the call it is handed to.
class SheetPairPropertySource : public ShaderPropertySource
{
public:
    SheetPairPropertySource(const ShaderPropertySheet* first, const ShaderPropertySheet* second)
        : m_First(first), m_Second(second)
    {
    }
    ShaderPropertyValueRef GetValue(const void* perDrawData, int32_t nameID, int kind) const override;
    ShaderPropertyValueRef GetTexture(const void* perDrawData, int32_t nameID, int dimension) const override;
    ShaderPropertyValueRef GetBuffer(const void* perDrawData, int32_t nameID) const override;
    GfxTextureBinding ResolveTextureBinding(const TexturePropertyValue* value, int unit, int sampler) const override;

private:
    const ShaderPropertySheet* m_First;
    const ShaderPropertySheet* m_Second;
};

// [SECTION] Program parameters
enum { kProgramParameterStageCount = 6 };
// For each stage with a program: its parameter values (read from the two sheets) appended
// to buffer, and the stage's layout, program and block pointer written out; stages without
// a program get nulls. The pointers are made after the last append, so they stay valid
// while buffer is not changed.
void PrepareProgramParameters(dynamic_array<uint8_t>& buffer,
                              const GpuProgramParameters* outLayouts[kProgramParameterStageCount],
                              GpuProgram* outPrograms[kProgramParameterStageCount],
                              const uint8_t* outValues[kProgramParameterStageCount],
                              GpuProgram* const stagePrograms[kProgramParameterStageCount],
                              const GpuProgramParameters* const stageLayouts[kProgramParameterStageCount],
                              const ShaderPropertySheet* materialSheet, const ShaderPropertySheet* contextSheet);
