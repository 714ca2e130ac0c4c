#pragma once
// [SECTION] ShaderPropertySheet: shader property values keyed by interned names.
// The block of values a draw hands to the device. Built for many small sheets: names and
// descriptors in flat arrays grouped by kind and searched linearly, the values packed into
// one byte buffer, two hashes so sheets compare without touching their contents. Sheets
// above four properties also keep a name index, rebuilt or updated with every change of
// the sections; it answers exactly what the linear search would, and carries each
// property's value offset and gamma-colour bit so a set of an existing value is one lookup.
//
// Properties lie in sections by kind, in kind order (float, vector, matrix, texture,
// buffer); six bounds give the sections: begin of floats (0), then the end of each kind.
// A new property goes to the end of its kind's section (later sections move up by one);
// its values go to the end of the value buffer, where they stay.
//
// Descriptor bits:
//   0-19   byte offset of the values in the value buffer
//   20-29  array size, 1 to 1023
//   30     gamma colour (stored converted to linear in linear colour space)
//   31     auxiliary vector made by the sheet itself
//
// The sheet is shared by reference count (ThreadSharedObject); only the holder of the only
// reference changes it. Setters never rehash: the owner calls ComputeHash after a batch
// of changes. Offsets are 20 bits: a property whose values would end past byte 1,048,575
// is refused with an error (the setter then stores nothing and answers -1).
//
//   ShaderPropertySheet sheet;
//   sheet.SetFloat(PropertyNameToIndex("_Glossiness"), 0, 0.5f);
//   sheet.SetArray(PropertyNameToIndex("_Points"), kShaderPropVector, points, 4);
//   sheet.ComputeHash();
//
// Index: [SECTION] Kinds, Textures, Sheet (Life, Sections, Adding and setting, Texture
// properties, Hashes, Flat form).

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

// [SECTION] Kinds
enum ShaderPropertyKind : int32_t
{
    kShaderPropFloat = 0,    // 4 bytes: one float
    kShaderPropVector = 1,   // 16 bytes: x, y, z, w
    kShaderPropMatrix = 2,   // 64 bytes: sixteen floats, column-major
    kShaderPropTexture = 3,  // 32 bytes: a TexturePropertyValue
    kShaderPropBuffer = 4,   // 4 bytes: a buffer handle
    kShaderPropKindCount = 5,
};

// The element size of a kind in the value buffer; 0 for an unknown kind.
int GetShaderPropertyElementSize(int kind);

enum ShaderPropertyDescriptorBits : uint32_t
{
    kShaderPropOffsetMask = 0x000FFFFFu,
    kShaderPropArraySizeShift = 20,
    kShaderPropArraySizeMask = 0x3FFu,
    kShaderPropGammaColor = 0x40000000u,
    kShaderPropAuxiliary = 0x80000000u,
};

enum
{
    kShaderPropMaxArraySize = 1023,
    kShaderPropMaxValueBytes = 0xFFFFF,  // the largest offset a descriptor holds
};

class Texture;  // Runtime/Textures: the setters taking one are defined there

// [SECTION] Textures
// Texture dimensions as properties and textures give them; messages name them.
enum TexturePropertyDimension : int32_t
{
    kTexPropDimNone = 0,
    kTexPropDimAny = 1,  // as expected dimension: no check
    kTexPropDim2D = 2,
    kTexPropDim3D = 3,
    kTexPropDimCube = 4,
    kTexPropDim2DArray = 5,
    kTexPropDimCubeArray = 6,
};
// "NONE", "any", "2D", "3D", "cubemap", "texarray", "cubearray"; "unknown" otherwise.
const char* GetTexturePropertyDimensionName(int dimension);

// The texture kind's element: what a texture property holds.
struct TexturePropertyValue
{
    // Stores the ID, dimension and extra value; a texture (or dimension) that does not
    // match the expected dimension is logged against the property's name and kept.
    void Assign(int32_t texture, int dimension, int extra, int32_t propertyNameID);

    int32_t textureID;           // 0: no texture
    int32_t assignedDimension;   // of the texture assigned
    int32_t expectedDimension;   // the property's; 1 accepts any
    int32_t extraValue;          // carried from the texture to the device
    int32_t defaultTextureName;  // FastPropertyName id of the declared default, -1 none
    int32_t scaleOffsetSlot;     // "_ST" vector, relative to the vector section; -1 none
    int32_t texelSizeSlot;       // "_TexelSize"
    int32_t hdrSlot;             // "_HDR"
};
static_assert(sizeof(TexturePropertyValue) == 32);

