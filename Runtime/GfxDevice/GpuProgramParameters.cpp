/*
 * Collects a shader program's parameters, sorts and sizes them, and writes their current values
 * into a byte block. The Add calls fill the lists, Finalize orders them, and only then should
 * blocks be written, because block headers name a parameter by its position in its list. A block
 * holds the loose value list, one list per constant buffer, a texture count with its bindings, the
 * buffer records and an end word. Blocks come either from a property source, with every value
 * present and per-draw ones noted as patches, or from a sheet, with only the values the sheet has.
 */
#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include <string.h>

#include <algorithm>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameterWriter.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"

namespace
{
    using namespace gpu_param_writer;

    // Bytes of one list when every value is written: a header word and the elements per parameter,
    // then the end word. A float, a vector array of 3 and a matrix take 4 + (4 + 4) + (48 + 4) +
    // (64 + 4) = 132.
    int ListSize(const GpuProgramValueParams& params)
    {
        int size = 4;  // the end word
        for (const GpuProgramValueParam& param : params)
            size += GetShaderPropertyElementSize(KindOf(param)) * ElementCount(param) + 4;
        return size;
    }

    void CountGroups(const GpuProgramValueParams& params, int32_t& scalars, int32_t& vectors, int32_t& matrices)
    {
        scalars = vectors = matrices = 0;
        for (const GpuProgramValueParam& param : params)
        {
            switch (KindOf(param))
            {
                case kShaderPropFloat: ++scalars; break;
                case kShaderPropVector: ++vectors; break;
                default: ++matrices; break;
            }
        }
    }

    // Puts floats first, then vectors, then matrices, so the three counts from CountGroups also
    // mark where each group begins. The sort is stable: parameters of one kind stay in the order
    // they were added.
    void SortByGroup(GpuProgramValueParams& params)
    {
        std::stable_sort(params.begin(), params.end(), [](const GpuProgramValueParam& a, const GpuProgramValueParam& b) {
            return KindOf(a) < KindOf(b);
        });
    }

    void ReportName(dynamic_array<int32_t>* usedNames, FastPropertyName name)
    {
        // Built-in names are left out of the report, and a null list means the caller does not
        // want one.
        if (usedNames != nullptr && !name.IsBuiltin())
            InsertSortedUnique(*usedNames, name.index);
    }

    // Appending to a block. The cursor and the room's end stay in the writer (in registers
    // across the property lookups, which could otherwise change the array for all the
    // compiler knows); Finish sets the block's size to what was written.
    class BlockWriter
    {
    public:
        // Lets ValueWriter compile out its null checks: Room grows the array here and never
        // answers null.
        static constexpr bool kBounded = false;
        // Starts at the block's current end, so bytes already in it are kept.
        explicit BlockWriter(dynamic_array<uint8_t>& block) : m_Block(block) { Refresh(block.size()); }

        size_t Position() const { return (size_t)(m_At - m_Base); }
        size_t PositionOf(const uint8_t* at) const { return (size_t)(at - m_Base); }
        // size bytes at the cursor, which moves past them.
        uint8_t* Room(size_t size)
        {
            // The pointer handed out holds only until the next call that grows the array, since
            // growth may move the storage.
            if ((size_t)(m_End - m_At) < size)
                Grow(size);
            uint8_t* at = m_At;
            m_At += size;
            return at;
        }
        bool Word(uint32_t value)
        {
            memcpy(Room(sizeof(value)), &value, sizeof(value));
            return true;
        }
        void Bytes(const void* data, size_t size)
        {
            if (size == 0)
                return;
            memcpy(Room(size), data, size);
        }
        void Zeros(size_t size)
        {
            if (size == 0)
                return;
            memset(Room(size), 0, size);
        }
        // A word written earlier, at position.
        void Rewrite(size_t position, uint32_t value) { memcpy(m_Base + position, &value, sizeof(value)); }
        // Until this runs the array's size lags behind the bytes written, so it must be the last
        // step of every writer.
        void Finish() { m_Block.resize_without_fill(Position()); }

