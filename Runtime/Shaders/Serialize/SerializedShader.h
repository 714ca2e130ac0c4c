/*
 * Holds a shader as nested value records, each with a Transfer template that serves both reading
 * and writing. SerializedShader hands the transfer down through sub-shaders and passes to the
 * sub-programs and their parameters, so one call covers the whole tree. The order of calls inside
 * a Transfer is the order of the stored fields, and Align follows fields that may end off a 4-byte
 * boundary, so moving a call or dropping an Align shifts whatever is stored after it.
 * SerializedPass exchanges texts and table indices around its own transfer, and SerializedTagMap
 * exchanges tag ids and texts in its own.
 */
#pragma once
// [SECTION] SerializedShader: the parsed form of a shader as it is stored.
// A tree of records: properties, sub-shaders, passes with their fixed-function state and,
// per pass and program kind (1 vertex .. 5 domain), the sub-programs with their parameter
// bindings. In a player build a sub-program holds little more than m_BlobIndex, its entry
// in the shader's platform blob (ProgramBlob.h). Every record transfers in every kind but
// the reference remapping, which has nothing to visit here.
//
// Names: every parameter, buffer and keyword of a pass's sub-programs is stored as an index
// into the pass's m_NameIndices; in memory each carries its text and a sub-program its
// keyword bits. RestoreNames runs after a pass is read, CompactNames before it is written.
// Tag maps hold tag ids in memory and texts in the stored form; a property name held by a
// state value is a FastPropertyName, stored as its text.
//
//   SerializedSubProgram sub;
//   sub.AddVectorParam("_Color", 0, 1, 0, 4);
//   pass.m_Programs[kProgramFragment].m_SubPrograms.push_back(sub);
//   pass.m_ProgramMask |= 1u << kProgramFragment;
//
// Sections: state values, state, tags, sub-program records, sub-programs, passes,
// properties, the shader.

#include <stdint.h>

#include <map>
#include <vector>

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Shaders/Base/ShaderKeywords.h"
#include "Runtime/Shaders/Serialize/SerializedNames.h"
#include "Runtime/Shaders/ShaderTags.h"

// Stored as one signed byte, held as a 32-bit integer.
template<class TransferFunction>
void TransferAsSInt8(TransferFunction& transfer, int32_t& value, const char* name)
{
    // Only -128 to 127 survives the narrowing. The local starts from the current value, so on a
    // read that leaves it untouched, a value in that range stays as it was.
    int8_t stored = (int8_t)value;
    transfer.Transfer(stored, name);
    if constexpr (TransferFunction::IsReading())
        value = stored;
}

// [SECTION] State values: fixed, or taken at draw time from the named property.
struct SerializedShaderFloatValue
{
    float val = 0.0f;
    FastPropertyName name;

    SerializedShaderFloatValue() = default;
    // Explicit, so a bare float doesn't silently become a state value; the defaults below use
    // braces for that reason.
    explicit SerializedShaderFloatValue(float value) : val(value) {}

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "SerializedShaderFloatValue"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(val, "val");
        transfer.Transfer(name, "name");
        // The name is stored as text of varying length. With "_Color" the record is 4 bytes of
        // val, a 4-byte length and 6 characters, 14 in all, which Align brings to 16.
        transfer.Align();
    }
};

struct SerializedShaderVectorValue
{
    // Each component can name a property of its own, besides the name for the vector as a whole,
    // so one vector stores five names.
    SerializedShaderFloatValue x, y, z, w;
    FastPropertyName name;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "SerializedShaderVectorValue"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
        transfer.Transfer(name, "name");
        transfer.Align();
    }
};