// What a shader declares of a texture property.
struct TexturePropertyDeclaration
{
    int32_t dimension;               // the expected dimension
    const char* defaultTextureName;  // a built-in texture's name; null or empty: none
};

// What producers of render targets pass in place of a texture object.
struct TextureDescription
{
    int32_t textureID;
    int32_t dimension;
    int32_t extraValue;
    Vector4f texelSize;  // texel width, texel height, width, height
    Vector4f hdrDecode;
};

// Companion vectors of a texture property named N: N_ST, N_TexelSize, N_HDR.
enum TextureAuxiliarySlot
{
    kTextureAuxScaleOffset = 0,
    kTextureAuxTexelSize = 1,
    kTextureAuxHDR = 2,
    kTextureAuxCount = 3,
};
// The defaults: (1, 1, 0, 0) scale-offset, (1, 1, 1, 1) texel size without a texture, and
// the decode values of encoding 0 in colour space 0, (1, 1, 0, 0).
extern const Vector4f kDefaultTextureScaleOffset;
extern const Vector4f kNoTextureTexelSize;
extern const Vector4f kDefaultTextureHDRDecode;

// The setters' flags.
enum ShaderPropertySetFlags : uint32_t
{
    kShaderPropSetGammaColor = 1,
    kShaderPropAppend = 2,
};

class ShaderPropertySheet : public ThreadSharedObject
{
public:
    // [SECTION] Life
    explicit ShaderPropertySheet(MemLabelIdentifier label = kMemShader);
    // A copy of source's sections, values, hashes and device flag, in label.
    ShaderPropertySheet(MemLabelIdentifier label, const ShaderPropertySheet& source);
    ~ShaderPropertySheet() override;
    ShaderPropertySheet(const ShaderPropertySheet&) = delete;
    ShaderPropertySheet& operator=(const ShaderPropertySheet&) = delete;

    // Assignment: source's sections, values (reusing capacity), hashes and device flag;
    // the label and the reference count stay.
    void CopyFrom(const ShaderPropertySheet& source);
    // No properties and hashes 0; keepMemory keeps the arrays' capacity.
    void Clear(bool keepMemory);

    MemLabelIdentifier GetMemoryLabel() const { return m_Label; }
    uint8_t GetDeviceFlag() const { return m_DeviceFlag; }
    void SetDeviceFlag(uint8_t flag) { m_DeviceFlag = flag; }

    // [SECTION] Sections
    int GetPropertyCount() const { return m_Bounds[kShaderPropKindCount]; }
    bool IsEmpty() const { return GetPropertyCount() == 0; }
    // [begin, end) of a kind's section in the name and descriptor arrays.
    int GetKindBegin(int kind) const { return IsKind(kind) ? m_Bounds[kind] : 0; }
    int GetKindEnd(int kind) const { return IsKind(kind) ? m_Bounds[kind + 1] : 0; }
    int32_t GetNameID(int index) const { return m_Names[index]; }
    uint32_t GetDescriptor(int index) const { return m_Descriptors[index]; }
    int GetArraySize(int index) const { return (int)((m_Descriptors[index] >> kShaderPropArraySizeShift) & kShaderPropArraySizeMask); }
    const uint8_t* GetValueBuffer() const { return m_Values.data(); }
    // Asks for the arrays that finding properties and setting their values touch to be
    // brought into cache: for passes over many small sheets, whose scattered arrays would
    // otherwise miss one after another.
    void Prefetch() const
    {
        __builtin_prefetch(m_IndexEntries);
        __builtin_prefetch(m_Descriptors.data());
        __builtin_prefetch(m_Values.data(), 1);
    }
    size_t GetValueBufferSize() const { return m_Values.size(); }
    // The values of property index.
    uint8_t* GetValuePointer(int index) { return m_Values.data() + (m_Descriptors[index] & kShaderPropOffsetMask); }
    const uint8_t* GetValuePointer(int index) const { return m_Values.data() + (m_Descriptors[index] & kShaderPropOffsetMask); }

    // The index of the property of that name in kind's section, or -1. Small sheets are
    // searched linearly; larger ones through the sheet's name index.
    // Inline: every setter and the device's parameter binding start with it.
    int FindProperty(int32_t nameID, int kind) const
    {
        uint32_t bits;
        return FindPropertyBits(nameID, kind, bits);
    }

    // Whether the name occurs in any kind.
    bool HasProperty(int32_t nameID) const;

    // Name and descriptor capacity, and value-buffer capacity in bytes.
    void Reserve(size_t propertyCount);
    void ReserveValueBytes(size_t bytes);

