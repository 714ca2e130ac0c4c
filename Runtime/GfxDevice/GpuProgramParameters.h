#pragma once
// [SECTION] GpuProgramParameters: what a GPU program reads, and the parameter-value block.
// One record per program, filled by the back end when the program builds: the value
// parameters (global and per constant buffer), textures, images and buffers, and the six
// object and camera matrices the program binds itself. Finalize sorts the value
// parameters (scalars, vectors, matrices) and sizes the block.
//
// Before each draw the engine turns the current property values into the parameter-value
// block the back ends read (all integers 32-bit little-endian, no padding):
//   1. global values: records {header, data}, header = (element count << 16) | position of
//      the parameter in its list; data = count x 4 (scalars), 16 (vectors) or 64
//      (matrices) bytes, elements the source lacks zero-filled; then the word 0xFFFF;
//   2. per constant buffer, the same list ending in 0xFFFF, or only 0xFFFF for an
//      instancing buffer;
//   3. the texture count, then that many 12-byte bindings {unit, sampler, texture id};
//   4. buffer records {parameter position, compute-buffer id};
//   5. the terminator -1.
//
//   GpuProgramParameters params;
//   params.AddVectorParam("_Color", location, 0, kGpuParamFloat, 4, -1, &usedNames);
//   params.Finalize();
//   WriteParameterValues(params, source, drawData, block, 0, nullptr, usesPatches);
//
// Index: [SECTION] Parameter records, Parameters, Property source, Display-list patches,
// Writers, Helpers.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
class ShaderPropertySheet;
struct TexturePropertyValue;

// [SECTION] Parameter records
enum GpuParamBaseType : int32_t
{
    kGpuParamFloat = 0,
    kGpuParamInt = 1,
    kGpuParamBool = 2,
    kGpuParamUInt = 5,
};

enum GpuParamMatrixFlags : uint8_t
{
    kGpuParamMatrix = 1,
    kGpuParamMatrixColumns = 2,  // cross-compiled: stored as consecutive four-float columns
};

struct GpuProgramValueParam
{
    int32_t nameID;       // FastPropertyName
    int32_t index;        // uniform location, or byte offset inside a constant buffer
    int32_t arraySize;    // 0: not an array
    int32_t baseType;     // GpuParamBaseType
    uint8_t rows;
    uint8_t columns;
    uint8_t matrixFlags;  // 0 for vectors
    uint8_t unused;

    bool IsMatrix() const { return (matrixFlags & kGpuParamMatrix) != 0; }
    bool IsScalar() const { return !IsMatrix() && columns == 1; }
};

struct GpuProgramTextureParam
{
    int32_t nameID;
    int32_t unit;
    int32_t sampler;    // -1: none
    int32_t dimension;  // 1 accepts any
};

struct GpuProgramImageParam
{
    int32_t nameID;
    int32_t unit;
    int32_t value;  // the back end's
};

struct GpuProgramBufferParam
{
    int32_t nameID;
    int32_t binding;
    int32_t counterBinding;  // -1: none
    int32_t counterOffset;   // -1: none
};

static_assert(sizeof(GpuProgramValueParam) == 20);
static_assert(sizeof(GpuProgramTextureParam) == 16);
static_assert(sizeof(GpuProgramImageParam) == 12);
static_assert(sizeof(GpuProgramBufferParam) == 16);

typedef dynamic_array<GpuProgramValueParam> GpuProgramValueParams;

struct GpuProgramConstantBuffer
{
    explicit GpuProgramConstantBuffer(MemLabelIdentifier label) : valueParams(label) {}

    int32_t nameID;
    int32_t size;       // bytes
    int32_t bindIndex;
    uint8_t instancing;  // non-zero: the per-instance buffer, written by the instancing code
    GpuProgramValueParams valueParams;
    // After Finalize.
    int32_t scalarCount = 0;
    int32_t vectorCount = 0;
    int32_t matrixCount = 0;
};

// The object and camera matrix a program binds itself (one per BuiltinObjectMatrixParam).
struct GpuProgramBuiltinMatrix
{
    int32_t index;             // -1: not used
    uint16_t rows;
    uint16_t columns;
    int32_t constantBufferRef;  // buffer name id in the low 16 bits, bind index in the high; -1 global
    uint8_t flag;              // kGpuParamMatrixColumns was given
};

// [SECTION] Parameters
class GpuProgramParameters
{
public:
    explicit GpuProgramParameters(MemLabelIdentifier label = kMemGfxDevice);
    ~GpuProgramParameters();
    GpuProgramParameters(const GpuProgramParameters&) = delete;
    GpuProgramParameters& operator=(const GpuProgramParameters&) = delete;

