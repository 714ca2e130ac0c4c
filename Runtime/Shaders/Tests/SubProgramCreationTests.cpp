// Making sub-programs from parsed sub-programs and blob entries: tiers, program types,
// channel bindings, parameters and constant buffers, device limits and their warnings.
#include <gtest/gtest.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Shaders/PictrixProgram.h"
#include "Runtime/Shaders/Serialize/ProgramBlob.h"
#include "Runtime/Shaders/Serialize/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/SubProgramCreation.h"
#include "Runtime/Shaders/Tests/ShaderFormTestSupport.h"

namespace sub_program_creation_tests
{

using namespace ShaderFormTest;

namespace
{
    // A null device that reports a chosen renderer, so that the renderer checks in sub-program
    // creation can be tested without graphics hardware. It also keeps the last constant buffer
    // size it was told.
    class RendererDevice : public GfxDeviceNull
    {
    public:
        explicit RendererDevice(int renderer) { m_Renderer = renderer; }
        void SetConstantBufferInfo(int, int size, const void*) override { lastBufferSize = size; }
        // -1 until a constant buffer has been announced.
        int lastBufferSize = -1;
    };

    // Holds what CreateSubProgram reads besides its arguments: the current device, the graphics
    // caps and a named shader whose platform blob a test can fill. Tests change the caps freely,
    // since the fixture saves and restores them.
    class CreationTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            SetGfxDevice(&m_Device);
            // A full copy of the global caps, taken before a test lowers limits or changes the
            // tier, and written back in TearDown.
            m_Caps = GetGraphicsCaps();
            m_Shader = MORVA_NEW(Shader, kMemShader)(kMemShader, kCreateObjectDefault);
            m_Shader->AssignNewInstanceID();
            m_Shader->SetName("Creation/Test");
        }
        void TearDown() override
        {
            DeleteObjectInternal(m_Shader);
            GetGraphicsCaps() = m_Caps;
            SetGfxDevice(nullptr);
        }
        // Owned by the test: the result, deleted at once.
        bool Creates(const SerializedSubProgram& parsed, Shader* shader)
        {
            // m_Referenced is not cleared between calls, so a test that checks its size has to do
            // so after its first creation.
            Pictrix::SubProgram* sub = CreateSubProgram(parsed, m_Referenced, shader);
            const bool made = sub != nullptr;
            if (sub != nullptr)
                MORVA_DELETE(sub, kMemShader);
            return made;
        }
        // The result belongs to m_Sub and is valid only until the next Create, which deletes it.
        // Pointers taken from it, such as the channel table, end with it.
        Pictrix::SubProgram* Create(const SerializedSubProgram& parsed)
        {
            m_Sub.reset(CreateSubProgram(parsed, m_Referenced, m_Shader));
            return m_Sub.get();
        }
        // Writes a blob in its stored layout: the number of entries, an offset and a size for
        // each, then the entries' bytes one after another.
        void SetBlob(const std::vector<std::vector<uint8_t>>& entries)
        {
            ByteBuilder b;
            b.U32((uint32_t)entries.size());
            // Offsets count from the start of the blob, so the first entry follows the table: with
            // three entries at 4 + 8 * 3 = 28.
            uint32_t offset = 4 + 8 * (uint32_t)entries.size();
            for (const std::vector<uint8_t>& e : entries)
            {
                b.U32(offset).U32((uint32_t)e.size());
                offset += (uint32_t)e.size();
            }
            for (const std::vector<uint8_t>& e : entries)
                b.bytes.insert(b.bytes.end(), e.begin(), e.end());
            dynamic_array<uint8_t>& blob = m_Shader->GetPlatformBlob();
            // The new bytes are left uninitialised because the copy below overwrites all of them.
            blob.resize_without_fill(b.bytes.size());
            memcpy(blob.data(), b.bytes.data(), b.bytes.size());
        }

