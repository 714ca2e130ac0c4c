// Generation jobs on the worker: what is pushed and computed for which changes, image
// inputs in every pixel code the engine may ask for, and the special inputs linked as
// constants.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <vector>

#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/Textures/Tests/ProceduralTestSupport.h"
#include "Runtime/Textures/Texture2D.h"

namespace substance_job_tests
{

namespace
{
    using procedural_test::InputSpec;
    using procedural_test::OutputSpec;
    using procedural_test::ProceduralTest;

    // Built on the plain procedural fixture rather than the cached one, as these tests are about
    // what the engine is asked to compute.
    class SubstanceJobTest : public ProceduralTest
    {
    protected:
        ProceduralMaterial* MakeBricks(uint32_t flags = 0)
        {
            MaterialSpec spec = BricksSpec();
            spec.flags = flags;
            return MakeMaterial(MakeArchive(PackageOf({spec})), spec);
        }
        std::vector<uint8_t> UploadOf(ProceduralMaterial* material, size_t index)
        {
            return m_Device.uploads[TextureOf(material, index)->GetTextureID()].bytes;
        }
        // A running total that includes the first generation. Tests note it before they act and
        // compare differences.
        int Retrieved() { return SubstanceKitGetCallCount(kSubstanceCallGetOutputs); }
    };

    // A rebuild with no modified input, no regenerate flag and data in every output still queues a
    // job, but that job has nothing to compute or upload.
    TEST_F(SubstanceJobTest, NothingChangedAndEveryOutputHoldingDataComputesNothing)
    {
        ProceduralMaterial* material = MakeBricks();
        ASSERT_TRUE(Settle(material));
        for (const ProceduralOutputDesc& output : material->GetProceduralData().outputs)
            EXPECT_TRUE(output.hasData);
        const int retrieved = Retrieved(), uploads = m_Device.uploadCount;
        material->RebuildTextures();
        // Counted as soon as the rebuild is asked for, before it is known whether there is
        // anything to do. Even an empty job must therefore report back, or the material would seem
        // busy for good.
        EXPECT_EQ(material->GetPendingGenerations(), 1);
        ASSERT_TRUE(Drive());
        EXPECT_EQ(material->GetPendingGenerations(), 0) << "given back by the nothing-generated result";
        EXPECT_EQ(Retrieved(), retrieved);
        EXPECT_EQ(m_Device.uploadCount, uploads);
    }

    // The spec ties "tint" to the first output alone, so exactly one output is retrieved and the
    // second keeps its pixels.
    TEST_F(SubstanceJobTest, ChangedInputRecomputesWhatItAlters)
    {
        ProceduralMaterial* material = MakeBricks();
        ASSERT_TRUE(Settle(material));
        // Copies, taken before the rebuild replaces the upload.
        const std::vector<uint8_t> first = UploadOf(material, 0), second = UploadOf(material, 1);
        const int retrieved = Retrieved();
        material->SetInput("tint", SubstanceInputValue{{0.1f, 0.9f, 0.3f, 0}, kInstanceIDNone});
        material->RebuildTextures();
        ASSERT_TRUE(Drive());
        EXPECT_EQ(Retrieved(), retrieved + 1);
        EXPECT_NE(UploadOf(material, 0), first);
        EXPECT_EQ(UploadOf(material, 1), second);
        EXPECT_EQ(material->GetProceduralData().FindInput("tint")->flags & SubstanceInput::kModified, 0u)
            << "pushed as a hint, then no longer modified";
    }

    // No input is changed here, so both retrievals come from the flag alone. It covers one
    // generation and is cleared by it.
    TEST_F(SubstanceJobTest, RegenerateAllPushesEveryOutput)
    {
        ProceduralMaterial* material = MakeBricks();
        ASSERT_TRUE(Drive());
        const int retrieved = Retrieved();
        // SetFlags is given the whole set of flags, so the current ones are passed along with the
        // new one.
        material->SetFlags(material->GetFlags() | ProceduralMaterialData::kRegenerateAll);
        material->RebuildTextures();
        ASSERT_TRUE(Drive());
        EXPECT_EQ(Retrieved(), retrieved + 2);
        EXPECT_EQ(material->GetFlags() & ProceduralMaterialData::kRegenerateAll, 0u);
    }

