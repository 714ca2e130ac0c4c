// SubstanceSystem with its worker running: a material's way from load to uploaded outputs,
// the per-frame upload limit and the fence after it, results of destroyed materials,
// deliveries nobody asked for, texture inputs read through the main thread, the engine's
// allocation callback, memory budgets and the reload of every procedural material.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Textures/Tests/ProceduralTestSupport.h"
#include "Runtime/Textures/Texture2D.h"

namespace substance_system_tests
{

// The engine's allocation callback is made to fail with a size no allocator can serve.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
// The thread sanitizer's runtime looks this function up by its plain C name, as the address
// sanitizer does with the one above. Without the option an oversized request ends the process
// instead of returning null, and the failing allocation could not be tested.
extern "C" const char* __tsan_default_options() { return "allocator_may_return_null=1"; }

namespace
{
    using procedural_test::InputSpec;
    using procedural_test::OutputSpec;
    using procedural_test::ProceduralTest;

    class SubstanceSystemTest : public ProceduralTest
    {
    protected:
        // The archive is built once from the unchanged spec; the tint goes into the material's own
        // spec. Materials of one test therefore share a package and differ in input values alone.
        // Tests that look for "Material(Mat)" in the log depend on the default name.
        ProceduralMaterial* MakeBricks(const char* name = "Mat", float tint = 0.5f)
        {
            if (m_Archive == nullptr)
                m_Archive = MakeArchive(PackageOf({BricksSpec()}));
            MaterialSpec spec = BricksSpec();
            spec.inputs[1].value[0] = tint;
            return MakeMaterial(m_Archive, spec, name);
        }
        std::vector<uint8_t> BytesOf(ProceduralTexture* texture) { return m_Device.uploads[texture->GetTextureID()].bytes; }

        SubstanceArchive* m_Archive = nullptr;
    };

    // [SECTION] The way of a material
    TEST_F(SubstanceSystemTest, WithoutMaterialsNothingIsHandedOverAndWaitForAllReturnsAtOnce)
    {
        m_System->Update(false);
        EXPECT_FALSE(m_System->IsBusy());
        EXPECT_FALSE(m_System->IsWorkerBusy());
        EXPECT_EQ(m_System->GetRequestCount(), 0u);
        // Has to return with nothing pending; waiting for a result that will not come would hang
        // the test here.
        m_System->WaitForAll();
        EXPECT_EQ(SubstanceKitGetHandleCallCount(), 0);
        EXPECT_EQ(GetProceduralMaterialSystem(), m_System);
        EXPECT_FALSE(GetProceduralMaterialSystem()->HasPendingWork());
    }

    TEST_F(SubstanceSystemTest, CountedLinkRequestKeepsTheSystemBusyUntilTheLinkCommandIsPushed)
    {
        // As a relink asked for while results are applied: counted after this frame's push.
        m_System->CountLinkRequest();
        // The count alone makes the system busy, before any command exists. Without it a caller
        // could take the system for idle while a link is still due.
        EXPECT_TRUE(m_System->IsBusy());
        EXPECT_TRUE(GetProceduralMaterialSystem()->HasPendingWork());
        ASSERT_TRUE(Drive()) << "the next Update turns it into the link command";
        EXPECT_EQ(SubstanceKitGetCallCount(kSubstanceCallLinkerLink), 0) << "with nothing to link";
    }