    // Each add interns name, appends the parameter (to constant buffer
    // constantBufferIndex, or the global list for -1) and inserts the name's id into
    // usedNames (sorted, unique) when given and the id is not a tagged built-in. An
    // out-of-range buffer index is reported and the parameter left out.
    void AddVectorParam(const char* name, int index, int arraySize, int baseType, int columns,
                        int constantBufferIndex, dynamic_array<int32_t>* usedNames);
    // A name of the object and camera matrices also fills its built-in entry; the object
    // and inverse object matrices go nowhere else (the device supplies them per draw).
    void AddMatrixParam(const char* name, int index, int arraySize, int baseType, int rows, int columns,
                        int constantBufferIndex, int flags, dynamic_array<int32_t>* usedNames);
    void AddTextureParam(const char* name, int unit, int sampler, int dimension, dynamic_array<int32_t>* usedNames);
    void AddImageParam(const char* name, int unit, int value, dynamic_array<int32_t>* usedNames);
    void AddBufferParam(const char* name, int binding, dynamic_array<int32_t>* usedNames, int counterBinding = -1,
                        int counterOffset = -1);
    // Appends a constant buffer; answers its index.
    int AddConstantBuffer(int32_t nameID, int size, int bindIndex, uint8_t instancing);
    // Sorts every value list (scalars, vectors, matrices, each in the order added), counts
    // the groups and computes m_ValuesSize.
    void Finalize();

    int GetScalarCount() const { return m_ScalarCount; }
    int GetVectorCount() const { return m_VectorCount; }
    int GetMatrixCount() const { return m_MatrixCount; }
    int GetValuesSize() const { return m_ValuesSize; }
    const GpuProgramValueParams& GetValueParams() const { return m_ValueParams; }
    const dynamic_array<GpuProgramTextureParam>& GetTextureParams() const { return m_TextureParams; }
    const dynamic_array<GpuProgramImageParam>& GetImageParams() const { return m_ImageParams; }
    const dynamic_array<GpuProgramBufferParam>& GetBufferParams() const { return m_BufferParams; }
    int GetConstantBufferCount() const { return (int)m_ConstantBuffers.size(); }
    const GpuProgramConstantBuffer& GetConstantBuffer(int index) const { return *m_ConstantBuffers[index]; }
    GpuProgramConstantBuffer& GetConstantBuffer(int index) { return *m_ConstantBuffers[index]; }
    const GpuProgramBuiltinMatrix& GetBuiltinMatrix(int index) const { return m_BuiltinMatrices[index]; }
    // The back ends' further lists (atomic-counter bindings and the like).
    dynamic_array<int32_t>& GetAtomicCounterBindings() { return m_AtomicCounterBindings; }
    dynamic_array<int32_t>& GetExtraBindings() { return m_ExtraBindings; }

private:
    GpuProgramValueParams* ValueListFor(int constantBufferIndex, const char* name);

    int32_t m_ScalarCount;
    int32_t m_VectorCount;
    int32_t m_MatrixCount;
    int32_t m_ValuesSize;
    GpuProgramValueParams m_ValueParams;
    dynamic_array<GpuProgramTextureParam> m_TextureParams;
    dynamic_array<GpuProgramImageParam> m_ImageParams;
    dynamic_array<GpuProgramBufferParam> m_BufferParams;
    dynamic_array<GpuProgramConstantBuffer*> m_ConstantBuffers;  // owned
    dynamic_array<int32_t> m_AtomicCounterBindings;
    dynamic_array<int32_t> m_ExtraBindings;
    GpuProgramBuiltinMatrix m_BuiltinMatrices[kBuiltinObjectMatrixCount];
    MemLabelIdentifier m_Label;
};

// [SECTION] Property source
// Where a property value came from; the per-draw kinds (context, built-in, default) are
// the ones the recording client patches when a display list replays.
enum ShaderPropertySourceKind : int32_t
{
    kPropertySourceMaterial = 0,
    kPropertySourceContext = 1,
    kPropertySourceBuiltin = 2,
    kPropertySourceDefault = 4,
};

inline bool IsPerDrawPropertySource(int source)
{
    return source == kPropertySourceContext || source == kPropertySourceBuiltin || source == kPropertySourceDefault;
}

// One looked-up value: its elements, where it lives (byte offset in its sheet's value
// buffer, or -1), how many elements it has and where it came from.
struct ShaderPropertyValueRef
{
    const void* data;  // null: no elements
    int32_t position;
    int32_t count;
    int32_t source;    // ShaderPropertySourceKind
};

