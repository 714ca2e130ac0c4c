#include "Runtime/GfxDevice/metal/MetalStateCaches.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/Tests/MetalTestSupport.h"

namespace metal_state_caches_tests
{

namespace
{
    // Every target gets write mask 15, source factor one and destination factor zero, so a color
    // simply replaces what is there. The tests start from this and change one field, with flags
    // left at 0.
    GfxBlendState OpaqueBlend()
    {
        GfxBlendState state = {};
        for (GfxBlendTarget& t : state.targets)
            t = GfxBlendTarget{15, 1, 0, 1, 0, 0, 0};
        return state;
    }

    // A dimension of 0 marks a channel that has no data of its own; the vertex layout test shows
    // such a channel reading the default stream.
    ChannelInfo Channel(uint8_t stream, uint8_t offset, uint8_t format, uint8_t dimension)
    {
        ChannelInfo c = {};
        c.stream = stream;
        c.offset = offset;
        c.format = format;
        c.dimension = dimension;
        return c;
    }

    class MetalStateCachesTest : public metal_test::MetalFixture
    {
    protected:
        // The base fixture must run first, because it creates the m_Device that the caches and
        // both programs are built on.
        void SetUp() override
        {
            metal_test::MetalFixture::SetUp();
            m_Caches = new MetalStateCaches(m_Device);
            m_Vertex = NewProgram(kShaderStageVertex, "vertex float4 vs_main() {}", "vs_main");
            m_Fragment = NewProgram(kShaderStageFragment, "fragment half4 fs_main() {}", "fs_main");
        }
        // The order matters: the programs go through the caches, so these must still be alive, and
        // the base comes last because it releases the device and then compares the live object
        // count with the one at the start.
        void TearDown() override
        {
            m_Caches->DestroyGpuProgram(m_Vertex);
            m_Caches->DestroyGpuProgram(m_Fragment);
            delete m_Caches;
            metal_test::MetalFixture::TearDown();
        }
        // The caller has to pass the result to DestroyGpuProgram; TearDown does so only for
        // m_Vertex and m_Fragment.
        GpuProgramMetal* NewProgram(int stage, const char* source, const char* entry)
        {
            GpuProgramMetal* program = new GpuProgramMetal(m_Device);
            EXPECT_TRUE(program->CreateWithStage(stage, source, strlen(source), entry));
            // Filled by hand so that channel n of a declaration can be read back as attributes[n].
            // A slot of -1 would mean that the program does not read the channel.
            for (int i = 0; i < GpuProgram::kSlotCount; ++i)
                program->m_Slots[i] = i;  // attribute index = channel
            return program;
        }
        // The smallest key that gives a pipeline: one color target, one sample, no vertex
        // declaration. Without a blend argument the blend state stays null, which the caches
        // accept.
        MetalPipelineKey Key(const GfxBlendState* blend = nullptr)
        {
            MetalPipelineKey key;
            key.vertexProgram = m_Vertex;
            key.fragmentProgram = m_Fragment;
            key.blendState = blend != nullptr ? m_Caches->CreateBlendState(*blend) : nullptr;
            key.colorFormats[0] = mtl::kPixelFormatBGRA8Unorm;
            key.sampleCount = 1;
            // Vertex streams are numbered from this buffer index, so stream 0 lands in buffer 3
            // and stream 1 in buffer 4; the layout checks below depend on it.
            key.firstVertexBufferIndex = 3;
            return key;
        }
        // Channels that are not listed stay zeroed. The key's channelMask has to name the listed
        // ones as well.
        const VertexDeclarationMetal* Declaration(std::initializer_list<std::pair<int, ChannelInfo>> channels)
        {
            VertexChannelLayout layout = {};
            for (const auto& c : channels)
                layout.channels[c.first] = c.second;
            m_Declarations.emplace_back(new VertexDeclarationMetal(layout));
            return m_Declarations.back().get();
        }
        const mtl::RenderPipelineDescriptor& Desc(mtl::RenderPipelineState* state)
        {
            EXPECT_NE(state, nullptr);
            return state->GetDescriptor();
        }

        MetalStateCaches* m_Caches = nullptr;
        GpuProgramMetal* m_Vertex = nullptr;
        GpuProgramMetal* m_Fragment = nullptr;
        // Owns the declarations that the keys point to. Each sits in its own allocation, so the
        // addresses handed out stay valid when the vector grows, and they outlive the caches,
        // which TearDown deletes before the members go.
        std::vector<std::unique_ptr<VertexDeclarationMetal>> m_Declarations;
    };