    TEST_F(SubstanceSystemTest, LoadedMaterialIsLinkedGeneratedAndUploaded)
    {
        ProceduralMaterial* material = MakeBricks();
        // Loading already asks for one generation. Drive then takes the material through the link,
        // the computation and the upload, and the checks below look at what each step must leave
        // behind: a linked handle, no user held, no generation pending and no input still to be
        // pushed.
        EXPECT_EQ(material->GetPendingGenerations(), 1);
        EXPECT_TRUE(m_System->IsBusy()) << "the link request counts";
        ASSERT_TRUE(Drive());

        const ProceduralMaterialData& data = material->GetProceduralData();
        ASSERT_NE(data.linkedData, nullptr);
        EXPECT_NE(data.linkedData->handle, nullptr);
        EXPECT_EQ(data.linkedData->users, 0) << "given back once the outputs were uploaded";
        EXPECT_EQ(data.flags & ProceduralMaterialData::kHoldsLinkedUser, 0u);
        EXPECT_EQ(data.flags & ProceduralMaterialData::kRegenerateAll, 0u);
        EXPECT_EQ(material->GetPendingGenerations(), 0);
        for (size_t i = 0; i < 2; ++i)
        {
            ProceduralTexture* texture = TextureOf(material, i);
            EXPECT_EQ(texture->GetUploadState(), ProceduralOutputDesc::kGeneratedUploaded);
            EXPECT_TRUE(texture->HasGeneratedData());
            const auto& upload = m_Device.uploads[texture->GetTextureID()];
            EXPECT_EQ(upload.width, 16);
            EXPECT_EQ(upload.height, 16);
            EXPECT_EQ(upload.format, kTexFormatRGBA32);
            // The full chain of a 16 x 16 texture: 16, 8, 4, 2 and 1.
            EXPECT_EQ(upload.mipCount, 5);
            EXPECT_FALSE(data.outputs[i].hasData) << "the result was copied back before its upload";
            EXPECT_NE(data.outputs[i].GetLinkedUID(), 0u);
        }
        // The two outputs are covered by a single fence, numbered 1, and it has been waited for by
        // the time Drive returns.
        EXPECT_EQ(m_Device.WaitedFences(), std::vector<uint32_t>{1u}) << "one fence after the last upload";
        for (const SubstanceInput& input : data.inputs)
            EXPECT_EQ(input.flags & SubstanceInput::kMustPush, 0u) << input.name.c_str();
    }

    TEST_F(SubstanceSystemTest, OutputsFollowTheInputs)
    {
        ProceduralMaterial* a = MakeBricks("A", 0.5f);
        ProceduralMaterial* b = MakeBricks("B", 0.5f);
        ProceduralMaterial* c = MakeBricks("C", 0.75f);
        ASSERT_TRUE(Drive());
        // A and B have equal inputs and must give equal pixels; C differs in its tint alone. Since
        // the three wait for their link together, this also shows that values do not leak from one
        // material to another.
        EXPECT_EQ(BytesOf(TextureOf(a, 0)), BytesOf(TextureOf(b, 0)));
        EXPECT_NE(BytesOf(TextureOf(a, 0)), BytesOf(TextureOf(c, 0)));
        EXPECT_NE(BytesOf(TextureOf(a, 0)), BytesOf(TextureOf(a, 1)));
    }

    TEST_F(SubstanceSystemTest, FortyOneMaterialsUploadFortyThenOneAndTheFenceFollowsTheLast)
    {
        std::vector<ProceduralMaterial*> materials;
        for (int i = 0; i < 41; ++i)
            materials.push_back(MakeBricks(("M" + std::to_string(i)).c_str()));
        // Counts materials by their first output; each comparison adds 0 or 1. The frames are
        // stepped by hand below because Drive would run past the states to be checked.
        auto generated = [&] {
            int n = 0;
            for (ProceduralMaterial* material : materials)
                n += TextureOf(material, 0)->GetUploadState() == ProceduralOutputDesc::kGeneratedUploaded;
            return n;
        };
        m_System->Update(false);  // the link batch
        // The next Update can apply only what the worker has finished, so without this wait the
        // number of frames would depend on timing.
        ASSERT_TRUE(WaitForWorker());
        m_System->Update(false);  // the links' results queue 41 generations, handed over at once
        ASSERT_TRUE(WaitForWorker());
        // The generations are done, but their pixels reach the textures only in an Update, and
        // none has run since.
        EXPECT_EQ(generated(), 0);

        m_System->Update(false);
        // One Update uploads the outputs of 40 materials. The 41st stays delivered but not
        // uploaded, and its two outputs are the 2 still waiting. A fence inserted now would not
        // cover them, so none is expected until the next Update has taken them.
        EXPECT_EQ(generated(), 40);
        EXPECT_EQ(m_System->GetDeliveredMaterialCount(), 1u);
        EXPECT_EQ(m_System->GetOutputsWaiting(), 2);
        EXPECT_EQ(m_System->GetFencesPending(), 0) << "no fence while outputs wait";
        EXPECT_EQ(m_Device.FencesInserted(), 0u);

        m_System->Update(false);
        EXPECT_EQ(generated(), 41);
        EXPECT_EQ(m_System->GetOutputsWaiting(), 0);
        EXPECT_EQ(m_System->GetFencesPending(), 1);
        EXPECT_EQ(m_Device.FencesInserted(), 1u);
        // The fence has been inserted but not yet waited for; driving the system to rest completes
        // that.
        ASSERT_TRUE(Drive());
        EXPECT_EQ(m_Device.WaitedFences(), std::vector<uint32_t>{1u});
        for (ProceduralMaterial* material : materials)
            EXPECT_EQ(material->GetPendingGenerations(), 0);
    }