    private:
        // The array grows as it always has (doubling) and keeps what the cursor wrote: its
        // size is brought up to the cursor first, as growth copies only the size's bytes.
        __attribute__((noinline)) void Grow(size_t size)
        {
            const size_t position = Position();
            m_Block.resize_without_fill(position);
            m_Block.resize_without_fill(position + size);
            // The storage may have moved, so all three pointers are taken anew from the saved
            // position.
            Refresh(position);
        }
        void Refresh(size_t position)
        {
            m_Base = m_Block.data();
            m_At = m_Base + position;
            // The end is the capacity, not the size: writing runs ahead into reserved storage, and
            // the size follows in Grow or Finish.
            m_End = m_Base + m_Block.capacity();
        }

        dynamic_array<uint8_t>& m_Block;
        uint8_t* m_Base;
        uint8_t* m_At;
        uint8_t* m_End;
    };

    // The written element count of a sheet property for param, 0 when it cannot be read.
    int SheetElementCount(const ShaderPropertySheet& sheet, int index, const GpuProgramValueParam& param, int elementSize)
    {
        const uint32_t descriptor = sheet.GetDescriptor(index);
        const int stored = (int)((descriptor >> kShaderPropArraySizeShift) & kShaderPropArraySizeMask);
        if (stored == 0)
            return 0;
        // The smaller of the two sizes wins: 8 stored elements for a parameter of 4 give 4. A
        // parameter array size of 0 means a single value, so the count is raised to 1.
        int count = stored < param.arraySize ? stored : param.arraySize;
        if (count < 1)
            count = 1;
        const size_t offset = descriptor & kShaderPropOffsetMask;
        // The whole range has to lie inside the sheet's value buffer, otherwise the property
        // counts as unreadable and the caller skips it.
        if (offset + (size_t)count * elementSize > sheet.GetValueBufferSize())
            return 0;
        return count;
    }

    // Writes a sparse list: a parameter the sheet lacks gets no entry, where ValueWriter would
    // write zeros. The position in each header therefore tells the reader which parameter follows;
    // if only the third is present, its header carries position 2.
    void WriteSheetValueList(const GpuProgramValueParams& params, const ShaderPropertySheet& sheet, BlockWriter& out)
    {
        for (size_t position = 0; position < params.size(); ++position)
        {
            const GpuProgramValueParam& param = params[position];
            const int kind = KindOf(param);
            const int index = sheet.FindProperty(param.nameID, kind);
            if (index < 0)
                continue;
            const int elementSize = GetShaderPropertyElementSize(kind);
            const int count = SheetElementCount(sheet, index, param, elementSize);
            if (count == 0)
                continue;
            out.Word(((uint32_t)count << 16) | ((uint32_t)position & 0xFFFF));
            out.Bytes(sheet.GetValuePointer(index), (size_t)count * elementSize);
        }
        out.Word(kSectionEnd);
    }
}

// The patch step, out of line: most values need none.
void gpu_param_writer::AddPatch(DisplayListPatchLists* patchLists, bool& usesPatches, size_t dataOffset, int kind,
                                int32_t nameID, const ShaderPropertyValueRef& value, int elementCount,
                                uint32_t textureParam, int16_t textureParam2)
{
    // Set before the list test, so a caller that passes no lists still learns that the block
    // depends on per-draw values.
    usesPatches = true;
    if (patchLists == nullptr)
        return;
    DisplayListPatch patch = {};
    patch.dataOffset = dataOffset;
    patch.propertyRef = nameID;
    // Only a context value sits where the play's sheet will have it.
    patch.valueOffset = value.source == kPropertySourceContext ? value.position : -1;
    patch.textureParam = textureParam;
    patch.textureParam2 = textureParam2;
    // The field has 16 bits, so the count is clamped: 70000 becomes 65535, and a negative count
    // becomes 0.
    patch.arraySize = (uint16_t)(value.count > 0 ? (value.count < kMaxElementCount ? value.count : kMaxElementCount) : 0);
    patch.elementCount = (uint16_t)elementCount;
    patchLists->patches[kind].PushBack(patch);
    // For value kinds the summary adds up elements, for textures and buffers it adds up patches: a
    // vector array of 4 adds 4, a texture adds 1.
    const bool counted = kind == kPatchFloat || kind == kPatchVector || kind == kPatchMatrix;
    patchLists->summary[kind] += counted ? (uint64_t)elementCount : 1u;
}