    // Equal contents in separate objects must come back as the same pointer, since keys carry
    // these pointers in place of the descriptions.
    TEST_F(MetalStateCachesTest, EqualDescriptionsGiveOneCanonicalCopy)
    {
        GfxBlendState a = OpaqueBlend(), b = OpaqueBlend();
        EXPECT_EQ(m_Caches->CreateBlendState(a), m_Caches->CreateBlendState(b));
        // A difference in any target counts, even in target 3 with flags at 0, where pipelines
        // take their blending from entry 0.
        b.targets[3].writeMask = 1;
        EXPECT_NE(m_Caches->CreateBlendState(a), m_Caches->CreateBlendState(b));
        const GfxDepthState depth = {1, 4};
        EXPECT_EQ(m_Caches->CreateDepthState(depth), m_Caches->CreateDepthState(GfxDepthState{1, 4}));
        // The canonical object keeps the description as given: func is still the code 4, not the
        // Metal compare value it maps to.
        EXPECT_EQ(m_Caches->CreateDepthState(depth)->sourceState.func, 4);
        const GfxRasterState raster = {2, 1, 0.5f};
        EXPECT_EQ(m_Caches->CreateRasterState(raster), m_Caches->CreateRasterState(raster));
        const GfxStencilState stencil = {1, 0xFF, 0xFF, 3, 0, 0, 0, 3, 0, 0, 0};
        EXPECT_EQ(m_Caches->CreateStencilState(stencil), m_Caches->CreateStencilState(stencil));
    }

    // Blending is off only when the factors are one and zero and the write mask is full. Mask 15
    // leaves it disabled; mask 7 with the same factors enables it, and the factors are still
    // passed on as one and zero.
    TEST_F(MetalStateCachesTest, DefaultFactorsWithAPartialMaskStillBlend)
    {
        GfxBlendState blend = OpaqueBlend();
        mtl::RenderPipelineState* opaque = m_Caches->GetRenderPipeline(Key(&blend));
        EXPECT_FALSE(Desc(opaque).colorAttachments[0].blendingEnabled);
        blend.targets[0].writeMask = 7;
        const mtl::ColorAttachmentDescriptor& a = Desc(m_Caches->GetRenderPipeline(Key(&blend))).colorAttachments[0];
        EXPECT_TRUE(a.blendingEnabled);
        EXPECT_EQ(a.writeMask, 7u);
        EXPECT_EQ(a.sourceRGBBlendFactor, (uint32_t)mtl::kBlendOne);
        EXPECT_EQ(a.destinationRGBBlendFactor, (uint32_t)mtl::kBlendZero);
    }

    // Bit 1 of flags selects separate blending per target. While it is clear, entry 0 serves each
    // attachment that has a format.
    TEST_F(MetalStateCachesTest, WithoutPerTargetBlendingEveryAttachmentUsesEntryZero)
    {
        GfxBlendState blend = OpaqueBlend();
        // Only entry 0 blends; entries 1 and 2 stay opaque. If an attachment used its own entry,
        // the loop would fail at index 1.
        blend.targets[0] = GfxBlendTarget{15, 5, 10, 1, 0, 0, 0};  // alpha blending
        MetalPipelineKey key = Key(&blend);
        key.colorFormats[1] = mtl::kPixelFormatRGBA16Float;
        key.colorFormats[2] = mtl::kPixelFormatRGBA8Unorm;
        const mtl::RenderPipelineDescriptor& shared = Desc(m_Caches->GetRenderPipeline(key));
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_TRUE(shared.colorAttachments[i].blendingEnabled) << i;
            EXPECT_EQ(shared.colorAttachments[i].sourceRGBBlendFactor, (uint32_t)mtl::kBlendSourceAlpha) << i;
            EXPECT_EQ(shared.colorAttachments[i].destinationRGBBlendFactor, (uint32_t)mtl::kBlendOneMinusSourceAlpha) << i;
        }
        // The key gives slot 3 no format, so its attachment is left unset although entry 0 is
        // shared.
        EXPECT_EQ(shared.colorAttachments[3].pixelFormat, 0u);
        // The key holds the canonical copy, so changing the local description has no effect until
        // it goes through CreateBlendState again. Now attachment 0 blends and attachment 1 follows
        // its own opaque entry.
        blend.flags = 1;
        key.blendState = m_Caches->CreateBlendState(blend);
        const mtl::RenderPipelineDescriptor& separate = Desc(m_Caches->GetRenderPipeline(key));
        EXPECT_TRUE(separate.colorAttachments[0].blendingEnabled);
        EXPECT_FALSE(separate.colorAttachments[1].blendingEnabled);
    }