        struct SubDeleter
        {
            // Sub-programs come from the engine's allocator under kMemShader, so the default
            // delete of unique_ptr must not be used on them.
            void operator()(Pictrix::SubProgram* s) const { MORVA_DELETE(s, kMemShader); }
        };
        RendererDevice m_Device{kGfxRendererOpenGLES3x};
        GraphicsCaps m_Caps;
        Shader* m_Shader = nullptr;
        dynamic_array<int32_t> m_Referenced{kMemShader};
        std::unique_ptr<Pictrix::SubProgram, SubDeleter> m_Sub;
    };

    SerializedSubProgram Plain(int type = kGpuProgramMetalVertex + 100)
    {
        SerializedSubProgram sub;
        sub.m_GpuProgramType = type;  // an unrecognised type: made on every renderer
        return sub;
    }

    // A GLSL entry (type 4) with one keyword, code "ab", source map 0, the given channel and
    // one texture binding.
    std::vector<uint8_t> Entry(uint32_t magic = kProgramBlobEntryMagic)
    {
        ByteBuilder b;
        // The program type is the word right after the magic, so it starts at byte 4; a test
        // relies on that to change the type in place. Passing another magic gives an entry that is
        // otherwise complete but is rejected.
        b.U32(magic).U32(4).U32(0).U32(0).U32(0).U32(0);
        b.U32(1).Text("SC_KEY");
        // The code's length is stored as 2, without the padding that aligns the next field.
        b.U32(2).Byte('a').Byte('b').Align();
        b.U32(0).U32(1).I32(2).I32(14);
        b.U32(1).Text("$Globals").U32(0).U32(1);
        b.Text("_ScColor").I32(0).I32(1).I32(4).I32(0).I32(0).I32(0);
        b.U32(1).Text("_ScTex").I32(0).I32(0).U32(0xFFFFFF02u);
        return b.bytes;
    }
}

TEST_F(CreationTest, TiersAboveTwoRunEverywhereAndOthersOnlyOnTheirOwn)
{
    struct Case { int tier, active; bool made; };
    // A sub-program is made when its tier is above 2 or equals the active tier. So tier 3 is made
    // on 1 and 7 on 0, while 1 on 2 is not; 0 and -1 get no special treatment.
    const Case cases[] = {{1, 2, false}, {2, 2, true}, {3, 2, true}, {3, 1, true}, {0, 1, false}, {-1, 2, false}, {7, 0, true}};
    for (const Case& c : cases)
    {
        GetGraphicsCaps().activeTier = c.active;
        SerializedSubProgram sub = Plain();
        sub.m_ShaderHardwareTier = c.tier;
        EXPECT_EQ(Creates(sub, m_Shader), c.made) << "tier " << c.tier << " on " << c.active;
    }
}

TEST_F(CreationTest, ProgramTypesTheDeviceCannotMakeAreSkipped)
{
    EXPECT_FALSE(Creates(Plain(kGpuProgramNone), m_Shader));
    EXPECT_FALSE(Creates(Plain(kGpuProgramMetalVertex), m_Shader));
    EXPECT_TRUE(CanCreateProgramType(0, m_Shader));
    RendererDevice nullDevice(kGfxRendererNone);
    SetGfxDevice(&nullDevice);
    EXPECT_TRUE(Creates(Plain(kGpuProgramMetalVertex), m_Shader)) << "the null device makes every type";
    // nullDevice is a local, so the fixture's device has to be current again before it goes out of
    // scope.
    SetGfxDevice(&m_Device);
}

TEST_F(CreationTest, ChannelsMapSourcesToAttributeSlotsAndAnEmptyMapReadsOne)
{
    SerializedSubProgram sub = Plain();
    // The attribute slot is the target less 12: target 12 gives slot 0 and 27 gives 15, while 11
    // falls below the range and leaves 0xFF. Sources must lie from 0 to 7, so 9, -1 and 200 are
    // skipped without writing to the table.
    sub.m_Channels.m_Channels = {{0, 12}, {3, 27}, {4, 11}, {9, 14}, {-1, 13}, {200, 15}};
    Pictrix::SubProgram* made = Create(sub);
    ASSERT_NE(made, nullptr);
    // The mask comes from the source map and not from the channel list: the map is empty here, so
    // the mask is 1 although sources 3 and 4 are listed too.
    EXPECT_EQ(made->GetChannelMask(), 1);
    const uint8_t* table = made->GetChannelTable();
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[3], 15);
    EXPECT_EQ(table[4], 0xFF) << "a target below the attributes";
    EXPECT_EQ(table[9], 0xFF) << "a source outside the eight channels is skipped";
    for (int i : {1, 2, 5, 6, 7})
        EXPECT_EQ(table[i], 0xFF) << i;

    // A source map that is not empty is taken over as it is, here with bits 0 and 3 set.
    sub.m_Channels.m_SourceMap = 0x9;
    EXPECT_EQ(Create(sub)->GetChannelMask(), 0x9);
}