// [SECTION] Parameters
GpuProgramParameters::GpuProgramParameters(MemLabelIdentifier label)
    : m_ScalarCount(0), m_VectorCount(0), m_MatrixCount(0), m_ValuesSize(0), m_ValueParams(label),
      m_TextureParams(label), m_ImageParams(label), m_BufferParams(label), m_ConstantBuffers(label),
      m_AtomicCounterBindings(label), m_ExtraBindings(label), m_Label(label)
{
    // Matrices that no AddMatrixParam call names keep these values.
    for (GpuProgramBuiltinMatrix& matrix : m_BuiltinMatrices)
        matrix = GpuProgramBuiltinMatrix{-1, 0, 0, -1, 0};
}

GpuProgramParameters::~GpuProgramParameters()
{
    // The buffers are owned here and were allocated under m_Label, so they are deleted under the
    // same label.
    for (GpuProgramConstantBuffer* buffer : m_ConstantBuffers)
        MORVA_DELETE(buffer, m_Label);
}

// Index -1 selects the loose parameters; other values are indices returned by AddConstantBuffer,
// so a buffer must be added before its parameters. A bad index is reported and gives null, and the
// caller then drops the parameter.
GpuProgramValueParams* GpuProgramParameters::ValueListFor(int constantBufferIndex, const char* name)
{
    if (constantBufferIndex == -1)
        return &m_ValueParams;
    if (constantBufferIndex >= 0 && constantBufferIndex < (int)m_ConstantBuffers.size())
        return &m_ConstantBuffers[constantBufferIndex]->valueParams;
    ErrorString(Format("GpuProgramParameters: parameter '%s' names constant buffer %d, which does not exist",
                       name != nullptr ? name : "", constantBufferIndex)
                    .c_str());
    return nullptr;
}

void GpuProgramParameters::AddVectorParam(const char* name, int index, int arraySize, int baseType, int columns,
                                          int constantBufferIndex, dynamic_array<int32_t>* usedNames)
{
    GpuProgramValueParams* list = ValueListFor(constantBufferIndex, name);
    if (list == nullptr)
        return;
    FastPropertyName id;
    id.Init(name);
    list->PushBack(GpuProgramValueParam{id.index, index, arraySize, baseType, 1, (uint8_t)columns, 0, 0});
    ReportName(usedNames, id);
}

// A built-in object matrix is also recorded in m_BuiltinMatrices. Object-to-world and
// world-to-object stop there and reach neither the value list nor usedNames; the other built-in
// matrices go on into the list like ordinary ones.
void GpuProgramParameters::AddMatrixParam(const char* name, int index, int arraySize, int baseType, int rows,
                                          int columns, int constantBufferIndex, int flags,
                                          dynamic_array<int32_t>* usedNames)
{
    GpuProgramValueParams* list = ValueListFor(constantBufferIndex, name);
    if (list == nullptr)
        return;
    int builtin = -1;
    if (FindBuiltinObjectMatrixParam(name, builtin))
    {
        GpuProgramBuiltinMatrix& entry = m_BuiltinMatrices[builtin];
        entry.index = index;
        entry.rows = (uint16_t)rows;
        entry.columns = (uint16_t)columns;
        entry.constantBufferRef = -1;
        if (constantBufferIndex != -1)
        {
            const GpuProgramConstantBuffer& buffer = *m_ConstantBuffers[constantBufferIndex];
            // Packs the low 16 bits of the name below the bind index: name 5 at bind index 2 gives
            // 0x00020005. A loose matrix keeps the -1 set above.
            entry.constantBufferRef = (int32_t)(((uint32_t)buffer.nameID & 0xFFFF) | ((uint32_t)buffer.bindIndex << 16));
        }
        // Keeps bit 1 of the flags alone: flags 2 or 3 give 1, flags 0 or 1 give 0.
        entry.flag = (uint8_t)((flags >> 1) & 1);
        // The device supplies the object matrices with every draw.
        if (builtin == kShaderObjectMatObjectToWorld || builtin == kShaderObjectMatWorldToObject)
            return;
    }
    FastPropertyName id;
    id.Init(name);
    list->PushBack(GpuProgramValueParam{id.index, index, arraySize, baseType, (uint8_t)rows, (uint8_t)columns,
                                        (uint8_t)flags, 0});
    ReportName(usedNames, id);
}