    TEST_F(MetalStateCachesTest, AlphaToCoverageOnlyWithMultisampling)
    {
        GfxBlendState blend = OpaqueBlend();
        // Flag value 2 requests alpha to coverage. Both keys share this blend state, so the sample
        // count alone decides: 1 leaves it off, 4 turns it on.
        blend.flags = 2;
        MetalPipelineKey key = Key(&blend);
        EXPECT_FALSE(Desc(m_Caches->GetRenderPipeline(key)).alphaToCoverageEnabled);
        key.sampleCount = 4;
        EXPECT_TRUE(Desc(m_Caches->GetRenderPipeline(key)).alphaToCoverageEnabled);
    }

    TEST_F(MetalStateCachesTest, VertexLayoutFromChannelsStreamsAndTheDefaultStream)
    {
        MetalPipelineKey key = Key();
        // Channel 0 is three floats from stream 0, channel 1 four normalized bytes at offset 4 of
        // stream 1, and channel 2 has no data.
        key.vertexDeclaration = Declaration({{0, Channel(0, 0, 0, 3)}, {1, Channel(1, 4, 2, 4)}, {2, Channel(0, 0, 0, 0)}});
        // Bits 0 to 2 switch on the three channels. Channel 3 is outside the mask, so its
        // attribute must stay unused.
        key.channelMask = 0x7;
        key.streamStrides[0] = 12;
        key.streamStrides[1] = 8;
        key.needsDefaultStream = 1;
        const mtl::VertexDescriptor& v = Desc(m_Caches->GetRenderPipeline(key)).vertexDescriptor;
        EXPECT_EQ(v.attributes[0].format, (uint32_t)mtl::kVertexFormatFloat3);
        EXPECT_EQ(v.attributes[0].bufferIndex, 3u);
        EXPECT_EQ(v.attributes[1].format, (uint32_t)mtl::kVertexFormatUChar4Normalized);
        EXPECT_EQ(v.attributes[1].offset, 4u);
        EXPECT_EQ(v.attributes[1].bufferIndex, 4u);
        EXPECT_EQ(v.attributes[2].format, (uint32_t)mtl::kVertexFormatFloat4) << "dimension 0 reads the default stream";
        // The default stream sits four buffers past the first, 3 + 4 = 7, clear of buffers 3 and
        // 4, which streams 0 and 1 take here.
        EXPECT_EQ(v.attributes[2].bufferIndex, 3u + 4);
        EXPECT_EQ(v.layouts[3].stride, 12u);
        EXPECT_EQ(v.layouts[3].stepFunction, (uint32_t)mtl::kStepPerVertex);
        EXPECT_EQ(v.layouts[4].stride, 8u);
        // The 16 bytes are one float4. With the constant step function every vertex reads that
        // same value, and Metal requires a step rate of 0 for it.
        EXPECT_EQ(v.layouts[7].stride, 16u);
        EXPECT_EQ(v.layouts[7].stepFunction, (uint32_t)mtl::kStepConstant);
        EXPECT_EQ(v.layouts[7].stepRate, 0u);
        EXPECT_FALSE(v.attributes[3].used);
    }

    TEST_F(MetalStateCachesTest, ChannelsWithoutAnAttributeAreSkipped)
    {
        // Must be set before the pipeline is requested, because the slots are read while its
        // descriptor is built. Channel 1 is in the mask and stream 1 has a stride, yet neither
        // attribute 1 nor buffer 3 + 1 = 4 may appear.
        m_Vertex->m_Slots[1] = -1;
        MetalPipelineKey key = Key();
        key.vertexDeclaration = Declaration({{0, Channel(0, 0, 0, 3)}, {1, Channel(1, 0, 0, 2)}});
        key.channelMask = 0x3;
        key.streamStrides[0] = 12;
        key.streamStrides[1] = 8;
        const mtl::VertexDescriptor& v = Desc(m_Caches->GetRenderPipeline(key)).vertexDescriptor;
        EXPECT_FALSE(v.attributes[1].used);
        EXPECT_FALSE(v.layouts[4].used) << "stream 1 is not used by any attribute";
    }