    TEST_F(SubstanceSystemTest, MaterialDestroyedMidJobHasItsOutputsFreed)
    {
        ProceduralMaterial* material = MakeBricks();
        ProceduralTexture* texture = TextureOf(material, 0);
        m_System->Update(false);
        ASSERT_TRUE(WaitForWorker());
        m_System->Update(false);  // the generation is handed over
        // Takes the material off the tear-down's list before it is deleted here. The texture is a
        // separate object that outlives it, so its state can still be read after the job's result
        // has come in.
        Forget(material);
        DeleteObjectInternal(material);
        ASSERT_TRUE(WaitForWorker());
        ASSERT_TRUE(Drive());
        EXPECT_EQ(texture->GetUploadState(), ProceduralOutputDesc::kPlaceholderUploaded);
        EXPECT_EQ(m_System->GetOutputsWaiting(), 0);
        EXPECT_EQ(m_System->GetDeliveredMaterialCount(), 0u);
        // The pixels were delivered for a material that no longer exists, so no upload takes them
        // over and the system itself has to free them.
        EXPECT_EQ(m_System->GetLiveEngineBlocks(), 0) << "the delivered pixels were freed";
    }

    TEST_F(SubstanceSystemTest, OutputNobodyAskedForIsReportedWithItsUID)
    {
        ProceduralMaterial* material = MakeBricks();
        // The first generation has to be over, as it asks for both outputs; after it a rebuild
        // asks only for what the changed input alters.
        ASSERT_TRUE(Settle(material));
        // Only output 21 depends on the tint: output 22 is not asked for again.
        material->SetInput("tint", SubstanceInputValue{{0.1f, 0.2f, 0.3f, 0}, kInstanceIDNone});
        SubstanceKitReportUnrequestedOutput(1);
        threads_test::LogCapture log;
        material->RebuildTextures();
        ASSERT_TRUE(Drive());
        // The engine reports outputs by their linked UID, so the message is built from that one
        // and not from the UID in the package.
        const uint32_t uid = material->GetProceduralData().outputs[1].GetLinkedUID();
        EXPECT_TRUE(log.Contains(Format("Received Substance output %08x with no associated texture", uid).c_str()));
        EXPECT_EQ(TextureOf(material, 0)->GetUploadState(), ProceduralOutputDesc::kGeneratedUploaded);
    }

    TEST_F(SubstanceSystemTest, ValuesSetWhileTheWorkerRanSurviveTheCopyBack)
    {
        ProceduralMaterial* material = MakeBricks();
        ASSERT_TRUE(Drive());
        material->SetInput("tint", SubstanceInputValue{{0.1f, 0.1f, 0.1f, 0}, kInstanceIDNone});
        material->RebuildTextures();
        m_System->Update(false);
        // The job was handed over with 0.1 and this value is set before its result is applied. The
        // copy back brings the job's state to the material, and taking the inputs along would put
        // 0.1 over the newer 0.9.
        material->SetInput("tint", SubstanceInputValue{{0.9f, 0.8f, 0.7f, 0}, kInstanceIDNone});
        ASSERT_TRUE(Drive());
        const SubstanceInput* tint = material->GetProceduralData().FindInput("tint");
        ASSERT_NE(tint, nullptr);
        EXPECT_EQ(tint->value.scalar[0], 0.9f);
        EXPECT_EQ(tint->value.scalar[2], 0.7f);
    }

    TEST_F(SubstanceSystemTest, ReloadOfAllTexturesRegeneratesProceduralOnes)
    {
        ProceduralMaterial* material = MakeBricks();
        ASSERT_TRUE(Drive());
        // Every texture is reloaded (the built-in ones too): count the material's outputs only.
        auto outputUploads = [&] {
            return m_Device.uploads[TextureOf(material, 0)->GetTextureID()].count +
                   m_Device.uploads[TextureOf(material, 1)->GetTextureID()].count;
        };
        const int before = outputUploads();
        // No Drive follows: the call itself must wait until the outputs are generated and uploaded
        // again. Two outputs with one upload each give the expected 2 more.
        Texture::ReloadAll(true, true, false);
        EXPECT_FALSE(m_System->IsBusy()) << "the reload waits for the system";
        EXPECT_EQ(outputUploads(), before + 2);
        EXPECT_EQ(TextureOf(material, 1)->GetUploadState(), ProceduralOutputDesc::kGeneratedUploaded);
        EXPECT_EQ(material->GetPendingGenerations(), 0);
    }