struct SerializedShaderRTBlendState
{
    // The source factors start at 1 and the destination factors at 0, so a record that is never
    // filled differs from one set to all zeros. colMask likewise starts at 15.
    SerializedShaderFloatValue srcBlend{1.0f};
    SerializedShaderFloatValue destBlend;
    SerializedShaderFloatValue srcBlendAlpha{1.0f};
    SerializedShaderFloatValue destBlendAlpha;
    SerializedShaderFloatValue blendOp;
    SerializedShaderFloatValue blendOpAlpha;
    SerializedShaderFloatValue colMask{15.0f};

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "SerializedShaderRTBlendState"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // No Align is needed in this record, since each value ends with its own.
        transfer.Transfer(srcBlend, "srcBlend");
        transfer.Transfer(destBlend, "destBlend");
        transfer.Transfer(srcBlendAlpha, "srcBlendAlpha");
        transfer.Transfer(destBlendAlpha, "destBlendAlpha");
        transfer.Transfer(blendOp, "blendOp");
        transfer.Transfer(blendOpAlpha, "blendOpAlpha");
        transfer.Transfer(colMask, "colMask");
    }
};

struct SerializedStencilOp
{
    SerializedShaderFloatValue pass, fail, zFail, comp;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "SerializedStencilOp"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(pass, "pass");
        transfer.Transfer(fail, "fail");
        transfer.Transfer(zFail, "zFail");
        transfer.Transfer(comp, "comp");
    }
};

// [SECTION] Tags: tag id to tag id; stored as the string map of their texts. A read merges
// into the map (an entry of the same tag is overwritten, none is removed).
struct SerializedTagMap
{
    // Ordered by id in memory, while the stored map is ordered by text. Transfer converts through
    // a temporary StringMap, so ids themselves are never stored.
    std::map<int32_t, int32_t> tags;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "SerializedTagMap"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// [SECTION] State, version 2 (version 1 kept one blend state in the record itself).
struct SerializedShaderState
{
    // Sizes both rtBlend and the table of field names in Transfer, so the two have to grow
    // together.
    enum { kRenderTargetCount = 8 };

    core::string m_Name;
    SerializedShaderRTBlendState rtBlend[kRenderTargetCount];
    // Stored as its own flag beside the eight blend states; reading a version 1 record forces it
    // to false.
    bool rtSeparateBlend = false;
    SerializedShaderFloatValue zTest, zWrite, culling, offsetFactor, offsetUnits, alphaToMask;
    SerializedStencilOp stencilOp, stencilOpFront, stencilOpBack;
    SerializedShaderFloatValue stencilReadMask, stencilWriteMask, stencilRef, fogStart, fogEnd, fogDensity;
    SerializedShaderVectorValue fogColor;
    int32_t fogMode = -1;
    int32_t gpuProgramID = -1;
    SerializedTagMap m_Tags;
    int32_t m_LOD = 0;
    bool lighting = false;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "SerializedShaderState"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// [SECTION] Sub-program records. m_Name is the text in memory, m_NameIndex its stored
// index in the pass's name table (-1 until CompactNames).
struct VectorParameter
{
    core::string m_Name;
    // If this is still -1 when written, a later RestoreNames finds no text for it and leaves the
    // name as it was.
    int32_t m_NameIndex = -1;
    int32_t m_Index = 0;
    int32_t m_ArraySize = 0;
    int32_t m_Type = 0;
    int32_t m_Dim = 0;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "VectorParameter"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NameIndex, "m_NameIndex");
        transfer.Transfer(m_Index, "m_Index");
        transfer.Transfer(m_ArraySize, "m_ArraySize");
        // Type and dimension take one byte each. With the three words before them that is 14
        // bytes, and Align makes the record 16.
        TransferAsSInt8(transfer, m_Type, "m_Type");
        TransferAsSInt8(transfer, m_Dim, "m_Dim");
        transfer.Align();
    }
};