    TEST_F(MetalStateCachesTest, VertexFormatTable)
    {
        // Format 1 has no single-component form, so (1, 1) is invalid while (1, 2) is Half2.
        // Format 2 gives four normalized bytes for dimension 1 as well as 4. Dimension 5 is out of
        // range even for plain floats.
        struct { uint8_t format, dimension; uint32_t expected; } cases[] = {
            {0, 1, mtl::kVertexFormatFloat}, {0, 4, mtl::kVertexFormatFloat4}, {0, 5, mtl::kVertexFormatInvalid},
            {1, 1, mtl::kVertexFormatInvalid}, {1, 2, mtl::kVertexFormatHalf2}, {1, 4, mtl::kVertexFormatHalf4},
            {2, 1, mtl::kVertexFormatUChar4Normalized}, {2, 4, mtl::kVertexFormatUChar4Normalized},
            {3, 1, mtl::kVertexFormatInvalid}, {3, 3, mtl::kVertexFormatUChar3}, {4, 1, mtl::kVertexFormatInvalid},
        };
        // The casts make a failure print numbers; a uint8_t would be streamed as a character.
        for (const auto& c : cases)
            EXPECT_EQ(MetalVertexFormat(c.format, c.dimension), c.expected) << (int)c.format << " " << (int)c.dimension;
    }

    TEST_F(MetalStateCachesTest, AFailedPipelineIsLoggedOnceAndNeverRetried)
    {
        threads_test::LogCapture log;
        MetalPipelineKey key = Key();
        key.vertexDeclaration = Declaration({{0, Channel(0, 0, 1, 1)}});  // half, dimension 1
        key.channelMask = 0x1;
        key.streamStrides[0] = 2;
        // Creations are compared as a difference. The second request must find the stored null: a
        // retry would raise the count by 2 and log the message twice.
        const int creations = m_Device->GetPipelineCreationCount();
        EXPECT_EQ(m_Caches->GetRenderPipeline(key), nullptr);
        EXPECT_EQ(m_Caches->GetRenderPipeline(key), nullptr);
        EXPECT_EQ(m_Device->GetPipelineCreationCount(), creations + 1);
        EXPECT_EQ(log.Messages(), std::vector<std::string>{"Metal: Error creating pipeline state (vs_main): Render pipeline "
                                                           "descriptor is not valid\nvertex attribute 0 has an invalid format"});
    }

    // The null program is caught before the cache is touched, so no entry is left behind. This
    // differs from a pipeline that the device refused, whose failure is remembered.
    TEST_F(MetalStateCachesTest, AMissingProgramGivesNoPipelineAndIsNotCached)
    {
        MetalPipelineKey key = Key();
        key.fragmentProgram = nullptr;
        EXPECT_EQ(m_Caches->GetRenderPipeline(key), nullptr);
        EXPECT_EQ(m_Caches->GetRenderPipelineCount(), 0u);
    }

    // Guards the width of the stride in the key. 300 is 0x12C and its low byte is 0x2C, or 44; a
    // key that kept one byte would treat both strides as equal and return a pipeline that steps
    // through the buffer wrongly.
    TEST_F(MetalStateCachesTest, StridesAbove255KeepTheirOwnPipeline)
    {
        MetalPipelineKey key = Key();
        key.vertexDeclaration = Declaration({{0, Channel(0, 0, 0, 3)}});
        key.channelMask = 0x1;
        key.streamStrides[0] = 300;
        mtl::RenderPipelineState* wide = m_Caches->GetRenderPipeline(key);
        key.streamStrides[0] = 44;  // 300 & 255
        mtl::RenderPipelineState* narrow = m_Caches->GetRenderPipeline(key);
        EXPECT_NE(wide, narrow);
        EXPECT_EQ(Desc(wide).vertexDescriptor.layouts[3].stride, 300u);
        EXPECT_EQ(Desc(narrow).vertexDescriptor.layouts[3].stride, 44u);
        EXPECT_EQ(m_Caches->GetRenderPipelineCount(), 2u);
        // Going back to 300 must find the first pipeline again, not build a third.
        key.streamStrides[0] = 300;
        EXPECT_EQ(m_Caches->GetRenderPipeline(key), wide);
    }

