/*
 * Stores shader properties as parallel name and descriptor arrays grouped by kind, with m_Bounds
 * marking where one kind ends and the next begins, plus one byte buffer for the values. A
 * descriptor packs a value's byte offset, its array size and flags. Adding a property inserts it
 * at the end of its kind, so indices of later kinds move, while values go to the end of the buffer
 * and keep their offsets. A hash index speeds up lookups in larger sheets and has to follow
 * changes to names, positions and the mirrored descriptor bits. Texture records link to companion
 * vectors, and a sheet can be hashed or written as one flat block.
 */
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
    // Bytes per array element, indexed by kind. The sizes are multiples of 4, so value offsets
    // stay 4-byte aligned, but a vector after a single float starts at offset 4, which is why
    // values are mostly read and written with memcpy.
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
    // The trailer holds the value hash followed by the layout hash.
    const size_t kFlatTrailerBytes = 2 * sizeof(uint32_t);
}

// Returns 0 for a kind outside the table, so an unknown kind cannot read past it.
int GetShaderPropertyElementSize(int kind)
{
    return kind >= 0 && kind < kShaderPropKindCount ? kElementSizes[kind] : 0;
}

// [SECTION] Life
ShaderPropertySheet::ShaderPropertySheet(MemLabelIdentifier label)
    : m_Bounds(), m_Names(label), m_Descriptors(label), m_Values(label), m_Index(label), m_IndexEntries(kNoIndexEntries),
      m_IndexSize(0), m_Hash(0), m_LayoutHash(0), m_LayoutHashCurrent(false), m_Label(label), m_DeviceFlag(1)
{
}

// Copies the contents and hashes into arrays made with the given label, not the source's label.
ShaderPropertySheet::ShaderPropertySheet(MemLabelIdentifier label, const ShaderPropertySheet& source)
    : m_Bounds(), m_Names(label), m_Descriptors(label), m_Values(label), m_Index(label), m_IndexEntries(kNoIndexEntries),
      m_IndexSize(0), m_Hash(source.m_Hash), m_LayoutHash(source.m_LayoutHash),
      m_LayoutHashCurrent(source.m_LayoutHashCurrent), m_Label(label), m_DeviceFlag(source.m_DeviceFlag)
{
    memcpy(m_Bounds, source.m_Bounds, sizeof(m_Bounds));
    m_Names = source.m_Names;
    m_Descriptors = source.m_Descriptors;
    m_Values = source.m_Values;
    m_Index = source.m_Index;
    // The index size is set through SetIndexSize after m_Index has its new contents, the same
    // order CopyFrom and RebuildIndex use.
    SetIndexSize(source.m_IndexSize);
}

ShaderPropertySheet::~ShaderPropertySheet() = default;

// Replaces the whole contents but keeps this sheet's own memory label. Cached hashes come along
// with the arrays they were computed from, so they need no recomputation here.
void ShaderPropertySheet::CopyFrom(const ShaderPropertySheet& source)
{
    if (&source == this)
        return;
    memcpy(m_Bounds, source.m_Bounds, sizeof(m_Bounds));
    m_Names = source.m_Names;
    m_Descriptors = source.m_Descriptors;
    m_Values = source.m_Values;
    m_Index = source.m_Index;
    SetIndexSize(source.m_IndexSize);
    m_Hash = source.m_Hash;
    m_LayoutHash = source.m_LayoutHash;
    m_LayoutHashCurrent = source.m_LayoutHashCurrent;
    m_DeviceFlag = source.m_DeviceFlag;
}

// Empties the sheet. With keepMemory the arrays are cleared for refilling, otherwise their storage
// is released. The device flag and the label are left as they were.
void ShaderPropertySheet::Clear(bool keepMemory)
{
    memset(m_Bounds, 0, sizeof(m_Bounds));
    m_Hash = m_LayoutHash = 0;
    m_LayoutHashCurrent = false;
    // Lookups must not use the index once the names are gone, so its size drops to 0 together with
    // the bounds.
    SetIndexSize(0);
    if (keepMemory)
    {
        m_Names.clear();
        m_Descriptors.clear();
        m_Values.clear();
        m_Index.clear();
    }
    else
    {
        m_Names.free_memory();
        m_Descriptors.free_memory();
        m_Values.free_memory();
        m_Index.free_memory();
    }
}

// Builds the open-addressing table from the names, bounds and descriptors, so those must be final
// before the call. Small sheets get no table, which an index size of 0 marks.
void ShaderPropertySheet::RebuildIndex()
{
    const int count = GetPropertyCount();
    // A larger sheet than the index takes (only a flat block can make one) is searched linearly.
    if (count <= kLinearSearchLimit || (uint64_t)count > kMaxIndexedProperties)
    {
        m_Index.clear();
        SetIndexSize(0);
        return;
    }
    // The size is a power of two at least twice the count, so a mask can wrap the probe and at
    // least half the slots stay empty to end it. For 20 properties it grows 16, 32, 64, as 32 is
    // still below 40.
    uint32_t size = 16;
    while (size < (uint32_t)count * 2)
        size *= 2;
    m_Index.resize_without_fill(size);
    for (uint32_t slot = 0; slot < size; ++slot)
        m_Index[slot] = IndexEntry{kEmptyIndexEntry, 0, 0};
    SetIndexSize(size);
    // In index order, so a name listed twice in a kind is found at its first place, as a
    // linear search finds it.
    for (int kind = 0; kind < kShaderPropKindCount; ++kind)
    {
        for (int i = m_Bounds[kind]; i < m_Bounds[kind + 1]; ++i)
        {
            uint32_t slot = IndexSlot(m_Names[i], size);
            while (m_Index[slot].key != kEmptyIndexEntry)
                slot = (slot + 1) & (size - 1);
            // The entry keeps a copy of some descriptor bits, so a later change to those bits in
            // m_Descriptors must be repeated here, as SetDescriptorFlags does.
            m_Index[slot] = IndexEntry{IndexKey(m_Names[i], kind), (uint32_t)i, m_Descriptors[i] & kIndexEntryDescriptorBits};
        }
    }
}

