#include <gtest/gtest.h>

#include <string.h>

#include <atomic>
#include <vector>

#include "Platform/Metal/MetalStandIn.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/Core/Threads/Thread.h"

namespace metal_stand_in_tests
{

namespace
{
    class MetalStandInTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Counted before the device exists, so the device and the queue are themselves part of
            // what teardown expects to be gone.
            m_LiveAtStart = objc::GetLiveObjectCount();
            m_Device = mtl::NewStandInDevice(mtl::DeviceProfile());
            m_Queue = m_Device->NewCommandQueue();
        }
        void TearDown() override
        {
            // Some tests commit without waiting. The GPU must finish those command buffers before
            // the queue and device are released and the objects are counted.
            m_Device->WaitForIdle();
            m_Queue->Release();
            m_Device->Release();
            EXPECT_EQ(objc::GetLiveObjectCount(), m_LiveAtStart) << "objects leaked";
        }

        // The caller owns the texture returned and must release it before the test ends.
        mtl::Texture* NewTexture(uint64_t format, uint32_t w, uint32_t h, uint32_t levels = 1, uint32_t slices = 1,
                                 mtl::TextureType type = mtl::kTexture2D)
        {
            mtl::TextureDescriptor desc;
            // More than one slice turns the default type into an array: slices = 2 gives
            // kTexture2DArray, while a type other than kTexture2D is kept as passed.
            desc.textureType = slices > 1 && type == mtl::kTexture2D ? mtl::kTexture2DArray : type;
            desc.pixelFormat = format;
            desc.width = w;
            desc.height = h;
            desc.mipmapLevelCount = levels;
            desc.arrayLength = slices;
            return m_Device->NewTexture(desc);
        }