    // Both pipelines share the vertex program and differ in the fragment program. Destroying one
    // fragment program may remove only the pipeline built with it, so the count falls from 2 to 1.
    // The state pointer is not used after that.
    TEST_F(MetalStateCachesTest, DestroyingAProgramDropsItsPipelines)
    {
        GpuProgramMetal* other = NewProgram(kShaderStageFragment, "fragment half4 other() {}", "other");
        m_Caches->GetRenderPipeline(Key());
        MetalPipelineKey key = Key();
        key.fragmentProgram = other;
        mtl::RenderPipelineState* state = m_Caches->GetRenderPipeline(key);
        EXPECT_STREQ(Desc(state).label.c_str(), "other");
        EXPECT_EQ(m_Caches->GetRenderPipelineCount(), 2u);
        m_Caches->DestroyGpuProgram(other);
        EXPECT_EQ(m_Caches->GetRenderPipelineCount(), 1u);
    }

    TEST_F(MetalStateCachesTest, ComputePipelinesAreCachedByFunctionIncludingFailures)
    {
        threads_test::LogCapture log;
        mtl::Library* library = m_Device->NewLibraryWithSource(objc::StringWithUTF8String("kernel void k() {}"), nullptr, nullptr);
        mtl::Function* kernel = library->NewFunctionWithName(objc::StringWithUTF8String("k"));
        mtl::ComputePipelineState* state = m_Caches->GetComputePipeline(kernel);
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(m_Caches->GetComputePipeline(kernel), state);
        // Removes the entry by its state. Without this the next request would return the cached
        // pipeline and never reach the injected failure.
        m_Caches->DestroyComputeProgram(state);
        EXPECT_EQ(m_Caches->GetComputePipelineCount(), 0u);
        m_Device->InjectPipelineFailure("Compute failed", "on purpose");
        EXPECT_EQ(m_Caches->GetComputePipeline(kernel), nullptr);
        // Answered from the stored failure, which is why two failing calls leave a single message.
        EXPECT_EQ(m_Caches->GetComputePipeline(kernel), nullptr);
        EXPECT_EQ(log.Messages(), std::vector<std::string>{"Metal: Error creating compute pipeline state: Compute failed\non purpose"});
        // The test owns the function and the library it asked for; keeping either would fail the
        // fixture's leak check.
        kernel->Release();
        library->Release();
    }

    // Depth comparisons are mirrored and stencil comparisons are not. Code 2 is less for stencil
    // but greater for depth, and code 4 is less-equal against greater-equal. Codes 0, 1, 3, 6 and
    // 8 have no direction and agree in both tables.
    TEST_F(MetalStateCachesTest, CompareTables)
    {
        const uint32_t depth[] = {mtl::kCompareAlways, mtl::kCompareNever, mtl::kCompareGreater, mtl::kCompareEqual,
                                  mtl::kCompareGreaterEqual, mtl::kCompareLess, mtl::kCompareNotEqual,
                                  mtl::kCompareLessEqual, mtl::kCompareAlways};
        const uint32_t stencil[] = {mtl::kCompareAlways, mtl::kCompareNever, mtl::kCompareLess, mtl::kCompareEqual,
                                    mtl::kCompareLessEqual, mtl::kCompareGreater, mtl::kCompareNotEqual,
                                    mtl::kCompareGreaterEqual, mtl::kCompareAlways};
        for (uint8_t code = 0; code < 9; ++code)
        {
            EXPECT_EQ(MetalDepthCompare(code), depth[code]) << (int)code;
            EXPECT_EQ(MetalStencilCompare(code), stencil[code]) << (int)code;
        }
        EXPECT_EQ(MetalBlendFactor(10), (uint32_t)mtl::kBlendOneMinusSourceAlpha);
        EXPECT_EQ(MetalBlendFactor(2), (uint32_t)mtl::kBlendDestinationColor);
        EXPECT_EQ(MetalBlendOperation(4), (uint32_t)mtl::kBlendOpMax);
        EXPECT_EQ(MetalBlendOperation(20), (uint32_t)mtl::kBlendOpAdd);
        EXPECT_EQ(MetalStencilOperation(6), (uint32_t)mtl::kStencilIncrementWrap);
    }