struct MatrixParameter
{
    // The text itself is not transferred; only the index below is, so the record means nothing
    // without the table of its own pass.
    core::string m_Name;
    int32_t m_NameIndex = -1;
    int32_t m_Index = 0;
    int32_t m_ArraySize = 0;
    int32_t m_Type = 0;
    int32_t m_RowCount = 0;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "MatrixParameter"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NameIndex, "m_NameIndex");
        transfer.Transfer(m_Index, "m_Index");
        transfer.Transfer(m_ArraySize, "m_ArraySize");
        TransferAsSInt8(transfer, m_Type, "m_Type");
        // The parser passes the row count here and drops the columns, the opposite of a vector
        // parameter. Packed, the record takes 12 + 2 bytes and 2 of padding.
        TransferAsSInt8(transfer, m_RowCount, "m_RowCount");
        transfer.Align();
    }
};

struct TextureParameter
{
    core::string m_Name;
    int32_t m_NameIndex = -1;
    int32_t m_Index = 0;
    // The blob parser passes -1 when the 24 sampler bits are all set; otherwise this is their
    // value.
    int32_t m_SamplerIndex = 0;
    int32_t m_Dim = 0;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "TextureParameter"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NameIndex, "m_NameIndex");
        transfer.Transfer(m_Index, "m_Index");
        transfer.Transfer(m_SamplerIndex, "m_SamplerIndex");
        // A single byte follows the three words, so Align adds three to reach 16.
        TransferAsSInt8(transfer, m_Dim, "m_Dim");
        transfer.Align();
    }
};

struct BufferBinding
{
    core::string m_Name;
    int32_t m_NameIndex = -1;
    int32_t m_Index = 0;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "BufferBinding"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Two whole words, 8 bytes, so no Align is needed.
        transfer.Transfer(m_NameIndex, "m_NameIndex");
        transfer.Transfer(m_Index, "m_Index");
    }
};

struct ConstantBuffer
{
    core::string m_Name;
    int32_t m_NameIndex = -1;
    // Matrices are stored before vectors, while ForEachNamed visits vectors first. The two orders
    // may differ because each record carries its own index.
    std::vector<MatrixParameter> m_MatrixParams;
    std::vector<VectorParameter> m_VectorParams;
    int32_t m_Size = 0;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "ConstantBuffer"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NameIndex, "m_NameIndex");
        transfer.Transfer(m_MatrixParams, "m_MatrixParams");
        transfer.Transfer(m_VectorParams, "m_VectorParams");
        transfer.Transfer(m_Size, "m_Size");
    }
};

struct UAVParameter
{
    core::string m_Name;
    int32_t m_NameIndex = -1;
    int32_t m_Index = 0;
    // For an entry parsed from the blob this is the whole extra word of the binding, with none of
    // the splitting done for textures.
    int32_t m_OriginalIndex = 0;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "UAVParameter"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NameIndex, "m_NameIndex");
        transfer.Transfer(m_Index, "m_Index");
        transfer.Transfer(m_OriginalIndex, "m_OriginalIndex");
    }
};

struct ShaderBindChannel
{
    // Held as 32 bits but stored as one byte, so both numbers must stay within -128 to 127.
    int32_t source = 0;
    int32_t target = 0;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "ShaderBindChannel"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // There is no Align here: pairs are packed two bytes apiece, and the owner of the list
        // pads once after the last.
        TransferAsSInt8(transfer, source, "source");
        TransferAsSInt8(transfer, target, "target");
    }
};

struct ParserBindChannels
{
    std::vector<ShaderBindChannel> m_Channels;
    // One bit per source from 0 to 31. Bits are only ever added by AddBinding, so the mask can
    // name a source that no pair uses any longer, or one that was added with target -1.
    int32_t m_SourceMap = 0;

    // A target of -1 adds no pair; a pair of the same target takes the new source, else
    // the pair is appended. Either way bit source of m_SourceMap is set.
    void AddBinding(int32_t source, int32_t target);

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "ParserBindChannels"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Channels, "m_Channels");
        // Three pairs take 6 bytes, so two bytes of padding follow them before the 32-bit mask.
        transfer.Align();
        transfer.Transfer(m_SourceMap, "m_SourceMap");
    }
};

