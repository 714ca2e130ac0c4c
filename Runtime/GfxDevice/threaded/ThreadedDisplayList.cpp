/*
 * Stores recorded device commands and refreshes the property values inside them before a play. For
 * each patch kind, ResolvePatches gathers current values from the property sheet or the built-ins
 * into a packed block, and ApplyPatches copies that block over the recorded bytes. The block has
 * no headers, so both must walk the same patches in the same order with the same sizes. Call only
 * finds the recording client and hands the list over to it.
 */
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"

#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"

namespace
{
    // Both tables are indexed by patch kind and must keep its order: float, vector (4 floats),
    // matrix (16 floats), texture, buffer.
    const size_t kElementSizes[kPatchKindCount] = {4, 16, 64, sizeof(GfxTextureBinding), 4};
    const int kSheetKinds[kPatchKindCount] = {kShaderPropFloat, kShaderPropVector, kShaderPropMatrix,
                                              kShaderPropTexture, kShaderPropBuffer};

    bool IsBuiltinRef(int32_t ref)
    {
        // -1 has all its bits set and would pass the tag test, so it is ruled out first.
        return ref != -1 && ((uint32_t)ref & FastPropertyName::kBuiltinTagMask) != 0;
    }

    // The values of a patch's property in the play's sheet: where they start and how many
    // elements there are (0 when the sheet lacks it).
    const uint8_t* FindValues(const DisplayListPatch& patch, int kind, const ShaderPropertySheet* sheet, int& count)
    {
        count = 0;
        if (sheet == nullptr)
            return nullptr;
        // An offset skips the search and takes the count from the patch, so it holds only for a
        // sheet laid out like the one it was taken from. A negative offset means a lookup by name,
        // where the sheet supplies the array size.
        if (patch.valueOffset >= 0)
        {
            if ((size_t)patch.valueOffset >= sheet->GetValueBufferSize())
                return nullptr;
            count = patch.arraySize;
            return sheet->GetValueBuffer() + patch.valueOffset;
        }
        const int index = sheet->FindProperty(patch.propertyRef, kSheetKinds[kind]);
        if (index < 0)
            return nullptr;
        count = sheet->GetArraySize(index);
        return sheet->GetValuePointer(index);
    }
}

ThreadedDisplayList::ThreadedDisplayList(const void* data, size_t size, const DisplayListPatchLists& patches,
                                         bool shadersSet, const uint8_t activeStages[6], int32_t stereoFlag, int depth,
                                         ThreadedDisplayList* const* calledLists, size_t calledCount)
    : GfxDisplayList(kMemGfxDevice), m_Data(kMemGfxDevice), m_Patches(kMemGfxDevice), m_ShadersSet(shadersSet),
      m_ActiveStages(), m_StereoFlag(stereoFlag), m_Depth(depth), m_CalledLists(kMemGfxDevice)
{
    // The list needs its own copy because ApplyPatches overwrites these bytes. With size 0 the
    // copy is skipped, so data may then be null.
    m_Data.resize_without_fill(size, true);
    if (size != 0)
        memcpy(m_Data.data(), data, size);
    for (int kind = 0; kind < kPatchKindCount; ++kind)
    {
        m_Patches.patches[kind] = patches.patches[kind];
        m_Patches.summary[kind] = patches.summary[kind];
    }
    // The size comes from the member: the array parameter is really a pointer, and its sizeof
    // would be that of a pointer.
    memcpy(m_ActiveStages, activeStages, sizeof(m_ActiveStages));
    for (size_t i = 0; i < calledCount; ++i)
        m_CalledLists.push_back(calledLists[i]);
}

ThreadedDisplayList::~ThreadedDisplayList()
{
    for (ThreadedDisplayList* called : m_CalledLists)
        called->Release(kMemGfxDevice);
}

void ThreadedDisplayList::Call(const ShaderPropertySheet* properties)
{
    // The current device may be null or of another type; the cast then gives null and the call
    // reports an error without playing anything.
    GfxDeviceClient* client = dynamic_cast<GfxDeviceClient*>(GetUncheckedGraphicsDevice());
    if (client == nullptr)
    {
        ErrorString("Display lists play only through the recording client");
        return;
    }
    client->CallDisplayList(*this, properties);
}

// [SECTION] Patches
size_t ThreadedDisplayList::GetPatchBlockSize(int kind) const
{
    if (m_Patches.patches[kind].empty())
        return 0;
    // Floats, vectors and matrices: the elements covered; textures and buffers: one each.
    const size_t elements = kind < kPatchTexture ? (size_t)m_Patches.summary[kind] : m_Patches.patches[kind].size();
    // Rounds up to a multiple of 4: 5 floats give 20 bytes, which stay 20, while 18 bytes would
    // become 20.
    return (elements * kElementSizes[kind] + 3) & ~(size_t)3;
}

