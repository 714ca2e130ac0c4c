/*
 * Finds the value a draw reads for a property name and packs such values into program parameter
 * blocks. Tag bits in the name choose the way: tagged names go to the device's built-in block,
 * plain ones to two sheets in turn, and a default stands in when nothing fits. The lookups return
 * references into the sheets, the device block or the static defaults, so a result holds only
 * while that storage stays as it is. SheetPairPropertySource puts the same lookups behind a
 * virtual interface, through which PrepareProgramParameters hands them to WriteParameterValues.
 */
#include "Runtime/Shaders/Base/ShaderPropertyLookup.h"

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"

namespace
{
    const float kZeroValues[16] = {};
    // Default for matrices, so that a missing one leaves what it multiplies unchanged; floats and
    // vectors share the zeros above.
    const float kIdentityValues[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const int32_t kZeroBuffer = 0;

    constinit int32_t s_DefaultTextureIDs[kDefaultTextureDimensionCount] = {};
    // ResetDefaultTextures writes the same start values again, so a change to these rows belongs
    // there too.
    constinit TexturePropertyValue s_DefaultTexEnvs[kDefaultTextureDimensionCount] = {
        {0, 0, 1, 0, -1, -1, -1, -1}, {0, 0, 1, 0, -1, -1, -1, -1}, {0, 0, 1, 0, -1, -1, -1, -1},
        {0, 0, 1, 0, -1, -1, -1, -1}, {0, 0, 1, 0, -1, -1, -1, -1}, {0, 0, 1, 0, -1, -1, -1, -1},
        {0, 0, 1, 0, -1, -1, -1, -1}};

    ShaderPropertyValueRef Default(const void* data)
    {
        return ShaderPropertyValueRef{data, -1, 1, kPropertySourceDefault};
    }

    // A negative name fails here as well and is then treated as a built-in one, where it is found
    // only if its tag and index fit.
    bool IsUserName(int32_t name) { return name >= 0 && ((uint32_t)name & FastPropertyName::kBuiltinTagMask) == 0; }

    // A sheet's property of kind, with its offset and array size; source says which sheet.
    bool FindInSheet(const ShaderPropertySheet* sheet, int32_t name, int kind, int source, ShaderPropertyValueRef& out)
    {
        // Both failures leave out untouched, so a default placed there beforehand survives. LookUp
        // and GetTextureValue rely on this.
        if (sheet == nullptr)
            return false;
        const int index = sheet->FindProperty(name, kind);
        if (index < 0)
            return false;
        out = ShaderPropertyValueRef{sheet->GetValuePointer(index), (int32_t)(sheet->GetDescriptor(index) & kShaderPropOffsetMask),
                                     sheet->GetArraySize(index), source};
        return true;
    }

    // A tagged name's entry in the current device's built-in block.
    bool FindBuiltin(int32_t name, ShaderPropertyValueRef& out)
    {
        const GfxDevice* device = GetUncheckedGraphicsDevice();
        if (device == nullptr)
            return false;
        const BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
        const uint32_t tag = (uint32_t)name & FastPropertyName::kBuiltinTagMask;
        // The tag picks the array and the index bits the slot. An index past the end of its array
        // matches no branch and ends in false.
        const int position = (int)((uint32_t)name & FastPropertyName::kIndexMask);
        if (tag == FastPropertyName::kBuiltinVectorTag && position < kBuiltinVectorCount)
            out = ShaderPropertyValueRef{&values.vectors[position], position, GetBuiltinVectorArraySize(position), kPropertySourceBuiltin};
        else if (tag == FastPropertyName::kBuiltinMatrixTag && position < kBuiltinMatrixCount)
            out = ShaderPropertyValueRef{&values.matrices[position], position, GetBuiltinMatrixArraySize(position), kPropertySourceBuiltin};
        else if (tag == FastPropertyName::kBuiltinTextureTag && position < kBuiltinTextureCount)
            out = ShaderPropertyValueRef{&values.textures[position], position, 1, kPropertySourceBuiltin};
        else
            return false;
        return true;
    }

    // Starts from the default and lets a hit overwrite it. For a tagged name kind plays no part:
    // the tag alone decides which array the data points into, so the caller must ask with the
    // getter that suits the name.
    ShaderPropertyValueRef LookUp(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t name,
                                  int kind, const void* defaultValue)
    {
        ShaderPropertyValueRef out = Default(defaultValue);
        if (name == FastPropertyName::kNotInitialized)
            return out;
        if (!IsUserName(name))
        {
            // The result can be ignored, as out still holds the default on failure.
            FindBuiltin(name, out);
            return out;
        }
        if (!FindInSheet(first, name, kind, kPropertySourceMaterial, out))
            FindInSheet(second, name, kind, kPropertySourceContext, out);
        return out;
    }

    // The wildcard works on the asking side only: a texture whose own dimension is kTexPropDimAny
    // does not match a request for another one.
    bool Accepts(int dimension, int actual) { return dimension == kTexPropDimAny || actual == dimension; }

    // The built-in texture slot of a tagged name when it holds a texture the dimension accepts.
    bool FindBuiltinTexture(int32_t name, int dimension, ShaderPropertyValueRef& out)
    {
        // Must come first: FindBuiltin also answers for vectors and matrices, whose data can't be
        // read as a TexturePropertyValue below.
        if (((uint32_t)name & FastPropertyName::kBuiltinTagMask) != FastPropertyName::kBuiltinTextureTag)
            return false;
        ShaderPropertyValueRef slot;
        if (!FindBuiltin(name, slot))
            return false;
        const TexturePropertyValue* value = static_cast<const TexturePropertyValue*>(slot.data);
        if (value->textureID == 0 || !Accepts(dimension, value->assignedDimension))
            return false;
        out = slot;
        return true;
    }

    // An entry can answer with its own texture or with the built-in slot its defaultTextureName
    // names; in the second case out reports kPropertySourceBuiltin, not the sheet. Asked for
    // dimension 2, an entry holding texture 7 of dimension 3 is passed over for that slot. If
    // neither fits, out stays as it was and GetTextureValue goes on to the next sheet.
    bool FindTextureInSheet(const ShaderPropertySheet* sheet, int32_t name, int dimension, int source,
                            ShaderPropertyValueRef& out)
    {
        ShaderPropertyValueRef found;
        if (!FindInSheet(sheet, name, kShaderPropTexture, source, found))
            return false;
        const TexturePropertyValue* value = static_cast<const TexturePropertyValue*>(found.data);
        if (value->textureID != 0 && Accepts(dimension, value->assignedDimension))
        {
            out = found;
            return true;
        }
        return FindBuiltinTexture(value->defaultTextureName, dimension, out);
    }

    int ClampDimension(int dimension)
    {
        // Values beyond the top also go to 0, not to the nearest entry: 9 gives 0, not 6.
        return dimension >= 0 && dimension < kDefaultTextureDimensionCount ? dimension : 0;
    }
}

// [SECTION] Lookups
ShaderPropertyValueRef GetFloatValue(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t name)
{
    return LookUp(first, second, name, kShaderPropFloat, kZeroValues);
}

ShaderPropertyValueRef GetVectorValue(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t name)
{
    return LookUp(first, second, name, kShaderPropVector, kZeroValues);
}

ShaderPropertyValueRef GetMatrixValue(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t name)
{
    return LookUp(first, second, name, kShaderPropMatrix, kIdentityValues);
}

ShaderPropertyValueRef GetTextureValue(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t name,
                                       int dimension)
{
    // Points into the shared table, so a later SetDefaultTexEnv for this dimension shows through a
    // result already handed out.
    ShaderPropertyValueRef out = Default(&GetDefaultTexEnv(dimension));
    if (name == FastPropertyName::kNotInitialized)
        return out;
    if (!IsUserName(name))
    {
        FindBuiltinTexture(name, dimension, out);
        return out;
    }
    if (!FindTextureInSheet(first, name, dimension, kPropertySourceMaterial, out))
        FindTextureInSheet(second, name, dimension, kPropertySourceContext, out);
    return out;
}

ShaderPropertyValueRef GetBufferValue(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t name)
{
    ShaderPropertyValueRef out = Default(&kZeroBuffer);
    // Buffers have no built-in block, so a tagged name ends at the default.
    if (!IsUserName(name))
        return out;
    const ShaderPropertySheet* sheets[2] = {first, second};
    for (int i = 0; i < 2; ++i)
    {
        ShaderPropertyValueRef found;
        // Unlike in LookUp, finding an entry isn't enough: with 0 in the material and 12 in the
        // context, the result is 12 with source kPropertySourceContext.
        if (FindInSheet(sheets[i], name, kShaderPropBuffer, i == 0 ? kPropertySourceMaterial : kPropertySourceContext, found) &&
            *static_cast<const int32_t*>(found.data) != 0)
            return found;
    }
    return out;
}

GfxTextureBinding ResolveTextureBinding(const TexturePropertyValue* value, int unit, int sampler)
{
    int32_t texture = 0;
    // A null value binds texture 0 with no default tried. A value without a texture takes the
    // table entry of its assignedDimension, which may itself still be 0.
    if (value != nullptr)
        texture = value->textureID != 0 ? value->textureID : GetDefaultTextureIDForDimension(value->assignedDimension);
    return GfxTextureBinding{unit, sampler, texture};
}

// [SECTION] Default textures
int32_t GetDefaultTextureIDForDimension(int dimension)
{
    // An outside dimension gives 0 here, while GetDefaultTexEnv maps it to entry 0.
    return dimension >= 0 && dimension < kDefaultTextureDimensionCount ? s_DefaultTextureIDs[dimension] : 0;
}

void SetDefaultTextureIDForDimension(int dimension, int32_t texture)
{
    if (dimension >= 0 && dimension < kDefaultTextureDimensionCount)
        s_DefaultTextureIDs[dimension] = texture;
}

const TexturePropertyValue& GetDefaultTexEnv(int dimension)
{
    return s_DefaultTexEnvs[ClampDimension(dimension)];
}

void SetDefaultTexEnv(int dimension, int32_t texture, int assignedDimension)
{
    // Outside dimensions are dropped and not passed through ClampDimension, which would make them
    // overwrite entry 0.
    if (dimension < 0 || dimension >= kDefaultTextureDimensionCount)
        return;
    // Leaves s_DefaultTextureIDs alone, the separate table ResolveTextureBinding falls back to;
    // the other fields keep their start values.
    s_DefaultTexEnvs[dimension].textureID = texture;
    s_DefaultTexEnvs[dimension].assignedDimension = assignedDimension;
}

void ResetDefaultTextures()
{
    for (int i = 0; i < kDefaultTextureDimensionCount; ++i)
    {
        s_DefaultTextureIDs[i] = 0;
        s_DefaultTexEnvs[i] = TexturePropertyValue{0, 0, 1, 0, -1, -1, -1, -1};
    }
}

// [SECTION] Sheet-pair source
ShaderPropertyValueRef SheetPairPropertySource::GetValue(const void*, int32_t nameID, int kind) const
{
    switch (kind)
    {
        case kShaderPropVector: return GetVectorValue(m_First, m_Second, nameID);
        case kShaderPropMatrix: return GetMatrixValue(m_First, m_Second, nameID);
        // Every kind but vector and matrix is read as a float, so textures and buffers have to
        // come in through GetTexture and GetBuffer.
        default: return GetFloatValue(m_First, m_Second, nameID);
    }
}

ShaderPropertyValueRef SheetPairPropertySource::GetTexture(const void*, int32_t nameID, int dimension) const
{
    return GetTextureValue(m_First, m_Second, nameID, dimension);
}

ShaderPropertyValueRef SheetPairPropertySource::GetBuffer(const void*, int32_t nameID) const
{
    return GetBufferValue(m_First, m_Second, nameID);
}

GfxTextureBinding SheetPairPropertySource::ResolveTextureBinding(const TexturePropertyValue* value, int unit,
                                                                 int sampler) const
{
    // The leading :: is needed: without it the name would find this method, which would call
    // itself without end.
    return ::ResolveTextureBinding(value, unit, sampler);
}

// [SECTION] Program parameters
void PrepareProgramParameters(dynamic_array<uint8_t>& buffer,
                              const GpuProgramParameters* outLayouts[kProgramParameterStageCount],
                              GpuProgram* outPrograms[kProgramParameterStageCount],
                              const uint8_t* outValues[kProgramParameterStageCount],
                              GpuProgram* const stagePrograms[kProgramParameterStageCount],
                              const GpuProgramParameters* const stageLayouts[kProgramParameterStageCount],
                              const ShaderPropertySheet* materialSheet, const ShaderPropertySheet* contextSheet)
{
    const SheetPairPropertySource source(materialSheet, contextSheet);
    size_t offsets[kProgramParameterStageCount] = {};
    for (int stage = 0; stage < kProgramParameterStageCount; ++stage)
    {
        // Nulls go in first, so a skipped stage has defined outputs and the second loop can tell
        // by outPrograms which stages were written.
        outLayouts[stage] = nullptr;
        outPrograms[stage] = nullptr;
        outValues[stage] = nullptr;
        if (stagePrograms[stage] == nullptr || stageLayouts[stage] == nullptr)
            continue;
        // Kept as an offset because a later stage's append can move the storage. If buffer already
        // holds 100 bytes and the first stage adds 32, the offsets are 100 and 132.
        offsets[stage] = buffer.size();
        bool usesPatches = false;
        // The null per-draw data is fine for this source, whose methods ignore that argument.
        WriteParameterValues(*stageLayouts[stage], source, nullptr, buffer, 0, nullptr, usesPatches);
        outLayouts[stage] = stageLayouts[stage];
        outPrograms[stage] = stagePrograms[stage];
    }
    // The buffer may have moved while growing: pointers only now.
    for (int stage = 0; stage < kProgramParameterStageCount; ++stage)
        if (outPrograms[stage] != nullptr)
            outValues[stage] = buffer.data() + offsets[stage];
}