TEST_F(CreationTest, ParametersAndBuffersGoIntoTheParameterSetAndTheReferences)
{
    SerializedSubProgram sub = Plain();
    // The order of these calls matters. Parameters added before the first AddConstantBuffer become
    // plain value parameters, while those added after it belong to that buffer.
    sub.AddVectorParam("_ScGlobal", 0, 0, 0, 4);
    sub.AddMatrixParam("_ScMatrix", 16, 0, 0, 4);
    sub.AddVectorParam("morva_LightColor", 80, 8, 0, 4);  // a built-in: no reference
    sub.AddConstantBuffer("ScBuffer", 20);
    sub.AddVectorParam("_ScInside", 0, 0, 0, 2);
    sub.AddConstantBufferBinding("ScBuffer", 3);
    sub.AddConstantBufferBinding("ScBuffer", 5);
    sub.AddTextureParam("_ScMain", 0, -1, 2);
    sub.AddBufferParam("_ScData", 1);
    Pictrix::SubProgram* made = Create(sub);
    ASSERT_NE(made, nullptr);
    const GpuProgramParameters& params = made->GetParameters();
    // _ScGlobal, _ScMatrix and the built-in light colour; _ScInside is not among them because it
    // went into ScBuffer.
    EXPECT_EQ(params.GetValueParams().size(), 3u);
    ASSERT_EQ(params.GetConstantBufferCount(), 1);
    EXPECT_EQ(params.GetConstantBuffer(0).size, 32) << "rounded up to 16";
    EXPECT_EQ(params.GetConstantBuffer(0).bindIndex, 5) << "the last binding of the name";
    EXPECT_EQ(params.GetConstantBuffer(0).instancing, 0);
    EXPECT_EQ(m_Device.lastBufferSize, 32);
    EXPECT_EQ(params.GetTextureParams().size(), 1u);
    EXPECT_EQ(params.GetBufferParams().size(), 1u);
    EXPECT_GT(params.GetValuesSize(), 0) << "finalized";
    // _ScGlobal, _ScMatrix, _ScInside, _ScMain and _ScData. Parameters inside a buffer are
    // counted, while the buffer's own name and the built-in are not.
    EXPECT_EQ(m_Referenced.size(), 5u);

    SerializedSubProgram instanced = Plain();
    instanced.AddConstantBuffer("MorvaInstancing_Props", 64);
    // The name alone marks this buffer as instanced; ScBuffer above, with an ordinary name, got 0.
    EXPECT_EQ(Create(instanced)->GetParameters().GetConstantBuffer(0).instancing, 1);
}

TEST_F(CreationTest, BuiltinBuffersOfTheWrongSizeWarnAndStillMake)
{
    threads_test::LogCapture log;
    SerializedSubProgram sub = Plain();
    // Sizes are rounded up to a multiple of 16 before they are compared and reported, so 1000
    // appears as 1008 in the warning and the 30 below as 32.
    sub.AddConstantBuffer("MorvaStereoGlobals", 1000);
    sub.AddConstantBuffer("MorvaDrawCallInfo", 16);
    sub.AddConstantBuffer("MorvaDrawCallInfo", 30);
    Pictrix::SubProgram* made = Create(sub);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(log.Contains("Expected size of MorvaStereoGlobals constant buffer is 1088, but found 1008 in shader "
                             "'Creation/Test'. Stereo rendering may not work."));
    EXPECT_TRUE(log.Contains("Expected size of MorvaDrawCallInfo constant buffer is 16, but found 32 in shader "
                             "'Creation/Test'. Stereo rendering may not work."));
    // Three buffers but two warnings: the MorvaDrawCallInfo buffer of 16 bytes has the expected
    // size and stays silent.
    EXPECT_EQ(log.Messages().size(), 2u);
    EXPECT_EQ(made->GetParameters().GetConstantBuffer(1).instancing, 0) << "the expected size: a plain buffer";
    EXPECT_EQ(made->GetParameters().GetConstantBuffer(2).instancing, 1) << "another size: kind by name";
}

