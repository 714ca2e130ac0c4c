// The decode material and its pass table over shaders the authoring kit writes: the seven
// entries by name in any case and the four empty ones, a shader without one pass, a missing
// shader, blits through empty entries, and loading again after an unload.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Video/Decode/VideoDecodePasses.h"
#include "Tools/ShaderAuthoring/Builtin/BuiltinShaders.h"
#include "Tools/ShaderAuthoring/ShaderAuthoring.h"

namespace video_decode_passes_tests
{
using serializetest::LogCapture;

// Runs the pass lookup on a null device with a script mapper of its own. A test adds a shader or
// leaves it out, and the first use of the pass table then loads it. That table is shared by the
// whole process, so it is unloaded on both sides of a test.
class VideoDecodePassesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The device comes first because the shaders and materials made later need one to be set.
        SetGfxDevice(&m_Device);
        m_Saved = GetGameManagerIfExists(kScriptMapperSlot);
        m_Mapper = MORVA_NEW(ScriptMapper, kMemShader)(kMemShader, kCreateObjectDefault);
        m_Mapper->AssignNewInstanceID();
        SetGameManager(kScriptMapperSlot, m_Mapper);
        UnloadVideoDecodeResources();
    }
    void TearDown() override
    {
        // Releases the material while its shader, the mapper and the device still exist.
        UnloadVideoDecodeResources();
        // The slot gets its former manager back before the mapper is deleted, so it never names a
        // destroyed object.
        SetGameManager(kScriptMapperSlot, m_Saved);
        DeleteObjectInternal(m_Mapper);
        // Goes backwards through the created objects and looks each one up by ID, because one that
        // is already gone yields null and is passed over.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* o = Object::IDToPointer(*it))
                DeleteObjectInternal(o);
        SetGfxDevice(nullptr);
    }
    // A shader named "Hidden/VideoDecode" with passes of these names, each with a placeholder
    // program (only the names are looked at).
    void AddNamedPasses(const std::vector<const char*>& names)
    {
        static const char kCode[] = "void main() {}\n";
        // The length is one less than the array's size, which leaves out the string's terminating
        // zero.
        const std::vector<uint8_t> code(kCode, kCode + sizeof(kCode) - 1);
        shaderkit::ShaderBuilder builder(kVideoDecodeShaderName);
        builder.SubShader();
        // A pass's index is its place in this list, so the caller's order decides the numbers that
        // the table must find.
        for (const char* name : names)
        {
            builder.Pass(name);
            builder.Variant(kProgramVertex, shaderkit::VariantSpec{{}, 3, kES3ProgramType, code});
            builder.Variant(kProgramFragment, shaderkit::VariantSpec{{}, 3, kES3ProgramType, {}});
        }
        builder.Platform(kES3Platform);
        Add(shaderkit::ReadBackShader(builder.Build()));
    }
    enum { kES3ProgramType = 4, kES3Platform = 9 };
    void Add(Shader* shader)
    {
        ASSERT_NE(shader, nullptr);
        // Recorded before the shader is registered, so TearDown can find it again by ID.
        m_Objects.push_back(shader->GetInstanceID());
        m_Mapper->GetShaders().Add(PPtr<Shader>(shader), kVideoDecodeShaderName);
    }

    GfxDeviceNull m_Device;
    ScriptMapper* m_Mapper = nullptr;
    GameManager* m_Saved = nullptr;
    std::vector<InstanceID> m_Objects;
};

TEST_F(VideoDecodePassesTest, TheBuiltInShaderFillsTheSevenEntriesInOrderAndTheCompositeEntry)
{
    Add(shaderkit::ReadBackShader(shaderkit::BuildBuiltinShader(shaderkit::kBuiltinVideoDecode)));
    // Starts after the shader is built, so only messages from loading the table are counted.
    LogCapture log;
    LoadVideoDecodeResources();
    EXPECT_TRUE(log.entries.empty());
    for (int entry = 0; entry < kVideoDecodePassTableSize; ++entry)
    {
        SCOPED_TRACE(entry);
        const VideoDecodePass& pass = GetVideoDecodePass(entry);
        // The seven named entries sit at the same index as their pass and share one material. The
        // entries after them are spare: pass -1, no material, and a blit through one reports
        // false.
        if (entry < kVideoDecodeNamedPassCount)
        {
            EXPECT_EQ(pass.pass, entry);
            EXPECT_EQ(pass.material, GetVideoDecodeMaterial()->material);
        }
        else
        {
            EXPECT_EQ(pass.pass, -1);
            EXPECT_EQ(pass.material, nullptr);
            EXPECT_FALSE(BlitVideoDecodePassSingle(entry, nullptr, nullptr, Vector2f(1, 1), Vector2f(0, 0)));
        }
    }
    // The composite pass follows the seven decode passes in the shader, which gives it index 7.
    EXPECT_EQ(GetVideoCompositePass().pass, kVideoDecodeNamedPassCount);
    EXPECT_TRUE(IsVideoDecodeMaterialAvailable());
    EXPECT_NE(GetVideoDecodeMaterial()->shaderID, 0);
    EXPECT_EQ(GetVideoDecodeMaterial()->material->GetHideFlags(), 61);
}