// [SECTION] Sub-programs, version 2: one GPU program variant.
enum SerializedProgramKind : int
{
    // Each value is both a slot in m_Programs and a bit number in m_ProgramMask. A pass with
    // vertex and fragment programs has the mask (1 << 1) | (1 << 2) = 6.
    kProgramNone = 0,
    kProgramVertex = 1,
    kProgramFragment = 2,
    kProgramGeometry = 3,
    kProgramHull = 4,
    kProgramDomain = 5,
    // Array size and loop bound, not a kind. A kind added before it also needs its own line in
    // SerializedPass::Transfer, where the slots are named one by one.
    kProgramKindCount = 6,
};

struct SerializedSubProgram
{
    // As the largest 32-bit value it is at or past every possible entry count, so
    // ProgramBlobView::GetEntry returns false for it without a special case.
    enum : uint32_t { kNoBlobIndex = 0xFFFFFFFFu };

    uint32_t m_BlobIndex = kNoBlobIndex;
    ParserBindChannels m_Channels;
    // Held in 16 bits, so a name used as a keyword needs a table index of at most 65535. Parameter
    // names use 32-bit indices in the same table.
    std::vector<uint16_t> m_KeywordIndices;  // stored form only
    // RestoreNames rebuilds these bits from m_KeywordIndices. The blob parser sets them directly
    // and leaves the indices alone until CompactNames runs.
    ShaderKeywordSet m_KeywordSet{};         // memory only
    int32_t m_ShaderHardwareTier = 3;        // 3: every tier
    // The blob entry gives this as a full word, but the record stores one signed byte.
    int32_t m_GpuProgramType = 0;
    // Transfer skips it, so a sub-program that was just read has no code until
    // ParseProgramBlobEntry fills it.
    dynamic_array<uint8_t> m_Code{kMemShader};  // memory only: from the blob entry
    // This list and the matrix list are the globals. The Add methods fill them only while
    // m_ConstantBuffers is empty, so globals have to be added first.
    std::vector<VectorParameter> m_VectorParams;
    std::vector<MatrixParameter> m_MatrixParams;
    std::vector<TextureParameter> m_TextureParams;
    std::vector<UAVParameter> m_UAVParams;
    std::vector<BufferBinding> m_BufferParams;
    // The last element receives the next vector or matrix parameter, so the parameters of one
    // buffer must be added before the next buffer.
    std::vector<ConstantBuffer> m_ConstantBuffers;
    std::vector<BufferBinding> m_ConstantBufferBindings;

    SerializedSubProgram();

    // Append one element with its name (m_NameIndex -1). Vector and matrix parameters go
    // into the last constant buffer, or the globals while there is none.
    void AddConstantBuffer(const char* name, int32_t size);
    // Records a name and an index only. It opens no constant buffer and doesn't change where later
    // parameters go.
    void AddConstantBufferBinding(const char* name, int32_t index);
    // type and dimension are stored as signed bytes, so they have to fit in that range to survive
    // a write.
    void AddVectorParam(const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t dimension);
    // Chooses its list as AddVectorParam does, so the two kinds can be mixed freely within one
    // buffer.
    void AddMatrixParam(const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t rowCount);
    // Goes into the sub-program's own list whether or not a constant buffer is open.
    void AddTextureParam(const char* name, int32_t index, int32_t samplerIndex, int32_t dimension);
    void AddRandomWriteParam(const char* name, int32_t index, int32_t originalIndex);
    void AddBufferParam(const char* name, int32_t index);

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "SerializedSubProgram"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct SerializedProgram
{
    // Starts empty. Sub-programs placed here take part in name conversion only if the pass has
    // this kind's bit in its mask.
    std::vector<SerializedSubProgram> m_SubPrograms;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "SerializedProgram"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_SubPrograms, "m_SubPrograms");
    }
};