    // [SECTION] Texture inputs
    class SubstanceTextureInputTest : public SubstanceSystemTest
    {
    protected:
        // A material whose image input asks for 8 x 8 pixels of the code from the texture.
        ProceduralMaterial* MakeImageMaterial(Texture2D* texture, uint8_t code = kSubstanceImageRGBA8, int width = 8,
                                              int height = 8)
        {
            MaterialSpec spec;
            spec.prototype = "Imaged";
            // The image input carries its request in the value: width, height and pixel code as
            // floats in the first three places. It is the second input, so the texture goes into
            // inputs[1] below.
            spec.inputs = {procedural_test::OutputSizeInput(11, 3.0f),
                           InputSpec{13, kSubstanceInputImage, "pattern", {(float)width, (float)height, (float)code, 0}, {21}}};
            spec.outputs = {OutputSpec{21}};
            SubstanceArchive* archive = MakeArchive(PackageOf({spec}));
            // Awakening asks for the link and the generation, so it is put off until the texture
            // has been set.
            spec.awake = false;
            ProceduralMaterial* material = MakeMaterial(archive, spec);
            material->GetProceduralData().inputs[1].value.texture = PPtr<Texture2D>(texture);
            material->AwakeAfterLoad(4);
            return material;
        }
        Texture2D* MakeImage(int width, int height, int format)
        {
            Texture2D* texture = Make<Texture2D>();
            EXPECT_TRUE(texture->InitTexture(width, height, format, 0, 1, -1, 0));
            return texture;
        }
    };

    TEST_F(SubstanceTextureInputTest, ReadableTextureArrivesFlippedVertically)
    {
        Texture2D* texture = MakeImage(8, 8, kTexFormatRGBA32);
        ImageView level;
        ASSERT_TRUE(texture->GetWritableImage(level, 0, 0));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                // Red holds ten times the row and green the column, so a pixel that arrives later
                // tells where it came from.
                uint8_t* p = level.GetRowPtr(y) + x * 4;
                p[0] = (uint8_t)(y * 10);
                p[1] = (uint8_t)x;
                p[2] = 7;
                p[3] = 255;
            }
        ProceduralMaterial* material = MakeImageMaterial(texture);
        ASSERT_TRUE(Drive());
        const std::vector<SubstanceKitImageRead> reads = SubstanceKitGetImageReads();
        ASSERT_FALSE(reads.empty());
        const SubstanceKitImageRead& read = reads.back();
        EXPECT_EQ(read.width, 8u);
        ASSERT_EQ(read.bytes.size(), 256u);
        // A row is 8 pixels of 4 bytes, 32 in all. Byte 0 is the red of the first row received:
        // 70, so source row 7. Byte 7 * 32 starts the last row received: 0, so source row 0.
        EXPECT_EQ(read.bytes[0], 70) << "the last row first";
        EXPECT_EQ(read.bytes[7 * 32], 0);
        // Byte 13 is the green of the fourth pixel, and it still holds column 3: rows are
        // reversed, columns are not.
        EXPECT_EQ(read.bytes[4 * 3 + 1], 3);
        EXPECT_EQ(TextureOf(material, 0)->GetUploadState(), ProceduralOutputDesc::kGeneratedUploaded);
        EXPECT_EQ(m_System->GetHandleUserCount(material->GetProceduralData().linkedData->handle), 1u)
            << "the material is a user of the handle its image went into";
    }

    struct UnreadableCase
    {
        const char* name;
        int format;
        // True releases the pixels after the texture is made, so its size and format are known but
        // there is nothing to read. The other case keeps its pixels in a format that cannot be
        // decoded.
        bool dropPixels;
        const char* message;
    };
    class SubstanceUnreadableInputTest : public SubstanceTextureInputTest,
                                         public ::testing::WithParamInterface<UnreadableCase> {};