TEST_F(CreationTest, TooManyTexturesDropTheVariantWithOneWarningPerShader)
{
    threads_test::LogCapture log;
    // The caps are read when a sub-program is created, so changing them here affects the next
    // Creates. One texture is allowed and the sub-program has two.
    GetGraphicsCaps().maxTexParameters = 1;
    SerializedSubProgram sub = Plain();
    sub.AddTextureParam("_ScA", 0, -1, 2);
    sub.AddTextureParam("_ScB", 1, -1, 2);
    EXPECT_FALSE(Creates(sub, m_Shader));
    EXPECT_FALSE(Creates(sub, m_Shader));
    // The second attempt fails as well but does not warn again, which keeps a shader with many
    // variants from flooding the log.
    EXPECT_EQ(log.Messages().size(), 1u);
    EXPECT_TRUE(log.Contains("Shader 'Creation/Test' uses 2 texture parameters, more than the 1 supported by the current "
                             "graphics device."));

    // The same shader has already warned about textures, yet the random write warning still
    // appears, so one limit's warning does not silence the other's.
    SerializedSubProgram writes = Plain();
    writes.AddRandomWriteParam("_ScOut", 0, 1);
    GetGraphicsCaps().maxRandomWriteTargets = 0;
    EXPECT_FALSE(Creates(writes, m_Shader));
    EXPECT_TRUE(log.Contains("Shader 'Creation/Test' uses 1 random write textures, more than the 0 supported by the "
                             "current graphics device."));
    // A count equal to the limit is accepted: one target used, one allowed.
    GetGraphicsCaps().maxRandomWriteTargets = 1;
    EXPECT_TRUE(Creates(writes, m_Shader));
}

TEST_F(CreationTest, BlobEntriesAreParsedAndBadOnesWarnedAbout)
{
    // Leaves room for the entry's one texture, so the texture limit cannot be the reason for a
    // failure here.
    GetGraphicsCaps().maxTexParameters = 8;
    // GLSL types need the device's support list: the unrecognised-type entry stands in.
    std::vector<uint8_t> good = Entry();
    // The low byte of the type word, which turns type 4 into 99.
    good[4] = 99;
    // Entry 0 is good, entry 1 is complete but has the wrong magic, and entry 2 ends after 6
    // bytes, in the middle of the type word.
    SetBlob({good, Entry(0x1234), std::vector<uint8_t>(6, 0)});
    threads_test::LogCapture log;

    SerializedSubProgram sub = Plain(0);
    sub.m_BlobIndex = 0;
    Pictrix::SubProgram* made = Create(sub);
    ASSERT_NE(made, nullptr);
    // The parsed sub-program says 0, so the 99 shows that the type was taken from the blob entry.
    EXPECT_EQ(made->GetProgramType(), 99);
    EXPECT_EQ(made->GetCode().size(), 2u);
    // The entry maps source 2 to target 14, which is slot 14 - 12 = 2.
    EXPECT_EQ(made->GetChannelTable()[2], 2);
    EXPECT_EQ(made->GetParameters().GetTextureParams()[0].sampler, -1);
    EXPECT_TRUE(log.Messages().empty());

    const char* failedLoad = "Failed to load GpuProgram from binary shader data in 'Creation/Test'.";
    for (uint32_t index : {1u, 2u})
    {
        sub.m_BlobIndex = index;
        // A blob entry that cannot be read is not fatal: a warning is logged and creation goes on
        // with what the parsed sub-program holds.
        ASSERT_NE(Create(sub), nullptr) << "made from the parsed data";
        EXPECT_TRUE(log.Contains(failedLoad)) << index;
    }
    // One past the last of the three entries. A missing entry has its own message, different from
    // that of an entry which is there but cannot be read.
    sub.m_BlobIndex = 3;
    Create(sub);
    EXPECT_TRUE(log.Contains("Failed to find expected binary shader data in 'Creation/Test'."));

    // Without a shader the message names no shader; the null device misses entries silently.
    const size_t before = log.Messages().size();
    RendererDevice nullDevice(kGfxRendererNone);
    SetGfxDevice(&nullDevice);
    EXPECT_TRUE(Creates(sub, nullptr));
    EXPECT_EQ(log.Messages().size(), before);
    // The same call without a shader now runs on the fixture's device and does warn, so the
    // silence before came from the null device and not from the missing shader.
    SetGfxDevice(&m_Device);
    EXPECT_TRUE(Creates(sub, nullptr));
    EXPECT_TRUE(log.Contains("Failed to find expected binary shader data in '<unknown shader>'."));
}

}  // namespace sub_program_creation_tests