// [SECTION] Passes
struct SerializedPass
{
    // Maps a text to its number. The numbers follow the order in which CompactNames first met the
    // texts, not the key order of the map, so they have to be stored with the keys.
    std::map<core::string, int32_t> m_NameIndices;
    int32_t m_Type = 0;
    SerializedShaderState m_State;
    // Decides which slots CompactNames and RestoreNames visit. Transfer ignores it and stores the
    // slots from vertex to domain even when they are empty.
    uint32_t m_ProgramMask = 0;
    SerializedProgram m_Programs[kProgramKindCount];  // slot 0 is never stored
    bool m_HasInstancingVariant = false;
    core::string m_UseName;
    core::string m_Name;
    core::string m_TextureName;
    // Separate from the tags inside m_State; the two maps are transferred independently.
    SerializedTagMap m_Tags;

    // Rebuilds m_NameIndices, every m_NameIndex and every m_KeywordIndices from the names
    // and keyword bits in memory (before a write).
    void CompactNames();
    // Gives every parameter with a known m_NameIndex its name and every sub-program the
    // keyword bits of its m_KeywordIndices (after a read).
    void RestoreNames();

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "SerializedPass"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct SerializedSubShader
{
    // Every pass has a name table of its own, so an index copied from one pass to another would
    // point at a different text or at none.
    std::vector<SerializedPass> m_Passes;
    SerializedTagMap m_Tags;
    int32_t m_LOD = 0;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "SerializedSubShader"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Passes, "m_Passes");
        // Reading adds to the tags already here, so a record that is used again keeps old tags
        // unless they are cleared first.
        transfer.Transfer(m_Tags, "m_Tags");
        transfer.Transfer(m_LOD, "m_LOD");
    }
};

// [SECTION] Properties
struct SerializedTextureProperty
{
    core::string m_DefaultName;
    int32_t m_TexDim = 0;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "SerializedTextureProperty"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_DefaultName, "m_DefaultName");
        // The name can have any length, so m_TexDim would start off a 4-byte boundary without
        // this.
        transfer.Align();
        transfer.Transfer(m_TexDim, "m_TexDim");
    }
};

struct SerializedProperty
{
    core::string m_Name;
    core::string m_Description;
    std::vector<core::string> m_Attributes;
    int32_t m_Type = 0;
    uint32_t m_Flags = 0;
    // Kept as an array in memory but stored as four separate floats.
    float m_DefValue[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    SerializedTextureProperty m_DefTexture;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "SerializedProperty"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Align();
        transfer.Transfer(m_Description, "m_Description");
        transfer.Align();
        transfer.Transfer(m_Attributes, "m_Attributes");
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(m_Flags, "m_Flags");
        // The brackets are part of the field's name, not an index that gets evaluated, so a read
        // by name depends on this exact spelling.
        transfer.Transfer(m_DefValue[0], "m_DefValue[0]");
        transfer.Transfer(m_DefValue[1], "m_DefValue[1]");
        transfer.Transfer(m_DefValue[2], "m_DefValue[2]");
        transfer.Transfer(m_DefValue[3], "m_DefValue[3]");
        transfer.Transfer(m_DefTexture, "m_DefTexture");
    }
};

struct SerializedProperties
{
    std::vector<SerializedProperty> m_Props;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "SerializedProperties"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Props, "m_Props");
    }
};

// [SECTION] The shader
struct SerializedShaderDependency
{
    core::string from;
    core::string to;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "SerializedShaderDependency"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Both texts are padded separately, so "to" and the next dependency start on a 4-byte
        // boundary. A 5-character text takes a 4-byte length, 5 bytes and 3 of padding.
        transfer.Transfer(from, "from");
        transfer.Align();
        transfer.Transfer(to, "to");
        transfer.Align();
    }
};