    TEST_P(SubstanceUnreadableInputTest, ArrivesOpaqueRedWithTheReason)
    {
        const UnreadableCase& c = GetParam();
        Texture2D* texture = MakeImage(8, 8, c.format);
        if (c.dropPixels)
            texture->ReleasePixelData();
        threads_test::LogCapture log;
        MakeImageMaterial(texture);
        ASSERT_TRUE(Drive());
        EXPECT_TRUE(log.Contains(c.message)) << c.name;
        const std::vector<SubstanceKitImageRead> reads = SubstanceKitGetImageReads();
        ASSERT_FALSE(reads.empty());
        ASSERT_EQ(reads.back().bytes.size(), 256u);
        // 256 bytes are 64 pixels, so the replacement has the full size the input asked for.
        // ASSERT stops at the first wrong pixel instead of reporting up to 64.
        for (size_t i = 0; i < 256; i += 4)
            ASSERT_EQ(std::vector<uint8_t>(reads.back().bytes.begin() + (ptrdiff_t)i, reads.back().bytes.begin() + (ptrdiff_t)i + 4),
                      (std::vector<uint8_t>{255, 0, 0, 255}))
                << i;
    }

    INSTANTIATE_TEST_SUITE_P(
        Cases, SubstanceUnreadableInputTest,
        ::testing::Values(UnreadableCase{"not in memory", kTexFormatRGBA32, true,
                                         "ProceduralMaterial(Mat): Unexpected error (Texture input is not in RAM), try a reimport"},
                          UnreadableCase{"no decoder", kTexFormatDXT1, false,
                                         "ProceduralMaterial(Mat): Texture input is compressed in undecompressable "
                                         "format, you should switch it to RAW, then reimport the material"}));

    // [SECTION] The engine's memory
    TEST_F(SubstanceSystemTest, FailedOnMallocIsLoggedAndTheJobsFailureCarriesTheMaterial)
    {
        threads_test::LogCapture log;
        // The size is far beyond what an allocator can serve, so the callback gets null. 2^60 is a
        // multiple of 2^32, which leaves 1234 in the low 32 bits, the number the message shows.
        SubstanceKitSetScratchRequest((size_t(1) << 60) + 1234);
        ProceduralMaterial* material = MakeBricks();
        // The failed job must not leave the system busy: Drive comes to rest, the pending
        // generation is given back and the texture keeps its placeholder.
        ASSERT_TRUE(Drive());
        EXPECT_TRUE(log.Contains("Could not allocate 1234 bytes in OnMalloc (SubstanceSystem)"));
        EXPECT_TRUE(log.Contains("Failed to start substance computation Material(Mat) Error Code (4)"));
        EXPECT_EQ(material->GetPendingGenerations(), 0) << "a computation that delivered nothing gives it back";
        EXPECT_EQ(TextureOf(material, 0)->GetUploadState(), ProceduralOutputDesc::kPlaceholderUploaded);
    }