        int m_LiveAtStart = 0;
        mtl::Device* m_Device = nullptr;
        mtl::CommandQueue* m_Queue = nullptr;
    };

    TEST_F(MetalStandInTest, BufferContentsAreRealMemory)
    {
        mtl::Buffer* buffer = m_Device->NewBuffer(64, 0);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->GetLength(), 64u);
        const uint8_t* bytes = static_cast<const uint8_t*>(buffer->Contents());
        // New buffers must read as zero. The dispatch test relies on this when it looks for bytes
        // that no kernel has written yet.
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(bytes[i], 0);
        memcpy(buffer->Contents(), "metal", 5);
        EXPECT_EQ(memcmp(buffer->Contents(), "metal", 5), 0);
        buffer->SetLabel("Scratch");
        EXPECT_STREQ(buffer->GetLabel(), "Scratch");
        buffer->Release();
        threads_test::LogCapture log;
        // A length of zero gives no buffer at all, so callers have to be ready for null.
        EXPECT_EQ(m_Device->NewBuffer(0, 0), nullptr);
    }

    // Writes through the texture and reads through a view, then the other way round, to prove that
    // a view is a window on the same bytes and not a copy.
    TEST_F(MetalStandInTest, TextureSlicesLevelsAndViewsShareStorage)
    {
        mtl::Texture* texture = NewTexture(mtl::kPixelFormatRGBA8Unorm, 4, 4, 3, 2);
        ASSERT_NE(texture, nullptr);
        // Level 0 is 4 x 4 pixels of 4 bytes, 64 in all. Level 2 has halved twice to 1 x 1, which
        // leaves 4 bytes.
        EXPECT_EQ(texture->GetLevelByteSize(0), 64u);
        EXPECT_EQ(texture->GetLevelByteSize(2), 4u);
        const uint32_t pixel = 0x11223344;
        // The last indexes are level 1, then slice 1; the 4 before the end is the row pitch in the
        // read calls and comes last here.
        texture->ReplaceRegion(mtl::MakeRegion(0, 0, 1, 1), 1, 1, &pixel, 4);
        uint32_t read = 0;
        texture->GetBytes(&read, 4, mtl::MakeRegion(0, 0, 1, 1), 1, 1);
        EXPECT_EQ(read, pixel);
        // Same level, other slice. Reading 0 shows both that the write stayed in slice 1 and that
        // fresh texture storage is zeroed.
        texture->GetBytes(&read, 4, mtl::MakeRegion(0, 0, 1, 1), 1, 0);
        EXPECT_EQ(read, 0u) << "slices are separate";

        // The view takes 2 levels starting at level 1 and one slice starting at slice 1, in
        // another format of the same pixel size. Its own indexes start again at 0, so its width is
        // that of level 1: 4 / 2 = 2.
        mtl::Texture* view = texture->NewTextureView(mtl::kPixelFormatBGRA8Unorm, 1, 2, 1, 1);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetWidth(), 2u);
        view->GetBytes(&read, 4, mtl::MakeRegion(0, 0, 1, 1), 0, 0);
        EXPECT_EQ(read, pixel) << "the view's level 0 slice 0 is the texture's level 1 slice 1";
        const uint32_t other = 0xAABBCCDD;
        // Pixel (1, 1) is the last one of the 2 x 2 level, so this also shows that the view's rows
        // line up with the texture's.
        view->ReplaceRegion(mtl::MakeRegion(1, 1, 1, 1), 0, 0, &other, 4);
        texture->GetBytes(&read, 4, mtl::MakeRegion(1, 1, 1, 1), 1, 1);
        EXPECT_EQ(read, other);

        threads_test::LogCapture log;
        // A view may change the format only if the pixel size stays the same; R8 has 1 byte where
        // the texture has 4.
        EXPECT_EQ(texture->NewTextureView(mtl::kPixelFormatR8Unorm, 0, 1, 0, 1), nullptr) << "size mismatch";
        // Levels 2 and 3 are asked for, but a texture with 3 levels ends at level 2.
        EXPECT_EQ(texture->NewTextureView(mtl::kPixelFormatRGBA8Unorm, 2, 2, 0, 1), nullptr) << "levels outside";
        // The region starts at 3 and is 2 wide, so it reaches 5 in a texture of 4. The call
        // returns nothing, which leaves the log as the sign that it was refused.
        texture->ReplaceRegion(mtl::MakeRegion(3, 3, 2, 2), 0, 0, &other, 8);
        EXPECT_FALSE(log.Messages().empty());
        view->Release();
        texture->Release();
    }

    TEST_F(MetalStandInTest, CompressedRegionsAreInBlocks)
    {
        mtl::Texture* texture = NewTexture(mtl::kPixelFormatETC2_RGB8, 8, 8);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetLevelByteSize(0), 32u);  // 2 x 2 blocks of 8 bytes
        uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        // Pixel (4, 4) lies in block (1, 1). With 2 blocks to a row that is block 3, at byte 3 * 8
        // = 24. The row pitch counts a row of blocks, here one block of 8 bytes.
        texture->ReplaceRegion(mtl::MakeRegion(4, 4, 4, 4), 0, 0, block, 8);
        EXPECT_EQ(memcmp(texture->LevelBytes(0, 0) + 24, block, 8), 0);
        texture->Release();
    }

    TEST_F(MetalStandInTest, BlitsCopyAndMipmapsAverage)
    {
        // Command buffers and encoders from the Make calls are not released by hand. The pool lets
        // them go at the end of the test body, before teardown counts the live objects.
        objc::AutoreleasePool pool;
        mtl::Buffer* source = m_Device->NewBuffer(16, 0);
        mtl::Buffer* destination = m_Device->NewBuffer(16, 0);
        memcpy(source->Contents(), "0123456789abcdef", 16);
        mtl::Texture* texture = NewTexture(mtl::kPixelFormatR8Unorm, 2, 2, 2);
        const uint8_t level0[4] = {10, 20, 30, 41};
        texture->ReplaceRegion(mtl::MakeRegion(0, 0, 2, 2), 0, 0, level0, 2);

        mtl::CommandBuffer* commandBuffer = m_Queue->MakeCommandBuffer();
        mtl::BlitCommandEncoder* blit = commandBuffer->MakeBlitCommandEncoder();
        ASSERT_NE(blit, nullptr);
        // Takes 4 bytes from offset 4 of the source, which are the characters 4567, and puts them
        // at offset 8 of the destination.
        blit->CopyBuffer(source, 4, destination, 8, 4);
        blit->GenerateMipmaps(texture);
        blit->EndEncoding();
        // Looked at before the commit on purpose: blits are applied as they are encoded, not when
        // the GPU reaches the buffer.
        EXPECT_EQ(memcmp(static_cast<uint8_t*>(destination->Contents()) + 8, "4567", 4), 0);
        // The sum is 101, and 101 / 4 = 25.25 becomes 25.
        EXPECT_EQ(texture->LevelBytes(1, 0)[0], 25);  // (10 + 20 + 30 + 41) / 4 rounded
        // Ending the encoding is recorded as a call too, after the copy and the mipmaps.
        EXPECT_EQ(blit->GetCallCount(), 3);
        EXPECT_EQ(strncmp(blit->GetCall(0), "copyFromBuffer", 14), 0);
        commandBuffer->Commit();
        commandBuffer->WaitUntilCompleted();
        texture->Release();
        source->Release();
        destination->Release();
    }

    // Two buffers are driven one step at a time, so that the states between commit and completion
    // can be seen without racing the GPU thread.
    TEST_F(MetalStandInTest, CommandBuffersCompleteInCommitOrderOnTheGpuThread)
    {
        objc::AutoreleasePool pool;
        // From here committed buffers stay put until StepGpu is called. Without it the first
        // buffer could complete before its committed status is checked.
        m_Device->SetManualStep(true);
        std::vector<int> order;
        std::atomic<bool> onMainThread{false};
        mtl::CommandBuffer* first = m_Queue->MakeCommandBuffer();
        mtl::CommandBuffer* second = m_Queue->MakeCommandBuffer();
        EXPECT_EQ(first->GetStatus(), mtl::kStatusNotEnqueued);
        first->Enqueue();
        EXPECT_EQ(first->GetStatus(), mtl::kStatusEnqueued);
        for (int i = 0; i < 2; ++i)
        {
            mtl::CommandBuffer* cb = i == 0 ? first : second;
            // Scheduled handlers note 10 and 11, completed handlers 20 and 21, so the vector tells
            // both which buffer ran and which stage it was in.
            cb->AddScheduledHandler([&order, i](mtl::CommandBuffer* c) {
                EXPECT_EQ(c->GetStatus(), mtl::kStatusScheduled);
                order.push_back(10 + i);
            });
            cb->AddCompletedHandler([&order, &onMainThread, i](mtl::CommandBuffer* c) {
                EXPECT_EQ(c->GetStatus(), mtl::kStatusCompleted);
                // An atomic flag, because the handler runs on another thread than the test. The
                // expectation itself is made at the end.
                if (Thread::CurrentThreadIsMainThread())
                    onMainThread = true;
                order.push_back(20 + i);
            });
        }
        first->Commit();
        second->Commit();
        EXPECT_EQ(first->GetStatus(), mtl::kStatusCommitted);
        EXPECT_LT(first->GetCommitIndex(), second->GetCommitIndex());
        // StepGpu answers how many buffers it ran. Asking for 5 further down gives 1, since only
        // the second buffer is left by then.
        EXPECT_EQ(m_Device->StepGpu(1), 1);
        EXPECT_EQ(first->GetStatus(), mtl::kStatusCompleted);
        EXPECT_EQ(second->GetStatus(), mtl::kStatusCommitted);
        EXPECT_EQ(m_Device->StepGpu(5), 1);
        // The handlers fill a plain vector, so it is read only after the last buffer has
        // completed.
        second->WaitUntilCompleted();
        // The first buffer is scheduled and completed before the second is scheduled; stages of
        // different buffers do not mix.
        EXPECT_EQ(order, (std::vector<int>{10, 20, 11, 21}));
        EXPECT_FALSE(onMainThread.load());
        // Stepping is turned off again so that the device can run by itself when teardown waits
        // for it to become idle.
        m_Device->SetManualStep(false);
    }

    TEST_F(MetalStandInTest, WaitUntilCompletedWaitsForTheDelayedGpu)
    {
        objc::AutoreleasePool pool;
        // With a delay the buffer is still pending when the wait begins, so a wait that returned
        // early would show as a status other than completed.
        m_Device->SetGpuDelay(0.02);
        mtl::CommandBuffer* cb = m_Queue->MakeCommandBuffer();
        cb->Commit();
        cb->WaitUntilCompleted();
        EXPECT_EQ(cb->GetStatus(), mtl::kStatusCompleted);
    }

    // A command buffer has one open encoder at a time. A second request gets null and a log
    // message, and the buffer stays usable once the first encoder has ended.
    TEST_F(MetalStandInTest, SecondOpenEncoderAsserts)
    {
        objc::AutoreleasePool pool;
        threads_test::LogCapture log;
        mtl::CommandBuffer* cb = m_Queue->MakeCommandBuffer();
        mtl::BlitCommandEncoder* blit = cb->MakeBlitCommandEncoder();
        ASSERT_NE(blit, nullptr);
        EXPECT_EQ(cb->MakeComputeCommandEncoder(), nullptr);
        EXPECT_TRUE(log.Contains("Metal stand-in: a command encoder is already open on this command buffer"));
        blit->EndEncoding();
        // The same request that was refused above succeeds now, which shows that ending the blit
        // encoder is what frees the command buffer.
        mtl::ComputeCommandEncoder* compute = cb->MakeComputeCommandEncoder();
        EXPECT_NE(compute, nullptr);
        compute->EndEncoding();
        cb->Commit();
        cb->WaitUntilCompleted();
    }

    TEST_F(MetalStandInTest, DispatchRunsTheRegisteredKernelOnTheGpu)
    {
        objc::AutoreleasePool pool;
        m_Device->RegisterKernel("fill", [](const mtl::DispatchRecord& record) {
            memset(static_cast<uint8_t*>(record.buffers[0]->Contents()) + record.offsets[0], 7, 4);
        });
        // The body is empty because only the declared name matters here: it must equal the
        // registered name for the dispatch to find the function above.
        objc::String* source = objc::StringWithUTF8String("kernel void fill(device uint* data [[buffer(0)]]) {}");
        objc::Error* error = nullptr;
        mtl::Library* library = m_Device->NewLibraryWithSource(source, nullptr, &error);
        ASSERT_NE(library, nullptr);
        mtl::Function* function = library->NewFunctionWithName(objc::StringWithUTF8String("fill"));
        ASSERT_NE(function, nullptr);
        mtl::ComputePipelineDescriptor desc;
        desc.computeFunction = function;
        mtl::ComputePipelineState* state = m_Device->NewComputePipelineState(desc, 0, &error);
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->GetMaxTotalThreadsPerThreadgroup(), 1024u);
        // Twice the size the kernel writes. Binding at offset 4 leaves bytes 0 to 3 untouched, and
        // the last check uses them to prove that the offset was respected.
        mtl::Buffer* buffer = m_Device->NewBuffer(8, 0);
        // Set before the commit, otherwise the GPU might run the kernel before the check that
        // nothing has happened yet.
        m_Device->SetManualStep(true);
        mtl::CommandBuffer* cb = m_Queue->MakeCommandBuffer();
        mtl::ComputeCommandEncoder* encoder = cb->MakeComputeCommandEncoder();
        encoder->SetComputePipelineState(state);
        encoder->SetBuffer(buffer, 4, 0);
        const uint32_t groups[3] = {1, 1, 1};
        encoder->DispatchThreadgroups(groups, groups);
        encoder->EndEncoding();
        cb->Commit();
        EXPECT_EQ(static_cast<uint8_t*>(buffer->Contents())[4], 0) << "nothing runs before the GPU gets to it";
        m_Device->StepGpu(1);
        EXPECT_EQ(static_cast<uint8_t*>(buffer->Contents())[4], 7);
        EXPECT_EQ(static_cast<uint8_t*>(buffer->Contents())[0], 0);
        m_Device->SetManualStep(false);
        buffer->Release();
        state->Release();
        function->Release();
        library->Release();
    }

    // One load and store action pair with the bytes expected after the pass. The attachment starts
    // with 42 in its first byte and the clear colour has 1.0 in red, so 42 means kept, 255 cleared
    // and kPoisonByte thrown away.
    struct LoadStoreCase
    {
        uint32_t loadAction;
        uint32_t storeAction;
        uint8_t expectedAttachment;  // first byte of the attachment afterwards
        int expectedResolve;         // first byte of the resolve texture, -1: untouched (0)
    };

    std::string LoadStoreName(const ::testing::TestParamInfo<LoadStoreCase>& info)
    {
        // The action values index these tables, so the names must stand in the order of the
        // values. A clear with a store becomes Clear_Store; gtest needs a different name for each
        // case of the suite.
        static const char* const kLoads[] = {"DontCare", "Load", "Clear"};
        static const char* const kStores[] = {"DontCare", "Store", "Resolve", "StoreAndResolve"};
        return std::string(kLoads[info.param.loadAction]) + "_" + kStores[info.param.storeAction];
    }

    class MetalLoadStoreTest : public MetalStandInTest, public ::testing::WithParamInterface<LoadStoreCase>
    {
    };

    // Runs one pass with a single draw and compares the attachment and the resolve texture before
    // and after the encoder ends.
    TEST_P(MetalLoadStoreTest, ActionsApplyToTheBytesAtEndEncoding)
    {
        const LoadStoreCase& c = GetParam();
        objc::AutoreleasePool pool;
        mtl::Texture* target = NewTexture(mtl::kPixelFormatRGBA8Unorm, 2, 2);
        mtl::Texture* resolve = NewTexture(mtl::kPixelFormatRGBA8Unorm, 2, 2);
        // Only the first pixel is 42 and the rest are 0, which is enough because the table's
        // expected values are about byte 0.
        const uint8_t kept[16] = {42, 42, 42, 42};
        target->ReplaceRegion(mtl::MakeRegion(0, 0, 2, 2), 0, 0, kept, 8);
        mtl::RenderPassDescriptor pass;
        pass.colorAttachments[0].texture = target;
        pass.colorAttachments[0].loadAction = c.loadAction;
        pass.colorAttachments[0].storeAction = c.storeAction;
        pass.colorAttachments[0].resolveTexture = resolve;
        pass.clearColors[0][0] = 1.0;
        pass.clearColors[0][1] = 0.5;
        mtl::CommandBuffer* cb = m_Queue->MakeCommandBuffer();
        mtl::RenderCommandEncoder* encoder = cb->MakeRenderCommandEncoder(pass);
        // The draw leaves no pixels behind: the case that loads and stores still expects 42
        // afterwards. Only the load and store actions change the bytes.
        encoder->DrawPrimitives(3, 0, 3, 1);
        EXPECT_EQ(target->LevelBytes(0, 0)[0], 42) << "nothing applies before endEncoding";
        encoder->EndEncoding();
        EXPECT_EQ(target->LevelBytes(0, 0)[0], c.expectedAttachment);
        // For -1 the resolve texture must still hold the 0 it was created with.
        EXPECT_EQ(resolve->LevelBytes(0, 0)[0], c.expectedResolve < 0 ? 0 : c.expectedResolve);
        if (c.loadAction == mtl::kLoadClear && c.storeAction == mtl::kStoreStore)
        {
            // 0.5 * 255 = 127.5, which rounds up to 128.
            EXPECT_EQ(target->LevelBytes(0, 0)[1], 128);  // 0.5 in unorm8
            // Byte 12 begins the fourth and last pixel of the 2 x 2 target, and 1 more is its
            // green. It was 0 before, so the clear did reach the end.
            EXPECT_EQ(target->LevelBytes(0, 0)[12 + 1], 128) << "every pixel cleared";
        }
        cb->Commit();
        target->Release();
        resolve->Release();
    }

    // A don't-care on either side poisons the attachment, so code that relies on undefined
    // contents shows up. In the last case the resolve texture gets the cleared 255 although the
    // attachment ends up poisoned, which means the resolve is made before the contents are thrown
    // away.
    INSTANTIATE_TEST_SUITE_P(Actions, MetalLoadStoreTest,
                             ::testing::Values(LoadStoreCase{mtl::kLoadClear, mtl::kStoreStore, 255, -1},
                                               LoadStoreCase{mtl::kLoadLoad, mtl::kStoreStore, 42, -1},
                                               LoadStoreCase{mtl::kLoadDontCare, mtl::kStoreStore, mtl::kPoisonByte, -1},
                                               LoadStoreCase{mtl::kLoadLoad, mtl::kStoreDontCare, mtl::kPoisonByte, -1},
                                               LoadStoreCase{mtl::kLoadLoad, mtl::kStoreStoreAndMultisampleResolve, 42, 42},
                                               LoadStoreCase{mtl::kLoadClear, mtl::kStoreMultisampleResolve, mtl::kPoisonByte, 255}),
                             LoadStoreName);

    // One texture serves as both depth and stencil attachment. Each clear must write its own part
    // of the pixel and leave the other's alone.
    TEST_F(MetalStandInTest, DepthAndStencilPartsOfACombinedFormatClearSeparately)
    {
        objc::AutoreleasePool pool;
        mtl::Texture* depth = NewTexture(mtl::kPixelFormatDepth32Float_Stencil8, 1, 1);
        mtl::RenderPassDescriptor pass;
        pass.depthAttachment.texture = depth;
        pass.depthAttachment.loadAction = mtl::kLoadClear;
        pass.depthAttachment.storeAction = mtl::kStoreStore;
        pass.clearDepth = 0.25;
        pass.stencilAttachment.texture = depth;
        pass.stencilAttachment.loadAction = mtl::kLoadClear;
        pass.stencilAttachment.storeAction = mtl::kStoreStore;
        pass.clearStencil = 9;
        mtl::CommandBuffer* cb = m_Queue->MakeCommandBuffer();
        // No draw is needed: opening and ending the encoder is enough for the clears to apply.
        cb->MakeRenderCommandEncoder(pass)->EndEncoding();
        float value = 0.0f;
        memcpy(&value, depth->LevelBytes(0, 0), 4);
        // 0.25 has an exact float form, so comparing for equality is sound. The depth takes bytes
        // 0 to 3 and the stencil value follows at byte 4.
        EXPECT_EQ(value, 0.25f);
        EXPECT_EQ(depth->LevelBytes(0, 0)[4], 9);
        cb->Commit();
        depth->Release();
    }

    TEST_F(MetalStandInTest, LibraryDeclaresItsFunctionsAndRecordsOptions)
    {
        objc::AutoreleasePool pool;
        // Two entry points and one static helper. The library must list the first two only, and
        // asking for the helper gives null just as an unknown name does.
        objc::String* source = objc::StringWithUTF8String(
            "#include <metal_stdlib>\nvertex float4 vs_main(uint id [[vertex_id]]) { return 0; }\n"
            "fragment half4 fs_main() { return 1; }\nstatic float helper(float x) { return x; }\n");
        mtl::CompileOptions options;
        options.fastMathEnabled = false;
        objc::Error* error = nullptr;
        mtl::Library* library = m_Device->NewLibraryWithSource(source, &options, &error);
        ASSERT_NE(library, nullptr);
        EXPECT_EQ(error, nullptr);
        EXPECT_FALSE(library->GetOptions().fastMathEnabled);
        ASSERT_EQ(library->GetFunctionCount(), 2);
        mtl::Function* vs = library->NewFunctionWithName(objc::StringWithUTF8String("vs_main"));
        ASSERT_NE(vs, nullptr);
        EXPECT_EQ(vs->GetFunctionType(), mtl::kFunctionVertex);
        EXPECT_EQ(library->NewFunctionWithName(objc::StringWithUTF8String("helper")), nullptr);
        EXPECT_EQ(library->NewFunctionWithName(objc::StringWithUTF8String("missing")), nullptr);
        vs->Release();
        library->Release();

        // With false as the last argument the message is an error and no library is made. With
        // true, below, it is a warning: the library and the error object both come back, so
        // callers must judge success by the library and not by the error.
        m_Device->InjectLibraryMessage("Compilation failed", "syntax error", false);
        EXPECT_EQ(m_Device->NewLibraryWithSource(source, nullptr, &error), nullptr);
        ASSERT_NE(error, nullptr);
        EXPECT_STREQ(error->GetLocalizedFailureReason(), "syntax error");
        m_Device->InjectLibraryMessage("Compilation succeeded with warnings", "unused variable", true);
        library = m_Device->NewLibraryWithSource(source, nullptr, &error);
        EXPECT_NE(library, nullptr);
        EXPECT_NE(error, nullptr);
        objc::Release(library);
    }

    // Starts from a descriptor that is accepted and breaks one thing at a time, so that a refusal
    // can only come from the field that was changed.
    TEST_F(MetalStandInTest, PipelineDescriptorsAreValidated)
    {
        objc::AutoreleasePool pool;
        objc::String* source = objc::StringWithUTF8String("vertex float4 v() {}\nfragment float4 f() {}\n");
        mtl::Library* library = m_Device->NewLibraryWithSource(source, nullptr, nullptr);
        mtl::Function* vs = library->NewFunctionWithName(objc::StringWithUTF8String("v"));
        mtl::Function* fs = library->NewFunctionWithName(objc::StringWithUTF8String("f"));
        mtl::RenderPipelineDescriptor good;
        good.vertexFunction = vs;
        good.fragmentFunction = fs;
        good.colorAttachments[0].pixelFormat = mtl::kPixelFormatBGRA8Unorm;
        good.depthAttachmentPixelFormat = mtl::kPixelFormatDepth32Float;
        // Attribute 0 reads three floats from buffer 1, and the layout of buffer 1 has a stride of
        // 3 * 4 = 12 bytes. The two calls must agree on the buffer index; the last case below
        // breaks just that link.
        good.vertexDescriptor.SetAttribute(0, mtl::kVertexFormatFloat3, 0, 1);
        good.vertexDescriptor.SetLayout(1, 12, mtl::kStepPerVertex, 1);
        objc::Error* error = nullptr;
        mtl::RenderPipelineState* state = m_Device->NewRenderPipelineState(good, &error);
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(error, nullptr);
        state->Release();

        struct { const char* what; void (*spoil)(mtl::RenderPipelineDescriptor&); } cases[] = {
            {"no vertex function", [](mtl::RenderPipelineDescriptor& d) { d.vertexFunction = nullptr; }},
            {"fragment as vertex", [](mtl::RenderPipelineDescriptor& d) { d.vertexFunction = d.fragmentFunction; }},
            {"invalid vertex format", [](mtl::RenderPipelineDescriptor& d) { d.vertexDescriptor.attributes[0].format = mtl::kVertexFormatInvalid; }},
            {"colour format not renderable", [](mtl::RenderPipelineDescriptor& d) { d.colorAttachments[1].pixelFormat = mtl::kPixelFormatETC2_RGB8; }},
            {"depth format not depth", [](mtl::RenderPipelineDescriptor& d) { d.depthAttachmentPixelFormat = mtl::kPixelFormatRGBA8Unorm; }},
            {"sample count 3", [](mtl::RenderPipelineDescriptor& d) { d.sampleCount = 3; }},
            {"attribute without layout", [](mtl::RenderPipelineDescriptor& d) { d.vertexDescriptor.attributes[0].bufferIndex = 5; }},
        };
        for (const auto& c : cases)
        {
            // A fresh copy for each case keeps an earlier defect from hiding a later one.
            mtl::RenderPipelineDescriptor bad = good;
            c.spoil(bad);
            // Cleared so that the error of the case before cannot satisfy the check that this one
            // reported something.
            error = nullptr;
            EXPECT_EQ(m_Device->NewRenderPipelineState(bad, &error), nullptr) << c.what;
            ASSERT_NE(error, nullptr) << c.what;
            EXPECT_NE(error->GetLocalizedFailureReason(), nullptr) << c.what;
        }
        // The good descriptor is used again here, so the failure can come from the injection
        // alone.
        m_Device->InjectPipelineFailure("Injected", "on purpose");
        EXPECT_EQ(m_Device->NewRenderPipelineState(good, &error), nullptr);
        EXPECT_STREQ(error->GetLocalizedDescription(), "Injected");
        state = m_Device->NewRenderPipelineState(good, &error);
        EXPECT_NE(state, nullptr) << "the injection lasts for one creation";
        objc::Release(state);
        vs->Release();
        fs->Release();
        library->Release();
    }

    TEST_F(MetalStandInTest, ProfileAnswersFeatureSetsAndSampleCounts)
    {
        mtl::DeviceProfile profile;
        profile.name = "Family 3";
        // Feature sets are bits numbered by their enum value. Family 3 v1 is set and v2 is not,
        // and having one does not imply the other.
        profile.featureSets = (1u << mtl::kFeatureSetFamily3v1) | (1u << mtl::kFeatureSetFamily2v1);
        profile.respondsToSampleCountQuery = false;
        profile.textureDescriptorHasUsage = false;
        mtl::Device* device = mtl::NewStandInDevice(profile);
        EXPECT_STREQ(device->GetName(), "Family 3");
        EXPECT_TRUE(device->SupportsFeatureSet(mtl::kFeatureSetFamily3v1));
        EXPECT_FALSE(device->SupportsFeatureSet(mtl::kFeatureSetFamily3v2));
        // Code under test asks for the selector before it calls, so the profile has to be able to
        // hide it. The usage property is asked of the descriptor class by name and not through the
        // device.
        EXPECT_FALSE(device->RespondsToSelector("supportsTextureSampleCount:"));
        EXPECT_FALSE(objc::ClassNamed("MTLTextureDescriptor")->HasProperty("usage"));
        device->Release();
        EXPECT_TRUE(m_Device->RespondsToSelector("supportsTextureSampleCount:"));
        EXPECT_TRUE(m_Device->SupportsTextureSampleCount(4));
        // The default profile answers yes for 4 samples and no for 8, so both outcomes are covered
        // by the fixture's device.
        EXPECT_FALSE(m_Device->SupportsTextureSampleCount(8));
    }

    // Covers the ways a layer can fail to give something to draw into, then shows that presents
    // follow the order of commits and not the order in which drawables were taken.
    TEST_F(MetalStandInTest, LayersHandOutDrawablesAndRecordTheirPresentsInOrder)
    {
        objc::AutoreleasePool pool;
        mtl::MetalLayer* layer = new mtl::MetalLayer();
        EXPECT_EQ(layer->NextDrawable(), nullptr) << "no device, no size";
        layer->SetDevice(m_Device);
        layer->SetDrawableSize(8, 4);
        layer->SetPixelFormat(mtl::kPixelFormatBGRA8Unorm_sRGB);
        mtl::Drawable* first = layer->NextDrawable();
        ASSERT_NE(first, nullptr);
        ASSERT_NE(first->GetTexture(), nullptr);
        EXPECT_EQ(first->GetTexture()->GetPixelFormat(), (uint64_t)mtl::kPixelFormatBGRA8Unorm_sRGB);
        EXPECT_EQ(first->GetTexture()->GetWidth(), 8u);
        // Render target is the whole usage, so such a texture is not meant for shader reads.
        EXPECT_EQ(first->GetTexture()->GetDescriptor().usage, (uint32_t)mtl::kUsageRenderTarget) << "framebuffer only";

        // Two separate failures that callers must tell apart: no drawable at all, and a drawable
        // whose texture is null. Each lasts for the number of requests given, here one, so the
        // request after them works again.
        layer->WithholdNextDrawables(1);
        EXPECT_EQ(layer->NextDrawable(), nullptr);
        layer->MakeNextDrawablesTextureless(1);
        mtl::Drawable* bare = layer->NextDrawable();
        ASSERT_NE(bare, nullptr);
        EXPECT_EQ(bare->GetTexture(), nullptr);
        mtl::Drawable* third = layer->NextDrawable();
        ASSERT_NE(third->GetTexture(), nullptr);

        // Shown when their buffers are scheduled, in commit order.
        mtl::CommandBuffer* a = m_Queue->MakeCommandBuffer();
        // The drawable taken last is presented first. When the first drawable ends up as the last
        // one presented, the order can only have come from the commits.
        a->PresentDrawable(third);
        mtl::CommandBuffer* b = m_Queue->MakeCommandBuffer();
        b->PresentDrawable(first);
        EXPECT_EQ(layer->GetPresentCount(), 0);
        a->Commit();
        b->Commit();
        // Buffers of a queue complete in commit order, so waiting for the later one covers the
        // earlier one too.
        b->WaitUntilCompleted();
        EXPECT_EQ(layer->GetPresentCount(), 2);
        EXPECT_EQ(layer->GetLastPresentedNumber(), first->GetNumber());
        layer->Release();
    }

    // Versions compare part by part as numbers: 8.10 is newer than 8.9, which a text comparison
    // would get wrong. A missing part counts as 0, so 8 satisfies 8.0 while 8.0 does not satisfy
    // 8.0.1.
    TEST(MetalSystemVersionTest, ComparesNumerically)
    {
        struct { const char* version; const char* wanted; bool expected; } cases[] = {
            {"9.0", "8.1", true}, {"8.0", "8.1", false}, {"8.10", "8.9", true}, {"10.0", "9.3", true},
            {"8", "8.0", true}, {"8.0", "8.0.1", false}, {"8.1.2", "8.1", true},
        };
        for (const auto& c : cases)
            EXPECT_EQ(mtl::SystemVersionAtLeast(c.version, c.wanted), c.expected) << c.version << " vs " << c.wanted;
    }
}

}  // namespace metal_stand_in_tests