void GpuProgramParameters::AddTextureParam(const char* name, int unit, int sampler, int dimension,
                                           dynamic_array<int32_t>* usedNames)
{
    FastPropertyName id;
    id.Init(name);
    m_TextureParams.PushBack(GpuProgramTextureParam{id.index, unit, sampler, dimension});
    ReportName(usedNames, id);
}

void GpuProgramParameters::AddImageParam(const char* name, int unit, int value, dynamic_array<int32_t>* usedNames)
{
    FastPropertyName id;
    id.Init(name);
    m_ImageParams.PushBack(GpuProgramImageParam{id.index, unit, value});
    ReportName(usedNames, id);
}

void GpuProgramParameters::AddBufferParam(const char* name, int binding, dynamic_array<int32_t>* usedNames,
                                          int counterBinding, int counterOffset)
{
    FastPropertyName id;
    id.Init(name);
    m_BufferParams.PushBack(GpuProgramBufferParam{id.index, binding, counterBinding, counterOffset});
    ReportName(usedNames, id);
}

// The result is the index that AddVectorParam and AddMatrixParam take as constantBufferIndex. It
// stays valid because buffers are only appended here and Finalize sorts their contents, not the
// buffers themselves.
int GpuProgramParameters::AddConstantBuffer(int32_t nameID, int size, int bindIndex, uint8_t instancing)
{
    GpuProgramConstantBuffer* buffer = MORVA_NEW(GpuProgramConstantBuffer, m_Label)(m_Label);
    buffer->nameID = nameID;
    buffer->size = size;
    buffer->bindIndex = bindIndex;
    buffer->instancing = instancing;
    m_ConstantBuffers.PushBack(buffer);
    return (int)m_ConstantBuffers.size() - 1;
}

// Call it after the last Add call: parameters added later would be unsorted and missing from the
// counts and the size. A program without parameters comes to 4 + 8 = 12 bytes, which are the
// list's end word, the texture count and the block's end.
void GpuProgramParameters::Finalize()
{
    SortByGroup(m_ValueParams);
    CountGroups(m_ValueParams, m_ScalarCount, m_VectorCount, m_MatrixCount);
    int size = ListSize(m_ValueParams);
    for (GpuProgramConstantBuffer* buffer : m_ConstantBuffers)
    {
        SortByGroup(buffer->valueParams);
        CountGroups(buffer->valueParams, buffer->scalarCount, buffer->vectorCount, buffer->matrixCount);
        // An instanced buffer is written as a lone end word, hence 4 bytes.
        size += buffer->instancing != 0 ? 4 : ListSize(buffer->valueParams);
    }
    // Texture bindings 12 bytes, buffer records with room to spare, the count and the end.
    size += 12 * (int)m_TextureParams.size() + 20 * (int)m_BufferParams.size() + 8;
    m_ValuesSize = size;
}