    TEST_F(MetalStateCachesTest, DepthStencilStatesFromDescriptions)
    {
        // The masks come first, then compare, pass, fail and depth fail for the front, then the
        // same four for the back. The back operations 6, 7 and 5 all differ, so a swapped pair
        // would show.
        const GfxStencilState stencil = {1, 0x0F, 0xF0, 0, 2, 1, 3, 4, 6, 7, 5};
        MetalDepthStencilKey key;
        key.depthState = m_Caches->CreateDepthState(GfxDepthState{1, 4});
        key.stencilState = m_Caches->CreateStencilState(stencil);
        key.hasDepth = 1;
        key.hasStencil = 1;
        mtl::DepthStencilState* state = m_Caches->GetDepthStencilState(key);
        const mtl::DepthStencilDescriptor& d = state->GetDescriptor();
        EXPECT_STREQ(state->GetLabel(), "DepthState_#0");
        // Code 4 goes through the mirrored depth table; the back face's code 4 below goes through
        // the stencil table and gives less-equal.
        EXPECT_EQ(d.depthCompareFunction, (uint32_t)mtl::kCompareGreaterEqual);
        EXPECT_TRUE(d.depthWriteEnabled);
        EXPECT_FALSE(d.hasFrontFaceStencil) << "front compare 0 leaves the front unset";
        ASSERT_TRUE(d.hasBackFaceStencil);
        EXPECT_EQ(d.backFaceStencil.stencilCompareFunction, (uint32_t)mtl::kCompareLessEqual);
        EXPECT_EQ(d.backFaceStencil.depthStencilPassOperation, 6u);
        EXPECT_EQ(d.backFaceStencil.stencilFailureOperation, 7u);
        EXPECT_EQ(d.backFaceStencil.depthFailureOperation, 5u);
        EXPECT_EQ(d.backFaceStencil.readMask, 0x0Fu);
        EXPECT_EQ(d.backFaceStencil.writeMask, 0xF0u);
        // The repeated request creates nothing and uses up no label number, so the next new state
        // is number 1.
        EXPECT_EQ(m_Caches->GetDepthStencilState(key), state);

        MetalDepthStencilKey noDepth = key;
        // The depth and stencil pointers stay the same, but a target without these buffers needs
        // its own state, with depth writes off and no stencil faces set.
        noDepth.hasDepth = 0;
        noDepth.hasStencil = 0;
        mtl::DepthStencilState* second = m_Caches->GetDepthStencilState(noDepth);
        EXPECT_STREQ(second->GetLabel(), "DepthState_#1");
        EXPECT_FALSE(second->GetDescriptor().depthWriteEnabled);
        EXPECT_FALSE(second->GetDescriptor().hasBackFaceStencil) << "no stencil in the target";
    }

    TEST_F(MetalStateCachesTest, TheSwapFlagWithTheFlipExchangesTheFaces)
    {
        // The caps are global to the process, so the old value is put back at the end. The checks
        // are EXPECTs, which carry on after a failure and so still reach that line.
        GraphicsCaps& caps = GetGraphicsCaps();
        const bool saved = caps.swapStencilFacesOnFlip;
        // Front compare 3 is equal and back compare 0 leaves the back unset, so the face that
        // carries the state shows whether a swap took place.
        const GfxStencilState stencil = {1, 0xFF, 0xFF, 3, 0, 0, 0, 0, 0, 0, 0};  // front only
        MetalDepthStencilKey key;
        key.stencilState = m_Caches->CreateStencilState(stencil);
        key.hasStencil = 1;
        key.frontFaceFlip = 1;
        caps.swapStencilFacesOnFlip = false;
        const mtl::DepthStencilDescriptor& kept = m_Caches->GetDepthStencilState(key)->GetDescriptor();
        EXPECT_TRUE(kept.hasFrontFaceStencil);
        EXPECT_FALSE(kept.hasBackFaceStencil);
        // The caps flag is read when a state is created and is not part of the key; with an
        // unchanged key the unswapped state would come back.
        caps.swapStencilFacesOnFlip = true;
        key.hasDepth = 1;  // another key: the cache holds the first
        const mtl::DepthStencilDescriptor& swapped = m_Caches->GetDepthStencilState(key)->GetDescriptor();
        EXPECT_FALSE(swapped.hasFrontFaceStencil);
        EXPECT_TRUE(swapped.hasBackFaceStencil);
        EXPECT_EQ(swapped.backFaceStencil.stencilCompareFunction, (uint32_t)mtl::kCompareEqual);
        // The caps flag is still true here, so only the missing flip keeps the front description
        // on the front face.
        key.frontFaceFlip = 0;  // the swap needs the flip too
        EXPECT_TRUE(m_Caches->GetDepthStencilState(key)->GetDescriptor().hasFrontFaceStencil);
        caps.swapStencilFacesOnFlip = saved;
    }
}

}  // namespace metal_state_caches_tests
