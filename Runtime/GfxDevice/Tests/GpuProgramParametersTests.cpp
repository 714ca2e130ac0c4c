// A program's parameter record, the parameter-value blocks written from a property source
// or a property sheet, and the helpers the back ends read them with.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"

namespace gpu_program_parameters_tests
{

namespace
{
    // Ids are handed out at run time, so the tests look them up by name instead of relying on
    // fixed numbers.
    int32_t Id(const char* name)
    {
        return PropertyNameToIndex(name);
    }

    class GpuProgramParams : public ::testing::Test
    {
    protected:
        // The built-in names must be registered before a test adds parameters; the tests rely on
        // names such as morva_MatrixV having tagged ids.
        void SetUp() override { InitBuiltinShaderParamNames(); }
    };

    // Reads a block word by word.
    class BlockReader
    {
    public:
        // Starting at an offset skips what a caller had in the array before the block: 12 begins
        // at the fourth word.
        explicit BlockReader(const dynamic_array<uint8_t>& block, size_t from = 0) : m_Block(block), m_At(from) {}
        uint32_t Word()
        {
            uint32_t value = 0;
            // A read past the end gives 0 and still moves the position on. A test that reads too
            // much therefore fails its AtEnd check instead of touching memory outside the block.
            if (m_At + 4 <= m_Block.size())
                memcpy(&value, m_Block.data() + m_At, 4);
            m_At += 4;
            return value;
        }
        // Reinterprets the word's bits and does not convert its number: 0x3F000000 gives 0.5.
        float Float() { const uint32_t bits = Word(); float f; memcpy(&f, &bits, 4); return f; }
        std::vector<float> Floats(int count)
        {
            std::vector<float> values;
            for (int i = 0; i < count; ++i)
                values.push_back(Float());
            return values;
        }
        size_t Position() const { return m_At; }
        // True for an exact match, so it fails both for bytes left over and for reads beyond the
        // block.
        bool AtEnd() const { return m_At == m_Block.size(); }

    private:
        // A reference, so the array must outlive the reader.
        const dynamic_array<uint8_t>& m_Block;
        size_t m_At;
    };

    // A property source answering from a table the test fills.
    class FakeSource : public ShaderPropertySource
    {
    public:
        // count is in elements and not in floats: eight floats with a count of 2 are two
        // four-component vectors. position is the place of the value in the per-draw data, or -1
        // when it has none.
        struct Value
        {
            std::vector<float> floats;  // elements back to back
            int count;
            int source;
            int position;
        };

        // The kind is part of the key, so a value stored as a float is not found when the same
        // name is asked for as a vector.
        void Set(int32_t name, int kind, std::vector<float> floats, int count, int source, int position = -1)
        {
            m_Values[{name, kind}] = Value{std::move(floats), count, source, position};
        }
        void SetTexture(int32_t name, int32_t textureID, int source, int position = -1)
        {
            // The first field is the texture's id and the second its dimension; the tests in this
            // group rely on the id alone.
            TexturePropertyValue value = {textureID, 2, 1, 0, -1, -1, -1, -1};
            m_Textures[name] = value;
            m_TextureSources[name] = {source, position};
        }
        void SetBuffer(int32_t name, int32_t bufferID, int source)
        {
            m_Buffers[name] = bufferID;
            m_BufferSources[name] = source;
        }

        ShaderPropertyValueRef GetValue(const void* perDrawData, int32_t name, int kind) const override
        {
            m_PerDrawSeen = perDrawData;
            auto it = m_Values.find({name, kind});
            // An unknown name gives no data, a count of 0 and the default source. The writer fills
            // such a value with zeros and treats it as supplied per draw, which is why a missing
            // value sets usesPatches.
            if (it == m_Values.end())
                return ShaderPropertyValueRef{nullptr, -1, 0, kPropertySourceDefault};
            // The pointer leads into the map's own entry. Map entries stay in place when others
            // are added, but setting the same name and kind again replaces the floats behind it.
            return ShaderPropertyValueRef{it->second.floats.data(), it->second.position, it->second.count,
                                          it->second.source};
        }
        ShaderPropertyValueRef GetTexture(const void*, int32_t name, int) const override
        {
            auto it = m_Textures.find(name);
            if (it == m_Textures.end())
                return ShaderPropertyValueRef{nullptr, -1, 0, kPropertySourceDefault};
            // SetTexture fills both maps together, so a name found in the first is also in the
            // second.
            const std::pair<int, int>& source = m_TextureSources.at(name);
            return ShaderPropertyValueRef{&it->second, source.second, 1, source.first};
        }
        ShaderPropertyValueRef GetBuffer(const void*, int32_t name) const override
        {
            auto it = m_Buffers.find(name);
            if (it == m_Buffers.end())
                return ShaderPropertyValueRef{nullptr, -1, 0, kPropertySourceDefault};
            // Buffers carry no position: -1 is returned whatever the source.
            return ShaderPropertyValueRef{&it->second, -1, 1, m_BufferSources.at(name)};
        }

        // Mutable because GetValue is const. The texture and buffer lookups do not record the
        // pointer, so a test that checks it needs at least one value parameter.
        mutable const void* m_PerDrawSeen = nullptr;