// [SECTION] Property source
GfxTextureBinding ShaderPropertySource::ResolveTextureBinding(const TexturePropertyValue* value, int unit,
                                                              int sampler) const
{
    // A missing value still gives a binding for the unit and sampler, with texture 0, so the count
    // written before the bindings stays true.
    return GfxTextureBinding{unit, sampler, value != nullptr ? value->textureID : 0};
}

// [SECTION] Display-list patches
void DisplayListPatchLists::Clear()
{
    for (int kind = 0; kind < kPatchKindCount; ++kind)
    {
        // Lists and totals are reset together, since AddPatch adds to both.
        patches[kind].clear();
        summary[kind] = 0;
    }
}

// [SECTION] Writers
void WriteParameterValues(const GpuProgramParameters& params, const ShaderPropertySource& source,
                          const void* perDrawData, dynamic_array<uint8_t>& block, size_t baseOffset,
                          DisplayListPatchLists* patchLists, bool& usesPatches)
{
    // The block may already hold data, and patch offsets count from this start. With 40 bytes
    // present and a baseOffset of 100, the first value's data lies at 44, after its header, and
    // its patch says 104.
    const size_t start = block.size();
    // Room for the size Finalize worked out, so that the writer seldom has to grow the array on
    // the way.
    block.reserve(start + (size_t)params.GetValuesSize());
    ValueWriter<BlockWriter> writer{source, perDrawData, BlockWriter(block), start, baseOffset, patchLists, usesPatches};
    // The result can be ignored, as BlockWriter never runs out of room.
    writer.Sections(params);
    writer.out.Finish();
}

// Answers the first byte after the block, or null when the room is too small, in which case part
// of it may already be written. There are no patch lists here, only usesPatches, which is set to
// true when needed but never cleared, so the caller has to initialise it.
uint8_t* WriteParameterValuesInRoom(const GpuProgramParameters& params, const ShaderPropertySource& source,
                                    const void* perDrawData, uint8_t* room, uint8_t* end, bool& usesPatches)
{
    return WriteParameterValuesInRoomInline(params, source, perDrawData, room, end, usesPatches);
}

// Writes the block from a sheet alone, leaving out what the sheet lacks and noting no patches. The
// section order matches ValueWriter's, so a reader walks both kinds of block in the same way.
void WriteSheetParameterValues(const GpuProgramParameters& params, const ShaderPropertySheet& sheet,
                               dynamic_array<uint8_t>& block)
{
    BlockWriter out(block);
    WriteSheetValueList(params.GetValueParams(), sheet, out);
    for (int i = 0; i < params.GetConstantBufferCount(); ++i)
    {
        const GpuProgramConstantBuffer& buffer = params.GetConstantBuffer(i);
        if (buffer.instancing == 2)
            out.Word(kSectionEnd);
        else
            WriteSheetValueList(buffer.valueParams, sheet, out);
    }

    // The count word is there even with no texture: readers take the word after the value
    // lists as the count, so a missing one would turn a buffer record or the terminator
    // into bindings.
    const dynamic_array<GpuProgramTextureParam>& textures = params.GetTextureParams();
    // How many textures pass the tests below is not known yet, so a 0 is written and its position
    // remembered.
    const size_t countPosition = out.Position();
    out.Word(0);
    uint32_t written = 0;
    for (const GpuProgramTextureParam& texture : textures)
    {
        const int index = sheet.FindProperty(texture.nameID, kShaderPropTexture);
        // The record must lie wholly inside the value buffer before it is copied out.
        if (index < 0 || (sheet.GetDescriptor(index) & kShaderPropOffsetMask) + sizeof(TexturePropertyValue) >
                             sheet.GetValueBufferSize())
            continue;
        TexturePropertyValue value;
        memcpy(&value, sheet.GetValuePointer(index), sizeof(value));
        // A parameter of dimension 1 takes any texture; for the others a texture of another
        // dimension is left out and not counted.
        if (texture.dimension != 1 && value.assignedDimension != texture.dimension)
            continue;
        ++written;
        const GfxTextureBinding binding = {texture.unit, texture.sampler, value.textureID};
        out.Bytes(&binding, sizeof(binding));
    }
    // With nothing written the 0 already in place is right.
    if (written != 0)
        out.Rewrite(countPosition, written);

    const dynamic_array<GpuProgramBufferParam>& buffers = params.GetBufferParams();
    for (size_t position = 0; position < buffers.size(); ++position)
    {
        const int index = sheet.FindProperty(buffers[position].nameID, kShaderPropBuffer);
        if (index < 0 || (sheet.GetDescriptor(index) & kShaderPropOffsetMask) + 4 > sheet.GetValueBufferSize())
            continue;
        // This section has no count: each record is the parameter's position and its 4-byte value,
        // so skipped buffers leave no gap.
        out.Word((uint32_t)position);
        out.Bytes(sheet.GetValuePointer(index), 4);
    }
    // Stands where the next position would be, and no position is -1, so it ends the buffer
    // records too.
    out.Word((uint32_t)kBlockEnd);
    out.Finish();
}

