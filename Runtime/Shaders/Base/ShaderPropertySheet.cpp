#include "Runtime/Shaders/Base/ShaderPropertySheet.h"

#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Core/Utilities/XXHash.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"

namespace
{
    const int kElementSizes[kShaderPropKindCount] = {
        4,   // kShaderPropFloat
        16,  // kShaderPropVector
        64,  // kShaderPropMatrix
        32,  // kShaderPropTexture
        4,   // kShaderPropBuffer
    };

    const char* NameText(int32_t nameID)
    {
        return FastPropertyName(nameID).GetName();
    }

    // The flat form's header: the six section bounds.
    const size_t kFlatHeaderBytes = (kShaderPropKindCount + 1) * sizeof(int32_t);
    const size_t kFlatTrailerBytes = 2 * sizeof(uint32_t);
}

int GetShaderPropertyElementSize(int kind)
{
    return kind >= 0 && kind < kShaderPropKindCount ? kElementSizes[kind] : 0;
}

// [SECTION] Life
ShaderPropertySheet::ShaderPropertySheet(MemLabelIdentifier label)
    : m_Bounds(), m_Names(label), m_Descriptors(label), m_Values(label), m_Hash(0), m_LayoutHash(0), m_Label(label),
      m_DeviceFlag(1)
{
}

ShaderPropertySheet::ShaderPropertySheet(MemLabelIdentifier label, const ShaderPropertySheet& source)
    : m_Bounds(), m_Names(label), m_Descriptors(label), m_Values(label), m_Hash(source.m_Hash),
      m_LayoutHash(source.m_LayoutHash), m_Label(label), m_DeviceFlag(source.m_DeviceFlag)
{
    memcpy(m_Bounds, source.m_Bounds, sizeof(m_Bounds));
    m_Names = source.m_Names;
    m_Descriptors = source.m_Descriptors;
    m_Values = source.m_Values;
}

ShaderPropertySheet::~ShaderPropertySheet() = default;

// [SECTION] Sections
int ShaderPropertySheet::FindProperty(int32_t nameID, int kind) const
{
    if (!IsKind(kind))
        return -1;
    for (int i = m_Bounds[kind]; i < m_Bounds[kind + 1]; ++i)
    {
        if (m_Names[i] == nameID)
            return i;
    }
    return -1;
}

void ShaderPropertySheet::Reserve(size_t propertyCount)
{
    m_Names.reserve(propertyCount);
    m_Descriptors.reserve(propertyCount);
}

void ShaderPropertySheet::ReserveValues(size_t bytes)
{
    m_Values.reserve(bytes);
}

// [SECTION] Adding and setting
int ShaderPropertySheet::AddProperty(int32_t nameID, int kind, int arraySize)
{
    const size_t offset = m_Values.size();
    const size_t bytes = (size_t)arraySize * (size_t)kElementSizes[kind];
    if (offset + bytes > kShaderPropMaxValueBytes)
    {
        // The descriptor cannot address values past this point.
        ErrorString(Format("Property (%s) does not fit into the property sheet's value buffer", NameText(nameID)).c_str());
        return -1;
    }
    const int index = m_Bounds[kind + 1];
    for (int k = kind + 1; k <= kShaderPropKindCount; ++k)
        ++m_Bounds[k];
    m_Names.insert(m_Names.begin() + index, nameID);
    m_Descriptors.insert(m_Descriptors.begin() + index,
                         (uint32_t)offset | ((uint32_t)arraySize << kShaderPropArraySizeShift));
    // Exact growth: sheets of known size reserve first.
    if (m_Values.capacity() < offset + bytes)
        m_Values.reserve(offset + bytes);
    m_Values.resize_without_fill(offset + bytes);
    return index;
}

int ShaderPropertySheet::CapArraySize(int32_t nameID, int count) const
{
    if (count <= kShaderPropMaxArraySize)
        return count;
    WarningString(Format("Property (%s) exceeds maximum allowed array size (%d). Cap to (%d).", NameText(nameID), count,
                         (int)kShaderPropMaxArraySize)
                      .c_str());
    return kShaderPropMaxArraySize;
}

int ShaderPropertySheet::AddArrayProperty(int32_t nameID, int kind, int arraySize)
{
    if (!IsKind(kind))
        return -1;
    const int existing = FindProperty(nameID, kind);
    if (existing >= 0)
        return existing;
    return AddProperty(nameID, kind, CapArraySize(nameID, arraySize < 1 ? 1 : arraySize));
}

int ShaderPropertySheet::SetArrayProperty(int32_t nameID, int kind, const void* values, int count)
{
    if (!IsKind(kind) || count <= 0)
        return -1;
    count = CapArraySize(nameID, count);
    int index = FindProperty(nameID, kind);
    if (index < 0)
        index = AddProperty(nameID, kind, count);
    if (index < 0)
        return -1;
    const int arraySize = GetArraySize(index);
    if (arraySize < count)
    {
        WarningString(Format("Property (%s) exceeds previous array size (%d vs %d). Cap to previous size.",
                             NameText(nameID), count, arraySize)
                          .c_str());
        count = arraySize;
    }
    const size_t bytes = (size_t)count * (size_t)kElementSizes[kind];
    if (values != nullptr)
        memcpy(GetValuePointer(index), values, bytes);
    else
        memset(GetValuePointer(index), 0, bytes);
    return index;
}