struct SerializedShader
{
    SerializedProperties m_PropInfo;
    std::vector<SerializedSubShader> m_SubShaders;
    core::string m_Name;
    core::string m_CustomEditorName;
    core::string m_FallbackName;
    std::vector<SerializedShaderDependency> m_Dependencies;
    bool m_DisableNoSubshadersMessage = false;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "SerializedShader"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_PropInfo, "m_PropInfo");
        // Each pass below this call restores its own names as it is read, so no further step over
        // the tree is needed to get the texts back.
        transfer.Transfer(m_SubShaders, "m_SubShaders");
        transfer.Transfer(m_Name, "m_Name");
        transfer.Align();
        transfer.Transfer(m_CustomEditorName, "m_CustomEditorName");
        transfer.Align();
        transfer.Transfer(m_FallbackName, "m_FallbackName");
        transfer.Align();
        transfer.Transfer(m_Dependencies, "m_Dependencies");
        transfer.Transfer(m_DisableNoSubshadersMessage, "m_DisableNoSubshadersMessage");
        // The flag is one byte, so padding follows it to end the whole record on a boundary.
        transfer.Align();
    }
};

// [SECTION] Definitions of the larger transfers
template<class TransferFunction>
void SerializedTagMap::Transfer(TransferFunction& transfer)
{
    // Starts empty for each transfer, so on a read it holds only what was stored, apart from the
    // tags already in memory.
    StringMap texts;
    if constexpr (TransferFunction::IsWriting())
    {
        // The map sorts by text, so the written order doesn't depend on which ids the tags happen
        // to have.
        for (const auto& entry : tags)
            texts.emplace(Pictrix::GetShaderTagName(entry.first), Pictrix::GetShaderTagName(entry.second));
    }
    const bool present = TransferStringMap(transfer, texts, "tags");
    if constexpr (TransferFunction::IsReading())
    {
        // The field was not found, so the existing tags are kept.
        if (!present)
            return;
        // Ids are looked up again from the texts, so a tag may have a different id now than when
        // it was written. operator[] overwrites an entry with the same key, where emplace would
        // have kept the old one.
        for (const auto& entry : texts)
            tags[Pictrix::GetShaderTagID(entry.first)] = Pictrix::GetShaderTagID(entry.second);
    }
}

template<class TransferFunction>
void SerializedShaderState::Transfer(TransferFunction& transfer)
{
    // Declared before the fields; the check for version 1 below relies on stored versions.
    transfer.SetVersion(2);
    transfer.Transfer(m_Name, "m_Name");
    transfer.Align();
    // Has to hold one name per render target. If the count grew without new names here, the extra
    // slots would be null pointers.
    static const char* const kBlendNames[kRenderTargetCount] = {"rtBlend0", "rtBlend1", "rtBlend2", "rtBlend3",
                                                                "rtBlend4", "rtBlend5", "rtBlend6", "rtBlend7"};
    for (int i = 0; i < kRenderTargetCount; ++i)
        transfer.Transfer(rtBlend[i], kBlendNames[i]);
    transfer.Transfer(rtSeparateBlend, "rtSeparateBlend");
    transfer.Align();
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // Calling the member directly passes no field name, so srcBlend and the rest are looked up
        // in this record rather than in a nested rtBlend0. It comes after the loop, so its result
        // for target 0 is the one that stays.
        if (transfer.IsStoredVersionAtMost(1))
        {
            // Version 1 kept render target 0's blend state in the record itself.
            rtBlend[0].Transfer(transfer);
            // Version 1 has a single blend state, so there is nothing separate for targets 1 to 7.
            rtSeparateBlend = false;
        }
    }
    // Each state value up to fogColor pads itself, and the integers after it are whole words, so
    // the next Align is needed only after the lighting byte.
    transfer.Transfer(zTest, "zTest");
    transfer.Transfer(zWrite, "zWrite");
    transfer.Transfer(culling, "culling");
    transfer.Transfer(offsetFactor, "offsetFactor");
    transfer.Transfer(offsetUnits, "offsetUnits");
    transfer.Transfer(alphaToMask, "alphaToMask");
    transfer.Transfer(stencilOp, "stencilOp");
    transfer.Transfer(stencilOpFront, "stencilOpFront");
    transfer.Transfer(stencilOpBack, "stencilOpBack");
    transfer.Transfer(stencilReadMask, "stencilReadMask");
    transfer.Transfer(stencilWriteMask, "stencilWriteMask");
    transfer.Transfer(stencilRef, "stencilRef");
    transfer.Transfer(fogStart, "fogStart");
    transfer.Transfer(fogEnd, "fogEnd");
    transfer.Transfer(fogDensity, "fogDensity");
    transfer.Transfer(fogColor, "fogColor");
    transfer.Transfer(fogMode, "fogMode");
    transfer.Transfer(gpuProgramID, "gpuProgramID");
    transfer.Transfer(m_Tags, "m_Tags");
    transfer.Transfer(m_LOD, "m_LOD");
    transfer.Transfer(lighting, "lighting");
    transfer.Align();
}