// Binds a block's textures in one device call and answers where the buffer records begin. With a
// count of 2 that is 4 + 2 * 12 = 28 bytes further on; with 0 the device is not called and the
// answer is 4 bytes further on.
const uint8_t* SetTexturesFromBlock(const uint8_t* textureSection, GfxDevice& device, int stage)
{
    int32_t count = 0;
    memcpy(&count, textureSection, sizeof(count));
    const uint8_t* bindings = textureSection + sizeof(count);
    if (count <= 0)
        return bindings;
    // Blocks are written in 4-byte words, so the bindings are aligned for reading in place.
    device.SetTextures(stage, count, reinterpret_cast<const GfxTextureBinding*>(bindings));
    return bindings + (size_t)count * sizeof(GfxTextureBinding);
}

// [SECTION] Helpers
bool IsArrayUniformName(const char* name, int length, int arraySize, bool& endsInZeroIndex)
{
    // At least one character has to stand before the suffix: "a[0]" with length 4 qualifies, "[0]"
    // with length 3 does not. The length test also keeps the comparison from reading before the
    // name.
    endsInZeroIndex = name != nullptr && length >= 4 && memcmp(name + length - 3, "[0]", 3) == 0;
    return endsInZeroIndex || arraySize > 1;
}

// Lays all value parameters out in one array of 32-bit words, loose ones first and then each
// constant buffer's, with one start offset per parameter in that order. A 1 by 4 vector followed
// by an array of two 4 by 4 matrices gives offsets 0 and 4 and a total of 36. Build it after
// Finalize, since sorting changes which parameter an offset belongs to.
void BuildUniformValueCache(UniformValueCache& cache, const GpuProgramParameters& params)
{
    cache.m_ValueOffsets.clear();
    int32_t total = 0;
    auto addList = [&](const GpuProgramValueParams& list) {
        for (const GpuProgramValueParam& param : list)
        {
            cache.m_ValueOffsets.PushBack(total);
            total += (int32_t)param.columns * (param.arraySize > 1 ? param.arraySize : 1) * (int32_t)param.rows;
        }
    };
    addList(params.GetValueParams());
    for (int i = 0; i < params.GetConstantBufferCount(); ++i)
        addList(params.GetConstantBuffer(i).valueParams);
    cache.m_Values.clear();
    // Emptied first, so the resize fills every word and no value from an earlier program remains.
    cache.m_Values.resize((size_t)total, 0x7FC00000u, true);
}

void InsertSortedUnique(dynamic_array<int32_t>& values, int32_t value)
{
    // The binary search needs the array to be sorted already, which holds as long as values enter
    // only through here. Adding 5 to 2, 7 finds the 7 and inserts before it; adding 7 again
    // changes nothing.
    int32_t* at = std::lower_bound(values.begin(), values.end(), value);
    if (at == values.end() || *at != value)
        values.insert(at, value);
}