int ShaderPropertySheet::SetFloat(int32_t nameID, uint32_t flags, float value)
{
    int index = FindProperty(nameID, kShaderPropFloat);
    if (index < 0)
        index = AddProperty(nameID, kShaderPropFloat, 1);
    if (index < 0)
        return -1;
    if ((flags & kShaderPropSetGammaColor) != 0)
        m_Descriptors[index] |= kShaderPropGammaColor;
    if ((m_Descriptors[index] & kShaderPropGammaColor) != 0 && GetActiveColorSpace() == 1)
        value = GammaToLinear(value);
    memcpy(GetValuePointer(index), &value, sizeof(value));
    return index;
}

// [SECTION] Hashes
uint32_t ShaderPropertySheet::ComputeHash()
{
    if (IsEmpty())
    {
        m_Hash = m_LayoutHash = 0;
        return 0;
    }
    const uint32_t names = ComputeXXHash32(m_Names.data(), m_Names.size() * sizeof(int32_t), kXXHashEngineSeed);
    m_LayoutHash = ComputeXXHash32(m_Descriptors.data(), m_Descriptors.size() * sizeof(uint32_t), names);
    m_Hash = ComputeXXHash32(m_Values.data(), m_Values.size(), m_LayoutHash);
    return m_Hash;
}

// [SECTION] Flat form
size_t ShaderPropertySheet::GetFlatSize() const
{
    return kFlatHeaderBytes + (m_Names.size() + m_Descriptors.size()) * 4 + m_Values.size() + kFlatTrailerBytes;
}

void ShaderPropertySheet::WriteFlat(void* destination) const
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    memcpy(out, m_Bounds, kFlatHeaderBytes);
    out += kFlatHeaderBytes;
    memcpy(out, m_Names.data(), m_Names.size() * 4);
    out += m_Names.size() * 4;
    memcpy(out, m_Descriptors.data(), m_Descriptors.size() * 4);
    out += m_Descriptors.size() * 4;
    memcpy(out, m_Values.data(), m_Values.size());
    out += m_Values.size();
    memcpy(out, &m_Hash, 4);
    memcpy(out + 4, &m_LayoutHash, 4);
}

bool ShaderPropertySheet::ReadFlat(const void* flat, size_t size)
{
    m_Names.free_memory();
    m_Descriptors.free_memory();
    m_Values.free_memory();
    memset(m_Bounds, 0, sizeof(m_Bounds));
    m_Hash = m_LayoutHash = 0;

    if (flat == nullptr || size < kFlatHeaderBytes + kFlatTrailerBytes)
        return false;
    const uint8_t* in = static_cast<const uint8_t*>(flat);
    int32_t bounds[kShaderPropKindCount + 1];
    memcpy(bounds, in, sizeof(bounds));
    if (bounds[0] != 0)
        return false;
    for (int k = 0; k < kShaderPropKindCount; ++k)
    {
        if (bounds[k + 1] < bounds[k])
            return false;
    }
    const size_t count = (size_t)bounds[kShaderPropKindCount];
    const size_t arrays = kFlatHeaderBytes + count * 8;
    if (count > (size - kFlatHeaderBytes - kFlatTrailerBytes) / 8)
        return false;
    const size_t valueBytes = size - arrays - kFlatTrailerBytes;
    // Every descriptor must address values inside the block.
    for (size_t i = 0; i < count; ++i)
    {
        uint32_t descriptor;
        memcpy(&descriptor, in + kFlatHeaderBytes + count * 4 + i * 4, 4);
        const int kind = [&] {
            int k = 0;
            while ((size_t)bounds[k + 1] <= i)
                ++k;
            return k;
        }();
        const size_t offset = descriptor & kShaderPropOffsetMask;
        const size_t arraySize = (descriptor >> kShaderPropArraySizeShift) & kShaderPropArraySizeMask;
        if (offset + arraySize * (size_t)kElementSizes[kind] > valueBytes)
            return false;
    }

    int32_t* names = reinterpret_cast<int32_t*>(const_cast<uint8_t*>(in + kFlatHeaderBytes));
    uint32_t* descriptors = reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(in + kFlatHeaderBytes + count * 4));
    uint8_t* values = const_cast<uint8_t*>(in + arrays);
    if (((uintptr_t)flat & 3) == 0)
    {
        m_Names.assign_external(names, names + count);
        m_Descriptors.assign_external(descriptors, descriptors + count);
        m_Values.assign_external(values, values + valueBytes);
    }
    else
    {
        // A block off 4-byte alignment cannot be read in place.
        m_Names.resize_without_fill(count, true);
        memcpy(m_Names.data(), names, count * 4);
        m_Descriptors.resize_without_fill(count, true);
        memcpy(m_Descriptors.data(), descriptors, count * 4);
        m_Values.resize_without_fill(valueBytes, true);
        memcpy(m_Values.data(), values, valueBytes);
    }
    memcpy(m_Bounds, bounds, sizeof(m_Bounds));
    memcpy(&m_Hash, in + size - kFlatTrailerBytes, 4);
    memcpy(&m_LayoutHash, in + size - 4, 4);
    return true;
}