bool ThreadedDisplayList::HasPatches() const
{
    for (int kind = 0; kind < kPatchKindCount; ++kind)
        if (!m_Patches.patches[kind].empty())
            return true;
    return false;
}

// Each patch writes its full size even when its value is missing, since a shorter write would
// shift the values after it. Two vector patches of 2 and 3 elements start at bytes 0 and 32 and
// fill 80 bytes.
void ThreadedDisplayList::ResolvePatches(int kind, const ShaderPropertySheet* properties,
                                         const BuiltinShaderParamValues& builtins, uint8_t* out) const
{
    const size_t element = kElementSizes[kind];
    for (const DisplayListPatch& patch : m_Patches.patches[kind])
    {
        if (kind == kPatchTexture)
        {
            // The two parameters come from the patch; only the texture is looked up. It keeps its
            // initial value when the built-in index is out of range, the sheet is null, the offset
            // is negative or the value would run past the sheet's buffer.
            GfxTextureBinding binding = {(int32_t)patch.textureParam, patch.textureParam2, 0};
            if (IsBuiltinRef(patch.propertyRef))
            {
                const uint32_t index = (uint32_t)patch.propertyRef & FastPropertyName::kIndexMask;
                if (index < kBuiltinTextureCount)
                    binding.texture = builtins.textures[index].fields[0];
            }
            else if (properties != nullptr && patch.valueOffset >= 0 &&
                     (size_t)patch.valueOffset + sizeof(TexturePropertyValue) <= properties->GetValueBufferSize())
            {
                TexturePropertyValue value;
                memcpy(&value, properties->GetValueBuffer() + patch.valueOffset, sizeof(value));
                binding.texture = value.textureID;
            }
            memcpy(out, &binding, sizeof(binding));
            out += sizeof(binding);
            continue;
        }
        if (kind == kPatchBuffer)
        {
            // One value goes out however large the array is, and 0 when the property is not found.
            int count = 0;
            const uint8_t* values = FindValues(patch, kind, properties, count);
            int32_t value = 0;
            if (values != nullptr && count > 0)
                memcpy(&value, values, sizeof(value));
            memcpy(out, &value, sizeof(value));
            out += sizeof(value);
            continue;
        }

        const size_t wanted = patch.elementCount;
        const uint8_t* values = nullptr;
        size_t available = 0;
        if (IsBuiltinRef(patch.propertyRef))
        {
            // Built-ins carry no array size: the patch's count is taken as it is.
            const uint32_t tag = (uint32_t)patch.propertyRef & FastPropertyName::kBuiltinTagMask;
            const uint32_t index = (uint32_t)patch.propertyRef & FastPropertyName::kIndexMask;
            // The whole range must fit or nothing is taken from it: 3 vectors starting at
            // kBuiltinVectorCount - 2 are refused, and all three get the default below.
            if (tag == FastPropertyName::kBuiltinVectorTag && index + wanted <= kBuiltinVectorCount)
                values = (const uint8_t*)&builtins.vectors[index];
            else if (tag == FastPropertyName::kBuiltinMatrixTag && index + wanted <= kBuiltinMatrixCount)
                values = (const uint8_t*)&builtins.matrices[index];
            available = values != nullptr ? wanted : 0;
        }
        else
        {
            int count = 0;
            values = FindValues(patch, kind, properties, count);
            available = values != nullptr ? (size_t)count : 0;
        }
        // A sheet array of 4 under a patch of 6 elements copies 4 and fills 2. The rest must be
        // written too, or the commands would receive whatever bytes out held before. Matrices
        // default to identity, other kinds to zero.
        const size_t copied = available < wanted ? available : wanted;
        if (copied > 0)
            memcpy(out, values, copied * element);
        for (size_t i = copied; i < wanted; ++i)
        {
            if (kind == kPatchMatrix)
                memcpy(out + i * element, Matrix4x4f::identity.m_Data, element);
            else
                memset(out + i * element, 0, element);
        }
        out += wanted * element;
    }
}

void ThreadedDisplayList::ApplyPatches(int kind, const uint8_t* values)
{
    for (const DisplayListPatch& patch : m_Patches.patches[kind])
    {
        const size_t bytes = kind < kPatchTexture ? (size_t)patch.elementCount * kElementSizes[kind] : kElementSizes[kind];
        // A patch reaching past the recorded data is skipped, yet values still advances, so the
        // patches after it read their own bytes.
        if (patch.dataOffset + bytes <= m_Data.size())
            memcpy(m_Data.data() + patch.dataOffset, values, bytes);
        values += bytes;
    }
}