    private:
        std::map<std::pair<int32_t, int>, Value> m_Values;
        std::map<int32_t, TexturePropertyValue> m_Textures;
        std::map<int32_t, std::pair<int, int>> m_TextureSources;
        std::map<int32_t, int32_t> m_Buffers;
        std::map<int32_t, int> m_BufferSources;
    };
}

// [SECTION] Adding parameters
TEST_F(GpuProgramParams, ObjectMatricesFillTheirBuiltinEntry)
{
    GpuProgramParameters params;
    dynamic_array<int32_t> used(kMemTest);
    // The object matrix goes into its built-in entry and nowhere else. The kGpuParamMatrixColumns
    // bit ends up as flag 1; the view matrix below is added without it and gets 0.
    params.AddMatrixParam("morva_ObjectToWorld", 12, 0, kGpuParamFloat, 4, 4, -1, kGpuParamMatrix | kGpuParamMatrixColumns,
                          &used);
    const GpuProgramBuiltinMatrix& objectToWorld = params.GetBuiltinMatrix(kShaderObjectMatObjectToWorld);
    EXPECT_EQ(objectToWorld.index, 12);
    EXPECT_EQ(objectToWorld.rows, 4);
    EXPECT_EQ(objectToWorld.columns, 4);
    EXPECT_EQ(objectToWorld.constantBufferRef, -1);
    EXPECT_EQ(objectToWorld.flag, 1);
    EXPECT_TRUE(params.GetValueParams().empty()) << "the device supplies the object matrix";
    EXPECT_TRUE(used.empty());

    // Unlike the object matrix, the view matrix is recorded twice: in its built-in entry and as an
    // ordinary value parameter, so its value is also written into blocks.
    params.AddMatrixParam("morva_MatrixV", 20, 0, kGpuParamFloat, 4, 4, -1, kGpuParamMatrix, &used);
    EXPECT_EQ(params.GetBuiltinMatrix(kShaderObjectMatView).index, 20);
    EXPECT_EQ(params.GetBuiltinMatrix(kShaderObjectMatView).flag, 0);
    ASSERT_EQ(params.GetValueParams().size(), 1u);
    const GpuProgramValueParam& view = params.GetValueParams()[0];
    EXPECT_EQ(view.nameID, Id("morva_MatrixV"));
    // Masking leaves the tag bits of the id, which say what kind of built-in the name is.
    EXPECT_EQ((uint32_t)view.nameID & FastPropertyName::kBuiltinTagMask, FastPropertyName::kBuiltinMatrixTag);
    EXPECT_EQ(view.index, 20);
    EXPECT_TRUE(view.IsMatrix());
    EXPECT_TRUE(used.empty()) << "tagged built-in ids are not reported";
    EXPECT_EQ(params.GetBuiltinMatrix(kShaderObjectMatProjection).index, -1) << "unused entries stay empty";
}

TEST_F(GpuProgramParams, UsedNamesGetUserIdsOnceAndInOrder)
{
    GpuProgramParameters params;
    dynamic_array<int32_t> used(kMemTest);
    // The list mixes user names with a built-in vector (_Time) and a built-in texture (white), and
    // repeats _TintA. Five distinct user names should remain.
    params.AddVectorParam("_TintZ", 0, 0, kGpuParamFloat, 4, -1, &used);
    params.AddVectorParam("_TintA", 1, 0, kGpuParamFloat, 4, -1, &used);
    params.AddVectorParam("_Time", 2, 0, kGpuParamFloat, 4, -1, &used);
    params.AddTextureParam("_MainTexP", 0, -1, 2, &used);
    params.AddTextureParam("white", 1, -1, 2, &used);
    params.AddBufferParam("_Points", 3, &used);
    params.AddImageParam("_Target", 0, 0, &used);
    params.AddVectorParam("_TintA", 5, 0, kGpuParamFloat, 4, -1, &used);
    std::vector<int32_t> expected = {Id("_TintZ"), Id("_TintA"), Id("_MainTexP"), Id("_Points"), Id("_Target")};
    // The used list is kept sorted by id. Ids depend on which names were registered earlier in the
    // process, so the expected list is sorted here and not written out in a fixed order.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(std::vector<int32_t>(used.begin(), used.end()), expected);
    // The record itself keeps repeats and built-ins: _TintZ, _TintA, _Time and _TintA again make
    // four.
    EXPECT_EQ(params.GetValueParams().size(), 4u);
    EXPECT_EQ(params.GetTextureParams()[1].nameID, Id("white"));
    // -1 in both counter fields marks a buffer without a counter.
    EXPECT_EQ(params.GetBufferParams()[0].counterBinding, -1);
    EXPECT_EQ(params.GetBufferParams()[0].counterOffset, -1);
}

TEST_F(GpuProgramParams, ConstantBufferParametersGoToTheirBuffer)
{
    GpuProgramParameters params;
    // The returned index is what later parameters pass to be placed in this buffer; -1 in its
    // place means the global list.
    const int buffer = params.AddConstantBuffer(0x1234, 256, 3, 0);
    params.AddVectorParam("_InBuffer", 16, 0, kGpuParamFloat, 4, buffer, nullptr);
    params.AddMatrixParam("morva_MatrixVP", 64, 0, kGpuParamFloat, 4, 4, buffer, kGpuParamMatrix, nullptr);
    EXPECT_TRUE(params.GetValueParams().empty());
    EXPECT_EQ(params.GetConstantBuffer(buffer).valueParams.size(), 2u);
    // The reference packs the buffer's name id into the low 16 bits and its third argument above
    // them: 0x1234 with 3 gives 0x31234.
    EXPECT_EQ(params.GetBuiltinMatrix(kShaderObjectMatViewProjection).constantBufferRef, (int32_t)(0x1234 | (3 << 16)));

    threads_test::LogCapture log;
    // Index 5 does not exist. The parameter is dropped with one log entry, and the existing
    // buffer's list must stay at two.
    params.AddVectorParam("_Lost", 0, 0, kGpuParamFloat, 4, 5, nullptr);
    EXPECT_EQ(log.Messages().size(), 1u) << "a buffer that does not exist is reported";
    EXPECT_EQ(params.GetConstantBuffer(buffer).valueParams.size(), 2u);
}

// [SECTION] Finalize
TEST_F(GpuProgramParams, FinalizeSortsTheGroupsAndSizesTheBlock)
{
    GpuProgramParameters params;
    // Added in the reverse of the order Finalize produces, which is scalars, then vectors, then
    // matrices, so each position checked below depends on the sorting.
    params.AddMatrixParam("_M", 0, 0, kGpuParamFloat, 4, 4, -1, kGpuParamMatrix, nullptr);
    params.AddVectorParam("_V", 1, 3, kGpuParamFloat, 4, -1, nullptr);
    params.AddVectorParam("_S", 2, 0, kGpuParamFloat, 1, -1, nullptr);
    params.Finalize();
    EXPECT_EQ(params.GetScalarCount(), 1);
    EXPECT_EQ(params.GetVectorCount(), 1);
    EXPECT_EQ(params.GetMatrixCount(), 1);
    const GpuProgramValueParams& values = params.GetValueParams();
    EXPECT_EQ(values[0].nameID, Id("_S"));
    EXPECT_EQ(values[1].nameID, Id("_V"));
    EXPECT_EQ(values[2].nameID, Id("_M"));
    // Each value takes a 4-byte header plus its data: 4 + 4 for the scalar, 4 + 3 x 16 for the
    // vector array and 4 + 64 for the matrix. Then come 4 for the list's end word and 8 for the
    // texture count and the block's end word.
    EXPECT_EQ(params.GetValuesSize(), 8 + 52 + 68 + 4 + 8) << "no textures, no buffers";

    params.AddTextureParam("_T0", 0, -1, 2, nullptr);
    params.AddTextureParam("_T1", 1, -1, 2, nullptr);
    params.AddBufferParam("_B", 0, nullptr);
    params.Finalize();
    // 132 is the value list from above with its end word. A texture adds 12 bytes, and a buffer
    // reserves 20 although its record in a written block takes two words, so the size is an upper
    // bound and not an exact length.
    EXPECT_EQ(params.GetValuesSize(), 132 + 2 * 12 + 20 + 8);
}

TEST_F(GpuProgramParams, FinalizeKeepsTheOrderWithinAGroupAndCountsBuffers)
{
    GpuProgramParameters params;
    const int plain = params.AddConstantBuffer(1, 64, 0, 0);
    const int instancing = params.AddConstantBuffer(2, 64, 1, 1);
    // The scalar sits between the two vectors, so it has to move to the front while _B2 stays
    // ahead of _B1, as added. Parameter numbers in a block are positions in this sorted list.
    params.AddVectorParam("_B2", 0, 0, kGpuParamFloat, 2, plain, nullptr);
    params.AddVectorParam("_A1", 4, 0, kGpuParamFloat, 1, plain, nullptr);
    params.AddVectorParam("_B1", 8, 0, kGpuParamFloat, 3, plain, nullptr);
    // 500 elements in an instancing buffer add nothing to the size beyond the buffer's 4-byte end
    // word, because its values are not written into the block.
    params.AddVectorParam("_I", 0, 500, kGpuParamFloat, 4, instancing, nullptr);
    params.Finalize();
    const GpuProgramConstantBuffer& buffer = params.GetConstantBuffer(plain);
    EXPECT_EQ(buffer.valueParams[0].nameID, Id("_A1"));
    EXPECT_EQ(buffer.valueParams[1].nameID, Id("_B2"));
    EXPECT_EQ(buffer.valueParams[2].nameID, Id("_B1"));
    EXPECT_EQ(buffer.scalarCount, 1);
    // Two and three components count as vectors, and each is given the full 16 bytes in the size.
    EXPECT_EQ(buffer.vectorCount, 2);
    EXPECT_EQ(buffer.matrixCount, 0);
    // Global list 4, plain buffer 4 + 8 + 20 + 20, instancing buffer 4, then the 8.
    EXPECT_EQ(params.GetValuesSize(), 4 + 52 + 4 + 8);
}

// [SECTION] Writing from a property source
TEST_F(GpuProgramParams, MissingElementsAreZeroFilledUpToTheArraySize)
{
    GpuProgramParameters params;
    params.AddVectorParam("_Colors", 7, 4, kGpuParamFloat, 4, -1, nullptr);
    params.Finalize();
    FakeSource source;
    // Two elements for a parameter that declares four.
    source.Set(Id("_Colors"), kShaderPropVector, {1, 2, 3, 4, 5, 6, 7, 8}, 2, kPropertySourceMaterial);

    dynamic_array<uint8_t> block(kMemTest);
    bool usesPatches = false;
    int drawData = 0;
    WriteParameterValues(params, source, &drawData, block, 0, nullptr, usesPatches);
    EXPECT_EQ(source.m_PerDrawSeen, &drawData);
    BlockReader reader(block);
    // The upper half of the header is the element count and the lower half the parameter's
    // position in its list. The shader index 7 does not appear in the block. The count is the
    // declared 4 and not the 2 the source has, so a back end can upload the whole array.
    EXPECT_EQ(reader.Word(), (4u << 16) | 0u) << "count 4, parameter 0";
    EXPECT_EQ(reader.Floats(8), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(reader.Floats(8), std::vector<float>(8, 0.0f));
    // Ends the value list. Back ends read the block in order, so this word comes even where a list
    // is empty.
    EXPECT_EQ(reader.Word(), 0xFFFFu);
    EXPECT_EQ(reader.Word(), 0u) << "no textures";
    EXPECT_EQ(reader.Word(), 0xFFFFFFFFu);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_FALSE(usesPatches) << "a material value is not per draw";
    // Here the block fills its size exactly: 4 + 64 for the array, 4 for the end word and 8 for
    // the empty texture section and the final word make 80.
    EXPECT_LE(block.size(), (size_t)params.GetValuesSize());
}

TEST_F(GpuProgramParams, WritesEverySectionInOrder)
{
    GpuProgramParameters params;
    const int buffer = params.AddConstantBuffer(Id("Globals"), 32, 0, 0);
    const int instancing = params.AddConstantBuffer(Id("MorvaInstancing_X"), 32, 1, 1);
    params.AddVectorParam("_Gloss", 3, 0, kGpuParamFloat, 1, -1, nullptr);
    params.AddMatrixParam("_Bones", 9, 2, kGpuParamFloat, 4, 4, -1, kGpuParamMatrix, nullptr);
    params.AddVectorParam("_Tint", 0, 0, kGpuParamFloat, 3, buffer, nullptr);
    params.AddVectorParam("_PerInstance", 0, 100, kGpuParamFloat, 4, instancing, nullptr);
    params.AddTextureParam("_MainTexW", 2, 5, 2, nullptr);
    params.AddBufferParam("_Data", 4, nullptr);
    params.Finalize();

    FakeSource source;
    // _Bones is left out on purpose, to be zero-filled; _PerInstance is left out too, but its
    // buffer is not written at all.
    source.Set(Id("_Gloss"), kShaderPropFloat, {0.5f}, 1, kPropertySourceMaterial);
    source.Set(Id("_Tint"), kShaderPropVector, {1, 0, 0, 1}, 1, kPropertySourceMaterial);
    source.SetTexture(Id("_MainTexW"), 42, kPropertySourceMaterial);
    source.SetBuffer(Id("_Data"), 77, kPropertySourceMaterial);

    dynamic_array<uint8_t> block(kMemTest);
    block.resize(12, 0xEE);  // what the caller wrote before: left alone
    bool usesPatches = false;
    WriteParameterValues(params, source, nullptr, block, 0, nullptr, usesPatches);
    // Reads from byte 12, where the new block begins; the writer appends to the array.
    BlockReader reader(block, 12);
    EXPECT_EQ(reader.Word(), (1u << 16) | 0u);
    EXPECT_EQ(reader.Float(), 0.5f);
    EXPECT_EQ(reader.Word(), (2u << 16) | 1u) << "the matrix array, missing from the source";
    EXPECT_EQ(reader.Floats(32), std::vector<float>(32, 0.0f));
    EXPECT_EQ(reader.Word(), 0xFFFFu);
    // Parameter numbers start again at 0 in each constant buffer's list, so a reader has to know
    // which list it is in.
    EXPECT_EQ(reader.Word(), (1u << 16) | 0u) << "the constant buffer's list";
    // _Tint declares three components, yet four floats are written: vectors take 16 bytes in the
    // block whatever their component count.
    EXPECT_EQ(reader.Floats(4), (std::vector<float>{1, 0, 0, 1}));
    EXPECT_EQ(reader.Word(), 0xFFFFu);
    EXPECT_EQ(reader.Word(), 0xFFFFu) << "the instancing buffer is one word";
    // The texture count comes before the records because a record has no end mark of its own. Each
    // is three words: unit, sampler and texture id.
    EXPECT_EQ(reader.Word(), 1u);
    EXPECT_EQ(reader.Word(), 2u) << "unit";
    EXPECT_EQ(reader.Word(), 5u) << "sampler";
    EXPECT_EQ(reader.Word(), 42u) << "texture id";
    // A buffer record holds the parameter's position in the record's buffer list, not its binding
    // index 4, and then the buffer's id.
    EXPECT_EQ(reader.Word(), 0u) << "buffer parameter 0";
    EXPECT_EQ(reader.Word(), 77u);
    EXPECT_EQ(reader.Word(), 0xFFFFFFFFu);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(block[0], 0xEE);
    EXPECT_TRUE(usesPatches) << "the missing matrix is a default, supplied per draw";
}

TEST_F(GpuProgramParams, ABlockOutgrowingItsRoomMovesWithEverythingWritten)
{
    // Parameters added after Finalize: the block is larger than its size says, and than the
    // room it is written into, which ends in the middle of a value.
    GpuProgramParameters params;
    // Finalize computes the size with this parameter alone: 4 + 16 + 4 + 8 = 32. The two added
    // afterwards do not change that number, so the block outgrows it.
    params.AddVectorParam("_RoomFirst", 0, 0, kGpuParamFloat, 4, -1, nullptr);
    params.Finalize();
    params.AddVectorParam("_RoomLate", 1, 6, kGpuParamFloat, 4, -1, nullptr);
    params.AddTextureParam("_RoomTexture", 3, 1, 2, nullptr);
    FakeSource source;
    source.Set(Id("_RoomFirst"), kShaderPropVector, {1, 2, 3, 4}, 1, kPropertySourceMaterial);
    source.Set(Id("_RoomLate"), kShaderPropVector, std::vector<float>(24, 0.75f), 6, kPropertySourceMaterial);
    source.SetTexture(Id("_RoomTexture"), 19, kPropertySourceMaterial);

    dynamic_array<uint8_t> expected(kMemTest);
    // The same filler byte as in the regions below, so the comparison also covers the eight bytes
    // in front of the block, which have to move along with it.
    expected.resize(8, 0xAB);
    bool usesPatches = false;
    WriteParameterValues(params, source, nullptr, expected, 0, nullptr, usesPatches);

    // _RoomFirst takes 20 bytes and the header of _RoomLate 4, so these rooms end 8, 16 and 76
    // bytes into its 96 bytes of values. The first is exactly the size Finalize computed.
    for (size_t room : {8u + 32u, 8u + 40u, 8u + 100u})
    {
        SCOPED_TRACE(room);
        std::vector<uint8_t> region(room, 0xAB);
        dynamic_array<uint8_t> block(kMemTest);
        block.assign_external(region.data(), region.data() + region.size());
        // Cuts the array back to the eight bytes a caller would already have written; the rest of
        // the region is the room left for the block.
        block.resize_without_fill(8);
        WriteParameterValues(params, source, nullptr, block, 0, nullptr, usesPatches);
        // The array no longer uses the region, so a caller must take the block from the array and
        // not from the memory it supplied.
        EXPECT_TRUE(block.owns_storage()) << "moved out of the room";
        ASSERT_EQ(block.size(), expected.size());
        EXPECT_EQ(memcmp(block.data(), expected.data(), expected.size()), 0);
    }
}

TEST_F(GpuProgramParams, ABlockWrittenIntoARoomIsTheArrayWritersBlock)
{
    // Every section, with per-draw values (flagged) and a material one; a block that fills
    // its size; a block with parameters added after Finalize, longer than its size.
    GpuProgramParameters every;
    const int buffer = every.AddConstantBuffer(Id("RoomGlobals"), 32, 0, 0);
    const int instancing = every.AddConstantBuffer(Id("MorvaInstancing_Room"), 32, 1, 1);
    every.AddVectorParam("_RoomGloss", 3, 0, kGpuParamFloat, 1, -1, nullptr);
    every.AddMatrixParam("_RoomBones", 9, 2, kGpuParamFloat, 4, 4, -1, kGpuParamMatrix, nullptr);
    every.AddVectorParam("_RoomTint", 0, 0, kGpuParamFloat, 3, buffer, nullptr);
    every.AddVectorParam("_RoomPerInstance", 0, 100, kGpuParamFloat, 4, instancing, nullptr);
    every.AddTextureParam("_RoomTex", 2, 5, 2, nullptr);
    every.AddBufferParam("_RoomData", 4, nullptr);
    every.Finalize();
    GpuProgramParameters vectors;
    vectors.AddVectorParam("_RoomColors", 7, 4, kGpuParamFloat, 4, -1, nullptr);
    vectors.Finalize();
    GpuProgramParameters grown;
    grown.AddVectorParam("_RoomFirst", 0, 0, kGpuParamFloat, 4, -1, nullptr);
    grown.Finalize();
    grown.AddVectorParam("_RoomLate", 1, 6, kGpuParamFloat, 4, -1, nullptr);

    FakeSource material;
    material.Set(Id("_RoomGloss"), kShaderPropFloat, {0.5f}, 1, kPropertySourceMaterial);
    material.Set(Id("_RoomBones"), kShaderPropMatrix, std::vector<float>(32, 2.0f), 2, kPropertySourceMaterial);
    material.Set(Id("_RoomTint"), kShaderPropVector, {1, 0, 0, 1}, 1, kPropertySourceMaterial);
    material.SetTexture(Id("_RoomTex"), 42, kPropertySourceMaterial);
    material.SetBuffer(Id("_RoomData"), 77, kPropertySourceMaterial);
    material.Set(Id("_RoomColors"), kShaderPropVector, {1, 2, 3, 4, 5, 6, 7, 8}, 2, kPropertySourceMaterial);
    material.Set(Id("_RoomFirst"), kShaderPropVector, {1, 2, 3, 4}, 1, kPropertySourceMaterial);
    material.Set(Id("_RoomLate"), kShaderPropVector, std::vector<float>(24, 0.75f), 6, kPropertySourceMaterial);
    FakeSource perDraw;
    // Holds no _RoomGloss, _RoomBones or _RoomTint, so with this source those come as zero-filled
    // defaults, next to a texture with a position and a buffer without one.
    perDraw.SetTexture(Id("_RoomTex"), 9, kPropertySourceContext, 96);
    perDraw.SetBuffer(Id("_RoomData"), 5, kPropertySourceBuiltin);
    // One element of the declared four, so the three others are zero-filled in a value that is
    // also flagged as per draw.
    perDraw.Set(Id("_RoomColors"), kShaderPropVector, {9, 9, 9, 9}, 1, kPropertySourceContext, 16);

    // Holds references, so the records and sources above must live as long as the table; they do,
    // being locals of the same test.
    struct Case
    {
        const char* name;
        const GpuProgramParameters& params;
        const FakeSource& source;
    };
    const Case cases[] = {
        {"every section", every, material},
        {"every section, per draw", every, perDraw},
        {"zero-filled elements", vectors, material},
        {"per-draw vectors", vectors, perDraw},
        {"grown after Finalize", grown, material},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dynamic_array<uint8_t> expected(kMemTest);
        bool expectedPatches = false;
        int drawData = 0;
        // The array writer sets the expected result: both the bytes and the per-draw flag of the
        // room writer are compared with it.
        WriteParameterValues(c.params, c.source, &drawData, expected, 0, nullptr, expectedPatches);
        const size_t size = expected.size();
        // Rooms around the block's size, cut short inside its last word and before it;
        // each inside a larger buffer whose bytes past the room must stay as they were.
        for (size_t room : {size + 8, size, size - 1, size - 4, (size_t)c.params.GetValuesSize()})
        {
            SCOPED_TRACE(room);
            // The 16 bytes past the room are a guard zone: their filler must survive, whether or
            // not the block fits.
            std::vector<uint8_t> region(room + 16, 0xAB);
            bool usesPatches = false;
            // Cleared because the array writer above has already stored the same pointer, which
            // would satisfy the check at the end of the loop.
            c.source.m_PerDrawSeen = nullptr;
            uint8_t* end = WriteParameterValuesInRoom(c.params, c.source, &drawData, region.data(), region.data() + room,
                                                      usesPatches);
            for (size_t i = room; i < region.size(); ++i)
                ASSERT_EQ(region[i], 0xAB) << "past the room at " << i;
            // A room that is even one byte short gives null. What the call wrote inside the room
            // before giving up is not checked, so a caller must treat those bytes as undefined.
            if (room < size)
            {
                EXPECT_EQ(end, nullptr);
                continue;
            }
            // On success the result points just past the block's last byte, so the caller gets the
            // length from it.
            ASSERT_EQ(end, region.data() + size);
            EXPECT_EQ(memcmp(region.data(), expected.data(), size), 0);
            for (size_t i = size; i < room; ++i)
                ASSERT_EQ(region[i], 0xAB) << "past the block at " << i;
            EXPECT_EQ(usesPatches, expectedPatches);
            EXPECT_EQ(c.source.m_PerDrawSeen, &drawData);
        }
    }
    // The right side is the grown block's real length: 4 + 16 for the first vector, 4 + 96 for the
    // late array and 12 for the three closing words, 132 in all against a computed size of 32.
    EXPECT_LT((size_t)grown.GetValuesSize(), 4u + 16 + 4 + 96 + 12) << "the grown block is past its size";
}

namespace
{
    struct PatchCase
    {
        int source;
        bool patched;
    };
}

// Derives from the fixture above to keep its name registration, and from WithParamInterface
// because that base is already a plain Test.
class GpuProgramParamsPatches : public GpuProgramParams, public ::testing::WithParamInterface<PatchCase>
{
};

TEST_P(GpuProgramParamsPatches, PerDrawValuesArePatchedAndFlagged)
{
    const PatchCase& c = GetParam();
    GpuProgramParameters params;
    params.AddVectorParam("_Pos", 0, 3, kGpuParamFloat, 4, -1, nullptr);
    params.AddTextureParam("_Tex", 1, 2, 2, nullptr);
    params.AddBufferParam("_Buf", 0, nullptr);
    params.Finalize();
    FakeSource source;
    // The source has two elements where three are declared, so the patch can show the stored and
    // the declared count apart.
    source.Set(Id("_Pos"), kShaderPropVector, {1, 1, 1, 1, 2, 2, 2, 2}, 2, c.source, 48);
    source.SetTexture(Id("_Tex"), 9, c.source, 96);
    source.SetBuffer(Id("_Buf"), 5, c.source);

    dynamic_array<uint8_t> block(kMemTest);
    block.resize(8, 0);
    DisplayListPatchLists patches(kMemTest);
    bool usesPatches = false;
    // 1000 stands for the block's own start. The eight bytes already in the array do not count, so
    // the first value lies at 1004 and not at 1012.
    WriteParameterValues(params, source, nullptr, block, 1000, &patches, usesPatches);
    EXPECT_EQ(usesPatches, c.patched);
    if (!c.patched)
    {
        for (const dynamic_array<DisplayListPatch>& list : patches.patches)
            EXPECT_TRUE(list.empty());
        return;
    }
    ASSERT_EQ(patches.patches[kPatchVector].size(), 1u);
    const DisplayListPatch& vector = patches.patches[kPatchVector][0];
    EXPECT_EQ(vector.dataOffset, 1000u + 4u) << "after the header, from the block's own start";
    EXPECT_EQ(vector.propertyRef, Id("_Pos"));
    // The source answers with position 48 in each case, but the patch keeps it for the context
    // source alone; the others get -1 and have to be found by name.
    EXPECT_EQ(vector.valueOffset, c.source == kPropertySourceContext ? 48 : -1);
    // arraySize is what the source holds now and elementCount the room reserved in the block, so
    // the two differ when a source has fewer elements than declared.
    EXPECT_EQ(vector.arraySize, 2);
    EXPECT_EQ(vector.elementCount, 3);
    // The summary for vectors adds up declared elements and not patches: one patch of three
    // elements gives 3.
    EXPECT_EQ(patches.summary[kPatchVector], 3u);

    ASSERT_EQ(patches.patches[kPatchTexture].size(), 1u);
    const DisplayListPatch& texture = patches.patches[kPatchTexture][0];
    // Header 4 + 48 bytes of values + end word 4 + texture count 4.
    EXPECT_EQ(texture.dataOffset, 1000u + 4 + 48 + 4 + 4);
    // For a texture the two parameter fields carry the unit, 1, and the sampler, 2, the same words
    // that stand before the id in the block.
    EXPECT_EQ(texture.textureParam, 1u);
    EXPECT_EQ(texture.textureParam2, 2);
    EXPECT_EQ(texture.valueOffset, c.source == kPropertySourceContext ? 96 : -1);
    EXPECT_EQ(patches.summary[kPatchTexture], 1u);

    ASSERT_EQ(patches.patches[kPatchBuffer].size(), 1u);
    // The texture record starts at 1060 and takes 12 bytes. The buffer's record follows at 1072
    // with its parameter number, so the word to patch is at 1076.
    EXPECT_EQ(patches.patches[kPatchBuffer][0].dataOffset, 1000u + 4 + 48 + 4 + 4 + 12 + 4) << "the buffer's value word";
    EXPECT_EQ(patches.summary[kPatchBuffer], 1u);
    EXPECT_TRUE(patches.patches[kPatchFloat].empty());
    EXPECT_TRUE(patches.patches[kPatchMatrix].empty());

    // Clearing has to empty the lists and reset the sums, or a reused object would count the
    // earlier block's elements again.
    patches.Clear();
    EXPECT_TRUE(patches.patches[kPatchVector].empty());
    EXPECT_EQ(patches.summary[kPatchVector], 0u);
}

INSTANTIATE_TEST_SUITE_P(Sources, GpuProgramParamsPatches,
                         ::testing::Values(PatchCase{kPropertySourceMaterial, false}, PatchCase{kPropertySourceContext, true},
                                           PatchCase{kPropertySourceBuiltin, true},
                                           PatchCase{kPropertySourceDefault, true}));

// [SECTION] Writing from a property sheet
TEST_F(GpuProgramParams, SheetBlocksHoldOnlyWhatTheSheetHas)
{
    GpuProgramParameters params;
    // Sorted first and missing from the sheet: it is skipped with no zero fill, unlike with a
    // property source, but it still uses up parameter number 0.
    params.AddVectorParam("_SheetAbsent", 0, 0, kGpuParamFloat, 4, -1, nullptr);
    params.AddVectorParam("_SheetArray", 1, 3, kGpuParamFloat, 4, -1, nullptr);
    params.AddVectorParam("_SheetPlain", 2, 0, kGpuParamFloat, 4, -1, nullptr);
    const int instancing = params.AddConstantBuffer(Id("MorvaInstancing"), 16, 0, 2);
    // The same name as a global parameter, and the sheet has a value for it. It must still not be
    // written here, because the buffer is an instancing one.
    params.AddVectorParam("_SheetPlain", 0, 0, kGpuParamFloat, 4, instancing, nullptr);
    params.AddBufferParam("_SheetNoBuffer", 0, nullptr);
    params.AddBufferParam("_SheetBuffer", 1, nullptr);
    params.Finalize();

    ShaderPropertySheet sheet(kMemTest);
    const float two[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    sheet.SetArray(Id("_SheetArray"), kShaderPropVector, two, 2);
    const float four[16] = {9, 9, 9, 9, 8, 8, 8, 8, 7, 7, 7, 7, 6, 6, 6, 6};
    sheet.SetArray(Id("_SheetPlain"), kShaderPropVector, four, 4);
    const int32_t bufferID = 31;
    sheet.SetArray(Id("_SheetBuffer"), kShaderPropBuffer, &bufferID, 1);

    dynamic_array<uint8_t> block(kMemTest);
    WriteSheetParameterValues(params, sheet, block);
    BlockReader reader(block);
    EXPECT_EQ(reader.Word(), (2u << 16) | 1u) << "the array: min(2 stored, 3 declared)";
    EXPECT_EQ(reader.Floats(8), (std::vector<float>(two, two + 8)));
    EXPECT_EQ(reader.Word(), (1u << 16) | 2u) << "not an array: one element of the four";
    EXPECT_EQ(reader.Floats(4), (std::vector<float>{9, 9, 9, 9}));
    EXPECT_EQ(reader.Word(), 0xFFFFu);
    EXPECT_EQ(reader.Word(), 0xFFFFu) << "instancing flag 2: the lone end word";
    EXPECT_EQ(reader.Word(), 0u) << "no texture: a count of 0, so the buffer record is not read as bindings";
    // Buffer parameter 0 has no value in the sheet and leaves no record. The number in the record
    // tells the reader which one was written.
    EXPECT_EQ(reader.Word(), 1u) << "the named buffer's record";
    EXPECT_EQ(reader.Word(), 31u);
    EXPECT_EQ(reader.Word(), 0xFFFFFFFFu);
    EXPECT_TRUE(reader.AtEnd());
}

TEST_F(GpuProgramParams, SheetTexturesNeedAMatchingDimension)
{
    GpuProgramParameters params;
    params.AddTextureParam("_Sheet2D", 0, -1, 2, nullptr);
    params.AddTextureParam("_SheetCube", 1, -1, 4, nullptr);
    // Declared dimension 1 accepts a texture of any dimension here: the sheet supplies one of
    // dimension 3 and it is bound.
    params.AddTextureParam("_SheetAny", 2, 3, 1, nullptr);
    params.AddTextureParam("_SheetMissing", 3, -1, 2, nullptr);
    params.Finalize();

    ShaderPropertySheet sheet(kMemTest);
    auto setTexture = [&](const char* name, int32_t id, int32_t dimension) {
        const TexturePropertyValue value = {id, dimension, 1, 0, -1, -1, -1, -1};
        sheet.SetArray(Id(name), kShaderPropTexture, &value, 1);
    };
    setTexture("_Sheet2D", 11, 2);
    setTexture("_SheetCube", 12, 2);  // a 2D texture where a cube map is read
    setTexture("_SheetAny", 13, 3);

    dynamic_array<uint8_t> block(kMemTest);
    WriteSheetParameterValues(params, sheet, block);
    BlockReader reader(block);
    EXPECT_EQ(reader.Word(), 0xFFFFu);
    // Counts the accepted textures, not the four declared: the cube map parameter got a texture of
    // dimension 2 and _SheetMissing has none.
    EXPECT_EQ(reader.Word(), 2u) << "texture count";
    EXPECT_EQ(reader.Word(), 0u);
    // This is the sampler field holding -1, which has the same bits as the block's end word. A
    // reader must therefore go by the texture count and not search for the end word.
    EXPECT_EQ(reader.Word(), 0xFFFFFFFFu);
    EXPECT_EQ(reader.Word(), 11u);
    EXPECT_EQ(reader.Word(), 2u);
    EXPECT_EQ(reader.Word(), 3u);
    EXPECT_EQ(reader.Word(), 13u);
    EXPECT_EQ(reader.Word(), 0xFFFFFFFFu);
    EXPECT_TRUE(reader.AtEnd());
}

// [SECTION] Helpers
TEST(GpuProgramParamHelpers, ArrayUniformNames)
{
    struct Case
    {
        const char* name;
        int arraySize;
        bool array;
        bool endsInZero;
    };
    // A name is an array when it ends in [0] with something before the bracket, or when its size
    // is above 1. So "[0]" alone is not one, "ab" is one at size 2, and "_Lights[1]" of size 1 is
    // not.
    const Case cases[] = {
        {"x[0]", 1, true, true}, {"ab", 1, false, false}, {"ab", 2, true, false}, {"[0]", 1, false, false},
        {"_Lights[0]", 8, true, true}, {"_Lights[1]", 1, false, false},
    };
    for (const Case& c : cases)
    {
        // Starts as the opposite of the expected answer, so the function has to write its result
        // in each case, including when it returns false.
        bool endsInZero = !c.endsInZero;
        EXPECT_EQ(IsArrayUniformName(c.name, (int)strlen(c.name), c.arraySize, endsInZero), c.array) << c.name;
        EXPECT_EQ(endsInZero, c.endsInZero) << c.name;
    }
}

TEST_F(GpuProgramParams, UniformValueCacheLaysOutEveryParameterAsNaN)
{
    GpuProgramParameters params;
    params.AddVectorParam("_CacheS", 0, 0, kGpuParamFloat, 1, -1, nullptr);
    params.AddVectorParam("_CacheV", 1, 3, kGpuParamFloat, 3, -1, nullptr);
    const int buffer = params.AddConstantBuffer(1, 64, 0, 0);
    params.AddMatrixParam("_CacheM", 0, 0, kGpuParamFloat, 4, 4, buffer, kGpuParamMatrix, nullptr);
    params.Finalize();
    UniformValueCache cache(kMemTest);
    // Leftover values from an earlier layout; the build has to replace them and not append, or 29
    // values would remain.
    cache.m_Values.resize(3, 0u);
    BuildUniformValueCache(cache, params);
    // Offsets count 32-bit values: the scalar takes 1 and the array 3 elements x 3 components = 9,
    // so the matrix in the constant buffer starts at 10 and ends at 26. Unlike in a block,
    // three-component vectors are not padded to four.
    EXPECT_EQ(std::vector<int32_t>(cache.m_ValueOffsets.begin(), cache.m_ValueOffsets.end()),
              (std::vector<int32_t>{0, 1, 10}));
    ASSERT_EQ(cache.m_Values.size(), 26u);
    // Compared as integers because a NaN is unequal to itself as a float. That same property makes
    // it a good start value: no uniform value compares equal to it.
    for (uint32_t value : cache.m_Values)
        EXPECT_EQ(value, 0x7FC00000u);
}

TEST(GpuProgramParamHelpers, TexturesFromABlockBindOnTheStage)
{
    RecordingGfxDevice device;
    const uint32_t none[] = {0, 0xFFFFFFFFu};
    const uint8_t* noneStart = reinterpret_cast<const uint8_t*>(none);
    // The result points past the count word. The end word is left for the caller, since buffer
    // records may stand between the textures and it.
    EXPECT_EQ(SetTexturesFromBlock(noneStart, device, 2), noneStart + 4);
    EXPECT_EQ(device.CountCalls("SetTextures"), 0);

    // A count of 2, then two records of unit, sampler and texture id, then the end word. The
    // function consumes 4 + 2 x 12 = 28 bytes.
    const int32_t two[] = {2, 0, -1, 41, 3, 1, 42, -1};
    const uint8_t* twoStart = reinterpret_cast<const uint8_t*>(two);
    EXPECT_EQ(SetTexturesFromBlock(twoStart, device, 2), twoStart + 4 + 24);
    ASSERT_EQ(device.CountCalls("SetTextures"), 1);
    // Both bindings go to the device in one call, in block order.
    EXPECT_EQ(device.GetLog().back(), "SetTextures(2, 2, (0,-1,41), (3,1,42))");
}

TEST(GpuProgramParamHelpers, InsertSortedUniqueKeepsOneOfEach)
{
    dynamic_array<int32_t> values(kMemTest);
    // The second 5 and the second 1 find their value present and change nothing. -1 goes to the
    // front, so the order is that of signed numbers.
    for (int32_t v : {5, 1, 9, 5, -1, 1})
        InsertSortedUnique(values, v);
    EXPECT_EQ(std::vector<int32_t>(values.begin(), values.end()), (std::vector<int32_t>{-1, 1, 5, 9}));
}

}  // namespace gpu_program_parameters_tests
