// The program blob: the entry table's bounds and the parse of one entry, written here by
// hand in the stored layout.
#include <gtest/gtest.h>

#include "Runtime/Shaders/Serialize/ProgramBlob.h"
#include "Runtime/Shaders/Serialize/SerializedShader.h"
#include "Runtime/Shaders/Tests/ShaderFormTestSupport.h"

namespace program_blob_tests
{

using namespace ShaderFormTest;

namespace
{
    // The kind decides where a binding ends up: 0 is a texture, 1 a constant buffer, 2 a buffer
    // and 3 a UAV; other kinds are skipped. For a texture, extra packs the sampler index above the
    // low byte and the dimension in it.
    struct Binding
    {
        const char* name;
        int32_t kind, index;
        uint32_t extra;
    };

    // An entry with two keywords, 5 code bytes, one channel, globals and one constant
    // buffer, and the given bindings.
    std::vector<uint8_t> Entry(const std::vector<Binding>& bindings, uint32_t magic = kProgramBlobEntryMagic)
    {
        ByteBuilder b;
        // The program type is the second word, so reading it takes 8 bytes; the tests use type 2.
        b.U32(magic).U32(2).U32(0).U32(0).U32(0).U32(0);
        b.U32(2).Text("PB_A").Text("PB_B");
        // Five code bytes end off a word boundary, so the padding is needed before the next
        // number.
        b.U32(5).Byte(1).Byte(2).Byte(3).Byte(4).Byte(5).Align();
        // The source map, then a count of one channel, with source 0 and target 12.
        b.U32(0x3).U32(1).I32(0).I32(12);
        b.U32(2);
        b.Text("$Globals").U32(0).U32(2);
        // Among the six numbers, the third is the dimension, the fourth tells a matrix from a
        // vector, the fifth is the array size and the last is the index.
        b.Text("_PbColor").I32(0).I32(1).I32(4).I32(0).I32(0).I32(16);
        b.Text("_PbMatrix").I32(0).I32(4).I32(4).I32(1).I32(2).I32(32);
        b.Text("PbBuffer").U32(80).U32(1);
        b.Text("_PbInside").I32(0).I32(1).I32(3).I32(0).I32(0).I32(0);
        b.U32((uint32_t)bindings.size());
        for (const Binding& binding : bindings)
            b.Text(binding.name).I32(binding.kind).I32(binding.index).U32(binding.extra);
        return b.bytes;
    }
}

TEST(ProgramBlob, AnEntryParsesIntoItsSubProgram)
{
    // 3 * 256 + 5 unpacks to sampler 3 and dimension 5. In the second binding the upper 24 bits
    // are all set, which reads as sampler -1, meaning none, with dimension 2.
    const std::vector<uint8_t> entry = Entry({{"_PbTex", 0, 1, 3 * 256 + 5},
                                              {"_PbNoSampler", 0, 2, 0xFFFFFF00u | 2},
                                              {"PbBuffer", 1, 4, 0},
                                              {"_PbSkipped", 7, 9, 0},
                                              {"_PbData", 2, 6, 0},
                                              {"_PbRW", 3, 1, 5}});
    EXPECT_EQ(GetProgramBlobEntryType(entry.data(), entry.size()), 2);
    SerializedSubProgram sub;
    ASSERT_TRUE(ParseProgramBlobEntry(entry.data(), entry.size(), sub));
    EXPECT_EQ(sub.m_GpuProgramType, 2);
    EXPECT_TRUE(sub.m_KeywordSet.IsEnabled(GetOrCreateKeyword("PB_A")));
    EXPECT_TRUE(sub.m_KeywordSet.IsEnabled(GetOrCreateKeyword("PB_B")));
    EXPECT_EQ(std::vector<uint8_t>(sub.m_Code.begin(), sub.m_Code.end()), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(sub.m_Channels.m_SourceMap, 0x3);
    ASSERT_EQ(sub.m_Channels.m_Channels.size(), 1u);
    EXPECT_EQ(sub.m_Channels.m_Channels[0].target, 12);

    // Buffer 0 holds the globals; buffer 1 is a constant buffer with its own parameter.
    ASSERT_EQ(sub.m_VectorParams.size(), 1u);
    EXPECT_EQ(sub.m_VectorParams[0].m_Name, core::string("_PbColor"));
    EXPECT_EQ(sub.m_VectorParams[0].m_Dim, 4);
    EXPECT_EQ(sub.m_VectorParams[0].m_Index, 16);
    ASSERT_EQ(sub.m_MatrixParams.size(), 1u);
    EXPECT_EQ(sub.m_MatrixParams[0].m_RowCount, 4);
    EXPECT_EQ(sub.m_MatrixParams[0].m_ArraySize, 2);
    // The globals do not show up as a constant buffer of their own.
    ASSERT_EQ(sub.m_ConstantBuffers.size(), 1u);
    EXPECT_EQ(sub.m_ConstantBuffers[0].m_Name, core::string("PbBuffer"));
    EXPECT_EQ(sub.m_ConstantBuffers[0].m_Size, 80);
    ASSERT_EQ(sub.m_ConstantBuffers[0].m_VectorParams.size(), 1u);
    EXPECT_EQ(sub.m_ConstantBuffers[0].m_VectorParams[0].m_Dim, 3);

    ASSERT_EQ(sub.m_TextureParams.size(), 2u);
    EXPECT_EQ(sub.m_TextureParams[0].m_SamplerIndex, 3);
    EXPECT_EQ(sub.m_TextureParams[0].m_Dim, 5);
    EXPECT_EQ(sub.m_TextureParams[1].m_SamplerIndex, -1);
    EXPECT_EQ(sub.m_TextureParams[1].m_Dim, 2);
    ASSERT_EQ(sub.m_ConstantBufferBindings.size(), 1u);
    EXPECT_EQ(sub.m_ConstantBufferBindings[0].m_Index, 4);
    // The kind 7 entry stood before this one, so skipping it must still consume all of its fields
    // for the rest to be read correctly.
    ASSERT_EQ(sub.m_BufferParams.size(), 1u) << "kind 7 skipped";
    EXPECT_EQ(sub.m_BufferParams[0].m_Name, core::string("_PbData"));
    ASSERT_EQ(sub.m_UAVParams.size(), 1u);
    // For a UAV, extra is taken whole as the original index, with no unpacking.
    EXPECT_EQ(sub.m_UAVParams[0].m_OriginalIndex, 5);
}

// A parse gives either a complete result or nothing; no partly filled program comes back.
TEST(ProgramBlob, AShortOrForeignOrCutEntryFailsWhole)
{
    const std::vector<uint8_t> entry = Entry({{"_PbTex", 0, 1, 0}, {"_PbTex2", 0, 2, 0}});
    std::vector<uint8_t> foreign = Entry({}, 0x12345678u);
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"under 8 bytes", std::vector<uint8_t>(entry.begin(), entry.begin() + 7)},
        {"another magic", foreign},
        {"cut inside the bindings", std::vector<uint8_t>(entry.begin(), entry.end() - 6)},
        {"cut inside the code", std::vector<uint8_t>(entry.begin(), entry.begin() + 50)},
    };
    for (const Case& c : cases)
    {
        // The two cut cases, whose names start with c, keep their header and still report type 2.
        // The short and the foreign entry report 0, so a valid type does not mean that the entry
        // parses.
        EXPECT_EQ(GetProgramBlobEntryType(c.bytes.data(), c.bytes.size()), c.bytes.size() >= 8 && c.what[0] == 'c' ? 2 : 0) << c.what;
        EXPECT_EQ(ParseProgramBlobEntry(c.bytes.data(), c.bytes.size()), nullptr) << c.what;
    }
    // This overload allocates its result and the caller owns it, so it is deleted below under the
    // same memory label.
    SerializedSubProgram* whole = ParseProgramBlobEntry(entry.data(), entry.size());
    ASSERT_NE(whole, nullptr);
    // Tier and blob index are not part of the entry, so they stay at the values of a program that
    // stands alone.
    EXPECT_EQ(whole->m_ShaderHardwareTier, 3);
    EXPECT_EQ(whole->m_BlobIndex, SerializedSubProgram::kNoBlobIndex);
    MORVA_DELETE(whole, kMemShader);
}