    TEST_F(SubstanceSystemTest, JobHasTheActiveBudgetAndTheLinkLeavesTheHandleInactive)
    {
        MakeBricks();
        ASSERT_TRUE(Drive());
        const std::vector<SubstanceHardwareResources> records = SubstanceKitGetHardwareRecords();
        ASSERT_EQ(records.size(), 2u);
        // 64 MiB, 64 * 1024 * 1024, the budget at step 0.
        EXPECT_EQ(records[0].memoryBudget, 67108864u) << "the job's";
        EXPECT_EQ(records[1].memoryBudget, 1u) << "after the link: inactive";
        for (const SubstanceHardwareResources& record : records)
        {
            EXPECT_EQ(record.processors[0], 9);
            for (int i = 1; i < 32; ++i)
                EXPECT_EQ(record.processors[i], 1) << i;
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&record);
            // Bytes 4 to 35 and 72 to 79 are left out: 32 and 8 bytes, the room of the processors
            // and the budget checked above. The rest of the 112 bytes must be zero, so no unset
            // memory reaches the engine.
            for (int i = 0; i < 112; ++i)
                if (i < 4 || (i >= 36 && i < 72) || i >= 80)
                {
                    EXPECT_EQ(bytes[i], 0) << i;
                }
        }
    }

    TEST_F(SubstanceSystemTest, PressureRaisesTheBudgetToNoLimitThenStops)
    {
        ProceduralMaterial* material = MakeBricks();
        ASSERT_TRUE(Drive());
        // Drops the records of the first generation, so the budgets collected below belong to this
        // computation alone.
        SubstanceKitResetTestState();
        SubstanceKitSetExtraComputationCost(uint64_t(1) << 40);
        material->SetInput("tint", SubstanceInputValue{{0.2f, 0.2f, 0.2f, 0}, kInstanceIDNone});
        material->RebuildTextures();
        ASSERT_TRUE(Drive());
        std::vector<uint64_t> budgets;
        for (const SubstanceHardwareResources& record : SubstanceKitGetHardwareRecords())
            budgets.push_back(record.memoryBudget);
        // The cost of 2^40 exceeds each limited budget. The job starts at 64 MiB, is pressed and
        // gets 128, then 256, and the third time 0, which stands for no limit. That makes four
        // records but three pressures, and budgetStep goes from 0 to 3.
        EXPECT_EQ(budgets, (std::vector<uint64_t>{67108864u, 134217728u, 268435456u, 0u}));
        EXPECT_EQ(SubstanceKitGetMemoryPressureCount(), 3);
        EXPECT_EQ(material->GetProceduralData().linkedData->budgetStep, 3);

        // At step 3 the active budget is no limit: nothing presses any more.
        SubstanceKitResetTestState();
        SubstanceKitSetExtraComputationCost(uint64_t(1) << 40);
        material->SetInput("tint", SubstanceInputValue{{0.3f, 0.2f, 0.2f, 0}, kInstanceIDNone});
        material->RebuildTextures();
        ASSERT_TRUE(Drive());
        EXPECT_EQ(SubstanceKitGetMemoryPressureCount(), 0);
        // The step is kept in the linked record, so this computation starts without a limit
        // instead of climbing from 64 MiB again.
        EXPECT_EQ(material->GetProceduralData().linkedData->budgetStep, 3);
    }

    struct ProcessorCase
    {
        int usage;
        int processors;
        int allowed;  // leading bytes that are 9
    };
    class SubstanceProcessorTest : public SubstanceSystemTest, public ::testing::WithParamInterface<ProcessorCase> {};

    TEST_P(SubstanceProcessorTest, UsageSelectsTheLeadingProcessors)
    {
        ProceduralMaterial* material = MakeBricks();
        ASSERT_TRUE(Drive());
        // Clears the records and call counts of the generation, so the single record and single
        // start expected below come from SetMemoryBudget.
        SubstanceKitResetTestState();
        m_System->SetProcessorUsage(GetParam().usage);
        m_System->SetProcessorCountForTests(GetParam().processors);
        m_System->SetMemoryBudget(*material->GetProceduralData().linkedData, false, false);
        const std::vector<SubstanceHardwareResources> records = SubstanceKitGetHardwareRecords();
        ASSERT_EQ(records.size(), 1u);
        for (int i = 0; i < 32; ++i)
            EXPECT_EQ(records[0].processors[i], i < GetParam().allowed ? 9 : 1) << i;
        EXPECT_EQ(records[0].memoryBudget, 1u);
        EXPECT_EQ(SubstanceKitGetCallCount(kSubstanceCallStart), 1) << "run once so the budget takes effect";
    }

    // Usage 1 allows one processor. Usage 2 allows half of them, rounded down but at least one: 8
    // gives 4, 3 gives 1 and 1 gives 1. Usages 0 and 3 set all 32 entries to 9 whatever the count,
    // even with a single processor.
    INSTANTIATE_TEST_SUITE_P(Cases, SubstanceProcessorTest,
                             ::testing::Values(ProcessorCase{1, 8, 1}, ProcessorCase{2, 8, 4}, ProcessorCase{2, 1, 1},
                                               ProcessorCase{2, 3, 1}, ProcessorCase{0, 8, 32}, ProcessorCase{3, 1, 32}));

    TEST_F(SubstanceSystemTest, BudgetFailuresAreLogged)
    {
        ProceduralMaterial* material = MakeBricks();
        ASSERT_TRUE(Drive());
        threads_test::LogCapture log;
        SubstanceKitFailCall(kSubstanceCallSetHardwareResources, 5);
        SubstanceKitFailCall(kSubstanceCallStart, 5);
        // Both calls are armed to fail and both messages are expected, so a failure to set the
        // resources must not keep the start from being tried.
        m_System->SetMemoryBudget(*material->GetProceduralData().linkedData, true, false);
        EXPECT_TRUE(log.Contains("Failed to set substance memory budget"));
        EXPECT_TRUE(log.Contains("Failed to update substance memory budget"));
    }
}

}  // namespace substance_system_tests
