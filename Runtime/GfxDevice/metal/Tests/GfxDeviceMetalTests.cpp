// The Metal device over the stand-in layer and a stand-in shell: creation and destruction,
// frames and presents, render targets and passes, clears, viewport, state and draws.
#include <stdio.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Runtime/Core/Managers/PluginCallbacks.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTestSupport.h"
#include "Runtime/GfxDevice/metal/Tests/MetalTestSupport.h"

namespace
{
    using metal_test::MetalDeviceFixture;

    struct PluginEvent
    {
        void* device;
        int renderer;
        int event;
    };
    // Global because the callback is a plain function pointer and has no object to store into.
    std::vector<PluginEvent> g_PluginEvents;
    void RecordPluginEvent(void* device, int renderer, int event)
    {
        g_PluginEvents.push_back(PluginEvent{device, renderer, event});
    }

    // A plug-in record that hears device events while alive.
    struct PluginListener
    {
        PluginListener()
        {
            // Drops what an earlier test recorded, so the counts below start from zero.
            g_PluginEvents.clear();
            PluginCallbackRecord record = {};
            record.deviceEvent = &RecordPluginEvent;
            GetPluginCallbackRegistry().records.push_back(record);
        }
        // Takes off the last record, whichever it is, so listeners must end in the reverse order
        // of their creation. Declared ahead of a device, a listener outlives it and hears the
        // shutdown too.
        ~PluginListener() { GetPluginCallbackRegistry().records.pop_back(); }
    };

    const ColorRGBAf kBlack(0, 0, 0, 0);

    // [SECTION] Creation
    TEST(GfxDeviceMetalCreation, WithoutAMetalDeviceGivesNullAndConstructsNothing)
    {
        PluginListener listener;
        metal_test::StandInShell shell;
        metal_test::StandInShell::Install(&shell);
        // Counted after the shell is installed, so any difference can only come from the creation
        // attempt itself.
        const int live = objc::GetLiveObjectCount();
        EXPECT_EQ(CreateGfxDeviceMetal(), nullptr);
        EXPECT_EQ(objc::GetLiveObjectCount(), live);
        EXPECT_TRUE(g_PluginEvents.empty()) << "no device event without a device";
        // The shell is a local of this test, so the installed pointer has to be cleared before it
        // goes out of scope.
        metal_test::StandInShell::Install(nullptr);
    }

    class GfxDeviceMetalTest : public MetalDeviceFixture
    {
    };

    TEST(GfxDeviceMetalPlugins, DeviceEventsAtCreationAndDestruction)
    {
        PluginListener listener;
        {
            // The fixture is driven by hand, because under TEST_F the device would be destroyed
            // only after the test body, too late to check the shutdown event. The using lines make
            // the protected methods callable from here.
            struct Fixture : MetalDeviceFixture
            {
                using MetalDeviceFixture::SetUp;
                using MetalDeviceFixture::TearDown;
                // Pure virtual in the test base class, so the struct could not be instantiated
                // without it.
                void TestBody() override {}
            } fixture;
            fixture.SetUp();
            ASSERT_EQ(g_PluginEvents.size(), 1u);
            EXPECT_EQ(g_PluginEvents[0].event, kPluginDeviceEventInitialize);
            EXPECT_EQ(g_PluginEvents[0].renderer, kPluginRendererMetal);
            EXPECT_NE(g_PluginEvents[0].device, nullptr);
            EXPECT_EQ(GetPluginRendererType(), kPluginRendererMetal);
            fixture.TearDown();
        }
        ASSERT_EQ(g_PluginEvents.size(), 2u);
        EXPECT_EQ(g_PluginEvents[1].event, kPluginDeviceEventShutdown);
        EXPECT_EQ(g_PluginEvents[1].renderer, kPluginRendererMetal);
        // The shutdown event still names the renderer but no longer hands out a device pointer,
        // unlike the initialize event.
        EXPECT_EQ(g_PluginEvents[1].device, nullptr);
    }

    TEST_F(GfxDeviceMetalTest, StartsWithTheDocumentedBaseState)
    {
        EXPECT_EQ(m_Device->GetRendererCode(), kGfxRendererMetal);
        EXPECT_TRUE(m_Device->IsThreadable());
        EXPECT_EQ(m_Device->GetMaxBufferedFrames(), 4);
        EXPECT_EQ(m_Device->GetLastBegunFrame(), -1);
        // True asks for the colour record and false for depth. The numbers agree with the
        // static_asserts on RenderSurfaceMetal and RenderSurfaceMetalDepth, and code that
        // allocates records by this size relies on that.
        EXPECT_EQ(m_Device->GetRenderSurfaceSize(true), 56);
        EXPECT_EQ(m_Device->GetRenderSurfaceSize(false), 80);
        EXPECT_EQ(m_Device->GetBackBufferColorSurface(), m_Device->GetBackBufferColorRecord());
        EXPECT_EQ(m_Device->GetNativeDevice(), m_Shell.device);
        EXPECT_EQ(GetCurrentRenderCommandBuffer(), nullptr) << "no command buffer before the first frame";
    }