    // The counterpart of the test in which nothing changed: with the readable flag the same
    // rebuild computes both outputs.
    TEST_F(SubstanceJobTest, ReadableMaterialComputesEveryOutputEachTime)
    {
        ProceduralMaterial* material = MakeBricks(ProceduralMaterialData::kReadable);
        ASSERT_TRUE(Drive());
        const int retrieved = Retrieved();
        material->RebuildTextures();
        ASSERT_TRUE(Drive());
        EXPECT_EQ(Retrieved(), retrieved + 2);
        // 16 x 16 pixels at 4 bytes, 1024 in all: the top level without the smaller ones, which
        // would make it 1364.
        EXPECT_EQ(TextureOf(material, 0)->GetBakedData().size(), 16u * 16u * 4u);
    }

    // Generation is switched off after the material has asked for its first job but before the
    // system is driven, so the job is dropped when its turn comes. The pending count still returns
    // to 0, and the texture keeps its placeholder.
    TEST_F(SubstanceJobTest, DisabledGenerationDropsTheJob)
    {
        ProceduralMaterial* material = MakeBricks();
        m_System->SetGenerationEnabled(false);
        ASSERT_TRUE(Drive());
        EXPECT_EQ(Retrieved(), 0);
        EXPECT_EQ(material->GetPendingGenerations(), 0);
        EXPECT_EQ(TextureOf(material, 0)->GetUploadState(), ProceduralOutputDesc::kPlaceholderUploaded);
        // Switched on again before the fixture is torn down, so the setting does not outlast the
        // test.
        m_System->SetGenerationEnabled(true);
    }

    // An input linked as a constant has no value to push, yet marking it must still lead to the
    // outputs it alters.
    TEST_F(SubstanceJobTest, RandomSeedLinkedAsConstantIsNeverPushedYetItsOutputsAreRecomputed)
    {
        MaterialSpec spec;
        // The last list names output 21 as altered by the seed; through it the job finds what to
        // recompute when the seed is marked.
        spec.inputs = {procedural_test::OutputSizeInput(11), InputSpec{12, kSubstanceInputInteger, "$randomseed", {7, 0, 0, 0}, {21}}};
        spec.outputs = {OutputSpec{21}};
        spec.flags = ProceduralMaterialData::kSpecialInputsConstant;
        ProceduralMaterial* material = MakeMaterial(MakeArchive(PackageOf({spec})), spec);
        ASSERT_TRUE(Drive());
        EXPECT_EQ(SubstanceKitGetCallCount(kSubstanceCallPushSetInput), 0);
        const int retrieved = Retrieved();

        // Set on the input directly instead of through SetInput, so the mark is the only thing
        // that differs from an idle rebuild.
        material->GetProceduralData().FindInput("$randomseed")->flags |= SubstanceInput::kMustPush;
        material->RebuildTextures();
        ASSERT_TRUE(Drive());
        EXPECT_EQ(SubstanceKitGetCallCount(kSubstanceCallPushSetInput), 0);
        // One retrieval with no push before it: the output was chosen by what the input alters,
        // not by what was sent to the engine.
        EXPECT_EQ(Retrieved(), retrieved + 1);
    }