// The lookups the writers read values through (the shader system implements them over the
// material's and the pass context's sheets, the device's built-in values and defaults);
// perDrawData is the caller's context, passed through.
class ShaderPropertySource
{
public:
    virtual ~ShaderPropertySource() {}
    // kind: kShaderPropFloat, kShaderPropVector or kShaderPropMatrix.
    virtual ShaderPropertyValueRef GetValue(const void* perDrawData, int32_t nameID, int kind) const = 0;
    // data: the property's TexturePropertyValue; dimension 1 accepts any.
    virtual ShaderPropertyValueRef GetTexture(const void* perDrawData, int32_t nameID, int dimension) const = 0;
    // data: the 32-bit compute-buffer id.
    virtual ShaderPropertyValueRef GetBuffer(const void* perDrawData, int32_t nameID) const = 0;
    // The binding a texture value gives on unit and sampler; the base takes the value's
    // texture id as it is.
    virtual GfxTextureBinding ResolveTextureBinding(const TexturePropertyValue* value, int unit, int sampler) const;
};

// [SECTION] Display-list patches
// Where a recorded block holds a per-draw value that a display list rewrites at each play.
struct DisplayListPatch
{
    uint64_t dataOffset;    // of the value in the recorded stream
    int32_t propertyRef;    // the property's name id (a tagged id for a built-in)
    int32_t valueOffset;    // in the play's sheet when known now; -1: looked up by name
    uint32_t textureParam;  // texture patches: unit
    int16_t textureParam2;  // texture patches: sampler
    uint16_t arraySize;     // elements the property holds (with valueOffset)
    uint16_t elementCount;  // elements the patch covers
};

enum DisplayListPatchKind
{
    kPatchFloat = 0,
    kPatchVector = 1,
    kPatchMatrix = 2,
    kPatchTexture = 3,
    kPatchBuffer = 4,
    kPatchKindCount = 5,
};

struct DisplayListPatchLists
{
    explicit DisplayListPatchLists(MemLabelIdentifier label = kMemGfxDevice)
        : patches{dynamic_array<DisplayListPatch>(label), dynamic_array<DisplayListPatch>(label),
                  dynamic_array<DisplayListPatch>(label), dynamic_array<DisplayListPatch>(label),
                  dynamic_array<DisplayListPatch>(label)},
          summary()
    {
    }

    dynamic_array<DisplayListPatch> patches[kPatchKindCount];
    // Floats, vectors, matrices: the elements their patches cover; textures, buffers: the
    // patch counts.
    uint64_t summary[kPatchKindCount];

    void Clear();
};

// [SECTION] Writers
// Appends the block for a draw: reserves GetValuesSize() bytes and writes every section,
// values read through source. baseOffset is where the block's first byte lands in the
// recorded stream. Each per-draw value sets usesPatches and, when patchLists is given,
// adds its patch there.
void WriteParameterValues(const GpuProgramParameters& params, const ShaderPropertySource& source,
                          const void* perDrawData, dynamic_array<uint8_t>& block, size_t baseOffset,
                          DisplayListPatchLists* patchLists, bool& usesPatches);
// The same block written into the caller's room [room, end) (no patch list): answers the
// block's end, or null when the room is too small; that room's bytes are then undefined,
// and usesPatches may be set by values written before the room ran out.
uint8_t* WriteParameterValuesInRoom(const GpuProgramParameters& params, const ShaderPropertySource& source,
                                    const void* perDrawData, uint8_t* room, uint8_t* end, bool& usesPatches);
// Appends a block holding only what sheet has: a value parameter when the sheet has the
// property (min(its count, the array size), at least 1 element), a texture when its
// dimension matches (parameter dimension 1 matches any), a constant buffer with
// instancing flag 2 as the lone word 0xFFFF, the texture count (0 when none matched),
// buffer records for the buffers it names.
void WriteSheetParameterValues(const GpuProgramParameters& params, const ShaderPropertySheet& sheet,
                               dynamic_array<uint8_t>& block);

// Binds a block's texture section (count, then bindings) with device.SetTextures on stage;
// nothing for a count of 0 or less. Answers the address after the section.
const uint8_t* SetTexturesFromBlock(const uint8_t* textureSection, GfxDevice& device, int stage);

// [SECTION] Helpers
// endsInZeroIndex: the name has at least 4 characters and ends in "[0]"; the answer: that,
// or arraySize > 1.
bool IsArrayUniformName(const char* name, int length, int arraySize, bool& endsInZeroIndex);

// The per-program cache of last uploaded values (OpenGL ES): per value parameter (global
// first, then each constant buffer's) the first float of its values.
struct UniformValueCache
{
    explicit UniformValueCache(MemLabelIdentifier label = kMemGfxDevice) : m_ValueOffsets(label), m_Values(label) {}
    dynamic_array<int32_t> m_ValueOffsets;
    dynamic_array<uint32_t> m_Values;
};
// Offsets are running sums of columns x max(array size, 1) x rows; every value starts as
// the quiet NaN 0x7FC00000, so a first upload never matches.
void BuildUniformValueCache(UniformValueCache& cache, const GpuProgramParameters& params);

// Inserts value into a sorted array unless it is there already.
void InsertSortedUnique(dynamic_array<int32_t>& values, int32_t value);