// Brings the index up to date after one insertion. The name, descriptor and bounds must already
// include the new property, since the count and the entry are read from them.
void ShaderPropertySheet::IndexAddedProperty(int index, int kind)
{
    const uint32_t count = (uint32_t)GetPropertyCount();
    // Growing past half full (or crossing into or out of indexed sizes): built anew.
    if (m_IndexSize == 0 || count * 2 > m_IndexSize || count > kMaxIndexedProperties)
    {
        RebuildIndex();
        return;
    }
    IndexEntry* entries = m_Index.data();
    if ((uint32_t)index + 1 < count)
    {
        // Properties behind the insertion point moved up by one, so their stored positions follow.
        // Their slots stay right because a slot depends on the name and not on the position. This
        // has to run before the new entry is written, or that entry would be shifted too.
        for (uint32_t slot = 0; slot < m_IndexSize; ++slot)
        {
            if (entries[slot].key != kEmptyIndexEntry && entries[slot].property >= (uint32_t)index)
                ++entries[slot].property;
        }
    }
    // Probing from its name's slot it lands after any earlier entry of the same name and
    // kind, so a duplicate is still found at its first place.
    const int32_t nameID = m_Names[index];
    uint32_t slot = IndexSlot(nameID, m_IndexSize);
    while (entries[slot].key != kEmptyIndexEntry)
        slot = (slot + 1) & (m_IndexSize - 1);
    entries[slot] = IndexEntry{IndexKey(nameID, kind), (uint32_t)index, m_Descriptors[index] & kIndexEntryDescriptorBits};
}

// Adds flags to a descriptor and cannot remove them. The flags must stay clear of the offset and
// array size bits, because they are simply merged in.
void ShaderPropertySheet::SetDescriptorFlags(int index, uint32_t flags)
{
    // Already set: the index entry's copy has them too (every change of a descriptor comes
    // here or rebuilds the index), so the probe below can be spared.
    if ((m_Descriptors[index] & flags) == flags)
        return;
    m_Descriptors[index] |= flags;
    // Descriptors are part of the layout hash, so a new flag makes the cached one stale.
    m_LayoutHashCurrent = false;
    if (m_IndexSize == 0 || (flags & kIndexEntryDescriptorBits) == 0)
        return;
    // The kind is not stored with the property, so it is found from the bounds. Kinds without
    // properties have equal bounds and are stepped over.
    int kind = 0;
    while (index >= m_Bounds[kind + 1])
        ++kind;
    // The property's own entry (a name listed twice in a kind has one per place).
    const uint64_t key = IndexKey(m_Names[index], kind);
    IndexEntry* entries = m_Index.data();
    for (uint32_t slot = IndexSlot(m_Names[index], m_IndexSize); entries[slot].key != kEmptyIndexEntry;
         slot = (slot + 1) & (m_IndexSize - 1))
    {
        if (entries[slot].key == key && entries[slot].property == (uint32_t)index)
        {
            entries[slot].bits |= flags & kIndexEntryDescriptorBits;
            return;
        }
    }
}

// [SECTION] Sections
bool ShaderPropertySheet::HasProperty(int32_t nameID) const
{
    for (size_t i = 0; i < m_Names.size(); ++i)
    {
        if (m_Names[i] == nameID)
            return true;
    }
    return false;
}

// Covers names and descriptors; value bytes depend on kinds and array sizes and are reserved with
// ReserveValueBytes.
void ShaderPropertySheet::Reserve(size_t propertyCount)
{
    m_Names.reserve(propertyCount);
    m_Descriptors.reserve(propertyCount);
}

void ShaderPropertySheet::ReserveValueBytes(size_t bytes)
{
    m_Values.reserve(bytes);
}