    // [SECTION] Adding and setting
    // Appends a property of arraySize elements (1 to 1023) to kind's section without looking
    // it up; its values are not initialised. The index, or -1 for an unknown kind, a bad
    // size or values that would end past the last addressable byte.
    int AddProperty(int32_t nameID, int kind, int arraySize);
    // The existing property of that kind, else a new one of arraySize elements.
    int FindOrAddProperty(int32_t nameID, int kind, int arraySize);

    // Each setter finds or adds the property and stores its value; the index, or -1 when
    // it could not be added. kShaderPropSetGammaColor marks a float or vector as a gamma
    // colour (for good): in linear colour space its values are stored converted to linear
    // and read back converted to gamma; alpha (w) is never converted.
    // Inline: an existing plain value is one lookup and one store; adding, flags and gamma
    // colours take the out-of-line path.
    int SetFloat(int32_t nameID, uint32_t flags, float value)
    {
        uint32_t bits;
        const int index = FindPropertyBits(nameID, kShaderPropFloat, bits);
        if (__builtin_expect((flags | (bits & kShaderPropGammaColor)) != 0, 0))
            return StoreFloat(nameID, flags, value);
        // Typed stores: a byte copy would make the compiler reload the sheet after each one.
        *reinterpret_cast<float*>(m_Values.data() + (bits & kShaderPropOffsetMask)) = value;
        return index;
    }
    int SetVector(int32_t nameID, const Vector4f& value, uint32_t flags)
    {
        uint32_t bits;
        const int index = FindPropertyBits(nameID, kShaderPropVector, bits);
        if (__builtin_expect((flags | (bits & kShaderPropGammaColor)) != 0, 0))
            return StoreVector(nameID, value, flags);
        *reinterpret_cast<Vector4f*>(m_Values.data() + (bits & kShaderPropOffsetMask)) = value;
        return index;
    }
    // The render loops' setter: flag 1 (kShaderPropSetGammaColor) marks a gamma colour as
    // SetVector does; flag 2 (kShaderPropAppend) appends a new entry without looking the
    // name up (per-draw sheets that are cleared at every draw). The entry, or -1.
    int SetVectorWithFlags(int32_t nameID, const Vector4f& value, uint32_t flags);
    // One component (0-3) of a vector; a new vector starts from defaultValue (given in
    // gamma when flagged as a gamma colour).
    int SetVectorComponent(int32_t nameID, int component, const Vector4f& defaultValue, uint32_t flags, float value);
    // Sixteen floats, column-major.
    int SetMatrix(int32_t nameID, const float* matrix, uint32_t flags);
    int SetBuffer(int32_t nameID, int32_t buffer, uint32_t flags);
    // Copies count elements from values (zeros when null). Counts of 1024 and more are
    // capped at 1023 and counts above an existing array's size are cut to it, each with
    // its warning; an existing larger array keeps its other elements. -1 (nothing
    // changes) for a count of 0 or less.
    int SetArray(int32_t nameID, int kind, const void* values, int count);
    // Adds the array (capped like SetArray) when absent, writing nothing; an existing one
    // stays as it is. Its index, or -1 for a count of 0 or less.
    int ReserveArray(int32_t nameID, int kind, int count);

    // The values of property index as set (gamma colours converted back).
    float GetFloat(int index) const;
    Vector4f GetVector(int index) const;

    // [SECTION] Texture properties
    // A texture property keeps three companion vectors (auxiliary bit set) whose slots
    // in its record are relative to the vector section's begin, so floats added later
    // leave them valid. The operations below that add or find return value offsets (-1
    // when the property could not be added).
    //
    // Appends a texture property (no lookup) with the initial record and its three
    // companion vectors at their defaults. A declaration gives the expected dimension, the
    // assigned one (so an unset property binds the default texture of its dimension) and
    // the default texture's name.
    int AddTextureProperty(int32_t nameID, const TexturePropertyDeclaration* declaration);
    int FindOrAddTexture(int32_t nameID);
    // The record of the texture property of that name, or null.
    const TexturePropertyValue* FindTextureValue(int32_t nameID) const;
    // The companion vector of a texture property; false when that slot was never made.
    bool GetTextureAuxiliary(int32_t nameID, int slot, Vector4f& value) const;