TEST(ProgramBlob, EntriesOutsideTheBlobAreUnreadable)
{
    ByteBuilder b;
    // The table is a count of 3 and three offset and size pairs: 4 + 3 * 8 = 28 bytes. The data
    // word starts there and the blob ends at 32, so entry 1, from 30 to 34, runs over.
    b.U32(3).U32(28).U32(4).U32(30).U32(4).U32(0xFFFFFFF0u).U32(0x20u).U32(0xA1A2A3A4u);
    ProgramBlobView view(b.bytes.data(), b.bytes.size());
    EXPECT_EQ(view.GetEntryCount(), 3u);
    const uint8_t* entry = nullptr;
    size_t size = 0;
    ASSERT_TRUE(view.GetEntry(0, entry, size));
    EXPECT_EQ(size, 4u);
    // Numbers are stored with the low byte first.
    EXPECT_EQ(entry[0], 0xA4);
    EXPECT_FALSE(view.GetEntry(1, entry, size)) << "two bytes past the end";
    // 0xFFFFFFF0 + 0x20 wraps to 0x10 in 32 bits, which would look as if it lay inside the blob.
    EXPECT_FALSE(view.GetEntry(2, entry, size)) << "an offset that wraps 32 bits";
    EXPECT_FALSE(view.GetEntry(3, entry, size));
    ByteBuilder lying;
    lying.U32(1000).U32(0);
    // A thousand entries would need a table of 8004 bytes and the blob has 8, so the count is
    // rejected and no entry can be reached.
    EXPECT_EQ(ProgramBlobView(lying.bytes.data(), lying.bytes.size()).GetEntryCount(), 0u);
}