    // [SECTION] Frames
    TEST_F(GfxDeviceMetalTest, BeginFrameTakesTheDrawableOncePerFrameAndAliasesTheShellsSurfaces)
    {
        BeginFrame();
        BeginFrame();
        // The second BeginFrame falls in a frame that is already open, so no further drawable is
        // taken.
        EXPECT_EQ(m_Shell.startFrames.load(), 1);
        // The device keeps its own back-buffer records and points them at the shell's textures.
        // Code may hold on to the record, but must not keep the texture across frames.
        EXPECT_EQ(m_Device->GetBackBufferColorRecord()->texture, MetalSurfaceTexture(m_Shell.color));
        EXPECT_EQ(m_Device->GetBackBufferDepthRecord()->secondTexture, MetalSurfaceSecondTexture(m_Shell.depth));
        EXPECT_EQ(m_Device->GetBackBufferColorRecord()->width, kWidth);
        EXPECT_TRUE(m_Device->IsInsideFrame());
        EXPECT_NE(GetCurrentRenderCommandBuffer(), nullptr);
        // Ending the frame only leaves it; the shell's present and end counters are checked after
        // PresentFrame.
        m_Device->EndFrame();
        EXPECT_FALSE(m_Device->IsInsideFrame());
        m_Device->PresentFrame(-1);
        EXPECT_EQ(m_Shell.presents.load(), 1);
        EXPECT_EQ(m_Shell.endFrames.load(), 1);
        BeginFrame();
        EXPECT_EQ(m_Shell.startFrames.load(), 2) << "the next frame takes the next drawable";
    }

    TEST_F(GfxDeviceMetalTest, TheFifthPresentInARowWaitsForTheFirstFramesCompletion)
    {
        // From here on, committed work finishes only when StepGpu is called, so the four frames
        // below stay in flight. They fit within the buffered-frame limit and none of them blocks.
        m_Shell.device->SetManualStep(true);
        for (int frame = 0; frame < 4; ++frame)
        {
            BeginFrame();
            m_Device->PresentFrame(-1);
        }
        std::atomic<bool> presented{false};
        // The fifth present is meant to block, so it runs on its own thread and leaves this one
        // free to step the GPU. A new thread has no autorelease pool, hence the one inside.
        std::thread fifth([&] {
            objc::AutoreleasePool pool;
            m_Device->BeginFrame();
            m_Device->PresentFrame(-1);
            presented = true;
        });
        // Gives the thread time to reach its wait. A slow start cannot fail the check, since
        // presented is then still false.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(presented.load()) << "four committed frames are unfinished";
        // One finished command buffer is enough, as it brings the unfinished frames from four down
        // to three.
        EXPECT_EQ(m_Shell.device->StepGpu(1), 1);
        fifth.join();
        EXPECT_TRUE(presented.load());
        // Frames 2 to 5 have not been stepped, so manual stepping is turned off before the fixture
        // takes the device down.
        m_Shell.device->SetManualStep(false);
    }

    // [SECTION] Render targets and passes
    TEST_F(GfxDeviceMetalTest, SameSurfacesWithOtherLoadActionsChangeNothing)
    {
        BeginFrame();
        RenderTargetSetup setup = m_Device->GetActiveSetup();
        const uint32_t changes = m_Device->GetFrameStats().GetCounters().renderTargetChanges;
        // Only the actions differ from the active setup, and targets are compared by their
        // surfaces. The call therefore counts as no change and the new actions are dropped: a
        // caller who wants a clear on the bound targets has to use Clear.
        setup.colorLoadAction[0] = kRenderTargetClear;
        setup.depthStoreAction = kRenderTargetDontCareStore;
        m_Device->SetRenderTargetsImpl(setup);
        EXPECT_EQ(m_Device->GetFrameStats().GetCounters().renderTargetChanges, changes);
        EXPECT_EQ(m_Device->GetActiveSetup().colorLoadAction[0], kRenderTargetLoad);
        EXPECT_EQ(m_Device->GetActiveSetup().depthStoreAction, kRenderTargetStore);
    }