// [SECTION] Adding and setting
int ShaderPropertySheet::AddProperty(int32_t nameID, int kind, int arraySize)
{
    if (!IsKind(kind) || arraySize < 1 || arraySize > kShaderPropMaxArraySize)
        return -1;
    const size_t offset = m_Values.size();
    const size_t bytes = (size_t)arraySize * (size_t)kElementSizes[kind];
    if (offset + bytes > kShaderPropMaxValueBytes)
    {
        // A descriptor cannot address values past this point.
        ErrorString(Format("Property (%s) does not fit in the property sheet.", NameText(nameID)).c_str());
        return -1;
    }
    // The new property goes to the end of its kind. With two floats and one vector the bounds are
    // 0, 2, 3, 3, 3, 3; a third float gets index 2, the bounds become 0, 3, 4, 4, 4, 4 and the
    // vector moves from index 2 to 3.
    const int index = m_Bounds[kind + 1];
    for (int k = kind + 1; k <= kShaderPropKindCount; ++k)
        ++m_Bounds[k];
    m_LayoutHashCurrent = false;
    m_Names.insert(m_Names.begin() + index, nameID);
    m_Descriptors.insert(m_Descriptors.begin() + index,
                         (uint32_t)offset | ((uint32_t)arraySize << kShaderPropArraySizeShift));
    // Exact growth: sheets of known size reserve first.
    if (m_Values.capacity() < offset + bytes)
        m_Values.reserve(offset + bytes);
    // The new bytes are not initialised, so the caller has to write the value before it is read or
    // hashed. Growing the buffer can also move it, which invalidates value pointers taken earlier.
    m_Values.resize_without_fill(offset + bytes);
    // Comes last because it reads the updated names, descriptors and bounds.
    IndexAddedProperty(index, kind);
    return index;
}

// An existing property is returned with the array size it was created with, even if arraySize
// differs. Callers that write several elements must check GetArraySize first.
int ShaderPropertySheet::FindOrAddProperty(int32_t nameID, int kind, int arraySize)
{
    const int existing = FindProperty(nameID, kind);
    return existing >= 0 ? existing : AddProperty(nameID, kind, arraySize);
}

// Limits large counts with a warning. Zero and negative counts pass through unchanged, so callers
// reject those beforehand.
int ShaderPropertySheet::CapArraySize(int32_t nameID, int count) const
{
    if (count <= kShaderPropMaxArraySize)
        return count;
    WarningString(Format("Property (%s) exceeds maximum allowed array size (%d). Cap to (%d).", NameText(nameID), count,
                         (int)kShaderPropMaxArraySize)
                      .c_str());
    return kShaderPropMaxArraySize;
}

// Makes room for an array without writing it. An array that already exists keeps its size and
// values, so the result may hold fewer elements than count.
int ShaderPropertySheet::ReserveArray(int32_t nameID, int kind, int count)
{
    if (!IsKind(kind) || count <= 0)
        return -1;
    return FindOrAddProperty(nameID, kind, CapArraySize(nameID, count));
}