    // [SECTION] Image inputs
    class SubstanceImageJobTest : public SubstanceJobTest
    {
    protected:
        // For an image input the first three numbers of the value are the width, the height and
        // the pixel code the engine is to ask for. The texture may be null.
        ProceduralMaterial* MakeImaged(Texture2D* texture, float code, int width, int height)
        {
            MaterialSpec spec;
            spec.inputs = {procedural_test::OutputSizeInput(11, 3.0f),
                           InputSpec{13, kSubstanceInputImage, "pattern", {(float)width, (float)height, code, 0}, {21}}};
            spec.outputs = {OutputSpec{21}};
            // Held back from waking so that the texture can be put in first; the first job starts
            // from AwakeAfterLoad and would otherwise find no image.
            spec.awake = false;
            ProceduralMaterial* material = MakeMaterial(MakeArchive(PackageOf({spec})), spec);
            // Index 1 is the image input because the spec above lists the output size first.
            material->GetProceduralData().inputs[1].value.texture = PPtr<Texture2D>(texture);
            material->AwakeAfterLoad(4);
            return material;
        }
        // One colour throughout, so a test can check any pixel without knowing the order of the
        // rows.
        Texture2D* Filled(int width, int height, const uint8_t rgba[4])
        {
            Texture2D* texture = Make<Texture2D>();
            EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1, -1, 0));
            ImageView level;
            EXPECT_TRUE(texture->GetWritableImage(level, 0, 0));
            // Each row is addressed through GetRowPtr, as the distance between rows is the image's
            // own affair and need not be the width times 4.
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    memcpy(level.GetRowPtr(y) + x * 4, rgba, 4);
            return texture;
        }
    };

    struct CodeCase
    {
        uint8_t code;
        size_t bytesPerPixel;
        // Worked out from the colour (30, 60, 90, 200): a wide channel is 30 x 257 = 7710 =
        // 0x1E1E, narrow luminance is 180 / 3 = 60, and wide luminance is 180 x 256 / 3 = 15360 =
        // 0x3C00, stored low byte first as 00 3C.
        std::vector<uint8_t> firstPixel;
    };
    class SubstanceImageCodeTest : public SubstanceImageJobTest, public ::testing::WithParamInterface<CodeCase> {};

    TEST_P(SubstanceImageCodeTest, ImageIsReadInTheAskedShape)
    {
        const CodeCase& c = GetParam();
        const uint8_t colour[4] = {30, 60, 90, 200};
        // The input asks for the size the texture already has, so only the pixel format has to be
        // converted.
        MakeImaged(Filled(100, 50, colour), (float)c.code, 100, 50);
        ASSERT_TRUE(Drive());
        const std::vector<SubstanceKitImageRead> reads = SubstanceKitGetImageReads();
        ASSERT_FALSE(reads.empty());
        const SubstanceKitImageRead& read = reads.back();
        EXPECT_EQ(read.format, c.code);
        // Rows are packed without padding: four bytes a pixel give 100 x 50 x 4 = 20000 bytes.
        ASSERT_EQ(read.bytes.size(), 100u * 50u * c.bytesPerPixel);
        EXPECT_EQ(std::vector<uint8_t>(read.bytes.begin(), read.bytes.begin() + (ptrdiff_t)c.firstPixel.size()),
                  c.firstPixel);
        // The image has one colour, so its last pixel must equal the first; a conversion that
        // stopped early or drifted within a row would show here.
        EXPECT_EQ(std::vector<uint8_t>(read.bytes.end() - (ptrdiff_t)c.firstPixel.size(), read.bytes.end()), c.firstPixel);
    }

    // 16-bit channels are v x 257; luminance is the mean of R, G and B (x 256 / 3 when wide).
    INSTANTIATE_TEST_SUITE_P(
        Codes, SubstanceImageCodeTest,
        ::testing::Values(CodeCase{kSubstanceImageRGBA8, 4, {30, 60, 90, 200}},
                          CodeCase{kSubstanceImageRGB8, 3, {30, 60, 90}},
                          CodeCase{kSubstanceImageL8, 1, {60}},
                          CodeCase{kSubstanceImageRGBA16, 8, {0x1E, 0x1E, 0x3C, 0x3C, 0x5A, 0x5A, 0xC8, 0xC8}},
                          CodeCase{kSubstanceImageRGB16, 6, {0x1E, 0x1E, 0x3C, 0x3C, 0x5A, 0x5A}},
                          CodeCase{kSubstanceImageL16, 2, {0x00, 0x3C}}));

    // The same 100 x 50 image is asked for in both widths, which gives 5000 and 10000 bytes.
    TEST_F(SubstanceImageJobTest, LuminanceImagesHaveOneOrTwoBytesAPixel)
    {
        const uint8_t colour[4] = {10, 20, 30, 255};
        ProceduralMaterial* eight = MakeImaged(Filled(100, 50, colour), kSubstanceImageL8, 100, 50);
        ProceduralMaterial* wide = MakeImaged(Filled(100, 50, colour), kSubstanceImageL16, 100, 50);
        ASSERT_TRUE(Drive());
        // The buffers are the jobs' own; what the engine was given shows their sizes.
        std::vector<size_t> sizes;
        for (const SubstanceKitImageRead& read : SubstanceKitGetImageReads())
            sizes.push_back(read.bytes.size());
        // Searched for rather than taken by position, so the test does not depend on which
        // material's job ran first.
        EXPECT_NE(std::find(sizes.begin(), sizes.end(), 5000u), sizes.end());
        EXPECT_NE(std::find(sizes.begin(), sizes.end(), 10000u), sizes.end());
        EXPECT_EQ(TextureOf(eight, 0)->GetUploadState(), ProceduralOutputDesc::kGeneratedUploaded);
        EXPECT_EQ(TextureOf(wide, 0)->GetUploadState(), ProceduralOutputDesc::kGeneratedUploaded);
    }

    // The engine still gets a full image of the declared size, here 4 x 4 pixels of 8 bytes, 128
    // zeros with alpha among them.
    TEST_F(SubstanceImageJobTest, InputWithoutTextureIsTransparentBlack)
    {
        MakeImaged(nullptr, kSubstanceImageRGBA16, 4, 4);
        ASSERT_TRUE(Drive());
        const std::vector<SubstanceKitImageRead> reads = SubstanceKitGetImageReads();
        ASSERT_FALSE(reads.empty());
        EXPECT_EQ(reads.back().bytes, std::vector<uint8_t>(4 * 4 * 8, 0));
    }

    // A texture can have new pixels under the same ID, so setting it again must count as a change
    // even though the value compares equal.
    TEST_F(SubstanceImageJobTest, SameTextureSetAgainIsReadAndItsOutputRecomputed)
    {
        const uint8_t colour[4] = {1, 2, 3, 4};
        Texture2D* texture = Filled(8, 8, colour);
        ProceduralMaterial* material = MakeImaged(texture, kSubstanceImageRGBA8, 8, 8);
        ASSERT_TRUE(Drive());
        const size_t reads = SubstanceKitGetImageReads().size();
        const int retrieved = Retrieved();
        // The texture is passed by its instance ID; the numbers are left at zero.
        material->SetInput("pattern", SubstanceInputValue{{0, 0, 0, 0}, texture->GetInstanceID()});
        EXPECT_NE(material->GetProceduralData().FindInput("pattern")->flags & SubstanceInput::kModified, 0u);
        material->RebuildTextures();
        ASSERT_TRUE(Drive());
        EXPECT_EQ(Retrieved(), retrieved + 1);
        EXPECT_GT(SubstanceKitGetImageReads().size(), reads);
    }

    // The first generation has read the red texture, so the latest read shows whether the new
    // reference took its place.
    TEST_F(SubstanceImageJobTest, AnotherTextureSetIsTheOneRead)
    {
        const uint8_t red[4] = {200, 0, 0, 255}, blue[4] = {0, 0, 200, 255};
        ProceduralMaterial* material = MakeImaged(Filled(4, 4, red), kSubstanceImageRGBA8, 4, 4);
        ASSERT_TRUE(Drive());
        Texture2D* other = Filled(4, 4, blue);
        material->SetInput("pattern", SubstanceInputValue{{0, 0, 0, 0}, other->GetInstanceID()});
        material->RebuildTextures();
        ASSERT_TRUE(Drive());
        const std::vector<SubstanceKitImageRead> reads = SubstanceKitGetImageReads();
        ASSERT_FALSE(reads.empty());
        EXPECT_EQ(std::vector<uint8_t>(reads.back().bytes.begin(), reads.back().bytes.begin() + 4),
                  (std::vector<uint8_t>{0, 0, 200, 255}));
    }

    // A code the job cannot convert costs only that input: it is logged by name, and the output is
    // still generated and uploaded.
    TEST_F(SubstanceImageJobTest, UnsupportedPixelCodeIsLoggedAndTheJobGoesOn)
    {
        const uint8_t colour[4] = {1, 2, 3, 4};
        // Starts capturing before the material is made, so the message cannot come too early to be
        // seen.
        threads_test::LogCapture log;
        ProceduralMaterial* material = MakeImaged(Filled(4, 4, colour), 4.0f, 4, 4);
        ASSERT_TRUE(Drive());
        EXPECT_TRUE(log.Contains("Failed to push Substance texture input : unsupported format 4 for input pattern"));
        EXPECT_EQ(TextureOf(material, 0)->GetUploadState(), ProceduralOutputDesc::kGeneratedUploaded);
    }
}

}  // namespace substance_job_tests
