// Texture formats, storage, sampling and deletion; uploads on Mesa.
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles/TextureFormatsGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesTestSupport.h"

namespace textures_gles_tests
{

using namespace gles_test;
using Calls = std::vector<std::string>;

namespace
{
    // Gives each test a wrapper initialised for ES 3.0 on the recording GL, with its state reset
    // and an empty call list, so that a test can compare the complete list of calls from its first
    // step.
    class TexturesGLESTest : public RecordedGLTest
    {
    protected:
        void SetUp() override
        {
            RecordedGLTest::SetUp();
            InitAt(kGLContextLevelES30);
            wrapper.ResetState();
            // Comes last, since initialising and resetting make GL calls of their own.
            RecordingGLES::ClearCalls();
        }
    };

    // One row of the mip table: the levels asked for, the edge length of the square level 0, and
    // the number of levels that storage is expected to get.
    struct MipCase
    {
        const char* what;
        int row;
        uint32_t target;
        int mips, size, expected;
    };
    class TextureMipTest : public TexturesGLESTest, public ::testing::WithParamInterface<MipCase>
    {
    };
}

TEST_P(TextureMipTest, AllocatesDownToTheFormatsMinimum)
{
    const MipCase& c = GetParam();
    uint32_t name = wrapper.GenTexture();
    // The return value is the number of levels really allocated, which may be smaller than the
    // number asked for.
    EXPECT_EQ(wrapper.AllocateTextureStorage(name, c.target, c.row, c.mips, c.size, c.size, 1), c.expected) << c.what;
    const Calls storage = RecordingGLES::CallsStartingWith("glTexStorage2D");
    ASSERT_EQ(storage.size(), 1u);
    char maxLevel[64];
    // The max level is an index from 0, so 8 allocated levels give 7. Without it the sampler would
    // count on levels that were never allocated.
    snprintf(maxLevel, sizeof(maxLevel), "glTexParameteri(0x%X, 0x813D, %d)", c.target, c.expected - 1);
    EXPECT_NE(RecordingGLES::Find(maxLevel), -1)
        << "the max level follows the allocated count";
}

// The minimum shortens the count that was asked for. ETC2 stops at 4, two halvings above 1, so 10
// levels become 8 (512 down to 4); PVRTC at 8 loses three, 9 to 6, and at 16 four, 9 to 5. The
// last case shows the size plays no part: 2 levels of a 64 pixel texture less two would be 0, and
// the result is held at 1.
INSTANTIATE_TEST_SUITE_P(
    Rows, TextureMipTest,
    ::testing::Values(MipCase{"ETC2 stops at 4 pixels", TextureFormatRow(34, false), GL_TEXTURE_2D, 10, 512, 8},
                      MipCase{"DXT5 goes down to 1", TextureFormatRow(12, false), GL_TEXTURE_2D, 10, 512, 10},
                      MipCase{"PVRTC 4 bpp 2D stops at 8", TextureFormatRow(32, false), GL_TEXTURE_2D, 9, 256, 6},
                      MipCase{"PVRTC 4 bpp cube stops at 16", TextureFormatRow(32, false), GL_TEXTURE_CUBE_MAP, 9, 256, 5},
                      MipCase{"PVRTC 2 bpp stops at 16", TextureFormatRow(30, false), GL_TEXTURE_2D, 9, 256, 5},
                      MipCase{"one mip", TextureFormatRow(4, false), GL_TEXTURE_2D, 1, 64, 1},
                      MipCase{"fewer mips than the minimum", TextureFormatRow(34, false), GL_TEXTURE_2D, 2, 64, 1}));

TEST_F(TexturesGLESTest, ImmutableTexturesAreNotAllocatedAgain)
{
    // Makes the texture report immutable storage. GL refuses a second glTexStorage call on such a
    // texture, so the wrapper must skip it and still return the count asked for.
    RecordingGLES::SetInteger(GL_TEXTURE_IMMUTABLE_FORMAT, 1);
    uint32_t name = wrapper.GenTexture();
    EXPECT_EQ(wrapper.AllocateTextureStorage(name, GL_TEXTURE_2D, 3, 10, 512, 512, 1), 10);
    EXPECT_TRUE(RecordingGLES::CallsStartingWith("glTexStorage").empty());
    // Asking for the parameter needs the texture bound, so the previous binding has to come back
    // afterwards.
    EXPECT_EQ(wrapper.GetBoundTexture(0), 0u) << "the previous binding is restored";
}

// Covers both outcomes on one wrapper: first a size that is refused, then one that is accepted
// after the extension has been scripted.
TEST_F(TexturesGLESTest, SparseTexturesMustBeTileMultiples)
{
    RecordingGLES::SetInteger(GL_VIRTUAL_PAGE_SIZE_X_EXT, 256);
    RecordingGLES::SetInteger(GL_VIRTUAL_PAGE_SIZE_Y_EXT, 256);
    int tileWidth = 0, tileHeight = 0, tail = -1;
    LogCapture log;
    // 1000 is no multiple of 256 (3 * 256 = 768, 4 * 256 = 1024). The refusal comes before any
    // storage is allocated, yet the tile size is still written for the caller.
    EXPECT_FALSE(wrapper.CreateSparseTexture(GL_TEXTURE_2D, 3, 1, 1000, 1000, &tileWidth, &tileHeight, &tail));
    EXPECT_EQ(log.messages, (Calls{"Sparse textures on OpenGL must be multiple of tile size. Tile size for this format "
                                   "is 256x256; trying to create texture of size 1000x1000"}));
    EXPECT_TRUE(RecordingGLES::CallsStartingWith("glTexStorage2D").empty());
    EXPECT_EQ(tileWidth, 256);

    RecordingGLES::SetInteger(GL_NUM_SPARSE_LEVELS_EXT, 3);
    RecordingGLES::SetAvailable("glTexPageCommitmentEXT");
    RecordingGLES::SetExtensions("GL_EXT_sparse_texture");
    // The new entry point is only found when the table is loaded again.
    wrapper.LoadEntryPoints(kGLContextLevelES30);
    RecordingGLES::ClearCalls();
    EXPECT_TRUE(wrapper.CreateSparseTexture(GL_TEXTURE_2D, 3, 5, 1024, 512, &tileWidth, &tileHeight, &tail));
    // Three sparse levels are 0 to 2, so the tail starts at level 3.
    EXPECT_EQ(tail, 3);
    // The tail is committed whole at creation: level 3 of 1024 x 512 is 128 x 64, smaller than a
    // 256 x 256 tile. One call is made although level 4 lies in the tail too.
    EXPECT_EQ(RecordingGLES::CallsStartingWith("glTexPageCommitmentEXT"),
              (Calls{"glTexPageCommitmentEXT(0xDE1, 3, 0, 0, 0, 128, 64, 1, 1)"}));
}

TEST_F(TexturesGLESTest, DeletingABoundTextureRebindsZeroAndKeepsTheActiveUnit)
{
    // The same name sits on two units under different targets, so the deletion has to visit both,
    // each with its own target.
    wrapper.BindTextureOnUnit(0, 5, GL_TEXTURE_2D);
    wrapper.BindTextureOnUnit(3, 5, GL_TEXTURE_CUBE_MAP);
    wrapper.ActiveTexture(1);
    RecordingGLES::ClearCalls();
    uint32_t name = 5;
    wrapper.DeleteTexture(name);
    // The order matters: each unit is selected and its target set to 0, then unit 1 becomes active
    // again, and only then is the name deleted. Units count up from 0x84C0, so unit 3 is 0x84C3.
    EXPECT_EQ(RecordingGLES::Calls(),
              (Calls{"glActiveTexture(0x84C0)", "glBindTexture(0xDE1, 0)", "glActiveTexture(0x84C3)",
                     "glBindTexture(0x8513, 0)", "glActiveTexture(0x84C1)", "glDeleteTextures(1, ptr)"}));
    // The name is taken by reference and overwritten, so the caller cannot go on using a deleted
    // texture.
    EXPECT_EQ(name, kGLInvalidName);
    EXPECT_EQ(wrapper.GetActiveUnit(), 1u);
}

TEST_F(TexturesGLESTest, CompareModeTwoLeavesTheCompareState)
{
    Caps().hasShadowSamplers = true;
    // Compare mode 2 means leave it alone: no compare mode may be written, even though shadow
    // samplers are available.
    wrapper.SetTextureSampling(GL_TEXTURE_2D, 1, 1, 0, true, 2, 0, 0);
    EXPECT_EQ(RecordingGLES::Find("glTexParameteri(0xDE1, 0x884C"), -1);
    wrapper.SetTextureSampling(GL_TEXTURE_2D, 1, 1, 0, true, 0, 0, 0);
    // The shortened prefix matches both the compare mode and the compare function. The values
    // print in decimal because the parameter is signed.
    EXPECT_EQ(RecordingGLES::CallsStartingWith("glTexParameteri(0xDE1, 0x884"),
              (Calls{"glTexParameteri(0xDE1, 0x884C, 34894)", "glTexParameteri(0xDE1, 0x884D, 515)"}));
    RecordingGLES::ClearCalls();
    // Without shadow samplers even mode 0, which wrote both parameters above, leaves them alone,
    // while the filter is still set.
    Caps().hasShadowSamplers = false;
    wrapper.SetTextureSampling(GL_TEXTURE_2D, 2, 0, 0, true, 0, 0, 0);
    EXPECT_EQ(RecordingGLES::Find("glTexParameteri(0xDE1, 0x884C"), -1) << "no shadow samplers: compare is left";
    EXPECT_NE(RecordingGLES::Find("glTexParameteri(0xDE1, 0x2801, 9987)"), -1) << "trilinear";
}

TEST(TextureFormatRows, SRGBTwinsAndReverseLookup)
{
    // Format 4 has a row for each colour space, 4 for sRGB and 3 for linear, so a format number is
    // not a row number.
    EXPECT_EQ(TextureFormatRow(4, true), 4);
    EXPECT_EQ(TextureFormatRow(4, false), 3);
    EXPECT_EQ(TextureFormatRow(12, true), 44);
    EXPECT_EQ(TextureFormatRow(26, true), 45) << "no sRGB twin";
    // The lookups differ in what they return for unknown input: a texture format out of range
    // gives row 0, a render format without a GL format gives -1, and an unknown internal format
    // gives row 3. Only the -1 can be told from a real row.
    EXPECT_EQ(TextureFormatRow(99, false), 0);
    EXPECT_EQ(RenderTextureFormatRow(21, false), -1);
    EXPECT_EQ(RenderTextureFormatRow(0, true), 4);
    EXPECT_EQ(RowFromInternalFormat(GL_RGBA32F), 27);
    EXPECT_EQ(RowFromInternalFormat(GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12_KHR), 83);
    EXPECT_EQ(RowFromInternalFormat(0x1234), 3);
    EXPECT_EQ(DepthFormatRow(2), 36);
}

TEST(TextureFormatRows, CompressedFamiliesCanBeKeptOffImmutableStorage)
{
    struct Case
    {
        const char* name;
        bool s3tc, etc2;
    };
    for (const Case& c : {Case{"neither", false, false}, Case{"S3TC", true, false}, Case{"ETC2 and EAC", false, true}})
    {
        SCOPED_TRACE(c.name);
        GraphicsCaps caps;
        // Storage and sRGB are switched on in every case, so only the two family switches can take
        // the storage flag away.
        caps.gl.hasTextureStorage = true;
        caps.hasSRGBReadWrite = true;
        caps.gl.s3tcWithoutTextureStorage = c.s3tc;
        caps.gl.etc2WithoutTextureStorage = c.etc2;
        FormatRowGLES rows[kFormatRowCount];
        BuildFormatRowsGLES(rows, caps, kGLContextLevelES30);
        auto storage = [&rows](int row) { return (rows[row].flags & kFormatFlagStorage) != 0; };
        // Both ranges include their ends. The rows checked last, 38, 45, 61 and 72, lie just
        // outside them and would show a range that is one too wide.
        for (int row = 39; row <= 44; ++row)
            EXPECT_EQ(storage(row), !c.s3tc) << row;
        for (int row = 62; row <= 71; ++row)  // ETC2, then EAC
        {
            EXPECT_EQ(storage(row), !c.etc2) << row;
            // The 4 pixel minimum belongs to the format and stays set whether or not immutable
            // storage is used.
            EXPECT_NE(rows[row].flags & kFormatFlagMinimumMip4, 0u) << row;
        }
        // Neither switch reaches the rows without its note.
        for (int row : {3, 38, 45, 60, 61, 72})
            EXPECT_TRUE(storage(row)) << row;
    }
}

TEST_F(TexturesGLESTest, RenderTextureFormat25ReportsTheProbeOf19)
{
    // The casts give both enumerators one type, which the braced list needs. The failing status
    // comes second, so an answer left over from the first round would be noticed.
    for (uint32_t status : {(uint32_t)GL_FRAMEBUFFER_COMPLETE, (uint32_t)GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT})
    {
        RecordingGLES::SetFramebufferStatus(status);
        InitRenderTextureFormatSupportGLES(wrapper, Caps());
        const bool complete = status == GL_FRAMEBUFFER_COMPLETE;
        EXPECT_EQ(Caps().supportsRenderTextureFormat[19], complete);
        // Format 25 has to follow the result of 19 in both rounds, whereas 16 and 3 below stay
        // supported even when the framebuffer is incomplete.
        EXPECT_EQ(Caps().supportsRenderTextureFormat[25], complete);
        EXPECT_TRUE(Caps().supportsRenderTextureFormat[16]) << "RG without a probe";
        EXPECT_TRUE(Caps().supportsRenderTextureFormat[3]) << "ES 3 compares depth: shadow maps need no probe";
    }
    RecordingGLES::ClearCalls();
    // Render format 21 has no row, so the probe must give up before it creates any GL object.
    EXPECT_FALSE(ProbeRenderTextureFormatGLES(wrapper, Caps(), 21)) << "row -1: no GL format";
    EXPECT_TRUE(RecordingGLES::Calls().empty());
}

// Uploads on Mesa at level 2.
class TextureUploadMesa : public ::testing::TestWithParam<int>
{
};

TEST_P(TextureUploadMesa, UploadsWithoutError)
{
    if (RealContext() == nullptr)
        GTEST_SKIP() << "no EGL context on this machine";
    // Drops caps left by an earlier test, so Init fills them from the real context.
    ReleaseGraphicsCaps();
    GLWrapperGLES wrapper;
    uint32_t level = kGLContextLevelES30;
    {
        // Swallows what Init logs. The capture ends with this block, and the one below then holds
        // only messages from the upload.
        LogCapture quiet;
        wrapper.Init(level);
    }
    wrapper.ResetState();
    LogCapture log;
    // Starts from an empty error state, so an error found at the end belongs to the calls in
    // between.
    ASSERT_TRUE(wrapper.CheckErrors(nullptr, "", 0));
    const int row = GetParam();
    // 256 bytes are enough for the largest texel used: row 27 is GL_RGBA32F, 4 * 4 texels of 16
    // bytes. The same size is passed for the smaller formats.
    uint8_t pixels[4 * 4 * 16] = {};
    uint32_t texture = wrapper.CreateTexture(GL_TEXTURE_2D, row, 1, 4, 4, 1);
    wrapper.UploadTextureImage(texture, GL_TEXTURE_2D, 0, row, 0, 4, 4, 1, sizeof(pixels), pixels);
    wrapper.SetTextureSampling(GL_TEXTURE_2D, 0, 1, 0, false, 1, 0, 0);
    EXPECT_TRUE(wrapper.CheckErrors(nullptr, "", 0)) << "row " << row << ": " << (log.messages.empty() ? "" : log.messages[0]);
    EXPECT_TRUE(GetGraphicsCaps().supportsRenderTextureFormat[0]);
    wrapper.DeleteTexture(texture);
    // The wrapper is a local, so the global pointer to it must be cleared before it goes out of
    // scope.
    SetActiveGLWrapper(nullptr);
    ReleaseGraphicsCaps();
}

// These are rows of the format table, not texture format numbers. Row 36 is the one
// DepthFormatRow(2) returns, so depth is covered as well.
INSTANTIATE_TEST_SUITE_P(Rows, TextureUploadMesa, ::testing::Values(3, 12, 22, 27, 35, 36));

TEST_F(TexturesGLESTest, CopiesEveryElementAndMipWithHalvedExtents)
{
    // Without copy support the function returns before making any call.
    g_GraphicsCapsGL->hasCopyImage = false;
    wrapper.CopyTextureImage(1, GL_TEXTURE_2D, 2, GL_TEXTURE_2D, 0, 0, 0, 0, 0, 0, 0, 0, 8, 4, 1, 1, 1);
    EXPECT_TRUE(RecordingGLES::Calls().empty());
    g_GraphicsCapsGL->hasCopyImage = true;
    // Copies 2 elements of 3 mips, from level 1 and layer 3 of texture 1 to level 0 and layer 0 of
    // texture 2. Elements are the outer loop, and both levels rise together while the extent
    // halves: 8 x 4, 4 x 2, 2 x 1. Each new element starts again at the full extent and moves both
    // layers on by one.
    wrapper.CopyTextureImage(1, GL_TEXTURE_2D_ARRAY, 2, GL_TEXTURE_2D_ARRAY, 1, 0, 3, 0, 0, 0, 0, 0, 8, 4, 1, 2, 3);
    EXPECT_EQ(RecordingGLES::Calls(),
              (Calls{"glCopyImageSubData(1, 0x8C1A, 1, 0, 0, 3, 2, 0x8C1A, 0, 0, 0, 0, 8, 4, 1)",
                     "glCopyImageSubData(1, 0x8C1A, 2, 0, 0, 3, 2, 0x8C1A, 1, 0, 0, 0, 4, 2, 1)",
                     "glCopyImageSubData(1, 0x8C1A, 3, 0, 0, 3, 2, 0x8C1A, 2, 0, 0, 0, 2, 1, 1)",
                     "glCopyImageSubData(1, 0x8C1A, 1, 0, 0, 4, 2, 0x8C1A, 0, 0, 0, 1, 8, 4, 1)",
                     "glCopyImageSubData(1, 0x8C1A, 2, 0, 0, 4, 2, 0x8C1A, 1, 0, 0, 1, 4, 2, 1)",
                     "glCopyImageSubData(1, 0x8C1A, 3, 0, 0, 4, 2, 0x8C1A, 2, 0, 0, 1, 2, 1, 1)"}));
}

// Labels on Mesa's KHR debug entries.
TEST(DebugLabelsMesa, ALabelReadsBack)
{
    if (RealContext() == nullptr)
        GTEST_SKIP() << "no EGL context on this machine";
    ReleaseGraphicsCaps();
    GLWrapperGLES wrapper;
    uint32_t level = kGLContextLevelES30;
    {
        LogCapture quiet;
        wrapper.Init(level);
    }
    wrapper.ResetState();
    ASSERT_TRUE(wrapper.CheckErrors(nullptr, "", 0));
    // Fatal, because without debug output there are no KHR entries to carry the label.
    ASSERT_TRUE(g_GraphicsCapsGL->hasDebugOutput);
    g_GraphicsCapsGL->hasDebugLabel = true;  // the KHR entries carry labels where the EXT one is absent
    uint32_t texture = wrapper.CreateTexture(GL_TEXTURE_2D, 3, 1, 4, 4, 1);
    // The kind is passed as an index, not as a GL enum, and must be the same when the label is
    // read back.
    wrapper.SetObjectLabel(7, texture, "Splash");
    char text[32] = {};
    int32_t length = 0;
    wrapper.GetObjectLabel(7, texture, sizeof(text), &length, text);
    EXPECT_STREQ(text, "Splash");
    // The length leaves out the terminating zero: "Splash" has 6 characters.
    EXPECT_EQ(length, 6);
    EXPECT_TRUE(wrapper.CheckErrors(nullptr, "", 0));
    wrapper.DeleteTexture(texture);
    SetActiveGLWrapper(nullptr);
    ReleaseGraphicsCaps();
}

}  // namespace textures_gles_tests