    // From a texture object (null: no texture): its ID, dimension and extra value, texel
    // size with its GPU size, and its decode values. Defined with the textures.
    void SetTexture(int32_t nameID, const Texture* texture);
    void SetTextureWithScaleOffset(int32_t nameID, const Texture* texture, const Vector2f& scale, const Vector2f& offset);
    // As above with the unscaled texture ID and the texture's data size.
    void SetGPUTextureWithScaleOffset(int32_t nameID, const Texture* texture, const Vector2f& scale,
                                      const Vector2f& offset);
    // Scale and offset within 1e-6 of 1 and 0 are stored as exactly 1 and 0.
    void SetTextureScaleOffset(int32_t nameID, const Vector2f& scale, const Vector2f& offset);
    void SetTextureScaleOffsetComponent(int32_t nameID, int component, float value);
    void SetTextureDescription(int32_t nameID, const TextureDescription* description);
    // A 2D texture by ID (0: no texture).
    void SetTextureByID(int32_t nameID, int32_t textureID, int width, int height, float texelWidth, float texelHeight);
    // Only ID, dimension and extra value; a new property gets no companion vectors.
    void SetTextureID(int32_t nameID, int32_t textureID, int dimension, int extra);
    // The whole record, slots included.
    void SetTextureValue(int32_t nameID, const TexturePropertyValue& value);
    // Every texture property holding that texture ID gets ID 0 (a destroyed texture).
    void ClearTextureReferences(int32_t textureID);
    // One texture property of source (which must hold it) and its companion vectors; the
    // copy's slots stay -1 and later stores find the copied vectors by name.
    void CopyTextureWithAuxiliaries(const ShaderPropertySheet& source, int32_t nameID);

    // The texture setters' common store at a texture property's value offset: assignment,
    // then the texel-size and HDR vectors.
    void StoreTextureAssignment(int valueOffset, int32_t nameID, int32_t textureID, int dimension, int extra,
                                const Vector4f& texelSize, const Vector4f& hdrDecode);

    // [SECTION] Hashes
    // Recomputes the full hash and answers it: names, then descriptors, then values, each
    // XXH32 seeded with the previous result. The layout hash (names and descriptors) is
    // recomputed only after one of them changed. 0 and 0 without properties.
    uint32_t ComputeHash();
    uint32_t GetHash() const { return m_Hash; }
    uint32_t GetLayoutHash() const { return m_LayoutHash; }

    // [SECTION] Flat form
    // One block: the six bounds, the names, the descriptors, the value bytes, the full
    // hash and the layout hash (all 32-bit but the values).
    size_t GetFlatSize() const;
    // destination holds GetFlatSize() bytes.
    void WriteFlat(void* destination) const;
    // Points the sheet's arrays into a flat block without copying (the block must outlive
    // the sheet's use; a later growth copies into owned memory). False, and the sheet
    // left empty, when the block is not a well-formed flat sheet of that size.
    bool ReadFlat(const void* flat, size_t size);

protected:
    // Sheets up to this size are searched linearly; larger ones keep an index.
    static constexpr int kLinearSearchLimit = 4;
    // Bounds the index's size (twice the count, a power of two, in 32 bits).
    static constexpr uint32_t kMaxIndexedProperties = 0xFFFFFF;
    // An index entry: the key, name (bits 0-31) and kind (32-63), all ones when empty; the
    // property index; and the property's value offset and gamma-colour bit, a copy of its
    // descriptor's so a set needs no descriptor load. Entries are made from the descriptors
    // (additions, rebuilds) and copied with them; every later change of those bits goes
    // through SetDescriptorFlags, which keeps the copy in step. A float's key is its name:
    // one compare with the entry.
    static constexpr uint64_t kEmptyIndexEntry = ~(uint64_t)0;
    static constexpr uint32_t kIndexEntryDescriptorBits = kShaderPropOffsetMask | kShaderPropGammaColor;
    struct IndexEntry
    {
        uint64_t key;
        uint32_t property;
        uint32_t bits;
    };
    // What a sheet without an index probes: one empty entry (slot 0 for size 0), so a look-up
    // tests for the index only after a miss.
    static constexpr IndexEntry kNoIndexEntries[1] = {{kEmptyIndexEntry, 0, 0}};
    // FindProperty, also giving the property's descriptor bits (only the value offset and the
    // gamma-colour bit hold when the index answers). An absent property gives the gamma bit,
    // so one test sends a setter to its full path for both.
    int FindPropertyBits(int32_t nameID, int kind, uint32_t& bits) const
    {
        bits = kShaderPropGammaColor;
        if (!IsKind(kind))
            return -1;
        // The expected outcomes are laid out straight: a taken branch less per look-up.
        const uint64_t key = IndexKey(nameID, kind);
        const IndexEntry* entries = m_IndexEntries;
        for (uint32_t slot = IndexSlot(nameID, m_IndexSize);; slot = (slot + 1) & (m_IndexSize - 1))
        {
            const IndexEntry& entry = entries[slot];
            if (__builtin_expect(entry.key == key, 1))
            {
                bits = entry.bits;
                return (int)entry.property;
            }
            if (entry.key == kEmptyIndexEntry)
                break;
        }
        if (__builtin_expect(m_IndexSize != 0, 1))
            return -1;
        const int32_t* names = m_Names.data();
        for (int i = m_Bounds[kind], end = m_Bounds[kind + 1]; i < end; ++i)
        {
            if (names[i] == nameID)
            {
                bits = m_Descriptors[i];
                return i;
            }
        }
        return -1;
    }
    // ORs flags into property index's descriptor, and into its index entry's copy.
    void SetDescriptorFlags(int index, uint32_t flags);
    // Every change of m_Index's size or memory ends here: the probe pointer follows.
    void SetIndexSize(uint32_t size)
    {
        m_IndexSize = size;
        m_IndexEntries = size != 0 ? m_Index.data() : kNoIndexEntries;
    }
    static uint64_t IndexKey(int32_t nameID, int kind) { return (uint64_t)(uint32_t)nameID | (uint64_t)kind << 32; }
    // Multiplicative hashing of the name (a name's kinds share its probe run): the product's
    // top bits pick the slot, scaled by the power-of-two size (a multiply, not a variable shift).
    static uint32_t IndexSlot(int32_t nameID, uint32_t size)
    {
        return (uint32_t)(((uint64_t)((uint32_t)nameID * 0x9E3779B1u) * size) >> 32);
    }
    // Rebuilt after a change of the sections (dropped for small sheets).
    void RebuildIndex();
    // Keeps the index in step with one property added at index (the arrays and bounds already
    // hold it): later properties' entries move up by one, then the new one is entered.
    void IndexAddedProperty(int index, int kind);