    TEST_F(GfxDeviceMetalTest, AClearBeforeTheFirstDrawBecomesTheLoadActionsAndDepthIsReversed)
    {
        BeginFrame();
        EXPECT_FALSE(m_Device->IsPassOpen()) << "no pass opens before something needs it";
        // With no pass open, the clear needs no draw. It opens the pass and travels in its load
        // actions, which leaves the draw list empty.
        m_Device->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(1, 0.5f, 0, 1), 1.0f, 0);
        ASSERT_TRUE(m_Device->IsPassOpen());
        const mtl::RenderPassDescriptor& pass = Encoder()->GetPass();
        EXPECT_EQ(pass.colorAttachments[0].loadAction, (uint32_t)mtl::kLoadClear);
        EXPECT_EQ(pass.clearColors[0][1], 0.5);
        EXPECT_EQ(pass.depthAttachment.loadAction, (uint32_t)mtl::kLoadClear);
        EXPECT_EQ(pass.clearDepth, 0.0) << "depth 1 is the reversed far value 0";
        EXPECT_EQ(pass.stencilAttachment.loadAction, (uint32_t)mtl::kLoadLoad) << "stencil was not asked";
        // A clear changes how the attachment is loaded, not how it is stored, so the result still
        // reaches the texture.
        EXPECT_EQ(pass.colorAttachments[0].storeAction, (uint32_t)mtl::kStoreStore);
        EXPECT_TRUE(Calls("draw").empty());
    }

    // [SECTION] Drawn clears
    class GfxDeviceMetalClearTest : public MetalDeviceFixture
    {
    protected:
        // Reads the pointer that follows the call's name in the last matching log entry, or gives
        // null when there is none. The cast is unchecked, so T must be the type which that call
        // takes.
        template<class T> T* LastObject(const char* call)
        {
            const std::vector<std::string> calls = Calls(call);
            void* pointer = nullptr;
            if (!calls.empty())
                sscanf(calls.back().c_str() + strlen(call), " %p", &pointer);
            return static_cast<T*>(pointer);
        }
        // The z of the first vertex of the last drawn quad.
        float LastQuadZ()
        {
            // The trailing space keeps out longer call names that begin in the same way. The last
            // binding belongs to the quad only right after a drawn clear, so read the depth before
            // drawing anything else.
            const std::vector<std::string> binds = Calls("setVertexBuffer ");
            void* pointer = nullptr;
            unsigned long long offset = 0;
            unsigned index = 0;
            EXPECT_FALSE(binds.empty());
            if (binds.empty() || sscanf(binds.back().c_str(), "setVertexBuffer %p %llu %u", &pointer, &offset, &index) != 3)
                return 0.0f;
            float z = 0;
            // The vertex begins with x and y as floats, so z lies 8 bytes past the bound offset.
            memcpy(&z, static_cast<uint8_t*>(static_cast<mtl::Buffer*>(pointer)->Contents()) + offset + 8, 4);
            return z;
        }
    };

    TEST_F(GfxDeviceMetalClearTest, ASecondClearInThePassIsDrawnAndAColourOnlyClearKeepsDepthAndStencil)
    {
        BeginFrame();
        m_Device->Clear(kGfxClearAll, kBlack, 1.0f, 0);
        EXPECT_TRUE(Calls("draw").empty());
        // The first clear has already opened the pass and its load actions can no longer change,
        // so this one has to be drawn as a quad.
        m_Device->Clear(kGfxClearColor, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
        ASSERT_EQ(Calls("drawPrimitives").size(), 1u);
        // Primitive type, first vertex, vertex count and instance count: one four-vertex strip.
        EXPECT_EQ(Calls("drawPrimitives").back(), "drawPrimitives 4 0 4 1");
        mtl::DepthStencilState* state = LastObject<mtl::DepthStencilState>("setDepthStencilState");
        ASSERT_NE(state, nullptr);
        const mtl::DepthStencilDescriptor& desc = state->GetDescriptor();
        // Writes are off so depth survives, and the comparison always passes so that depth already
        // in the target cannot reject parts of the quad. Keeping the stencil on pass protects the
        // third attachment.
        EXPECT_FALSE(desc.depthWriteEnabled);
        EXPECT_EQ(desc.depthCompareFunction, (uint32_t)mtl::kCompareAlways);
        EXPECT_EQ(desc.frontFaceStencil.depthStencilPassOperation, (uint32_t)mtl::kStencilKeep);
        mtl::RenderPipelineState* pipeline = LastObject<mtl::RenderPipelineState>("setRenderPipelineState");
        ASSERT_NE(pipeline, nullptr);
        // Metal requires a pipeline's colour format to match the attachment of the pass it is used
        // in, so the clear pipeline depends on the target's format.
        EXPECT_EQ(pipeline->GetDescriptor().colorAttachments[0].pixelFormat, (uint64_t)mtl::kPixelFormatBGRA8Unorm);
    }

    TEST_F(GfxDeviceMetalClearTest, ADrawnClearWritesTheRequestedDepthAndStencil)
    {
        BeginFrame();
        // Opens the pass beforehand, so the clear below cannot become a load action and must be
        // drawn.
        m_Device->EnsureRenderPass();
        m_Device->SetStencilState(nullptr, 5);
        m_Device->Clear(kGfxClearDepth | kGfxClearStencil, kBlack, 0.5f, 3);
        // The quad's z runs from 1 for depth 0 to -100 for depth 1. A depth of 0.5 gives 1 - 50.5
        // = -49.5.
        EXPECT_FLOAT_EQ(LastQuadZ(), 1.0f - 101.0f * 0.5f);
        EXPECT_EQ(Calls("setStencilReferenceValue").back(), "setStencilReferenceValue 3");
        mtl::DepthStencilState* state = LastObject<mtl::DepthStencilState>("setDepthStencilState");
        ASSERT_NE(state, nullptr);
        EXPECT_TRUE(state->GetDescriptor().depthWriteEnabled);
        // Replace stores the reference value in the stencil buffer, which is why the clear sends
        // its 3 as the reference.
        EXPECT_EQ(state->GetDescriptor().frontFaceStencil.depthStencilPassOperation, (uint32_t)mtl::kStencilReplace);
        mtl::RenderPipelineState* pipeline = LastObject<mtl::RenderPipelineState>("setRenderPipelineState");
        ASSERT_NE(pipeline, nullptr);
        // The pass still has its colour attachment, so the pipeline must describe it and can only
        // mask its writes.
        EXPECT_EQ(pipeline->GetDescriptor().colorAttachments[0].writeMask, 0u) << "colour was not asked";
        // The usual clear (far depth, stencil 0) puts the quad at the far end.
        m_Device->Clear(kGfxClearDepth, kBlack, 1.0f, 0);
        EXPECT_FLOAT_EQ(LastQuadZ(), -100.0f);
        // The engine's stencil reference goes out again with its next draw.
        BindPrograms();
        // The clears have overwritten the encoder's reference value. Without sending 5 again, this
        // draw's stencil tests would compare against a value left by a clear.
        m_Device->DrawProcedural(kGfxTopologyTriangles, 3, 1);
        EXPECT_EQ(Calls("setStencilReferenceValue").back(), "setStencilReferenceValue 5");
    }

    TEST_F(GfxDeviceMetalTest, AfterEndRenderPassTargetZeroIsTheBackBuffer)
    {
        BeginFrame();
        RenderSurfaceBase* surface = m_Device->CreateRenderColorSurface(7, 16, 8, 1, 1, 2, 0, 0);
        ASSERT_NE(surface, nullptr);
        SetRenderTargets(*m_Device, MakeRenderTargetSetup(1, &surface, m_Device->GetBackBufferDepthRecord()));
        EXPECT_EQ(m_Device->GetActiveRenderColorSurface(0), surface);
        // Binding targets is separate from opening the pass, so it is opened here to have an
        // encoder whose attachments can be checked.
        m_Device->EnsureRenderPass();
        EXPECT_EQ(Encoder()->GetPass().colorAttachments[0].texture, AsMetalSurface(surface)->texture);
        m_Device->EndRenderPass();
        // Ending the pass also drops the bound colour target. Whoever wants to go on drawing into
        // the surface must set it again.
        EXPECT_EQ(m_Device->GetActiveRenderColorSurface(0), m_Device->GetBackBufferColorRecord());
        // Destroyed only now that the pass is closed and the surface is no longer the active
        // target.
        m_Device->DestroyRenderSurface(surface);
    }

    TEST_F(GfxDeviceMetalTest, MultisampledFallbackRendersIntoTheResolveTextureSingleSampled)
    {
        BindPrograms();
        BeginFrame();
        RenderSurfaceBase* color = m_Device->CreateRenderColorSurface(9, 16, 8, 4, 1, 2, 0, 0);
        RenderSurfaceBase* depth = m_Device->CreateRenderDepthSurface(10, 16, 8, 4, 1, 2, 1, 0);
        ASSERT_NE(AsMetalSurface(color)->secondTexture, nullptr) << "the resolve texture";
        // Set by hand to force the fallback whatever the GPU can do. The flag has to be in place
        // before the pass is opened, because it decides which texture gets attached.
        AsMetalSurface(color)->metalFlags = kSurfaceSingleSampleFallback;
        SetRenderTargets(*m_Device, MakeRenderTargetSetup(1, &color, depth));
        m_Device->EnsureRenderPass();
        const mtl::RenderPassDescriptor& pass = Encoder()->GetPass();
        // The single-sample texture, normally the resolve destination, is now the attachment
        // itself. That leaves nothing to resolve, and its contents must be stored or the image
        // would be lost.
        EXPECT_EQ(pass.colorAttachments[0].texture, AsMetalSurface(color)->secondTexture);
        EXPECT_EQ(pass.colorAttachments[0].resolveTexture, nullptr);
        EXPECT_EQ(pass.colorAttachments[0].storeAction, (uint32_t)mtl::kStoreStore);
        EXPECT_EQ(pass.depthAttachment.storeAction, (uint32_t)mtl::kStoreDontCare) << "multisampled depth";
        m_Device->DrawProcedural(kGfxTopologyTriangles, 3, 1);
        const std::vector<std::string> pipelines = Calls("setRenderPipelineState");
        ASSERT_EQ(pipelines.size(), 1u);
        // Closes the pass before its attachments are destroyed.
        m_Device->EndRenderPass();
        m_Device->DestroyRenderSurface(color);
        m_Device->DestroyRenderSurface(depth);
    }

    TEST_F(GfxDeviceMetalTest, RecreatingExtraBuffersRemakesTheDepthFallbacksAtTheSurfacesSize)
    {
        RenderSurfaceBase* depth = m_Device->CreateRenderDepthSurface(12, 16, 8, 4, 1, 2, 2, 0);
        RenderSurfaceMetalDepth* record = AsMetalDepthSurface(depth);
        ASSERT_NE(record, nullptr);
        record->metalFlags = kSurfaceSingleSampleFallback;
        // The record's size is changed from 16 x 8 after creation, so the new fallbacks show
        // whether they follow the record or the size they were first made with.
        record->width = 32;
        record->height = 24;
        MetalBackEndRecreateSurfaceExtraBuffers(depth);
        ASSERT_NE(record->fallbackDepth, nullptr);
        EXPECT_EQ(record->fallbackDepth->GetWidth(), 32u);
        // The surface has 4 samples, but its fallback takes the place of a single-sampled
        // attachment and must have one.
        EXPECT_EQ(record->fallbackDepth->GetDescriptor().sampleCount, 1u);
        ASSERT_NE(record->fallbackStencil, nullptr) << "depth format 2 has stencil";
        EXPECT_EQ(record->fallbackStencil->GetPixelFormat(), (uint64_t)mtl::kPixelFormatStencil8);
        m_Device->DestroyRenderSurface(depth);
    }

    // [SECTION] Viewport and scissor
    TEST_F(GfxDeviceMetalTest, BackBufferViewportsAreFlipped)
    {
        BeginFrame();
        m_Device->SetViewport(RectInt{0, 10, 20, 30});
        EXPECT_EQ(m_Device->GetViewport(), (RectInt{0, 10, 20, 30})) << "the getter answers what was set";
        m_Device->EnsureRenderPass();
        const std::vector<std::string> viewports = Calls("setViewport");
        ASSERT_FALSE(viewports.empty());
        // The engine counts rows from the bottom and Metal from the top. With a back buffer 100
        // high, y becomes 100 - 10 - 30 = 60.
        EXPECT_EQ(viewports.back(), "setViewport 0 60 20 30 0 1");
        m_Device->SetScissorRect(RectInt{0, 0, 10, 10});
        // The same flip as for the viewport: 100 - 0 - 10 = 90. The pass is open, so the rectangle
        // reaches the encoder at once.
        EXPECT_EQ(Calls("setScissorRect").back(), "setScissorRect 0 90 10 10");
        EXPECT_TRUE(m_Device->IsScissorEnabled());
        m_Device->DisableScissor();
        EXPECT_FALSE(m_Device->IsScissorEnabled());
        // Metal has no switch for the scissor test, so disabling it means setting a rectangle that
        // covers the whole 64 x 100 target.
        EXPECT_EQ(Calls("setScissorRect").back(), "setScissorRect 0 0 64 100");
    }

    // [SECTION] Draws
    class GfxDeviceMetalDrawTest : public MetalDeviceFixture
    {
    protected:
        void SetUp() override
        {
            MetalDeviceFixture::SetUp();
            BindPrograms();
            BeginFrame();
            VertexChannelLayout layout = {};
            layout.channels[0] = ChannelInfo{0, 0, 0, 3};  // position: stream 0, float3
            m_Declaration = m_Device->GetVertexDeclaration(layout);
            GfxBufferDesc desc = {};
            // Room for 64 vertices of three floats each; the stride of 12 in m_Stream must stay in
            // step with this.
            desc.size = 12 * 64;
            desc.target = kGfxBufferTargetVertex;
            m_Vertices = m_Device->CreateBuffer(desc, nullptr, 0);
            m_Stream = VertexStreamSource{m_Vertices, 12};
            // Room for 64 indices of 16 bits.
            desc.size = 2 * 64;
            desc.target = kGfxBufferTargetIndex;
            m_Indices = m_Device->CreateBuffer(desc, nullptr, 0);
            GfxRasterState raster = {};
            // Turns culling on, since the winding test depends on it: with culling off the flips
            // have no effect.
            raster.cullMode = 2;
            m_Device->SetRasterState(m_Device->CreateRasterState(raster));
        }
        void TearDown() override
        {
            // The buffers belong to the device, which the base class destroys, so they go first.
            m_Device->DeleteBuffer(m_Vertices);
            m_Device->DeleteBuffer(m_Indices);
            MetalDeviceFixture::TearDown();
        }
        static DrawBuffersRange Range(uint32_t baseVertex, uint32_t indexCount, uint32_t instances)
        {
            DrawBuffersRange range = {};
            range.topology = kGfxTopologyTriangles;
            range.indexCount = indexCount;
            range.baseVertex = baseVertex;
            // Fixed at 4 vertices per range whatever the index count, which is where the vertex
            // totals in the counter checks come from.
            range.vertexCount = 4;
            range.instanceCount = instances;
            return range;
        }
        VertexDeclaration* m_Declaration = nullptr;
        GfxBuffer* m_Vertices = nullptr;
        VertexStreamSource m_Stream = {};
        GfxBuffer* m_Indices = nullptr;
    };

    TEST_F(GfxDeviceMetalDrawTest, EqualBaseVerticesBindTheStreamsOnceAndZeroInstancesDrawOne)
    {
        // The first two ranges share base vertex 0 and differ in index and instance counts, so a
        // rebind between them would show up as a third binding.
        const DrawBuffersRange ranges[3] = {Range(0, 6, 0), Range(0, 3, 2), Range(4, 3, 1)};
        m_Device->DrawBuffers(m_Indices, &m_Stream, 1, ranges, 3, m_Declaration, 1);
        const std::vector<std::string> binds = Calls("setVertexBuffer ");
        ASSERT_EQ(binds.size(), 2u) << "once for base vertex 0, once for 4";
        EXPECT_NE(binds[1].find(" 48 0"), std::string::npos) << binds[1] << ": offset 4 x stride 12 at index 0";
        const std::vector<std::string> draws = Calls("drawIndexedPrimitives");
        ASSERT_EQ(draws.size(), 3u);
        EXPECT_EQ(draws[0].substr(draws[0].rfind(' ')), " 1") << "instance count 0 draws one";
        EXPECT_EQ(draws[1].substr(draws[1].rfind(' ')), " 2");
        const GfxFrameCounters& counters = m_Device->GetFrameStats().GetCounters();
        EXPECT_EQ(counters.drawCalls, 3u);
        // One call is one batch, however many ranges it holds, while each range counts as a draw.
        EXPECT_EQ(counters.batches, 1u);
        // Six indices make 2 triangles, three indices drawn twice make 2 and three drawn once make
        // 1, 5 in all. The instance count of 0 is counted as one here too.
        EXPECT_EQ(counters.triangles, 2u + 1u * 2 + 1u);
        // Four vertices per range times 1, 2 and 1 instances, 16 in all.
        EXPECT_EQ(counters.vertices, 4u + 8u + 4u);
    }

    TEST_F(GfxDeviceMetalDrawTest, AMissingChannelReadsTheFourOnesBufferAtFirstIndexPlusFour)
    {
        const DrawBuffersRange range = Range(0, 3, 1);
        // The mask asks for channels 0 and 2, but the declaration from SetUp describes only
        // channel 0.
        m_Device->DrawBuffers(m_Indices, &m_Stream, 1, &range, 1, m_Declaration, 1u | 4u);  // channel 2 absent
        const std::vector<std::string> binds = Calls("setVertexBuffer ");
        ASSERT_EQ(binds.size(), 2u);
        // The real stream sits at index 0 and the substitute at index 4 with offset 0. Only the
        // end of the text is compared because the pointer before it varies.
        EXPECT_EQ(binds[1].substr(binds[1].size() - 4), " 0 4") << binds[1];
    }

    TEST_F(GfxDeviceMetalDrawTest, WindingFollowsTheThreeFlipsOnlyWithCulling)
    {
        struct Case
        {
            bool odd, invertCulling, invertProjection;
            int forceCull;
            const char* winding;
        };
        // Each flip reverses the winding, so an odd number gives 1 and two cancel out: odd scale
        // together with inverted culling is back at 0. A force-cull value of -1 leaves the raster
        // state's own cull mode in charge.
        const Case cases[] = {
            {false, false, false, -1, "setFrontFacingWinding 0"},
            {true, false, false, -1, "setFrontFacingWinding 1"},
            {false, true, false, -1, "setFrontFacingWinding 1"},
            {false, false, true, -1, "setFrontFacingWinding 1"},
            {true, true, false, -1, "setFrontFacingWinding 0"},
            {true, false, false, 0, "setFrontFacingWinding 0"},  // culling off: always clockwise
        };
        for (const Case& c : cases)
        {
            m_Device->SetOddNegativeScale(c.odd);
            m_Device->SetInvertCulling(c.invertCulling);
            m_Device->SetInvertProjectionMatrix(c.invertProjection);
            m_Device->SetForceCullMode(c.forceCull);
            // Makes the device send its state afresh instead of relying on what the previous case
            // left behind. The force-cull and invert-culling values are set again afterwards, so
            // the draw sees this case's values whatever the invalidation does to them.
            m_Device->InvalidateState();
            m_Device->SetForceCullMode(c.forceCull);
            m_Device->SetInvertCulling(c.invertCulling);
            m_Device->DrawProcedural(kGfxTopologyTriangles, 3, 1);
            EXPECT_EQ(Calls("setFrontFacingWinding").back(), c.winding)
                << c.odd << c.invertCulling << c.invertProjection << c.forceCull;
        }
    }

    TEST_F(GfxDeviceMetalDrawTest, IndirectDrawsCountNothingAndAnOffsetPastTheEndIsRefused)
    {
        // Without the capability the device reads the arguments on the CPU and issues an ordinary
        // draw, so they can be checked in the call log.
        GetGraphicsCaps().hasIndirectDraw = false;
        m_Device->CreateComputeBuffer(5, 4, 4, 0);
        // The order is vertex count, instance count, first vertex and first instance, as in
        // Metal's indirect draw arguments; the logged call has the first vertex ahead of the
        // count.
        const uint32_t args[4] = {9, 2, 5, 0};
        m_Device->SetComputeBufferData(5, args, sizeof(args));
        m_Device->DrawBuffersIndirect(nullptr, &m_Stream, 1, m_Declaration, kGfxTopologyTriangles, 5, 0);
        ASSERT_EQ(Calls("drawPrimitives").size(), 1u);
        EXPECT_EQ(Calls("drawPrimitives").back(), "drawPrimitives 3 5 9 2") << "first 5, count 9, two instances";
        // The counters stay at 0 even on this path, where the CPU does know the counts.
        EXPECT_EQ(m_Device->GetFrameStats().GetCounters().drawCalls, 0u);
        {
            metal_test::ConsoleCapture console;
            // Four 32-bit arguments need 16 bytes and the buffer holds just 16, so starting at
            // offset 8 would read up to byte 24.
            m_Device->DrawBuffersIndirect(nullptr, &m_Stream, 1, m_Declaration, kGfxTopologyTriangles, 5, 8);
            EXPECT_NE(console.Text().find("Indirect arguments at offset 8 lie outside the buffer"), std::string::npos)
                << console.Text();
        }
        EXPECT_EQ(Calls("drawPrimitives").size(), 1u) << "the refused draw was skipped";
        // The capability record is shared with other tests, so it has to go back to true. It also
        // switches the next call to the path where the arguments are not read here.
        GetGraphicsCaps().hasIndirectDraw = true;
        m_Device->DrawBuffersIndirect(nullptr, &m_Stream, 1, m_Declaration, kGfxTopologyTriangles, 5, 8);
        EXPECT_EQ(Calls("drawPrimitivesIndirect").size(), 1u) << "the GPU reads the arguments itself";
        m_Device->DestroyComputeBuffer(5);
    }
}