TEST(ProgramBlob, CompactingThenRestoringKeepsEveryNameAndKeyword)
{
    SerializedPass pass;
    pass.m_ProgramMask = (1u << kProgramVertex) | (1u << kProgramFragment);
    const std::vector<uint8_t> entry = Entry({{"_PbTex", 0, 1, 0}, {"PbBuffer", 1, 0, 0}, {"_PbRW", 3, 0, 0}});
    SerializedSubProgram a, b;
    ASSERT_TRUE(ParseProgramBlobEntry(entry.data(), entry.size(), a));
    ASSERT_TRUE(ParseProgramBlobEntry(entry.data(), entry.size(), b));
    // Gives the fragment program one name that the vertex program lacks, so the shared table has
    // to grow by one when it is reached.
    b.AddBufferParam("_PbOnlyB", 3);
    pass.m_Programs[kProgramVertex].m_SubPrograms.push_back(a);
    pass.m_Programs[kProgramFragment].m_SubPrograms.push_back(b);
    pass.m_Programs[kProgramGeometry].m_SubPrograms.push_back(b);  // not in the mask

    pass.CompactNames();
    const SerializedSubProgram& va = pass.m_Programs[kProgramVertex].m_SubPrograms[0];
    const SerializedSubProgram& fb = pass.m_Programs[kProgramFragment].m_SubPrograms[0];
    // Equal names in different programs share one index, as the table belongs to the pass.
    EXPECT_EQ(va.m_VectorParams[0].m_NameIndex, fb.m_VectorParams[0].m_NameIndex);
    EXPECT_EQ(va.m_ConstantBuffers[0].m_NameIndex, va.m_ConstantBufferBindings[0].m_NameIndex) << "one name";
    // Programs outside the mask are left alone, and their names keep the unset index -1.
    EXPECT_EQ(pass.m_Programs[kProgramGeometry].m_SubPrograms[0].m_BufferParams[0].m_NameIndex, -1);
    // _PbColor _PbMatrix _PbTex _PbRW PbBuffer _PbInside PB_A PB_B, then _PbOnlyB.
    EXPECT_EQ(pass.m_NameIndices.size(), 9u);
    // The two keywords are stored as indices into the same name table as the parameters.
    EXPECT_EQ(va.m_KeywordIndices.size(), 2u);

    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteValueToMemory(pass, bytes);
    SerializedPass back;
    ASSERT_TRUE(ReadValueFromMemory(back, bytes));
    // Geometry is left out, since it was never compacted.
    for (int kind : {kProgramVertex, kProgramFragment})
    {
        const SerializedSubProgram& before = pass.m_Programs[kind].m_SubPrograms[0];
        const SerializedSubProgram& after = back.m_Programs[kind].m_SubPrograms[0];
        EXPECT_TRUE(after.m_KeywordSet == before.m_KeywordSet);
        EXPECT_EQ(after.m_VectorParams[0].m_Name, before.m_VectorParams[0].m_Name);
        EXPECT_EQ(after.m_MatrixParams[0].m_Name, before.m_MatrixParams[0].m_Name);
        EXPECT_EQ(after.m_TextureParams[0].m_Name, before.m_TextureParams[0].m_Name);
        EXPECT_EQ(after.m_UAVParams[0].m_Name, before.m_UAVParams[0].m_Name);
        EXPECT_EQ(after.m_ConstantBuffers[0].m_Name, before.m_ConstantBuffers[0].m_Name);
        EXPECT_EQ(after.m_ConstantBuffers[0].m_VectorParams[0].m_Name, core::string("_PbInside"));
        EXPECT_EQ(after.m_ConstantBufferBindings[0].m_Name, core::string("PbBuffer"));
    }
    EXPECT_EQ(back.m_Programs[kProgramFragment].m_SubPrograms[0].m_BufferParams[0].m_Name, core::string("_PbOnlyB"));
}

// The source map is not a summary of the channels: it also keeps sources whose binding was
// replaced or had no target.
TEST(ProgramBlob, BindingsReplaceTheirTargetAndAlwaysMarkTheSource)
{
    ParserBindChannels channels;
    channels.AddBinding(0, 12);
    channels.AddBinding(3, 12);
    channels.AddBinding(5, -1);
    ASSERT_EQ(channels.m_Channels.size(), 1u);
    EXPECT_EQ(channels.m_Channels[0].source, 3);
    // Sources 0, 3 and 5 give 1 + 8 + 32 = 41. Source 0 stays marked although source 3 took its
    // target, and source 5 although target -1 made no channel.
    EXPECT_EQ(channels.m_SourceMap, (1 << 0) | (1 << 3) | (1 << 5));
}

}  // namespace program_blob_tests