    static bool IsKind(int kind) { return kind >= 0 && kind < kShaderPropKindCount; }
    int CapArraySize(int32_t nameID, int count) const;
    // Marks the gamma-colour bit when flags ask; whether values convert.
    bool ConvertsGamma(int index, uint32_t flags);
    // The setters' full path: finds the property again (the inline path keeps no index for
    // it) or adds it, then marks and converts.
    int StoreFloat(int32_t nameID, uint32_t flags, float value);
    int StoreVector(int32_t nameID, const Vector4f& value, uint32_t flags);
    int WriteVector(int index, const Vector4f& value, uint32_t flags);

    TexturePropertyValue ReadTextureRecord(int valueOffset) const;
    void WriteTextureRecord(int valueOffset, const TexturePropertyValue& value);
    int AddTextureRecord(int32_t nameID, const TexturePropertyDeclaration* declaration, bool withAuxiliaries);
    // Makes the companion vector when its slot is -1, then stores value; false when it
    // could not be added.
    bool StoreTextureAuxiliary(int valueOffset, int32_t nameID, int slot, const Vector4f& value);

    int32_t m_Bounds[kShaderPropKindCount + 1];
    dynamic_array<int32_t> m_Names;
    dynamic_array<uint32_t> m_Descriptors;
    dynamic_array<uint8_t, 16> m_Values;
    // Open addressing over (name, kind), at most half full.
    dynamic_array<IndexEntry> m_Index;
    const IndexEntry* m_IndexEntries;  // m_Index's entries, or kNoIndexEntries
    uint32_t m_IndexSize;              // a power of two; 0 without an index
    uint32_t m_Hash;
    uint32_t m_LayoutHash;
    // m_LayoutHash is that of the names and descriptors as they are: ComputeHash then hashes
    // the values alone. Every change of a name or descriptor clears it.
    bool m_LayoutHashCurrent;
    MemLabelIdentifier m_Label;
    uint8_t m_DeviceFlag;
};

// A sheet that collects additions of floats, vectors and matrices as pending entries and
// merges them into its kind sections in one step before it is used.
class DynamicPropertySheet : public ShaderPropertySheet
{
public:
    explicit DynamicPropertySheet(MemLabelIdentifier label = kMemShader);

    // Whether entries wait to be merged.
    virtual bool HasDynamicEntries() const { return !m_Pending.empty(); }
    // Queues an entry of kind (float, vector or matrix) with its descriptor; false for
    // another kind.
    bool AddPending(int kind, int32_t nameID, uint32_t descriptor);
    int GetPendingCount() const { return (int)m_Pending.size(); }
    // Each pending entry goes to the end of its kind's section in the order queued, later
    // sections move up; the value buffer is not touched.
    void FlushPending();

private:
    struct PendingEntry
    {
        int32_t kind;
        int32_t nameID;
        uint32_t descriptor;
    };
    dynamic_array<PendingEntry> m_Pending;
};