// [SECTION] Plug-in interface
#include "Runtime/Core/Managers/PluginInterfaceRegistry.h"
#include "Runtime/GfxDevice/metal/MetalPluginInterface.h"

namespace
{
    class MetalPluginInterfaceTest : public MetalDeviceFixture
    {
    protected:
        MetalPluginInterface* Table()
        {
            // The table is fetched from the registry by the two halves of its id, just as a
            // plug-in would. The registry hands back an untyped pointer, so the cast relies on the
            // id being registered with this table type.
            PluginInterfaceRegistry* registry = GetPluginInterfaceRegistry();
            return registry != nullptr ? static_cast<MetalPluginInterface*>(registry->GetInterfaceSplit(
                                             kMetalPluginInterfaceHigh, kMetalPluginInterfaceLow))
                                       : nullptr;
        }
    };

    TEST_F(MetalPluginInterfaceTest, TheRegistryAnswersTheMetalTableAndKeepsTheFirstRegistration)
    {
        MetalPluginInterface* table = Table();
        ASSERT_NE(table, nullptr);
        int other = 0;
        // Offers a different pointer under the same id. The registry must refuse it, or plug-ins
        // that ask later would get a table of the wrong type.
        GetPluginInterfaceRegistry()->RegisterInterfaceSplit(kMetalPluginInterfaceHigh, kMetalPluginInterfaceLow, &other);
        EXPECT_EQ(Table(), table);
        // Registering the real table a second time is harmless too and yields the same pointer.
        RegisterMetalPluginInterface();
        EXPECT_EQ(Table(), table);
        EXPECT_EQ(table->PluginMetalDevice(), m_Shell.device);
    }