template<class TransferFunction>
void SerializedSubProgram::Transfer(TransferFunction& transfer)
{
    // m_KeywordSet and m_Code are left out on purpose: the bits are stored as m_KeywordIndices,
    // and the code comes from the blob entry.
    transfer.SetVersion(2);
    transfer.Transfer(m_BlobIndex, "m_BlobIndex");
    transfer.Transfer(m_Channels, "m_Channels");
    transfer.Transfer(m_KeywordIndices, "m_KeywordIndices");
    // Tier and type are one byte each, and the Align after them restores the boundary for the
    // lists.
    TransferAsSInt8(transfer, m_ShaderHardwareTier, "m_ShaderHardwareTier");
    TransferAsSInt8(transfer, m_GpuProgramType, "m_GpuProgramType");
    transfer.Align();
    transfer.Transfer(m_VectorParams, "m_VectorParams");
    transfer.Transfer(m_MatrixParams, "m_MatrixParams");
    transfer.Transfer(m_TextureParams, "m_TextureParams");
    // The stored order is not the order of declaration: buffers come before the constant buffers,
    // and the random-write list is last. Sorting these calls to match the members would change the
    // stored form.
    transfer.Transfer(m_BufferParams, "m_BufferParams");
    transfer.Transfer(m_ConstantBuffers, "m_ConstantBuffers");
    transfer.Transfer(m_ConstantBufferBindings, "m_ConstantBufferBindings");
    transfer.Transfer(m_UAVParams, "m_UAVParams");
}

template<class TransferFunction>
void SerializedPass::Transfer(TransferFunction& transfer)
{
    // Has to come first, because the table is the first field written and the indices in the
    // sub-programs must match it. Writing therefore also changes the pass in memory.
    if constexpr (TransferFunction::IsWriting())
        CompactNames();
    TransferTextMap(transfer, m_NameIndices, "m_NameIndices");
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(m_State, "m_State");
    transfer.Transfer(m_ProgramMask, "m_ProgramMask");
    // Each kind has its own field name. Slot 0 has no line here, so anything placed in it is lost
    // on a write.
    transfer.Transfer(m_Programs[kProgramVertex], "progVertex");
    transfer.Transfer(m_Programs[kProgramFragment], "progFragment");
    transfer.Transfer(m_Programs[kProgramGeometry], "progGeometry");
    transfer.Transfer(m_Programs[kProgramHull], "progHull");
    transfer.Transfer(m_Programs[kProgramDomain], "progDomain");
    transfer.Transfer(m_HasInstancingVariant, "m_HasInstancingVariant");
    transfer.Align();
    transfer.Transfer(m_UseName, "m_UseName");
    transfer.Align();
    transfer.Transfer(m_Name, "m_Name");
    transfer.Align();
    transfer.Transfer(m_TextureName, "m_TextureName");
    transfer.Align();
    transfer.Transfer(m_Tags, "m_Tags");
    // Has to come last: it needs the table, the mask and the sub-programs, which have all been
    // read by now.
    if constexpr (TransferFunction::IsReading())
        RestoreNames();
}