TEST_F(VideoDecodePassesTest, NamesMatchInAnyCaseAndAMissingPassLeavesOnlyItsEntryEmpty)
{
    // YCbCrA_TO_RGBA is left out, so the passes after it move down by one: the first flip pass is
    // at 2 and the composite at 6. Entries filled by position and not by name would fail here.
    AddNamedPasses({"ycbcr_to_rgb1", "YCBCRA_TO_RGBAFULL", "Flip_RGBA_To_RGBA", "flip_rgbasplit_to_rgba",
                    "Flip_SemiPlanarYCbCr_To_RGB1", "Flip_SemiPlanarYCbCrA_To_RGBA", "composite_rgba_to_rgba"});
    // Must exist before the first GetVideoDecodePass call, because that call loads the table and
    // logs the missing pass.
    LogCapture log;
    EXPECT_EQ(GetVideoDecodePass(kVideoDecodeYCbCrToRGB1).pass, 0);
    EXPECT_EQ(GetVideoDecodePass(kVideoDecodeYCbCrAToRGBAFull).pass, 1);
    EXPECT_EQ(GetVideoDecodePass(kVideoDecodeYCbCrAToRGBA).pass, -1);
    EXPECT_EQ(GetVideoDecodePass(kVideoDecodeYCbCrAToRGBA).material, nullptr);
    EXPECT_EQ(GetVideoDecodePass(kVideoDecodeFlipRGBAToRGBA).pass, 2);
    EXPECT_EQ(GetVideoDecodePass(kVideoDecodeFlipSemiPlanarAToRGBA).pass, 5);
    EXPECT_EQ(GetVideoCompositePass().pass, 6);
    EXPECT_EQ(log.Count("Could not find video decode shader pass YCbCrA_TO_RGBA in shader Hidden/VideoDecode"), 1);
    EXPECT_EQ(log.CountStartingWith("Could not find"), 1) << "later calls only index";
    EXPECT_FALSE(BlitVideoDecodePassSingle(kVideoDecodeYCbCrAToRGBA, nullptr, nullptr, Vector2f(1, 1), Vector2f(0, 0)));
}

TEST_F(VideoDecodePassesTest, WithoutTheShaderEveryEntryIsEmptyAndNothingIsDrawn)
{
    LogCapture log;
    // No shader was added, so this first use attempts the load and logs the failures counted
    // below.
    EXPECT_FALSE(IsVideoDecodeMaterialAvailable());
    EXPECT_EQ(log.Count("Could not find material Hidden/VideoDecode"), 1);
    EXPECT_EQ(log.Count("Could not find video decode shader pass YCbCr_TO_RGB1 in shader <not found>"), 1);
    EXPECT_EQ(GetVideoDecodeMaterial()->shaderID, 0);
    EXPECT_TRUE(DrawVideoCompositeQuad(nullptr, 0, 0, 1, 1, 0, 0, 0, 1, 1, 1.0f)) << "reports true, draws nothing";
    // Nothing is checked afterwards: the call only has to return with an empty entry and null
    // arguments.
    BlitVideoDecodePass(kVideoDecodeYCbCrToRGB1, nullptr, nullptr, nullptr, nullptr);
}

TEST_F(VideoDecodePassesTest, AnUnloadDestroysTheMaterialAndTheNextUseLoadsAgain)
{
    Add(shaderkit::ReadBackShader(shaderkit::BuildBuiltinShader(shaderkit::kBuiltinVideoDecode)));
    LoadVideoDecodeResources();
    Material* first = GetVideoDecodePass(kVideoDecodeYCbCrToRGB1).material;
    ASSERT_NE(first, nullptr);
    // Kept because the pointer is invalid after the unload, while an ID can still be looked up.
    // Comparing the old and new pointers would prove little, as the new material may get the same
    // address.
    const InstanceID firstID = first->GetInstanceID();
    ASSERT_EQ(GetVideoCompositePass().material, first);
    UnloadVideoDecodeResources();
    EXPECT_EQ(Object::IDToPointer(firstID), nullptr) << "destroyed";
    // No explicit load comes before this, so asking for an entry is enough to bring the table
    // back.
    EXPECT_EQ(GetVideoDecodePass(kVideoDecodeYCbCrToRGB1).pass, 0);
    Material* second = GetVideoDecodePass(kVideoDecodeYCbCrToRGB1).material;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetVideoCompositePass().material, second) << "the composite entry names the new material, not the destroyed one";

    // The spare entries are emptied by the reset hook, the table loaded first.
    UnloadVideoDecodeResources();
    // Called straight after an unload, so the hook itself has to load the table. The named entries
    // must come out filled, and entry 7, the first spare one, empty.
    ResetSpareVideoDecodePasses();
    EXPECT_NE(GetVideoDecodePass(kVideoDecodeYCbCrToRGB1).material, nullptr);
    EXPECT_EQ(GetVideoDecodePass(7).material, nullptr);
}
}  // namespace video_decode_passes_tests