// Copies raw elements with no gamma conversion, or zeroes them when values is null. An array keeps
// its first size: setting 8 elements on one made with 5 writes 5 and warns, while setting 3 leaves
// the last two as they were.
int ShaderPropertySheet::SetArray(int32_t nameID, int kind, const void* values, int count)
{
    if (!IsKind(kind) || count <= 0)
        return -1;
    count = CapArraySize(nameID, count);
    const int index = FindOrAddProperty(nameID, kind, count);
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

// Decides whether a value about to be stored needs converting to linear. It also records the gamma
// flag on the property, and that flag stays: a later set without the flag is converted as well.
// The flag is recorded even when the active colour space needs no conversion now.
bool ShaderPropertySheet::ConvertsGamma(int index, uint32_t flags)
{
    if ((flags & kShaderPropSetGammaColor) != 0)
        SetDescriptorFlags(index, kShaderPropGammaColor);
    return (m_Descriptors[index] & kShaderPropGammaColor) != 0 && GetActiveColorSpace() == 1;
}

// Stores into the first element, adding the property if needed. GetFloat applies the reverse
// conversion, so callers get back the gamma value they set, apart from rounding.
int ShaderPropertySheet::StoreFloat(int32_t nameID, uint32_t flags, float value)
{
    int index = FindProperty(nameID, kShaderPropFloat);
    if (index < 0 && (index = AddProperty(nameID, kShaderPropFloat, 1)) < 0)
        return -1;
    if (ConvertsGamma(index, flags))
        value = GammaToLinear(value);
    memcpy(GetValuePointer(index), &value, sizeof(value));
    return index;
}

int ShaderPropertySheet::StoreVector(int32_t nameID, const Vector4f& value, uint32_t flags)
{
    int index = FindProperty(nameID, kShaderPropVector);
    if (index < 0 && (index = AddProperty(nameID, kShaderPropVector, 1)) < 0)
        return -1;
    return WriteVector(index, value, flags);
}

// Writes to a known index rather than a name, which lets an appended duplicate be filled even
// though a lookup by name would find the earlier one. The w component is not converted.
int ShaderPropertySheet::WriteVector(int index, const Vector4f& value, uint32_t flags)
{
    Vector4f stored = value;
    if (ConvertsGamma(index, flags))
    {
        stored.x = GammaToLinear(value.x);
        stored.y = GammaToLinear(value.y);
        stored.z = GammaToLinear(value.z);
    }
    memcpy(GetValuePointer(index), &stored, sizeof(stored));
    return index;
}

// With the append flag a new property is added even if the name exists, and its own index is
// returned. Without it the existing vector is overwritten. Only the gamma flag is passed on.
int ShaderPropertySheet::SetVectorWithFlags(int32_t nameID, const Vector4f& value, uint32_t flags)
{
    if ((flags & kShaderPropAppend) == 0)
        return StoreVector(nameID, value, flags & kShaderPropSetGammaColor);
    const int index = AddProperty(nameID, kShaderPropVector, 1);
    return index < 0 ? -1 : WriteVector(index, value, flags & kShaderPropSetGammaColor);
}

// Changes one component and keeps the other three, taken from the stored vector or, for a new
// property, from defaultValue. Returns -1 for a component outside 0 to 3.
int ShaderPropertySheet::SetVectorComponent(int32_t nameID, int component, const Vector4f& defaultValue,
                                            uint32_t flags, float value)
{
    if (component < 0 || component > 3)
        return -1;
    const bool linear = GetActiveColorSpace() == 1;
    Vector4f start;
    const int existing = FindProperty(nameID, kShaderPropVector);
    if (existing >= 0)
    {
        // An existing vector is taken in its stored form, already linear where that applies, so
        // its other components must not be converted again.
        memcpy(&start, GetValuePointer(existing), sizeof(start));
    }
    else
    {
        start = defaultValue;
        if (component != 3 && (flags & kShaderPropSetGammaColor) != 0 && linear)
        {
            start.x = GammaToLinear(start.x);
            start.y = GammaToLinear(start.y);
            start.z = GammaToLinear(start.z);
        }
    }
    const int index = existing >= 0 ? existing : AddProperty(nameID, kShaderPropVector, 1);
    if (index < 0)
        return -1;
    // ConvertsGamma stands first in the test because it also records the gamma flag, which has to
    // happen even when the component is w and its value is stored unchanged.
    if (ConvertsGamma(index, flags) && component != 3)
        value = GammaToLinear(value);
    float components[4] = {start.x, start.y, start.z, start.w};
    components[component] = value;
    memcpy(GetValuePointer(index), components, sizeof(components));
    return index;
}

// The matrix must point to 16 floats, which are copied in the order given. The flags parameter is
// ignored.
int ShaderPropertySheet::SetMatrix(int32_t nameID, const float* matrix, uint32_t)
{
    const int index = FindOrAddProperty(nameID, kShaderPropMatrix, 1);
    if (index < 0)
        return -1;
    memcpy(GetValuePointer(index), matrix, 16 * sizeof(float));
    return index;
}

int ShaderPropertySheet::SetBuffer(int32_t nameID, int32_t buffer, uint32_t)
{
    const int index = FindOrAddProperty(nameID, kShaderPropBuffer, 1);
    if (index < 0)
        return -1;
    memcpy(GetValuePointer(index), &buffer, sizeof(buffer));
    return index;
}

// Undoes the conversion made on storing, under the same two conditions: the property carries the
// gamma flag and the active colour space is linear. Reads the first element of an array.
float ShaderPropertySheet::GetFloat(int index) const
{
    float value;
    memcpy(&value, GetValuePointer(index), sizeof(value));
    if ((m_Descriptors[index] & kShaderPropGammaColor) != 0 && GetActiveColorSpace() == 1)
        value = LinearToGamma(value);
    return value;
}

// The counterpart of WriteVector: x, y and z are converted back and w is returned as stored.
Vector4f ShaderPropertySheet::GetVector(int index) const
{
    Vector4f value;
    memcpy(&value, GetValuePointer(index), sizeof(value));
    if ((m_Descriptors[index] & kShaderPropGammaColor) != 0 && GetActiveColorSpace() == 1)
    {
        value.x = LinearToGamma(value.x);
        value.y = LinearToGamma(value.y);
        value.z = LinearToGamma(value.z);
    }
    return value;
}

// [SECTION] Texture properties
const Vector4f kDefaultTextureScaleOffset(1.0f, 1.0f, 0.0f, 0.0f);
// The components are texel width, texel height, width and height, the order SetTextureByID stores
// them in, so having no texture reads as a size of one by one.
const Vector4f kNoTextureTexelSize(1.0f, 1.0f, 1.0f, 1.0f);
const Vector4f kDefaultTextureHDRDecode(1.0f, 1.0f, 0.0f, 0.0f);

namespace
{
    const char* const kDimensionNames[] = {"NONE", "any", "2D", "3D", "cubemap", "texarray", "cubearray"};
    // Indexed by auxiliary slot and appended to the texture's name: a texture named _Tex keeps its
    // scale and offset in the vector _Tex_ST.
    const char* const kAuxiliarySuffixes[kTextureAuxCount] = {"_ST", "_TexelSize", "_HDR"};
    const float kScaleOffsetSnap = 1e-6f;

    // Returns a reference so that callers can both read the link and set it. A slot other than the
    // first two falls through to the HDR one, so the range must be checked before.
    int32_t& SlotOf(TexturePropertyValue& value, int slot)
    {
        return slot == kTextureAuxScaleOffset ? value.scaleOffsetSlot
               : slot == kTextureAuxTexelSize ? value.texelSizeSlot
                                              : value.hdrSlot;
    }

    float Abs(float v) { return v < 0.0f ? -v : v; }

    // Replaces values very close to the default by the exact default, so rounding noise does not
    // give different bytes and a different hash. Both parts of a pair must be close: a scale of
    // (1.0000005, 1) becomes (1, 1), but (1.0000005, 2) is kept. An offset of minus zero becomes
    // plain zero.
    Vector4f SnappedScaleOffset(float sx, float sy, float ox, float oy)
    {
        if (Abs(sx - 1.0f) <= kScaleOffsetSnap && Abs(sy - 1.0f) <= kScaleOffsetSnap)
            sx = sy = 1.0f;
        if (Abs(ox) <= kScaleOffsetSnap && Abs(oy) <= kScaleOffsetSnap)
            ox = oy = 0.0f;
        return Vector4f(sx, sy, ox, oy);
    }
}

const char* GetTexturePropertyDimensionName(int dimension)
{
    return dimension >= 0 && dimension < (int)(sizeof(kDimensionNames) / sizeof(kDimensionNames[0]))
               ? kDimensionNames[dimension]
               : "unknown";
}

// A dimension mismatch is reported but not refused: the fields are already set when the check
// runs. Clearing with texture 0 and dimension 0 raises no error, nor does a property that accepts
// any dimension.
void TexturePropertyValue::Assign(int32_t texture, int dimension, int extra, int32_t propertyNameID)
{
    textureID = texture;
    assignedDimension = dimension;
    extraValue = extra;
    if ((texture != 0 || dimension != 0) && expectedDimension != kTexPropDimAny && expectedDimension != dimension)
        ErrorString(Format("Error assigning %s texture to %s texture property '%s': Dimensions must match",
                           GetTexturePropertyDimensionName(dimension),
                           GetTexturePropertyDimensionName(expectedDimension), NameText(propertyNameID))
                        .c_str());
}

// Takes a byte offset into the values, not a property index. The offset stays right when other
// properties are added, while the index of a texture moves as soon as a vector is inserted before
// it.
TexturePropertyValue ShaderPropertySheet::ReadTextureRecord(int valueOffset) const
{
    TexturePropertyValue value;
    memcpy(&value, m_Values.data() + valueOffset, sizeof(value));
    return value;
}

void ShaderPropertySheet::WriteTextureRecord(int valueOffset, const TexturePropertyValue& value)
{
    memcpy(m_Values.data() + valueOffset, &value, sizeof(value));
}

// Adds a texture property and returns the byte offset of its record, or -1. Without a declaration
// any dimension is accepted. Without auxiliaries the companion vectors are left out until
// something stores them.
int ShaderPropertySheet::AddTextureRecord(int32_t nameID, const TexturePropertyDeclaration* declaration,
                                          bool withAuxiliaries)
{
    const int index = AddProperty(nameID, kShaderPropTexture, 1);
    if (index < 0)
        return -1;
    const int offset = (int)(m_Descriptors[index] & kShaderPropOffsetMask);
    // The last four fields are the default texture name and the three auxiliary slots, where -1
    // means none.
    TexturePropertyValue value = {0, 0, kTexPropDimAny, 0, -1, -1, -1, -1};
    if (declaration != nullptr)
    {
        value.expectedDimension = declaration->dimension;
        value.assignedDimension = declaration->dimension;
        if (declaration->defaultTextureName != nullptr && declaration->defaultTextureName[0] != '\0')
            value.defaultTextureName = PropertyNameToIndex(declaration->defaultTextureName);
    }
    // The record must be in the sheet before the auxiliaries are stored, since
    // StoreTextureAuxiliary reads it back to set its slots.
    WriteTextureRecord(offset, value);
    if (withAuxiliaries)
    {
        StoreTextureAuxiliary(offset, nameID, kTextureAuxScaleOffset, kDefaultTextureScaleOffset);
        StoreTextureAuxiliary(offset, nameID, kTextureAuxTexelSize, kNoTextureTexelSize);
        StoreTextureAuxiliary(offset, nameID, kTextureAuxHDR, kDefaultTextureHDRDecode);
    }
    return offset;
}

int ShaderPropertySheet::AddTextureProperty(int32_t nameID, const TexturePropertyDeclaration* declaration)
{
    return AddTextureRecord(nameID, declaration, true);
}

// Returns the record's byte offset, or -1 if it could not be added. A new texture gets its three
// auxiliary vectors with their default values.
int ShaderPropertySheet::FindOrAddTexture(int32_t nameID)
{
    const int index = FindProperty(nameID, kShaderPropTexture);
    if (index >= 0)
        return (int)(m_Descriptors[index] & kShaderPropOffsetMask);
    return AddTextureRecord(nameID, nullptr, true);
}

// Returns a pointer straight into the value buffer, or null if the name is not a texture property.
// Adding a property can move the buffer, so the pointer must not be kept across such a call.
const TexturePropertyValue* ShaderPropertySheet::FindTextureValue(int32_t nameID) const
{
    const int index = FindProperty(nameID, kShaderPropTexture);
    return index >= 0 ? reinterpret_cast<const TexturePropertyValue*>(GetValuePointer(index)) : nullptr;
}

// Leaves value untouched when it returns false, so a caller can preset a default, as
// SetTextureScaleOffsetComponent does.
bool ShaderPropertySheet::GetTextureAuxiliary(int32_t nameID, int slot, Vector4f& value) const
{
    const int index = FindProperty(nameID, kShaderPropTexture);
    if (index < 0 || slot < 0 || slot >= kTextureAuxCount)
        return false;
    TexturePropertyValue record = ReadTextureRecord((int)(m_Descriptors[index] & kShaderPropOffsetMask));
    const int32_t relative = SlotOf(record, slot);
    if (relative < 0)
        return false;
    memcpy(&value, GetValuePointer(m_Bounds[kShaderPropVector] + relative), sizeof(value));
    return true;
}

// Writes one companion vector, creating and linking it on first use. If a vector with the derived
// name already exists, it is taken over instead of a second being added. Returns false if the
// vector does not fit, and the slot then stays unlinked for a later try.
bool ShaderPropertySheet::StoreTextureAuxiliary(int valueOffset, int32_t nameID, int slot, const Vector4f& value)
{
    TexturePropertyValue record = ReadTextureRecord(valueOffset);
    int32_t& relative = SlotOf(record, slot);
    if (relative < 0)
    {
        const core::string name = Format("%s%s", NameText(nameID), kAuxiliarySuffixes[slot]);
        const int32_t auxiliaryID = PropertyNameToIndex(name.c_str());
        const int index = FindOrAddProperty(auxiliaryID, kShaderPropVector, 1);
        if (index < 0)
            return false;
        SetDescriptorFlags(index, kShaderPropAuxiliary);
        // The link counts from the start of the vector group. Vectors are added at the group's
        // end, so it stays valid when other kinds grow: with two floats, a vector at index 5 gets
        // slot 3, and after a third float 3 + 3 finds it at index 6.
        relative = index - m_Bounds[kShaderPropVector];
        WriteTextureRecord(valueOffset, record);
    }
    // The pointer is taken after the possible insertion above, which may have moved the value
    // buffer.
    memcpy(GetValuePointer(m_Bounds[kShaderPropVector] + relative), &value, sizeof(value));
    return true;
}

// Common path for assigning and clearing a texture. Scale and offset are left alone, since they
// belong to the property and not to the texture. A negative offset is ignored, so callers can pass
// on a failed FindOrAddTexture unchecked.
void ShaderPropertySheet::StoreTextureAssignment(int valueOffset, int32_t nameID, int32_t textureID, int dimension,
                                                 int extra, const Vector4f& texelSize, const Vector4f& hdrDecode)
{
    if (valueOffset < 0)
        return;
    TexturePropertyValue record = ReadTextureRecord(valueOffset);
    record.Assign(textureID, dimension, extra, nameID);
    // Written back before the auxiliaries are stored, because those calls may set slots in the
    // stored record that writing this local copy later would undo.
    WriteTextureRecord(valueOffset, record);
    StoreTextureAuxiliary(valueOffset, nameID, kTextureAuxTexelSize, texelSize);
    StoreTextureAuxiliary(valueOffset, nameID, kTextureAuxHDR, hdrDecode);
}

void ShaderPropertySheet::SetTextureScaleOffset(int32_t nameID, const Vector2f& scale, const Vector2f& offset)
{
    const int valueOffset = FindOrAddTexture(nameID);
    if (valueOffset >= 0)
        StoreTextureAuxiliary(valueOffset, nameID, kTextureAuxScaleOffset,
                              SnappedScaleOffset(scale.x, scale.y, offset.x, offset.y));
}

// Components 0 and 1 are the scale, 2 and 3 the offset. The snapping looks at the whole vector
// again, so setting one component can also snap its partner.
void ShaderPropertySheet::SetTextureScaleOffsetComponent(int32_t nameID, int component, float value)
{
    if (component < 0 || component > 3)
        return;
    const int valueOffset = FindOrAddTexture(nameID);
    if (valueOffset < 0)
        return;
    Vector4f current = kDefaultTextureScaleOffset;
    GetTextureAuxiliary(nameID, kTextureAuxScaleOffset, current);
    float c[4] = {current.x, current.y, current.z, current.w};
    c[component] = value;
    StoreTextureAuxiliary(valueOffset, nameID, kTextureAuxScaleOffset, SnappedScaleOffset(c[0], c[1], c[2], c[3]));
}

// A null description or a texture ID of 0 clears the assignment and puts the texel size and HDR
// values back to their defaults.
void ShaderPropertySheet::SetTextureDescription(int32_t nameID, const TextureDescription* description)
{
    const int valueOffset = FindOrAddTexture(nameID);
    if (description != nullptr && description->textureID != 0)
        StoreTextureAssignment(valueOffset, nameID, description->textureID, description->dimension,
                               description->extraValue, description->texelSize, description->hdrDecode);
    else
        StoreTextureAssignment(valueOffset, nameID, 0, 0, 0, kNoTextureTexelSize, kDefaultTextureHDRDecode);
}

void ShaderPropertySheet::SetTextureByID(int32_t nameID, int32_t textureID, int width, int height, float texelWidth,
                                         float texelHeight)
{
    const int valueOffset = FindOrAddTexture(nameID);
    if (textureID != 0)
        StoreTextureAssignment(valueOffset, nameID, textureID, kTexPropDim2D, 0,
                               Vector4f(texelWidth, texelHeight, (float)width, (float)height), kDefaultTextureHDRDecode);
    else
        StoreTextureAssignment(valueOffset, nameID, 0, 0, 0, kNoTextureTexelSize, kDefaultTextureHDRDecode);
}

// Changes the record alone: existing texel size and HDR vectors keep their values, and a property
// added here gets no auxiliary vectors.
void ShaderPropertySheet::SetTextureID(int32_t nameID, int32_t textureID, int dimension, int extra)
{
    const int index = FindProperty(nameID, kShaderPropTexture);
    const int valueOffset =
        index >= 0 ? (int)(m_Descriptors[index] & kShaderPropOffsetMask) : AddTextureRecord(nameID, nullptr, false);
    if (valueOffset < 0)
        return;
    TexturePropertyValue record = ReadTextureRecord(valueOffset);
    record.Assign(textureID, dimension, extra, nameID);
    WriteTextureRecord(valueOffset, record);
}

// Replaces the stored record whole, its slots included, so the slots in value must be positions in
// this sheet's own vector group.
void ShaderPropertySheet::SetTextureValue(int32_t nameID, const TexturePropertyValue& value)
{
    const int valueOffset = FindOrAddTexture(nameID);
    if (valueOffset >= 0)
        WriteTextureRecord(valueOffset, value);
}

// Copies a texture property and the vectors it links to. The vectors are matched by name, because
// the two sheets can hold them at different positions.
void ShaderPropertySheet::CopyTextureWithAuxiliaries(const ShaderPropertySheet& source, int32_t nameID)
{
    const int sourceIndex = source.FindProperty(nameID, kShaderPropTexture);
    if (sourceIndex < 0)
    {
        ErrorString(Format("Texture property (%s) to copy does not exist.", NameText(nameID)).c_str());
        return;
    }
    const TexturePropertyValue from =
        source.ReadTextureRecord((int)(source.m_Descriptors[sourceIndex] & kShaderPropOffsetMask));
    const int index = FindProperty(nameID, kShaderPropTexture);
    const int valueOffset =
        index >= 0 ? (int)(m_Descriptors[index] & kShaderPropOffsetMask) : AddTextureRecord(nameID, nullptr, false);
    if (valueOffset < 0)
        return;
    // The source's slots mean nothing in this sheet, so they start as none. The next
    // StoreTextureAuxiliary for a slot finds the vector by its derived name and links it.
    const TexturePropertyValue copy = {from.textureID, from.assignedDimension, from.expectedDimension, from.extraValue,
                                       from.defaultTextureName, -1, -1, -1};
    WriteTextureRecord(valueOffset, copy);
    const int32_t slots[kTextureAuxCount] = {from.scaleOffsetSlot, from.texelSizeSlot, from.hdrSlot};
    for (int32_t relative : slots)
    {
        if (relative < 0)
            continue;
        const int sourceVector = source.m_Bounds[kShaderPropVector] + relative;
        // The stored bytes as they are: a gamma colour is already converted.
        const int vector = FindOrAddProperty(source.m_Names[sourceVector], kShaderPropVector, 1);
        if (vector < 0)
            continue;
        memcpy(GetValuePointer(vector), source.GetValuePointer(sourceVector), sizeof(Vector4f));
        // The gamma flag must come along with the bytes, or a later read would return the linear
        // value without converting it back.
        SetDescriptorFlags(vector, source.m_Descriptors[sourceVector] & (kShaderPropGammaColor | kShaderPropAuxiliary));
    }
}

// Sets the texture ID to 0 in matching records, array elements included. Properties, slots and
// auxiliary vectors stay, so the layout hash remains valid.
void ShaderPropertySheet::ClearTextureReferences(int32_t textureID)
{
    for (int i = m_Bounds[kShaderPropTexture]; i < m_Bounds[kShaderPropTexture + 1]; ++i)
    {
        uint8_t* values = GetValuePointer(i);
        const int count = GetArraySize(i);
        for (int e = 0; e < count; ++e)
        {
            TexturePropertyValue record;
            memcpy(&record, values + e * sizeof(record), sizeof(record));
            if (record.textureID == textureID)
            {
                record.textureID = 0;
                memcpy(values + e * sizeof(record), &record, sizeof(record));
            }
        }
    }
}

// [SECTION] Hashes
uint32_t ShaderPropertySheet::ComputeHash()
{
    if (IsEmpty())
    {
        m_Hash = m_LayoutHash = 0;
        m_LayoutHashCurrent = false;
        return 0;
    }
    // Sheets rewritten every frame mostly change values only.
    if (!m_LayoutHashCurrent)
    {
        const uint32_t names = ComputeXXHash32(m_Names.data(), m_Names.size() * sizeof(int32_t), kXXHashEngineSeed);
        m_LayoutHash = ComputeXXHash32(m_Descriptors.data(), m_Descriptors.size() * sizeof(uint32_t), names);
        m_LayoutHashCurrent = true;
    }
    m_Hash = ComputeXXHash32(m_Values.data(), m_Values.size(), m_LayoutHash);
    return m_Hash;
}

// [SECTION] Flat form
size_t ShaderPropertySheet::GetFlatSize() const
{
    return kFlatHeaderBytes + (m_Names.size() + m_Descriptors.size()) * 4 + m_Values.size() + kFlatTrailerBytes;
}

// The destination must have room for GetFlatSize bytes. The hashes are written as last computed,
// so ComputeHash has to run first if the sheet has changed. The lookup index is not written;
// ReadFlat rebuilds it.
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

// Empties the sheet before checking the block, so a false return leaves it empty rather than with
// its old contents. The bounds and descriptors are checked before anything is taken over.
bool ShaderPropertySheet::ReadFlat(const void* flat, size_t size)
{
    m_Names.free_memory();
    m_Descriptors.free_memory();
    m_Values.free_memory();
    m_Index.free_memory();
    SetIndexSize(0);
    memset(m_Bounds, 0, sizeof(m_Bounds));
    m_Hash = m_LayoutHash = 0;
    m_LayoutHashCurrent = false;

    if (flat == nullptr || size < kFlatHeaderBytes + kFlatTrailerBytes)
        return false;
    const uint8_t* in = static_cast<const uint8_t*>(flat);
    int32_t bounds[kShaderPropKindCount + 1];
    memcpy(bounds, in, sizeof(bounds));
    if (bounds[0] != 0)
        return false;
    // Bounds that start at 0 and do not fall also cannot be negative, which makes the cast of the
    // last one to a count valid.
    for (int k = 0; k < kShaderPropKindCount; ++k)
    {
        if (bounds[k + 1] < bounds[k])
            return false;
    }
    const size_t count = (size_t)bounds[kShaderPropKindCount];
    const size_t arrays = kFlatHeaderBytes + count * 8;
    // Ensures that the names and descriptors fit, so the subtraction below cannot wrap. For a
    // 68-byte block with two properties, 36 / 8 allows 4, the arrays end at byte 40 and 20 value
    // bytes remain.
    if (count > (size - kFlatHeaderBytes - kFlatTrailerBytes) / 8)
        return false;
    const size_t valueBytes = size - arrays - kFlatTrailerBytes;
    // Every descriptor must address values inside the block.
    for (size_t i = 0; i < count; ++i)
    {
        uint32_t descriptor;
        memcpy(&descriptor, in + kFlatHeaderBytes + count * 4 + i * 4, 4);
        // The loop ends because i is below the count, which is the last bound. Kinds without
        // properties are skipped.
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
    // The header and both arrays consist of 4-byte items, so an aligned block has aligned arrays
    // and values too. The sheet then refers to the block directly, and the block must stay alive
    // as long as it does.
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
    // The current flag is still false here, so the next ComputeHash works out the layout hash
    // afresh instead of relying on the one from the block.
    RebuildIndex();
    return true;
}

// [SECTION] Dynamic sheets
DynamicPropertySheet::DynamicPropertySheet(MemLabelIdentifier label) : ShaderPropertySheet(label), m_Pending(label)
{
}

// Queues a property that lookups do not find until FlushPending merges it. Takes floats, vectors
// and matrices, and returns false for other kinds. The descriptor is stored as given, so its
// offset must address the property's bytes in the value buffer.
bool DynamicPropertySheet::AddPending(int kind, int32_t nameID, uint32_t descriptor)
{
    if (kind < kShaderPropFloat || kind > kShaderPropMatrix)
        return false;
    m_Pending.PushBack(PendingEntry{kind, nameID, descriptor});
    return true;
}

// Merges the queued properties in one pass instead of shifting the arrays once per property. They
// go behind the existing ones of their kind in queue order, which keeps the vector slots of
// texture records valid. Value bytes are not touched.
void DynamicPropertySheet::FlushPending()
{
    if (m_Pending.empty())
        return;
    int added[kShaderPropKindCount] = {};
    for (const PendingEntry& entry : m_Pending)
        ++added[entry.kind];
    const int oldCount = GetPropertyCount();
    const int newCount = oldCount + (int)m_Pending.size();
    m_LayoutHashCurrent = false;
    m_Names.resize_without_fill((size_t)newCount);
    m_Descriptors.resize_without_fill((size_t)newCount);

    // New bounds: every kind's end moves by the pending entries of it and of earlier kinds.
    int32_t newBounds[kShaderPropKindCount + 1];
    newBounds[0] = 0;
    int shift = 0;
    for (int k = 0; k < kShaderPropKindCount; ++k)
    {
        shift += added[k];
        // With bounds 0, 2, 3, 3, 3, 3 and one float and one vector queued, the shifts are 1 and
        // then 2, giving 0, 3, 5, 5, 5, 5.
        newBounds[k + 1] = m_Bounds[k + 1] + shift;
    }
    // Move the existing groups up, last group first, so nothing is overwritten.
    for (int k = kShaderPropKindCount - 1; k >= 0; --k)
    {
        const int begin = m_Bounds[k], end = m_Bounds[k + 1];
        const int moveBy = newBounds[k] - m_Bounds[k];
        if (moveBy == 0 || end == begin)
            continue;
        // A group's old and new ranges can overlap, which memmove allows and memcpy does not.
        memmove(m_Names.data() + begin + moveBy, m_Names.data() + begin, (size_t)(end - begin) * sizeof(int32_t));
        memmove(m_Descriptors.data() + begin + moveBy, m_Descriptors.data() + begin,
                (size_t)(end - begin) * sizeof(uint32_t));
    }
    // Each kind's free room starts after its moved entries.
    int next[kShaderPropKindCount];
    // In the same example the float's place is 0 + 2 = 2 and the vector's is 3 + 1 = 4, just
    // behind the old vector, now at index 3.
    for (int k = 0; k < kShaderPropKindCount; ++k)
        next[k] = newBounds[k] + (m_Bounds[k + 1] - m_Bounds[k]);
    for (const PendingEntry& entry : m_Pending)
    {
        const int at = next[entry.kind]++;
        m_Names[at] = entry.nameID;
        m_Descriptors[at] = entry.descriptor;
    }
    // The old bounds are needed up to this point to locate the groups, and the index rebuild below
    // reads the new ones.
    memcpy(m_Bounds, newBounds, sizeof(m_Bounds));
    m_Pending.clear();
    RebuildIndex();
}