    TEST_F(MetalPluginInterfaceTest, EncoderPassAndSurfaceEntries)
    {
        MetalPluginInterface* table = Table();
        ASSERT_NE(table, nullptr);
        BeginFrame();
        EXPECT_EQ(table->PluginCommandBuffer(), m_Device->GetCurrentCommandBuffer());
        EXPECT_EQ(table->PluginRenderEncoder(), nullptr) << "passes open with the first draw";
        BindPrograms();
        RenderSurfaceBase* surface = m_Device->CreateRenderColorSurface(11, 16, 8, 1, 1, 2, 0, 0);
        SetRenderTargets(*m_Device, MakeRenderTargetSetup(1, &surface, m_Device->GetBackBufferDepthRecord()));
        // The draw opens the pass, so the encoder that was null above exists from here on.
        m_Device->DrawProcedural(kGfxTopologyTriangles, 3, 1);
        ASSERT_NE(table->PluginRenderEncoder(), nullptr);
        EXPECT_EQ(table->PluginRenderEncoder()->GetPass().colorAttachments[0].texture, AsMetalSurface(surface)->texture);
        // Works like the device's own EndRenderPass: the encoder goes away and the colour target
        // falls back to the back buffer, which the next draw then shows.
        table->PluginEndRenderPass();
        EXPECT_EQ(table->PluginRenderEncoder(), nullptr);
        m_Device->DrawProcedural(kGfxTopologyTriangles, 3, 1);
        ASSERT_NE(table->PluginRenderEncoder(), nullptr);
        EXPECT_EQ(table->PluginRenderEncoder()->GetPass().colorAttachments[0].texture,
                  MetalSurfaceTexture(m_Shell.color))
            << "the next draw opens a back-buffer pass";
        // The surface is no longer bound, but its record still owns its texture, so the lookup
        // goes on working until the surface is destroyed.
        EXPECT_EQ(table->PluginSurfaceTexture(surface), AsMetalSurface(surface)->texture);
        EXPECT_EQ(table->PluginSurfaceResolveTexture(surface), nullptr) << "single-sampled";
        EXPECT_EQ(table->PluginSurfaceStencilTexture(surface), nullptr) << "a colour surface";
        // For depth records the second texture is the stencil. The back-buffer record shares it
        // with the shell's surface, so both lookups give the same one.
        EXPECT_EQ(table->PluginSurfaceStencilTexture(m_Device->GetBackBufferDepthRecord()),
                  MetalSurfaceSecondTexture(m_Shell.depth));
        // A render buffer's handle is the surface record itself, so the same pointer comes back.
        EXPECT_EQ(table->PluginSurfaceOfBuffer(m_Shell.color), m_Shell.color);
        m_Device->DestroyRenderSurface(surface);
    }
}
