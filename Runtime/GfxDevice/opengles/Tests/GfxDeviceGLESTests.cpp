// The GLES device: render-state records and the GL calls they make (recording GL), and
// pixels drawn on Mesa's software rasteriser through a 64 x 64 framebuffer standing in
// for the shell's back buffer.
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Mesh/Base/DynamicVBO.h"
#include "Runtime/GfxDevice/opengles/BlitProgramGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferCacheGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesTestSupport.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/opengles/Tests/Support/PixelTestGLES.h"

namespace gfx_device_gles_tests
{

namespace
{
    // The process arguments for the scope ("test" then the given ones), restored after.
    class ScopedGlesDeviceArguments
    {
    public:
        // The current arguments are copied before SetupArgv replaces them. Only the pointers are
        // copied, so the strings themselves have to outlive the scope; the tests pass literals.
        explicit ScopedGlesDeviceArguments(std::vector<const char*> arguments)
            : m_Saved(GetArgv(), GetArgv() + GetArgc()), m_Arguments(std::move(arguments))
        {
            // The program name goes in before data() is taken, since inserting may move the array.
            // The vector is a member and not a local because the process goes on reading it until
            // the destructor runs.
            m_Arguments.insert(m_Arguments.begin(), "test");
            SetupArgv((int)m_Arguments.size(), m_Arguments.data());
        }
        // The process keeps the array it is handed: the restored one must outlive the scope.
        ~ScopedGlesDeviceArguments()
        {
            static std::vector<const char*> s_Restored;
            s_Restored = m_Saved;
            SetupArgv((int)s_Restored.size(), s_Restored.data());
        }

    private:
        std::vector<const char*> m_Saved;
        std::vector<const char*> m_Arguments;
    };

    // Builds a description in which every target has the same write mask and uses the same two
    // factors for colour and alpha, with operation 0 for both. Blend(15, 5, 10), for example,
    // reaches GL as glBlendFuncSeparate(0x302, 0x303, 0x302, 0x303).
    GfxBlendState Blend(uint8_t mask, uint8_t src, uint8_t dst, uint32_t flags = 0)
    {
        GfxBlendState state;
        // Zeroing the whole structure first gives fields that are not set below, and any padding,
        // one fixed value, so two descriptions built from the same arguments are equal.
        memset(&state, 0, sizeof(state));
        for (GfxBlendTarget& t : state.targets)
            t = {mask, src, dst, src, dst, 0, 0};
        state.flags = flags;
        return state;
    }

    // [SECTION] Recording GL
    class GfxDeviceGLESRecorded : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The recording device needs no graphics context, so a failed start is an error here
            // and not a reason to skip, as it is in the pixel fixture.
            ASSERT_TRUE(holder.Start(kGLContextLevelES30));
            device = holder.device;
        }
        void TearDown() override { holder.Stop(); }
        std::vector<std::string> Calls() const { return RecordingGLES::Calls(); }

        // Declared before the holder, so the capture is in place when SetUp starts the device and
        // is still there when the holder is destroyed.
        gles_test::LogCapture log;
        gles_test::DeviceHolder holder;
        // Borrowed from the holder. A test that stops and restarts the holder has to fetch this
        // pointer again, because the old device is gone.
        GfxDeviceGLES* device = nullptr;
    };

    TEST_F(GfxDeviceGLESRecorded, InitAnnouncesTheDeviceWithItsLevelAndWholeHandle)
    {
        // The fixture has already started a device and its announcement is in the log. Stopping it
        // and clearing the console leaves only the line of the start that follows.
        holder.Stop();
        log.console.clear();
        {
            // The handle only with -verbose.
            ScopedGlesDeviceArguments verbose({"-verbose"});
            // The arguments matter only while the device starts. The scope ends right after, so
            // the third start further down runs with the original ones.
            ASSERT_TRUE(holder.Start(kGLContextLevelES30));
        }
        device = holder.device;
        const std::string expected =
            "OPENGL LOG: Creating OpenGL ES 3.2 graphics device ; Context level  <OpenGL ES 3.0> ; Context handle ";
        ASSERT_NE(log.console.find(expected), std::string::npos) << log.console;
        // The handle is compared together with the newline that ends it, so a handle cut to fewer
        // digits, or one followed by more text, would not match.
        const std::string handle = std::to_string((long long)device->GetGL().GetContextHandle()) + "\n";
        EXPECT_NE(log.console.find(expected + handle), std::string::npos) << log.console;
        EXPECT_EQ(device->GetRendererCode(), kGfxRendererOpenGLES3x);

        holder.Stop();
        log.console.clear();
        ASSERT_TRUE(holder.Start(kGLContextLevelES30));
        device = holder.device;
        // Without the argument the newline follows directly after the context level, which shows
        // that the separator before the handle is left out along with the handle.
        EXPECT_NE(log.console.find("OPENGL LOG: Creating OpenGL ES 3.2 graphics device ; Context level  <OpenGL ES 3.0>\n"),
                  std::string::npos)
            << log.console;
        EXPECT_EQ(log.console.find("Context handle"), std::string::npos) << log.console;
    }

    // Records are shared by description, so asking twice returns the same pointer. Setting the
    // record that is already current makes no GL call, and no caller may change a record it was
    // given.
    TEST_F(GfxDeviceGLESRecorded, EqualDescriptionsShareOneRecordAndAnEqualStateMakesNoCall)
    {
        DeviceBlendState* a = device->CreateBlendState(Blend(15, 5, 10));
        EXPECT_EQ(a, device->CreateBlendState(Blend(15, 5, 10)));
        device->SetBlendState(a);
        EXPECT_NE(RecordingGLES::Find("glBlendFuncSeparate(0x302, 0x303, 0x302, 0x303)"), -1);
        RecordingGLES::ClearCalls();
        device->SetBlendState(a);
        EXPECT_TRUE(Calls().empty());
    }

    TEST_F(GfxDeviceGLESRecorded, AlphaToCoverageAloneTouchesOnlyItsCapability)
    {
        device->SetBlendState(device->CreateBlendState(Blend(15, 5, 10)));
        RecordingGLES::ClearCalls();
        // The two descriptions differ only in flags, 0 against 2, and so have two records.
        // Switching between them must not resend the factors or the colour mask: the whole list is
        // the single enable.
        device->SetBlendState(device->CreateBlendState(Blend(15, 5, 10, 2)));
        EXPECT_EQ(Calls(), std::vector<std::string>{"glEnable(0x809E)"});
    }

    TEST_F(GfxDeviceGLESRecorded, WriteMaskZeroOnTargetZeroMakesTheDefaultBlendCurrent)
    {
        GfxBlendState state = Blend(15, 5, 10);
        // Only target 0 loses its write mask. The factors 5 and 10 are still in the description,
        // yet no blend function is sent, because the default record is made current in place of
        // this one.
        state.targets[0].writeMask = 0;
        device->SetBlendState(device->CreateBlendState(state));
        // The default: no blending, no colour written.
        EXPECT_EQ(RecordingGLES::Find("glBlendFuncSeparate"), -1);
        EXPECT_NE(RecordingGLES::Find("glColorMask(0, 0, 0, 0)"), -1);
        RecordingGLES::ClearCalls();
        // A null state means the default record. It is already current from the call above, which
        // the empty list confirms.
        device->SetBlendState(nullptr);  // the default again
        EXPECT_TRUE(Calls().empty());
    }

    TEST_F(GfxDeviceGLESRecorded, WindingFollowsBothCullingFlags)
    {
        // The winding is the exclusive or of the two flags: one set gives 0x901, both or none give
        // 0x900. Setting the second flag therefore turns the front face back.
        device->SetInvertCulling(true);
        EXPECT_EQ(Calls().back(), "glFrontFace(0x901)");  // flags differ: counter-clockwise
        device->SetOddNegativeScale(true);
        EXPECT_EQ(Calls().back(), "glFrontFace(0x900)");  // both set: clockwise
        // The reset forgets the user's flip; the winding follows what is left.
        RecordingGLES::ClearCalls();
        device->InvalidateState();
        EXPECT_FALSE(device->GetInvertCulling());
        // The reset clears the inverted culling but keeps the odd negative scale, so one flag is
        // left and 0x901 is expected. The last front-face call is the one that counts, since the
        // reset may send its own default before it.
        EXPECT_EQ(RecordingGLES::CallsStartingWith("glFrontFace").back(), "glFrontFace(0x901)");
    }

    TEST_F(GfxDeviceGLESRecorded, GlobalDepthBiasIsTruncatedIntoTheState)
    {
        // The bias 0.5 is cut to the integer 0 and added to the state's own 1, so the offset sent
        // is (0, 1) with the slope first. The global bias is set before the state is created and
        // set.
        device->SetGlobalDepthBias(0.5f, 0.0f);
        device->SetRasterState(device->CreateRasterState(GfxRasterState{2, 1, 0.0f}));
        EXPECT_NE(RecordingGLES::Find("glPolygonOffset(0, 1)"), -1);
    }

    TEST_F(GfxDeviceGLESRecorded, ForcedCullModeOverridesAndReleasesTheCallersState)
    {
        device->SetRasterState(device->CreateRasterState(GfxRasterState{2, 0, 0.0f}));
        RecordingGLES::ClearCalls();
        // Forcing mode 0 switches culling off although the current state asks for mode 2. The same
        // force again changes nothing, and -1 ends it, which brings back the mode of the caller's
        // state without that state being set anew.
        device->SetForceCullMode(0);
        EXPECT_NE(RecordingGLES::Find("glDisable(0xB44)"), -1);
        RecordingGLES::ClearCalls();
        device->SetForceCullMode(0);
        EXPECT_TRUE(Calls().empty());
        device->SetForceCullMode(-1);
        EXPECT_NE(RecordingGLES::Find("glEnable(0xB44)"), -1);
    }

    TEST_F(GfxDeviceGLESRecorded, ClearOfStencilWithoutAStencilBufferClearsNothing)
    {
        RenderSurfaceBase* color = GLESCreateRenderSurface(nullptr, true, 2, 0, 1, GL_RGBA8, 64, 64, 1);
        // The depth format has no stencil bits. The device judges by the attached surface, not by
        // the flags it was passed: a stencil-only clear issues no glClear, and depth with stencil
        // goes out as 256, the depth bit alone.
        RenderSurfaceBase* depth = GLESCreateRenderSurface(nullptr, false, 2, 0, 2, GL_DEPTH_COMPONENT24, 64, 64, 1);
        // Both surfaces are given framebuffer 7, so the pair can serve as a back buffer without
        // the cache having to build a framebuffer for it.
        GLESAttachFramebuffer(color, depth, 7);
        device->SetBackBufferSurfaces(color, depth);
        RecordingGLES::ClearCalls();
        device->Clear(kGfxClearStencil, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        EXPECT_EQ(RecordingGLES::Find("glClear("), -1);
        device->Clear(kGfxClearDepth | kGfxClearStencil, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        EXPECT_EQ(RecordingGLES::CallsStartingWith("glClear("), std::vector<std::string>{"glClear(256)"});
        GLESDestroyRenderSurface(color);
        GLESDestroyRenderSurface(depth);
    }

    TEST_F(GfxDeviceGLESRecorded, TheSameSetupTwiceBindsOnceUnlessRebindIsAsked)
    {
        RenderSurfaceBase* color = device->GetBackBufferColorSurface();
        RenderTargetSetup setup = MakeRenderTargetSetup(1, &color, device->GetBackBufferDepthSurface());
        device->SetRenderTargetsImpl(setup);
        // Taken after the first call, so that whatever that call did to the counter is left out.
        // The repeat must leave it alone, and the repeat with the rebind flag must raise it by
        // one.
        const uint32_t changes = device->GetFrameStats().GetCounters().renderTargetChanges;
        RecordingGLES::ClearCalls();
        device->SetRenderTargetsImpl(setup);
        EXPECT_TRUE(Calls().empty());
        EXPECT_EQ(device->GetFrameStats().GetCounters().renderTargetChanges, changes);
        setup.flags = kRenderTargetRebind;
        device->SetRenderTargetsImpl(setup);
        EXPECT_EQ(device->GetFrameStats().GetCounters().renderTargetChanges, changes + 1);
    }

    TEST_F(GfxDeviceGLESRecorded, SetShadersMainThreadIsRefused)
    {
        // The device takes shaders only through SetShadersThreadable; the main-thread form belongs
        // to the client in front of it. The null arguments are not used on the way, the call just
        // logs its message.
        device->SetShadersMainThread(nullptr, nullptr, nullptr);
        ASSERT_FALSE(log.messages.empty());
        EXPECT_EQ(log.messages.back(), "Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead");
    }

    TEST_F(GfxDeviceGLESRecorded, DrawStatisticsCountPrimitivesByTopology)
    {
        GfxBufferDesc desc = {64, kGfxBufferTargetVertex, 0, 0, 0};
        GfxBuffer* buffer = device->CreateBuffer(desc, nullptr, 0);
        const VertexStreamSource stream = {buffer, 12};
        VertexChannelLayout layout;
        memset(&layout, 0, sizeof(layout));
        // A channel entry reads stream, offset, format and component count: three floats at offset
        // 0 of stream 0. That matches the stride of 12 in the stream above.
        layout.channels[0] = {0, 0, kChannelFormatFloat, 3};
        VertexDeclaration* declaration = device->GetVertexDeclaration(layout);
        // Vertex declarations are cached by layout as the state records are by description, so an
        // equal layout yields the same pointer.
        EXPECT_EQ(declaration, device->GetVertexDeclaration(layout));
        struct Case
        {
            int topology;
            uint32_t vertices;
            uint32_t instances;
            uint64_t primitives;
        };
        // Each row is topology, vertices, instances and expected primitives. Topology 0 counts a
        // third of the vertices, so 6 with 3 instances give 2 x 3 = 6. Topology 1 counts two fewer
        // than its vertices, so 2 give 0. Topology 2 turns 8 vertices into 4, topology 4 counts
        // one fewer than its vertices and topology 5 counts each vertex.
        const Case cases[] = {{1, 2, 1, 0}, {0, 6, 0, 2}, {0, 6, 3, 6}, {2, 8, 1, 4}, {4, 5, 1, 4}, {5, 7, 1, 7}};
        for (const Case& c : cases)
        {
            device->ResetFrameStats();
            DrawBuffersRange range = {c.topology, 0, 0, 0, 0, c.vertices, c.instances, 0};
            device->DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, 1);
            EXPECT_EQ(device->GetFrameStats().GetCounters().triangles, c.primitives) << c.topology;
            EXPECT_EQ(device->GetFrameStats().GetCounters().drawCalls, 1u);
        }
        device->ResetFrameStats();
        DrawBuffersRange range = {0, 0, 0, 0, 0, 3, 1, 0};
        // A draw without a vertex declaration is dropped before the statistics, so not even the
        // draw call is counted.
        device->DrawBuffers(nullptr, &stream, 1, &range, 1, nullptr, 1);
        EXPECT_EQ(device->GetFrameStats().GetCounters().drawCalls, 0u);
        device->DeleteBuffer(buffer);
    }



    // The dynamic vertex buffer's mode follows the capability: one exactly sized buffer per
    // chunk, or chunks sub-allocated from buffers of at least 1 MiB (vertices) and 64 KiB.
    TEST_F(GfxDeviceGLESRecorded, TheDynamicBufferModeFollowsTheCapability)
    {
        struct Case
        {
            bool subAllocate;
            int mode;
            uint64_t vertexBytes, indexBytes;
        };
        // The chunk below asks for 5 vertices of 20 bytes and 6 indices of 2 bytes. With one
        // buffer per allocation the sizes are exactly 100 and 12; with sub-allocation the small
        // chunk lands in buffers of the minimum sizes, 0x100000 and 0x10000.
        for (const Case& c : {Case{false, GenericDynamicVBO::kModeBufferPerAllocation, 100, 12},
                              Case{true, GenericDynamicVBO::kModeSubAllocate, 0x100000, 0x10000}})
        {
            // The capability has to be set before the buffer is created, since creation is where
            // the mode is chosen.
            GetGraphicsCaps().gl.subAllocateDynamicBuffers = c.subAllocate;
            DynamicVBO* made = device->CreateDynamicVBO();
            GenericDynamicVBO& vbo = *static_cast<GenericDynamicVBO*>(made);
            EXPECT_EQ(vbo.GetMode(), c.mode);
            DynamicChunkHandle chunk;
            ASSERT_TRUE(vbo.AcquireChunk(20, 5, 6, 0, chunk));
            // The chunk is released with the full counts it was acquired with, 5 and 6, so both
            // modes have used everything they set aside for it.
            vbo.ReleaseChunk(chunk, 5, 6);
            ASSERT_EQ(vbo.GetVertexBuffers().size(), 1u);
            ASSERT_EQ(vbo.GetIndexBuffers().size(), 1u);
            EXPECT_EQ(vbo.GetVertexBuffers()[0]->GetDesc().size, c.vertexBytes) << c.mode;
            EXPECT_EQ(vbo.GetIndexBuffers()[0]->GetDesc().size, c.indexBytes) << c.mode;
            MORVA_DELETE(made, kMemGfxDevice);
        }
        GetGraphicsCaps().gl.subAllocateDynamicBuffers = false;
    }

    TEST_F(GfxDeviceGLESRecorded, AScaledBlitOfAMultisampledSourceResolvesThroughTheIntermediate)
    {
        // The sample count is what GL reports for the source framebuffer. GL does not allow a
        // multisampled blit to change size, so scaling 1024 x 768 down to 512 x 384 takes two
        // blits: an equal-sized resolve into framebuffer 7 and then a filtered, scaled copy from
        // there.
        RecordingGLES::SetInteger(GL_SAMPLES, 4);
        device->GetFramebufferCache().Blit(5, 6, 7, RectInt{0, 0, 1024, 768}, RectInt{0, 0, 512, 384},
                                           GL_COLOR_BUFFER_BIT);
        const std::vector<std::string> blits = RecordingGLES::CallsStartingWith("glBlitFramebuffer");
        ASSERT_EQ(blits.size(), 2u);
        EXPECT_EQ(blits[0], "glBlitFramebuffer(0, 0, 1024, 768, 0, 0, 1024, 768, 0x4000, 0x2600)");
        EXPECT_EQ(blits[1], "glBlitFramebuffer(0, 0, 1024, 768, 0, 0, 512, 384, 0x4000, 0x2601)");
        const int intermediate = RecordingGLES::Find("glBindFramebuffer(0x8CA9, 7)");
        EXPECT_NE(intermediate, -1);
        // The intermediate must be bound for drawing before the first blit; otherwise the resolve
        // would go into whatever was bound before it.
        EXPECT_LT(intermediate, RecordingGLES::Find("glBlitFramebuffer"));
        RecordingGLES::ClearCalls();
        // With no samples and equal rectangles one direct blit does the work, and it uses filter
        // 0x2600 because nothing is scaled.
        RecordingGLES::SetInteger(GL_SAMPLES, 0);
        device->GetFramebufferCache().Blit(5, 6, 7, RectInt{0, 0, 64, 64}, RectInt{0, 0, 64, 64}, GL_COLOR_BUFFER_BIT);
        EXPECT_EQ(RecordingGLES::CallsStartingWith("glBlitFramebuffer"),
                  std::vector<std::string>{"glBlitFramebuffer(0, 0, 64, 64, 0, 0, 64, 64, 0x4000, 0x2600)"});
    }

    TEST_F(GfxDeviceGLESRecorded, RenderingToAMipLevelFallsBackToLevelZeroWhereUnsupported)
    {
        // Set after the device has started, since it overrides what the start found out. The level
        // asked for below is 1, and the device warns and attaches level 0.
        GetGraphicsCaps().gl.mipRenderingUnsupported = true;
        const TextureID texture = device->CreateTextureID();
        RenderSurfaceBase* color = device->CreateRenderColorSurface(texture, 32, 32, 1, 1, 2, 0, 0);
        RenderTargetSetup setup = MakeRenderTargetSetup(1, &color, nullptr);
        setup.mipLevel = 1;
        device->SetRenderTargetsImpl(setup);
        // The list is emptied after the target has been set and the attachment still shows up
        // below. The framebuffer is thus built late, by the clear, the first operation that needs
        // it.
        RecordingGLES::ClearCalls();
        device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        EXPECT_NE(std::find(log.messages.begin(), log.messages.end(),
                            "Warning: Rendering to mipmap levels other than zero is not supported on this device"),
                  log.messages.end());
        const std::vector<std::string> attach = RecordingGLES::CallsStartingWith("glFramebufferTexture2D");
        ASSERT_EQ(attach.size(), 1u);
        // The level is the last argument of glFramebufferTexture2D, so a call ending in ", 0)"
        // attaches level zero.
        EXPECT_NE(attach[0].find(", 0)"), std::string::npos) << attach[0];
        device->DestroyRenderSurface(color);
    }


    // [SECTION] Surfaces (recording GL)
    TEST_F(GfxDeviceGLESRecorded, AShadowDepthTextureComparesLessOrEqualUnlessMultisampled)
    {
        RenderSurfaceBase* shadow = device->CreateRenderDepthSurface(device->CreateTextureID(), 32, 32, 1, 1, 2, 2,
                                                                     kSurfaceShadowComparison);
        EXPECT_NE(RecordingGLES::Find("glTexParameteri(0xDE1, 0x884C, 34894)"), -1);  // compare ref to texture
        EXPECT_NE(RecordingGLES::Find("glTexParameteri(0xDE1, 0x884D, 515)"), -1);    // GL_LEQUAL
        RecordingGLES::ClearCalls();
        // The same request with 4 samples in place of 1. The comparison mode is a texture
        // parameter, and the multisampled surface gets none of it.
        RenderSurfaceBase* multisampled = device->CreateRenderDepthSurface(device->CreateTextureID(), 32, 32, 4, 1, 2,
                                                                           2, kSurfaceShadowComparison);
        EXPECT_EQ(RecordingGLES::Find("glTexParameteri(0xDE1, 0x884C"), -1);
        device->DestroyRenderSurface(shadow);
        device->DestroyRenderSurface(multisampled);
    }

    TEST_F(GfxDeviceGLESRecorded, MultisampledSurfacesNeverExceedTheSampleLimit)
    {
        ASSERT_EQ(GetGraphicsCaps().gl.maxSamples, 4);
        // Asks for 8 samples where the limit is 4. The lower number has to end up both in the
        // storage call and in the surface's samples field, because later code judges by the field
        // whether a surface must be resolved.
        RenderSurfaceBase* color = device->CreateRenderColorSurface(device->CreateTextureID(), 32, 32, 8, 1, 2, 0, 0);
        EXPECT_EQ(color->samples, 4);
        EXPECT_NE(RecordingGLES::Find("glRenderbufferStorageMultisample(0x8D41, 4, 0x8058, 32, 32)"), -1);
        device->DestroyRenderSurface(color);
    }

    TEST_F(GfxDeviceGLESRecorded, AClonedSurfaceKeepsTheGLTextureUntilTheLastOneGoes)
    {
        const TextureID first = device->CreateTextureID();
        RenderSurfaceBase* original = device->CreateRenderColorSurface(first, 16, 16, 1, 1, 2, 0, 0);
        const void* texture = device->GetNativeTexturePointer(first);
        ASSERT_NE(texture, nullptr);
        const TextureID second = device->CreateTextureID();
        // The clone has a texture id of its own but points at the original's GL texture, so both
        // ids give the same native pointer.
        RenderSurfaceBase* clone = CloneRenderSurfaceWithTextureID(*device, second, original);
        EXPECT_EQ(device->GetNativeTexturePointer(second), texture);
        RecordingGLES::ClearCalls();
        // Destroying the clone removes only its own id. The GL texture is still in use by the
        // original, so no delete call may appear until that one is destroyed too; the order in
        // which the two go is what this test is about.
        device->DestroyRenderSurface(clone);
        EXPECT_EQ(device->GetNativeTexturePointer(second), nullptr);
        EXPECT_EQ(device->GetNativeTexturePointer(first), texture);
        EXPECT_EQ(RecordingGLES::Find("glDeleteTextures"), -1);
        device->DestroyRenderSurface(original);
        EXPECT_NE(RecordingGLES::Find("glDeleteTextures"), -1);
        EXPECT_EQ(device->GetNativeTexturePointer(first), nullptr);
    }

    // [SECTION] Grabs (recording GL)
    TEST_F(GfxDeviceGLESRecorded, AWholeMultisampledTargetOfTheSameFormatIsResolvedOnceIntoTheGrab)
    {
        RenderSurfaceBase* source = device->CreateRenderColorSurface(device->CreateTextureID(), 32, 32, 4, 1, 2, 0, 0);
        RenderSurfaceBase* grabbed = device->CreateRenderColorSurface(device->CreateTextureID(), 32, 32, 1, 1, 2, 0, 0);
        device->SetRenderTargetsImpl(MakeRenderTargetSetup(1, &source, nullptr));
        RecordingGLES::ClearCalls();
        // Source and grab have the same format and the rectangle covers the whole 32 x 32 target,
        // so the resolve can write straight into the grab. No second copy from an intermediate is
        // needed, and it counts as one resolve.
        device->GrabIntoRenderTexture(grabbed, nullptr, 0, 0, 32, 32);
        EXPECT_EQ(RecordingGLES::CallsStartingWith("glBlitFramebuffer"),
                  std::vector<std::string>{"glBlitFramebuffer(0, 0, 32, 32, 0, 0, 32, 32, 0x4000, 0x2600)"});
        EXPECT_EQ(RecordingGLES::Find("glCopyTexSubImage2D"), -1);
        EXPECT_EQ(device->GetFrameStats().GetCounters().resolves, 1u);
        device->DestroyRenderSurface(source);
        device->DestroyRenderSurface(grabbed);
    }

    // Without framebuffer blits a half-float target reaches an 8-bit grab only by a read
    // into RGBA8 (row 3); any other destination is refused.
    TEST_F(GfxDeviceGLESRecorded, AHalfFloatTargetGrabbedWithoutBlitsReachesOnlyAnRGBA8Texture)
    {
        // Taking blits away leaves only the copy and the read-back paths, so the choice between
        // them depends on the two formats alone.
        GetGraphicsCaps().gl.hasBlitFramebuffer = false;
        struct Case
        {
            int format;  // of the grab's render texture
            bool read;
            const char* error;
        };
        const Case cases[] = {{0, true, nullptr}, {16, false, "Unsupported render texture format :12"}};
        RenderSurfaceBase* source = device->CreateRenderColorSurface(device->CreateTextureID(), 16, 16, 1, 1, 2, 2, 0);
        device->SetRenderTargetsImpl(MakeRenderTargetSetup(1, &source, nullptr));
        for (const Case& c : cases)
        {
            RenderSurfaceBase* grabbed =
                device->CreateRenderColorSurface(device->CreateTextureID(), 16, 16, 1, 1, 2, c.format, 0);
            // Cleared after the destination has been created, so that only messages and calls of
            // the grab itself are compared. The first row expects an empty message list, not just
            // the absence of one text.
            log.messages.clear();
            RecordingGLES::ClearCalls();
            device->GrabIntoRenderTexture(grabbed, nullptr, 0, 0, 16, 16);
            EXPECT_EQ(RecordingGLES::Find("glReadPixels(0, 0, 16, 16, 0x1908, 0x1401") != -1, c.read) << c.format;
            EXPECT_EQ(RecordingGLES::Find("glCopyTexSubImage2D"), -1) << c.format;
            EXPECT_EQ(RecordingGLES::Find("glBlitFramebuffer"), -1) << c.format;
            EXPECT_EQ(log.messages, c.error != nullptr ? std::vector<std::string>{c.error} : std::vector<std::string>{})
                << c.format;
            device->DestroyRenderSurface(grabbed);
        }
        device->DestroyRenderSurface(source);
    }

    // [SECTION] Textures (recording GL)
    TEST_F(GfxDeviceGLESRecorded, AnIdWithoutRecordBindsTextureZero)
    {
        holder.Owns({11});
        device->RegisterNativeTexture(11, 40, 2);
        // Unit 3 gets a real texture first. Without it the unit would already hold texture zero in
        // the cache, and the bind expected for the unknown id would be skipped as unchanged.
        const GfxTextureBinding bound = {3, -1, 11};
        device->SetTextures(kShaderStageFragment, 1, &bound);
        EXPECT_NE(RecordingGLES::Find("glBindTexture(0xDE1, 40)"), -1);
        RecordingGLES::ClearCalls();
        const GfxTextureBinding binding = {3, -1, 12345};
        device->SetTextures(kShaderStageFragment, 1, &binding);
        // No glActiveTexture appears because the bind before left unit 3 active, so the zero bind
        // is the only call.
        EXPECT_EQ(Calls(), std::vector<std::string>{"glBindTexture(0xDE1, 0)"});
    }

    TEST_F(GfxDeviceGLESRecorded, TrilinearWithoutMipsSamplesBilinearly)
    {
        holder.Owns({7});
        device->SetTextureParams(7, 1, 2, 0, 1, 0.0f, false, 0, 1);  // dimension 1: ignored
        EXPECT_EQ(RecordingGLES::Find("glTexParameteri"), -1);
        // Filter 2 is trilinear, but the texture is said to have no mips. The minification filter
        // must then not read from mip levels, since a texture without them would be incomplete and
        // sample as black.
        device->SetTextureParams(7, 2, 2, 0, 1, 0.0f, false, 0, 1);
        EXPECT_NE(RecordingGLES::Find("glTexParameteri(0xDE1, 0x2801, 9729)"), -1);  // min filter GL_LINEAR
        // Setting parameters is enough to give an id its GL texture; no upload has taken place for
        // it here.
        EXPECT_NE(device->GetNativeTexturePointer(7), nullptr);
    }

    TEST_F(GfxDeviceGLESRecorded, UnregisteringANativeTextureKeepsItsGLObject)
    {
        device->RegisterNativeTexture(9, 77, 2);
        EXPECT_EQ(device->GetNativeTexturePointer(9), reinterpret_cast<void*>(77));
        // Unregistering only forgets the id, and the GL object stays with whoever made it.
        // DeleteTexture on a registered id, tested below, does delete the GL object, so the two
        // are not interchangeable.
        device->UnregisterNativeTexture(9);
        EXPECT_EQ(device->GetNativeTexturePointer(9), nullptr);
        EXPECT_EQ(RecordingGLES::Find("glDeleteTextures"), -1);
        device->RegisterNativeTexture(9, 78, 2);
        device->DeleteTexture(9);
        EXPECT_NE(RecordingGLES::Find("glDeleteTextures"), -1);
    }

    TEST_F(GfxDeviceGLESRecorded, CopyBetweenFormatGroupsIsRefused)
    {
        const uint8_t pixels[64] = {};
        holder.Owns({1, 2});
        // Both textures measure 4 x 4, but one holds 4 bytes per texel (64 in all) and the other
        // one byte (16). The sizes match, so the format group is the only thing that can refuse
        // the copy.
        device->UploadTexture2D(1, pixels, sizeof(pixels), 4, 4, kTexFormatRGBA32, 1, 0, 0);
        device->UploadTexture2D(2, pixels, 16, 4, 4, kTexFormatAlpha8, 1, 0, 0);
        RecordingGLES::ClearCalls();
        device->CopyTexture(1, 2);
        ASSERT_FALSE(log.messages.empty());
        EXPECT_NE(log.messages.back().find("Graphics.CopyTexture can only copy between same texture format groups "
                                           "(OpenGL internal formats: src=32856, blockSize=4 ;"),
                  std::string::npos)
            << log.messages.back();
        EXPECT_EQ(RecordingGLES::Find("glCopyImageSubData"), -1);
        // Id 99 has no record. The missing destination is found out before any format is compared,
        // which is why the message is a different one.
        device->CopyTexture(1, 99);
        EXPECT_EQ(log.messages.back(), "Graphics.CopyTexture could not find destination GL texture object. Maybe it is a "
                                       "RenderTexture that is not created yet?");
    }

    TEST_F(GfxDeviceGLESRecorded, ShortUploadDataSendsOnlyCompleteLevels)
    {
        // 8 x 8 RGBA32 with 4 levels needs 256 + 64 + 16 + 4 bytes; 337 hold three of them.
        std::vector<uint8_t> pixels(337, 0);
        holder.Owns({5});
        device->UploadTexture2D(5, pixels.data(), pixels.size(), 8, 8, kTexFormatRGBA32, 4, 0, 0);
        ASSERT_FALSE(log.messages.empty());
        // The first three levels take 336 bytes, so 337 leave one byte for the last level, which
        // needs four. An incomplete level is left out as a whole, so nothing is read past the end
        // of the data.
        EXPECT_EQ(log.messages.back(), "Texture 5: upload data holds 337 bytes, 340 are needed; 3 of 4 mip levels uploaded");
        // Both kinds of upload call are counted, since a level may go into storage allocated
        // beforehand or be created by its own upload. Either way there must be one call for each
        // complete level.
        EXPECT_EQ(RecordingGLES::CallsStartingWith("glTexImage2D").size() +
                      RecordingGLES::CallsStartingWith("glTexSubImage2D").size(),
                  3u);
    }

    TEST_F(GfxDeviceGLESRecorded, UnsupportedFormatsFallBack)
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        // The capabilities are overridden by hand so that the choice does not depend on the
        // context. BC6H goes to the half-float format while that is supported and to RGBA32 when
        // it is not; ARGB32 is converted to RGBA32 in either case.
        caps.supportsTextureFormat[kTexFormatPVRTC_RGBA4] = false;
        caps.supportsTextureFormat[kTexFormatBC6H] = false;
        caps.supportsTextureFormat[kTexFormatRGBAHalf] = true;
        EXPECT_EQ(UploadFormatGLES(kTexFormatPVRTC_RGBA4, kGLContextLevelES30), kTexFormatRGBA32);
        EXPECT_EQ(UploadFormatGLES(kTexFormatBC6H, kGLContextLevelES30), kTexFormatRGBAHalf);
        caps.supportsTextureFormat[kTexFormatRGBAHalf] = false;
        EXPECT_EQ(UploadFormatGLES(kTexFormatBC6H, kGLContextLevelES30), kTexFormatRGBA32);
        EXPECT_EQ(UploadFormatGLES(kTexFormatARGB32, kGLContextLevelES30), kTexFormatRGBA32);

        std::vector<uint8_t> pvrtc(32, 0);  // one 8 x 8 level at 4 bits per pixel
        holder.Owns({6});
        device->UploadTexture2D(6, pvrtc.data(), pvrtc.size(), 8, 8, kTexFormatPVRTC_RGBA4, 1, 0, 0);
        size_t warnings = 0;
        // Counts how often the line occurs by searching on from one character past the last hit.
        // One upload has to warn once and not, say, once for every level.
        for (size_t at = log.console.find("WARNING: PVRTC texture format is not supported, decompressing texture\n");
             at != std::string::npos;
             at = log.console.find("WARNING: PVRTC texture format is not supported, decompressing texture\n", at + 1))
            ++warnings;
        EXPECT_EQ(warnings, 1u) << log.console;
        // Uploaded as RGBA8.
        EXPECT_NE(RecordingGLES::Find("glTexStorage2D(0xDE1, 1, 0x8058, 8, 8)"), -1);
        EXPECT_NE(RecordingGLES::Find("glTexSubImage2D(0xDE1, 0, 0, 0, 8, 8, 0x1908, 0x1401"), -1);
    }

    TEST_F(GfxDeviceGLESRecorded, AFormatSwizzleIsSetWithTheUploadAndNotOnBinds)
    {
        // Room for six faces of 4 x 4 texels at 4 bytes, 384 bytes, which the cube upload needs.
        // The two-dimensional uploads read only the first 16 or 64 of them.
        const uint8_t pixels[6 * 16 * 4] = {};
        device->UploadTexture2D(40, pixels, 16, 4, 4, kTexFormatAlpha8, 1, 0, 0);
        const std::string name = std::to_string((uintptr_t)device->GetNativeTexturePointer(40));
        const std::vector<std::string> alpha = {"glTexParameteri(0xDE1, 0x8E42, 0)", "glTexParameteri(0xDE1, 0x8E43, 0)",
                                                "glTexParameteri(0xDE1, 0x8E44, 0)",
                                                "glTexParameteri(0xDE1, 0x8E45, 6403)"};  // (0, 0, 0, red)
        EXPECT_EQ(RecordingGLES::CallsStartingWith("glTexParameteri(0xDE1, 0x8E4"), alpha);
        // The three positions fix the order bind, swizzle, texels. The swizzle belongs to the
        // texture object, so it only takes effect on the right one if that texture is bound first.
        const int bound = RecordingGLES::Find(("glBindTexture(0xDE1, " + name + ")").c_str());
        const int swizzled = RecordingGLES::Find("glTexParameteri(0xDE1, 0x8E42");
        EXPECT_NE(bound, -1);
        EXPECT_LT(bound, swizzled) << "set on the texture itself";
        EXPECT_LT(swizzled, RecordingGLES::Find("glTexSubImage2D"));

        // Binds on other units, and the rebind after the state is forgotten, set nothing more.
        RecordingGLES::ClearCalls();
        for (int unit : {1, 3, 5})
        {
            const GfxTextureBinding binding = {unit, -1, 40};
            device->SetTextures(kShaderStageFragment, 1, &binding);
        }
        EXPECT_EQ(RecordingGLES::CallsStartingWith(("glBindTexture(0xDE1, " + name + ")").c_str()).size(), 3u);
        // After the cache is forgotten the textures are bound again, but their parameters are
        // stored in the GL objects and outlive it. Sending them again on each bind would be wasted
        // calls.
        device->InvalidateState();
        EXPECT_EQ(RecordingGLES::Find("glTexParameteri(0xDE1, 0x8E4"), -1);

        // A cube takes its own target; a format stored as sampled takes none.
        device->UploadTextureCube(41, pixels, sizeof(pixels), 16 * 4, 4, kTexFormatBGRA32, 1, 0, 0);
        EXPECT_EQ(RecordingGLES::CallsStartingWith("glTexParameteri(0x8513, 0x8E4"),
                  (std::vector<std::string>{"glTexParameteri(0x8513, 0x8E42, 6405)", "glTexParameteri(0x8513, 0x8E43, 6404)",
                                            "glTexParameteri(0x8513, 0x8E44, 6403)",
                                            "glTexParameteri(0x8513, 0x8E45, 6406)"}));
        RecordingGLES::ClearCalls();
        device->UploadTexture2D(42, pixels, 64, 4, 4, kTexFormatRGBA32, 1, 0, 0);
        EXPECT_EQ(RecordingGLES::Find("glTexParameteri(0xDE1, 0x8E4"), -1);

        // Without swizzle support alpha is stored as alpha and nothing is swizzled.
        for (int id : {40, 41, 42})
            device->DeleteTexture(id);
        // A new device at the lower level is needed, because the way alpha is stored is settled by
        // the capabilities found at start. The ids are deleted before that so that 40 can be used
        // again.
        holder.Stop();
        ASSERT_TRUE(holder.Start(kGLContextLevelES20));
        device = holder.device;
        ASSERT_NE(GetGraphicsCaps().gl.textureSwizzleMode, 2);
        device->UploadTexture2D(40, pixels, 16, 4, 4, kTexFormatAlpha8, 1, 0, 0);
        EXPECT_EQ(RecordingGLES::Find("glTexParameteri(0xDE1, 0x8E4"), -1);
        EXPECT_NE(RecordingGLES::Find("glTexImage2D(0xDE1, 0, 6406, 4, 4, 0, 0x1906"), -1);
        device->DeleteTexture(40);
    }

    // [SECTION] The back end's blit program on the device
    TEST_F(GfxDeviceGLESRecorded, TheBlitTakesTheDevicesRecordsOfItsFourStates)
    {
        // The blit program has no states of its own: it asks the device for them at Create, as any
        // other caller would. The test reads back the descriptions those records were made from.
        BlitProgramGLES blit;
        ASSERT_TRUE(blit.Create(1, false));
        const GfxDepthState& depth = blit.GetDepthState()->sourceState;
        EXPECT_EQ(depth.write, 0);
        EXPECT_EQ(depth.func, 0) << "test disabled";
        const GfxStencilState& stencil = blit.GetStencilState()->sourceState;
        EXPECT_EQ(stencil.enabled, 0);
        EXPECT_EQ(stencil.readMask, 255);
        EXPECT_EQ(stencil.writeMask, 255);
        EXPECT_EQ(stencil.frontFunc, 8);
        EXPECT_EQ(stencil.backFunc, 8);
        EXPECT_EQ(stencil.frontPassOp + stencil.frontFailOp + stencil.frontDepthFailOp + stencil.backPassOp +
                      stencil.backFailOp + stencil.backDepthFailOp,
                  0) << "every operation keeps";
        // Asking the device for the same description has to return the very pointer the blit
        // holds. That also lets a draw skip the state when the caller has set an equal one.
        EXPECT_EQ(blit.GetBlendState(), device->CreateBlendState(Blend(15, 1, 0))) << "one record per description";
        EXPECT_EQ(blit.GetRasterState(), device->CreateRasterState(GfxRasterState{0, 0, 0.0f}));
        blit.Release();
        EXPECT_EQ(blit.GetBlendState(), nullptr);
    }

    TEST_F(GfxDeviceGLESRecorded, TheBlitDrawsOneTriangleOfTheTextureAndUnbindsItsIndices)
    {
        // The recorder must know the uniform locations before Create, where the program looks them
        // up by name. The values 2 and 5 then turn up in the glUniform calls below.
        RecordingGLES::SetUniformLocation("tex", 2);
        RecordingGLES::SetUniformLocation("uvOffsetAndScale", 5);
        BlitProgramGLES blit;
        ASSERT_TRUE(blit.Create(1, false));
        holder.Owns({31});
        device->RegisterNativeTexture(31, 77, 4);  // a cube map named 77
        RecordingGLES::ClearCalls();
        blit.DrawFull(*device, 31);
        const std::string program = std::to_string(blit.GetProgram());
        const std::string vertices = std::to_string(blit.GetVertexBuffer());
        const std::string indices = std::to_string(blit.GetIndexBuffer());
        // In this order, each after the one before.
        const std::vector<std::string> steps = {
            "glUseProgram(" + program + ")",
            "glBindBuffer(0x8892, " + vertices + ")",
            "glVertexAttribPointer(0, 4, 0x1406, 0, 0, 0)",
            "glBindBuffer(0x8893, " + indices + ")",
            "glBindTexture(0x8513, 77)",
            "glUniform1i(2, 0)",
            "glUniform4fv(5, 1, ptr)",
            "glDisable(0xB44)",  // the reset's back-face culling goes
            "glDrawElements(4, 3, 0x1403, 0)",
            "glBindBuffer(0x8893, 0)",
        };
        int at = 0;
        for (const std::string& step : steps)
        {
            // Each search starts from the position of the step before, so a call that exists but
            // comes too early is not found. Other calls may lie in between; only the order of
            // these ten is fixed.
            at = RecordingGLES::Find(step.c_str(), at);
            ASSERT_NE(at, -1) << step;
        }
        // Unbinding the index buffer has to be the last call of the draw, so that the blit's own
        // indices are not left bound for what comes next.
        EXPECT_EQ(Calls().back(), "glBindBuffer(0x8893, 0)");
        EXPECT_EQ(RecordingGLES::CallsStartingWith("glDraw").size(), 1u);

        // Drawn again: only what the draw itself needs is issued.
        RecordingGLES::ClearCalls();
        // The program, texture and raster state are still cached from the first draw and are not
        // sent again, which is why each of those three searches comes back empty.
        blit.DrawFull(*device, 31);
        EXPECT_EQ(RecordingGLES::Find("glUseProgram"), -1);
        EXPECT_EQ(RecordingGLES::Find("glBindTexture"), -1);
        EXPECT_EQ(RecordingGLES::Find("glDisable"), -1);
        blit.Release();
    }

    TEST_F(GfxDeviceGLESRecorded, TheBlitOfARectangleLeavesViewportAndScissorAsTheyWere)
    {
        BlitProgramGLES blit;
        ASSERT_TRUE(blit.Create(1, false));
        for (bool scissored : {true, false})
        {
            SCOPED_TRACE(scissored ? "scissor on" : "scissor off");
            device->SetViewport(RectInt{0, 0, 64, 64});
            if (scissored)
                device->SetScissorRect(RectInt{4, 4, 10, 10});
            else
                device->DisableScissor();
            // Viewport and scissor are held back until something needs them. Applying them now
            // puts their calls ahead of the clear of the list, so the ones found later belong to
            // the blit.
            device->GetFramebufferCache().ApplyPending();
            RecordingGLES::ClearCalls();
            // The arguments are the texture's size, 128 x 64, its id, the source rectangle in
            // texels (32, 16, 64, 32) and the destination in pixels. The blit sets the destination
            // as its viewport, so it has to put the caller's viewport back afterwards.
            blit.DrawRect(*device, 128, 64, 31, 32, 16, 64, 32, RectInt{8, 8, 20, 30});
            const int draw = RecordingGLES::Find("glDrawElements");
            ASSERT_NE(draw, -1);
            const int viewport = RecordingGLES::Find("glViewport(8, 8, 20, 30)");
            ASSERT_NE(viewport, -1);
            EXPECT_LT(viewport, draw);
            // Searching from the draw onwards finds only the restoring call, not one made before
            // it.
            EXPECT_GT(RecordingGLES::Find("glViewport(0, 0, 64, 64)", draw), draw);
            const int scissorOff = RecordingGLES::Find("glDisable(0xC11)");
            const int scissorOn = RecordingGLES::Find("glEnable(0xC11)", draw);
            if (scissored)
            {
                // With the scissor on, the blit must turn it off before drawing, since the
                // caller's 10 x 10 rectangle would cut the destination, and on again after. With
                // it off neither call may appear.
                EXPECT_NE(scissorOff, -1);
                EXPECT_LT(scissorOff, draw);
                EXPECT_GT(scissorOn, draw);
            }
            else
            {
                EXPECT_EQ(scissorOff, -1);
                EXPECT_EQ(scissorOn, -1);
            }
            // The device's own record must match as well as the GL state: later code asks the
            // device for the viewport and would otherwise get the blit's rectangle.
            EXPECT_EQ(device->GetViewport(), (RectInt{0, 0, 64, 64}));
            EXPECT_EQ(device->IsScissorEnabled(), scissored);
            if (scissored)
            {
                EXPECT_EQ(device->GetScissorRect(), (RectInt{4, 4, 10, 10}));
            }
        }
        blit.Release();
    }

    // [SECTION] Pixels
    const char* kColorShader =
        "#version 300 es\n"
        "uniform vec4 _Color;\n"
        "#ifdef VERTEX\n"
        "in vec4 in_POSITION0;\n"
        "void main() { gl_Position = in_POSITION0; }\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "out vec4 fragColor;\n"
        "void main() { fragColor = _Color; }\n"
        "#endif\n";

    // Draws on a real context and compares what was drawn. SetUp prepares a back buffer of 64 x
    // 64, a one-colour program and a vertex buffer for two triangles, which DrawPixels fills again
    // for every draw. Calls are logged too, so a test can check pixels and calls together.
    class GfxDeviceGLESPixels : public ::testing::Test
    {
    protected:
        static constexpr int kSize = 64;
        static constexpr int kBufferVertices = 6;

        void SetUp() override
        {
            // Real pixels, and every call logged on the way.
            if (!holder.Start(Level(), true))
                GTEST_SKIP() << "no OpenGL ES context on this machine";
            device = holder.device;
            // The framebuffer is attached before the state is reset and the viewport set, so that
            // the reset already finds the back buffer that the tests draw into.
            backBuffer.Attach(*device, kSize);
            ASSERT_TRUE(backBuffer.complete);
            device->InvalidateState();
            device->SetViewport(RectInt{0, 0, kSize, kSize});
            // The shapes below are wound either way.
            device->SetRasterState(device->CreateRasterState(GfxRasterState{0, 0, 0.0f}));

            CreateGpuProgramOutput output = {};
            output.parameters = &params;
            output.shaderName = "ColorTest";
            // The program writes its reflected parameters into params through output, and
            // DrawPixels hands the same object back with every draw. It is a member so that it
            // lives as long as the program does.
            program = static_cast<GlslGpuProgramGLES*>(
                CreateGlslGpuProgramGLES(4, kColorShader, strlen(kColorShader), output));
            ASSERT_NE(program, nullptr);
            ASSERT_TRUE(program->IsSupported());
            // Bit 0 alone is set, so the shader reads just channel 0, the position. This is the
            // mask DrawPixels passes as 1 to DrawBuffers.
            EXPECT_EQ(output.channelMask, 1u);

            // Six vertices of three floats, 72 bytes, with a stride of 12 in the stream below.
            GfxBufferDesc desc = {sizeof(float) * 3 * kBufferVertices, kGfxBufferTargetVertex, 1, 0, 0};
            vertices = device->CreateBuffer(desc, nullptr, 0);
            vertexStream = VertexStreamSource{vertices, sizeof(float) * 3};
            VertexChannelLayout layout;
            memset(&layout, 0, sizeof(layout));
            layout.channels[0] = {0, 0, kChannelFormatFloat, 3};
            declaration = device->GetVertexDeclaration(layout);
        }
        // Lets a derived fixture choose another context level. It is called from SetUp and not
        // from a constructor, so the override takes effect.
        virtual uint32_t Level() const { return kGLContextLevelES30; }

        void TearDown() override
        {
            // SetUp leaves the device null when it skips, and TearDown still runs then. Otherwise
            // the buffer, program and framebuffer go before the holder stops, as they need a
            // living device to be released.
            if (device == nullptr)
                return;
            device->DeleteBuffer(vertices);
            MORVA_DELETE(program, kMemGfxDevice);
            backBuffer.Release(*device);
            holder.Stop();
        }

        // Binds the colour program with _Color and draws the triangles given in pixels.
        void DrawPixels(const std::vector<float>& pixelXY, const float rgba[4], float z = 0.0f)
        {
            std::vector<float> ndc;
            for (size_t i = 0; i + 1 < pixelXY.size(); i += 2)
            {
                // Maps pixels to clip space: 0 becomes -1, 32 becomes 0 and 64 becomes 1. An input
                // of 48 gives 48 / 32 - 1 = 0.5. Pixel coordinates count from the lower edge, as
                // GL's do.
                ndc.push_back(pixelXY[i] / (kSize / 2.0f) - 1.0f);
                ndc.push_back(pixelXY[i + 1] / (kSize / 2.0f) - 1.0f);
                ndc.push_back(z);
            }
            // UpdateBuffer reads the whole buffer: six vertices.
            ndc.resize(std::max(ndc.size(), (size_t)kBufferVertices * 3), 0.0f);
            device->UpdateBuffer(vertices, ndc.data(), 0);
            // The parameter block is laid out by hand in 32 bytes: the header at 0, the colour at
            // 4 to 19, the end mark of the values at 20, then two words for the textures at 24 and
            // 28. It has to match what the device reads for this program's parameters.
            std::vector<uint8_t> block(4 + 16 + 4 + 4 + 4);
            // The low half of the header is the value's position in the program's parameter list.
            // _Color is the shader's only uniform, so that position is 0.
            const uint32_t header = (1u << 16) | 0u;
            const uint32_t end = 0xFFFF;
            const int32_t noTextures = 0, terminator = -1;
            memcpy(&block[0], &header, 4);
            memcpy(&block[4], rgba, 16);
            memcpy(&block[20], &end, 4);
            memcpy(&block[24], &noTextures, 4);
            memcpy(&block[28], &terminator, 4);
            // The linked program covers vertex and fragment work together and sits in slot 1, with
            // slot 0 empty. Programs, parameters and values are parallel arrays, so all three must
            // use the same slot.
            GpuProgram* programs[kShaderStageCount] = {nullptr, program};
            const GpuProgramParameters* parameters[kShaderStageCount] = {nullptr, &params};
            const uint8_t* values[kShaderStageCount] = {nullptr, block.data()};
            device->SetShadersThreadable(programs, parameters, values);
            DrawBuffersRange range = {0, 0, 0, 0, 0, (uint32_t)(ndc.size() / 3), 1, 0};
            device->DrawBuffers(nullptr, &vertexStream, 1, &range, 1, declaration, 1);
        }

        pixel_test::Image Read()
        {
            // Viewport or target changes may still be held back, so they are applied first. Then
            // the back buffer is bound for reading through the wrapper and not directly, which
            // keeps the cached binding in step with GL.
            device->GetFramebufferCache().ApplyPending();
            device->GetGL().BindFramebuffer(1, backBuffer.framebuffer, device->GetGL().GetContextHandle());
            return pixel_test::ReadFramebuffer(kSize, kSize);
        }

        // The tolerance is the difference allowed in a channel: 0 where the result is exact and 1
        // where blending or colour conversion may round either way. The name tells the failing
        // comparison apart from others in the same test.
        void ExpectImage(const pixel_test::Image& expected, int tolerance, const char* name)
        {
            std::string message;
            EXPECT_TRUE(pixel_test::Compare(Read(), expected, tolerance, name, message)) << message;
        }

        gles_test::DeviceHolder holder;
        GfxDeviceGLES* device = nullptr;
        gles_test::DepthStencilBackBuffer backBuffer;
        GpuProgramParameters params;
        GlslGpuProgramGLES* program = nullptr;
        GfxBuffer* vertices = nullptr;
        VertexStreamSource vertexStream = {};
        VertexDeclaration* declaration = nullptr;
    };

    TEST_F(GfxDeviceGLESPixels, ClearFillsTheTargetAndAScissoredClearOnlyItsRectangle)
    {
        device->Clear(kGfxClearColor, ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f), 1.0f, 0);
        // Half of 255 is 127.5 and rounds up to 128; a quarter is 63.75 and gives 64. Both regions
        // of the picture are the same colour here, so the shape function does not matter.
        const uint8_t orange[4] = {255, 128, 64, 255};
        ExpectImage(pixel_test::Analytic(kSize, kSize, [](float, float) { return true; }, orange, orange), 0, "clear");

        device->SetScissorRect(RectInt{8, 16, 20, 10});
        // The clear obeys the scissor, so the earlier orange stays outside it. The rectangle runs
        // from 8 to 28 and from 16 to 26, and a pixel centre such as 8.5 is inside while 7.5 is
        // not.
        device->Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
        device->DisableScissor();
        const uint8_t blue[4] = {0, 0, 255, 255};
        auto inside = [](float x, float y) { return x > 8 && x < 28 && y > 16 && y < 26; };
        ExpectImage(pixel_test::Analytic(kSize, kSize, inside, blue, orange), 0, "clear-scissor");
    }

    TEST_F(GfxDeviceGLESPixels, ATriangleCoversExactlyThePixelCentresInsideIt)
    {
        device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        // Every pixel centre is at least 1/100 pixel from an edge: no tie for the rasteriser to break.
        const float a[2] = {10.25f, 10.25f}, b[2] = {50.25f, 14.25f}, c[2] = {28.25f, 54.25f};
        const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
        // The triangle is passed in pixels, and the expected picture is computed from the same
        // three corners. Since no centre lies on an edge the comparison can be exact, with
        // tolerance 0.
        DrawPixels({a[0], a[1], b[0], b[1], c[0], c[1]}, green);
        const uint8_t in[4] = {0, 255, 0, 255}, out[4] = {0, 0, 0, 255};
        ExpectImage(pixel_test::Analytic(kSize, kSize,
                                         [&](float x, float y) { return pixel_test::InsideTriangle(x, y, a, b, c); },
                                         in, out),
                    0, "triangle");
    }

    TEST_F(GfxDeviceGLESPixels, SourceAlphaBlendingMixesOverTheClearColour)
    {
        device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
        device->SetBlendState(device->CreateBlendState(Blend(15, 5, 10)));
        const float red[4] = {1.0f, 0.0f, 0.0f, 0.5f};
        // Two triangles cover the target and share a diagonal. GL gives a pixel on a shared edge
        // to one of them only, so no pixel is blended twice along it.
        DrawPixels({0, 0, 64, 0, 64, 64, 0, 0, 64, 64, 0, 64}, red);
        // With source alpha 0.5 red is 0.5 and blue is 1 x 0.5, 128 each. Alpha is blended by the
        // same factors: 0.5 x 0.5 + 1 x 0.5 = 0.75, which is 191.
        const uint8_t mixed[4] = {128, 0, 128, 191};
        ExpectImage(pixel_test::Analytic(kSize, kSize, [](float, float) { return true; }, mixed, mixed), 1, "blend");
    }

    TEST_F(GfxDeviceGLESPixels, TheNearerTriangleWinsTheDepthTest)
    {
        device->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        device->SetDepthState(device->CreateDepthState(GfxDepthState{1, 2}));  // write, less
        const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1};
        // The near quad is drawn first on purpose. Without a working depth test the green one,
        // drawn later, would cover it and the picture would be green.
        DrawPixels({0, 0, 64, 0, 64, 64, 0, 0, 64, 64, 0, 64}, red, -0.5f);   // near
        DrawPixels({0, 0, 64, 0, 64, 64, 0, 0, 64, 64, 0, 64}, green, 0.5f);  // far
        const uint8_t near[4] = {255, 0, 0, 255};
        ExpectImage(pixel_test::Analytic(kSize, kSize, [](float, float) { return true; }, near, near), 0, "depth");
    }

    const char* kTextureShader =
        "#version 300 es\n"
        "#ifdef VERTEX\n"
        "in vec4 in_POSITION0;\n"
        "out vec2 uv;\n"
        "void main() { gl_Position = in_POSITION0; uv = in_POSITION0.xy * 0.5 + 0.5; }\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "uniform sampler2D _MainTex;\n"
        "in vec2 uv;\n"
        "out vec4 fragColor;\n"
        "void main() { fragColor = texture(_MainTex, uv); }\n"
        "#endif\n";

    // Adds textured drawing to the pixel fixture: small uploads, a program drawn over the whole
    // target, and a helper that samples one texture into it. The vertex buffer, stream and
    // declaration of the base fixture are reused.
    class GfxDeviceGLESTexturePixels : public GfxDeviceGLESPixels
    {
    protected:
        // A 4 x 4 RGBA texture of one colour, point-sampled and clamped.
        void UploadUniform(TextureID texture, uint8_t value, uint8_t alpha, int colorSpace)
        {
            uint8_t texels[4 * 4 * 4];
            for (int i = 0; i < 16; ++i)
            {
                texels[i * 4 + 0] = texels[i * 4 + 1] = texels[i * 4 + 2] = value;
                texels[i * 4 + 3] = alpha;
            }
            device->UploadTexture2D(texture, texels, sizeof(texels), 4, 4, kTexFormatRGBA32, 1, 0, colorSpace);
            // The colour space is given here as well as at the upload, so both calls describe the
            // same texture. Value 1 makes the texels sRGB, 0 leaves them as they are.
            device->SetTextureParams(texture, 2, 0, 1, 1, 0.0f, false, colorSpace, 1);
        }

        // The program of source, with the vertex buffer holding a quad over the whole target.
        GlslGpuProgramGLES* FullTargetProgram(const char* source, GpuProgramParameters& programParams)
        {
            CreateGpuProgramOutput output = {};
            output.parameters = &programParams;
            GlslGpuProgramGLES* made =
                static_cast<GlslGpuProgramGLES*>(CreateGlslGpuProgramGLES(4, source, strlen(source), output));
            const float quad[] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, -1, 0, 1, 1, 0, -1, 1, 0};
            device->UpdateBuffer(vertices, quad, 0);
            return made;
        }

        // Draws the texture over the whole target through the program's one sampler.
        void DrawTexture(TextureID texture)
        {
            GpuProgramParameters textureParams;
            // The program is made for this draw and deleted at the end, so the method can be
            // called several times in a test. A failed ASSERT here leaves only this helper, and
            // the comparison in the test then fails on the picture.
            GlslGpuProgramGLES* textured = FullTargetProgram(kTextureShader, textureParams);
            ASSERT_TRUE(textured->IsSupported());
            ASSERT_EQ(textureParams.GetTextureParams().size(), 1u);
            const uint32_t end = 0xFFFF;
            const int32_t terminator = -1;
            uint8_t block[8];
            memcpy(block, &end, 4);
            memcpy(block + 4, &terminator, 4);
            GpuProgram* programs[kShaderStageCount] = {nullptr, textured};
            const GpuProgramParameters* parameters[kShaderStageCount] = {nullptr, &textureParams};
            const uint8_t* values[kShaderStageCount] = {nullptr, block};
            device->SetShadersThreadable(programs, parameters, values);
            // The unit comes from the program's reflected parameters and not from a fixed number,
            // since the program decides which unit its sampler reads. The block above names no
            // texture, so this call is what binds it.
            const GfxTextureBinding binding = {textureParams.GetTextureParams()[0].unit, -1, texture};
            device->SetTextures(kShaderStageFragment, 1, &binding);
            DrawBuffersRange range = {0, 0, 0, 0, 0, 6, 1, 0};
            device->DrawBuffers(nullptr, &vertexStream, 1, &range, 1, declaration, 1);
            // Deleted only after the draw has been issued, as the device uses the program until
            // then.
            MORVA_DELETE(textured, kMemGfxDevice);
        }
    };

    TEST_F(GfxDeviceGLESTexturePixels, APointSampledCheckerGivesEachBlockItsTexel)
    {
        uint8_t texels[4 * 4 * 4];
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
            {
                uint8_t* t = &texels[(y * 4 + x) * 4];
                // Every texel has its own colour: red tells the column, green the row, and blue
                // makes a checkerboard. A picture that is flipped, shifted or transposed therefore
                // cannot match.
                t[0] = (uint8_t)(x * 80);
                t[1] = (uint8_t)(y * 80);
                t[2] = (uint8_t)((x + y) % 2 == 0 ? 255 : 0);
                t[3] = 255;
            }
        holder.Owns({21});
        device->UploadTexture2D(21, texels, sizeof(texels), 4, 4, kTexFormatRGBA32, 1, 0, 0);
        device->SetTextureParams(21, 2, 0, 1, 1, 0.0f, false, 0, 1);  // point, clamp
        DrawTexture(21);
        pixel_test::Image expected(kSize, kSize);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                memcpy(expected.At(x, y), &texels[((y / 16) * 4 + x / 16) * 4], 4);
        ExpectImage(expected, 0, "checker");
    }

    TEST_F(GfxDeviceGLESTexturePixels, AnSRGBTextureIsReadAsLinear)
    {
        holder.Owns({22});
        // The stored 188 is about 0.737, which decodes to roughly 0.50 in linear light, or 128.
        // The draw writes that number unchanged, so a texture read without decoding would show
        // 188. Alpha is not subject to the curve and stays 255.
        UploadUniform(22, 188, 255, 1);
        DrawTexture(22);
        const uint8_t linear[4] = {128, 128, 128, 255};
        ExpectImage(pixel_test::Analytic(kSize, kSize, [](float, float) { return true; }, linear, linear), 1, "srgb");
    }

    TEST_F(GfxDeviceGLESTexturePixels, AnUnsupportedCompressedFormatIsDecompressedToTheSameTexels)
    {
        // One ETC2 RGB block; the native upload and the decompressing fallback must agree.
        const uint8_t block[8] = {0xF8, 0x40, 0x10, 0x02, 0x00, 0x00, 0xFF, 0xFF};
        holder.Owns({23, 24});
        device->UploadTexture2D(23, block, sizeof(block), 4, 4, kTexFormatETC2_RGB, 1, 0, 0);
        device->SetTextureParams(23, 2, 0, 1, 1, 0.0f, false, 0, 1);
        DrawTexture(23);
        // Read before the capability is taken away and the second texture is drawn. This picture
        // is the reference, so the test needs no colours worked out by hand.
        const pixel_test::Image native = Read();

        // The same bytes now take the path through the decompressor. The two ids keep the uploads
        // apart, and tolerance 0 demands that the decoder here and the one in GL agree to the bit.
        GetGraphicsCaps().supportsTextureFormat[kTexFormatETC2_RGB] = false;
        device->UploadTexture2D(24, block, sizeof(block), 4, 4, kTexFormatETC2_RGB, 1, 0, 0);
        device->SetTextureParams(24, 2, 0, 1, 1, 0.0f, false, 0, 1);
        DrawTexture(24);
        ExpectImage(native, 0, "etc2-fallback");
    }

    TEST_F(GfxDeviceGLESTexturePixels, TheTexturesOfAParameterBlockAreBoundForTheDraw)
    {
        holder.Owns({25, 26});
        UploadUniform(25, 200, 255, 0);
        // If the draw did not bind the texture its block names, it would sample whatever the last
        // upload left bound, which is this dark one, and the first picture would show 40 where 200
        // is expected.
        UploadUniform(26, 40, 255, 0);  // bound last by its upload
        GpuProgramParameters textureParams;
        GlslGpuProgramGLES* textured = FullTargetProgram(kTextureShader, textureParams);
        ASSERT_TRUE(textured->IsSupported());
        const DrawBuffersRange range = {0, 0, 0, 0, 0, 6, 1, 0};
        auto all = [](float, float) { return true; };
        const uint8_t bright[4] = {200, 200, 200, 255}, dark[4] = {40, 40, 40, 255};

        // The program's block names texture 25.
        FastPropertyName mainTex;
        mainTex.Init("_MainTex");
        ShaderPropertySheet sheet(kMemGfxDevice);
        sheet.SetTextureID(mainTex.index, 25, kTexPropDim2D, 0);
        dynamic_array<uint8_t> block(kMemGfxDevice);
        // Writes the sheet's values in the order the program's parameters ask for, so no layout is
        // spelled out by hand here. It also copies the texture id out of the sheet; the change
        // further down does not reach a block already written.
        WriteSheetParameterValues(textureParams, sheet, block);
        GpuProgram* programs[kShaderStageCount] = {nullptr, textured};
        const GpuProgramParameters* parameters[kShaderStageCount] = {nullptr, &textureParams};
        const uint8_t* values[kShaderStageCount] = {nullptr, block.data()};
        device->SetShadersThreadable(programs, parameters, values);
        device->DrawBuffers(nullptr, &vertexStream, 1, &range, 1, declaration, 1);
        ExpectImage(pixel_test::Analytic(kSize, kSize, all, bright, bright), 0, "block-texture");

        // Per-draw properties name texture 26.
        sheet.SetTextureID(mainTex.index, 26, kTexPropDim2D, 0);
        // Overrides the texture for the next draw while the program and its block stay set. The
        // block still names texture 25, so a picture of 40 shows that per-draw properties win over
        // it.
        device->SetShaderPropertiesCopied(sheet);
        device->DrawBuffers(nullptr, &vertexStream, 1, &range, 1, declaration, 1);
        ExpectImage(pixel_test::Analytic(kSize, kSize, all, dark, dark), 0, "per-draw-texture");
        MORVA_DELETE(textured, kMemGfxDevice);
    }


    TEST_F(GfxDeviceGLESTexturePixels, TheBlitCopiesATextureWholeOrARectangleOfIt)
    {
        uint8_t texels[4 * 4 * 4];
        for (int i = 0; i < 16; ++i)
        {
            uint8_t* t = &texels[i * 4];
            t[0] = (uint8_t)((i % 4) * 80);
            t[1] = (uint8_t)((i / 4) * 80);
            t[2] = (uint8_t)(i % 2 == 0 ? 255 : 0);
            t[3] = 255;
        }
        holder.Owns({25});
        device->UploadTexture2D(25, texels, sizeof(texels), 4, 4, kTexFormatRGBA32, 1, 0, 0);
        device->SetTextureParams(25, 2, 0, 1, 1, 0.0f, false, 0, 1);  // point, clamp
        BlitProgramGLES blit;
        ASSERT_TRUE(blit.Create(1, false));

        device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        // Drawn over a black clear, so a part the blit failed to reach would show. The expected
        // blocks of 16 pixels are computed as in the checker test.
        blit.DrawFull(*device, 25);
        pixel_test::Image whole(kSize, kSize);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                memcpy(whole.At(x, y), &texels[((y / 16) * 4 + x / 16) * 4], 4);
        ExpectImage(whole, 0, "blit-full");

        // Texels (1, 2) and (2, 2) stretched over 32 x 16 pixels at (8, 16).
        device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        // The source is a rectangle of two texels by one, starting at (1, 2), and each texel
        // becomes 16 x 16 pixels. The rest of the target has to keep the black of the clear.
        blit.DrawRect(*device, 4, 4, 25, 1, 2, 2, 1, RectInt{8, 16, 32, 16});
        pixel_test::Image part(kSize, kSize);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                uint8_t* pixel = part.At(x, y);
                const bool inside = x >= 8 && x < 40 && y >= 16 && y < 32;
                if (inside)
                    memcpy(pixel, &texels[(2 * 4 + 1 + (x - 8) / 16) * 4], 4);
                else
                    pixel[0] = pixel[1] = pixel[2] = 0, pixel[3] = 255;
            }
        ExpectImage(part, 0, "blit-rect");
        blit.Release();
    }

    TEST_F(GfxDeviceGLESTexturePixels, TheSRGBBlitEncodesLinearColourAndWritesOpaqueAlpha)
    {
        holder.Owns({26});
        UploadUniform(26, 128, 64, 0);
        BlitProgramGLES blit;
        // With the second argument set the program encodes its output. The texture is uploaded
        // without a colour space, so 128 is sampled as 0.502 and encoded to 188; the stored alpha
        // of 64 is dropped in favour of 255.
        ASSERT_TRUE(blit.Create(0, true));
        blit.DrawFull(*device, 26);
        const uint8_t encoded[4] = {188, 188, 188, 255};
        ExpectImage(pixel_test::Analytic(kSize, kSize, [](float, float) { return true; }, encoded, encoded), 1,
                    "blit-srgb");
        blit.Release();
    }

    TEST_F(GfxDeviceGLESPixels, AnUnchangedUniformIsNotUploadedAgain)
    {
        const float green[4] = {0, 1, 0, 1};
        RecordingGLES::ClearCalls();
        // Two draws in the same colour may upload it only once: the program remembers the value it
        // sent last, and the shaders being set again does not make it forget. The red draw below
        // then proves that a changed value does get through.
        DrawPixels({0, 0, 64, 0, 64, 64}, green);
        DrawPixels({0, 0, 64, 0, 64, 64}, green);
        EXPECT_EQ(RecordingGLES::CallsStartingWith("glUniform4fv").size(), 1u);
        const float red[4] = {1, 0, 0, 1};
        DrawPixels({0, 0, 64, 0, 64, 64}, red);
        EXPECT_EQ(RecordingGLES::CallsStartingWith("glUniform4fv").size(), 2u);
    }


    // A uniform block: the value goes into the device's constant buffer at its offset, the
    // view-projection matrix the device keeps too; both reach the draw.
    TEST_F(GfxDeviceGLESPixels, AUniformBlockTakesItsValueAndTheViewProjectionMatrix)
    {
        const char* source =
            "#version 300 es\n"
            "layout(std140) uniform Params { vec4 _Tint; mat4 morva_MatrixVP; };\n"
            "#ifdef VERTEX\n"
            "in vec4 in_POSITION0;\n"
            "void main() { gl_Position = morva_MatrixVP * in_POSITION0; }\n"
            "#endif\n"
            "#ifdef FRAGMENT\n"
            "out vec4 fragColor;\n"
            "void main() { fragColor = _Tint; }\n"
            "#endif\n";
        // Declared before the program is created and used until it is deleted at the end, as with
        // the fixture's own parameters.
        GpuProgramParameters blockParams;
        CreateGpuProgramOutput output = {};
        output.parameters = &blockParams;
        GlslGpuProgramGLES* blockProgram =
            static_cast<GlslGpuProgramGLES*>(CreateGlslGpuProgramGLES(4, source, strlen(source), output));
        ASSERT_TRUE(blockProgram->IsSupported());
        ASSERT_EQ(blockParams.GetConstantBufferCount(), 1);
        const GpuProgramValueParams& list = blockParams.GetConstantBuffer(0).valueParams;
        FastPropertyName tint;
        tint.Init("_Tint");
        int position = -1;
        // Looks up where _Tint stands in the block's list, because the header written below needs
        // the position and the order of reflected members is not something to rely on.
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].nameID == tint.index)
                position = (int)i;
        ASSERT_GE(position, 0);

        // x mirrored: the triangle of the left half lands on the right half.
        Matrix4x4f mirror;
        mirror.SetIdentity();
        mirror.Get(0, 0) = -1.0f;
        // Written straight into the device's built-in values, where the matrix named
        // morva_MatrixVP is taken from. It must be in place before the shaders are set and the
        // draw is made.
        device->GetBuiltinParamValues().GetMatrix(kShaderMatViewProjection) = mirror;
        const float in[2][2] = {{2.25f, 2.25f}, {30.25f, 2.25f}};
        std::vector<float> ndc = {in[0][0] / 32 - 1, in[0][1] / 32 - 1, 0, in[1][0] / 32 - 1, in[1][1] / 32 - 1, 0,
                                  in[0][0] / 32 - 1, 60.25f / 32 - 1, 0};
        // Fills the buffer up to the size UpdateBuffer reads. The range below draws three
        // vertices, so the zeros are not used.
        ndc.resize((size_t)kBufferVertices * 3, 0.0f);
        device->UpdateBuffer(vertices, ndc.data(), 0);
        const float magenta[4] = {1, 0, 1, 1};
        std::vector<uint8_t> block;
        auto word = [&block](uint32_t value) { block.insert(block.end(), (uint8_t*)&value, (uint8_t*)&value + 4); };
        // The block has one section for plain uniforms, empty here, and then one for the constant
        // buffer, each closed by 0xFFFF. The position in the header counts within its own section.
        word(0xFFFF);  // no global values
        word((1u << 16) | (uint32_t)position);
        block.insert(block.end(), (const uint8_t*)magenta, (const uint8_t*)magenta + 16);
        word(0xFFFF);
        word(0);  // no textures
        word(0xFFFFFFFF);
        GpuProgram* programs[kShaderStageCount] = {nullptr, blockProgram};
        const GpuProgramParameters* parameters[kShaderStageCount] = {nullptr, &blockParams};
        const uint8_t* values[kShaderStageCount] = {nullptr, block.data()};
        device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        device->SetShadersThreadable(programs, parameters, values);
        // Cleared after the shaders are set, so the binding found below is made by the draw
        // itself. The uniform block is therefore filled and bound at draw time.
        RecordingGLES::ClearCalls();
        DrawBuffersRange range = {0, 0, 0, 0, 0, 3, 1, 0};
        device->DrawBuffers(nullptr, &vertexStream, 1, &range, 1, declaration, 1);
        EXPECT_NE(RecordingGLES::Find("glBindBufferBase(0x8A11, 0, "), -1) << "the block's buffer bound";
        EXPECT_EQ(RecordingGLES::Find("glUniform"), -1) << "nothing of the block goes as a plain uniform";
        // Negating x in clip space turns pixel x into 64 - x: 2.25 becomes 61.75 and 30.25 becomes
        // 33.75. If the matrix were not applied, the triangle would stay on the left half and fail
        // the comparison.
        const float a[2] = {64 - in[0][0], in[0][1]}, b[2] = {64 - in[1][0], in[1][1]}, c[2] = {64 - in[0][0], 60.25f};
        const uint8_t inside[4] = {255, 0, 255, 255}, outside[4] = {0, 0, 0, 255};
        ExpectImage(pixel_test::Analytic(kSize, kSize,
                                         [&](float x, float y) { return pixel_test::InsideTriangle(x, y, a, b, c); },
                                         inside, outside),
                    0, "uniform-block");
        // Drawn again unchanged: the buffer is not uploaded a second time.
        RecordingGLES::ClearCalls();
        // Setting the same block again compares equal with what the device's copy holds, so the
        // buffer is left as it is.
        device->SetShadersThreadable(programs, parameters, values);
        device->DrawBuffers(nullptr, &vertexStream, 1, &range, 1, declaration, 1);
        EXPECT_EQ(RecordingGLES::Find("glBufferSubData"), -1);
        EXPECT_EQ(RecordingGLES::Find("glBufferData"), -1);
        MORVA_DELETE(blockProgram, kMemGfxDevice);
    }

    TEST_F(GfxDeviceGLESPixels, TheShellsSurfacesGetAFramebufferAndBecomeTheBackBuffer)
    {
        auto& gl = device->GetGL().gl;
        uint32_t buffers[2] = {};
        // The storage is made with plain GL calls, as a shell would do it, and the surfaces below
        // only wrap the names. The test therefore has to delete the renderbuffers itself.
        gl.glGenRenderbuffers(2, buffers);
        gl.glBindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
        gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 32, 32);
        gl.glBindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
        gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, 32, 32);
        RenderSurfaceBase* shellColor = GLESCreateRenderSurface(nullptr, true, 2, 0, buffers[0], GL_RGBA8, 32, 32, 1);
        RenderSurfaceBase* shellDepth =
            GLESCreateRenderSurface(nullptr, false, 2, 0, buffers[1], GL_DEPTH24_STENCIL8, 32, 32, 1);
        // The back-end functions take no device argument, so the current one must be registered
        // around them. It is taken out again at once, so nothing later in the test depends on it.
        SetGfxDevice(device);
        // Makes one framebuffer for both surfaces, which is why the two queries below return the
        // same name. Installing the colour surface then makes the pair the device's back buffer.
        GlesBackEndCreateSurfaceFramebuffers(shellColor, shellDepth, 0);
        GlesBackEndInstallSurface(shellColor);
        SetGfxDevice(nullptr);
        const uint32_t made = GLESSurfaceFramebuffer(shellColor);
        ASSERT_NE(made, 0u);
        EXPECT_EQ(GLESSurfaceFramebuffer(shellDepth), made);
        device->SetViewport(RectInt{0, 0, 32, 32});
        device->Clear(kGfxClearColor, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
        // After a clear without any target set, the draw binding must be the new framebuffer; the
        // read-back then confirms that green really arrived in it.
        EXPECT_EQ(device->GetGL().GetFramebufferBinding(0).name, made);
        ImageBuffer image(32, 32, kTexFormatRGBA32);
        ASSERT_TRUE(device->ReadbackImage(image, 0, 0, 32, 32, 0, 0));
        EXPECT_EQ(image.GetRowPtr(16)[16 * 4 + 1], 255);
        EXPECT_EQ(image.GetRowPtr(16)[16 * 4 + 0], 0);
        // Must come before the shell's surfaces are destroyed, since the device would otherwise
        // keep pointing at them as its back buffer.
        device->SetBackBufferSurfaces(backBuffer.color, backBuffer.depth);  // the fixture's again
        gl.glDeleteFramebuffers(1, &made);
        gl.glDeleteRenderbuffers(2, buffers);
        GLESDestroyRenderSurface(shellColor);
        GLESDestroyRenderSurface(shellDepth);
    }

    TEST_F(GfxDeviceGLESPixels, AnExternalTextureGetsAnIdAndARecord)
    {
        uint32_t texture = 0;
        device->GetGL().gl.glGenTextures(1, &texture);
        // The device picks the id and the caller brings the GL texture. Name 0 is no texture, so
        // it gets id 0 and no record.
        const TextureID id = device->RegisterExternalTexture(nullptr, texture);
        ASSERT_NE(id, 0);
        EXPECT_EQ(device->GetNativeTexturePointer(id), reinterpret_cast<void*>((uintptr_t)texture));
        EXPECT_EQ(device->RegisterExternalTexture(nullptr, 0), 0);
        device->UnregisterNativeTexture(id);
        // Unregistering left the GL texture alone, so whoever generated it deletes it, here the
        // test.
        device->GetGL().gl.glDeleteTextures(1, &texture);
    }

    const char* kManyChannelShader =
        "#version 300 es\n"
        "#ifdef VERTEX\n"
        "in vec4 in_POSITION0;\n"
        "in vec4 in_COLOR0;\n"
        "in vec2 in_TEXCOORD0;\n"
        "out vec4 color;\n"
        "void main() { gl_Position = in_POSITION0; color = in_COLOR0 + vec4(in_TEXCOORD0, 0.0, 0.0) * 0.0; }\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "in vec4 color;\n"
        "out vec4 fragColor;\n"
        "void main() { fragColor = color; }\n"
        "#endif\n";

    TEST_F(GfxDeviceGLESPixels, AColourOutsideTheStreamsReadsTheDefaultColourAndLocationsStillAdvance)
    {
        GpuProgramParameters manyParams;
        CreateGpuProgramOutput output = {};
        output.parameters = &manyParams;
        GlslGpuProgramGLES* many = static_cast<GlslGpuProgramGLES*>(
            CreateGlslGpuProgramGLES(4, kManyChannelShader, strlen(kManyChannelShader), output));
        ASSERT_TRUE(many->IsSupported());
        // The mask has one bit for each channel the shader reads: 0 for the position, 2 for the
        // colour and 3 for the first texture coordinates. Channel 1 is absent, so locations are
        // handed out by counting the set bits and not by channel number.
        EXPECT_EQ(output.channelMask, (1u << 0) | (1u << 2) | (1u << 3));
        // Position and texture coordinates in stream 0; the colour in stream 1, which the draw lacks.
        VertexChannelLayout layout;
        memset(&layout, 0, sizeof(layout));
        layout.channels[0] = {0, 0, kChannelFormatFloat, 3};
        // The only channel placed in stream 1, while the draw passes just one stream. The device
        // then has to find a colour elsewhere.
        layout.channels[2] = {1, 0, kChannelFormatColor, 4};
        layout.channels[3] = {0, 12, kChannelFormatFloat, 2};
        VertexDeclaration* mixed = device->GetVertexDeclaration(layout);
        // Three vertices of 20 bytes: 12 for the position and 8 for the texture coordinates that
        // follow at offset 12.
        GfxBufferDesc desc = {20 * 3, kGfxBufferTargetVertex, 1, 0, 0};
        GfxBuffer* stream = device->CreateBuffer(desc, nullptr, 0);
        const VertexStreamSource source = {stream, 20};
        // One triangle from (-1, -1) over (3, -1) to (-1, 3) covers the whole target and reaches
        // beyond it, so there is no diagonal and no uncovered pixel.
        const float data[] = {-1, -1, 0, 0, 0, 3, -1, 0, 0, 0, -1, 3, 0, 0, 0};
        device->UpdateBuffer(stream, data, 0);
        // A block without values or textures: the end mark of the value list followed by the
        // terminator. The shader has no uniforms to fill.
        const int32_t block[2] = {0xFFFF, -1};
        GpuProgram* programs[kShaderStageCount] = {nullptr, many};
        const GpuProgramParameters* parameters[kShaderStageCount] = {nullptr, &manyParams};
        const uint8_t* values[kShaderStageCount] = {nullptr, reinterpret_cast<const uint8_t*>(block)};
        device->SetShadersThreadable(programs, parameters, values);
        // Cleared to zero in all channels, so the white picture can only come from the colour the
        // shader was given.
        device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
        RecordingGLES::ClearCalls();
        DrawBuffersRange range = {0, 0, 0, 0, 0, 3, 1, 0};
        device->DrawBuffers(nullptr, &source, 1, &range, 1, mixed, output.channelMask);
        // Colour at location 1 from the default buffer; texture coordinates at location 2.
        EXPECT_NE(RecordingGLES::Find("glVertexAttribPointer(1, 4, 0x1401, 1, 8"), -1);
        // Texture coordinates stay at location 2 although the colour before them has no stream. If
        // the missing channel were passed over without counting, they would slip to location 1 and
        // no longer match the program.
        EXPECT_NE(RecordingGLES::Find("glVertexAttribPointer(2, 2, 0x1406, 0, 20, 12"), -1);
        const uint8_t white[4] = {255, 255, 255, 255};
        ExpectImage(pixel_test::Analytic(kSize, kSize, [](float, float) { return true; }, white, white), 0,
                    "default-colour");
        device->DeleteBuffer(stream);
        MORVA_DELETE(many, kMemGfxDevice);
    }

    const char* kPositionAndUVShader =
        "#version 300 es\n"
        "#ifdef VERTEX\n"
        "in vec4 in_POSITION0;\n"
        "in vec2 in_TEXCOORD0;\n"
        "out vec2 uv;\n"
        "void main() { gl_Position = in_POSITION0; uv = in_TEXCOORD0; }\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "in mediump vec2 uv;\n"
        "out vec4 fragColor;\n"
        "void main() { fragColor = vec4(uv, 0.0, 1.0); }\n"
        "#endif\n";

    // Channels 0 and 3 read at locations 0 and 1; a location an earlier draw enabled (2) is
    // disabled, and none above 1 is enabled.
    TEST_F(GfxDeviceGLESPixels, TwoChannelsTakeTheFirstTwoLocationsAndTheOthersAreDisabled)
    {
        VertexChannelLayout layout;
        memset(&layout, 0, sizeof(layout));
        layout.channels[0] = {0, 0, kChannelFormatFloat, 3};
        layout.channels[2] = {0, 20, kChannelFormatColor, 4};
        layout.channels[3] = {0, 12, kChannelFormatFloat, 2};
        // Hides the fixture's member of the same name: this layout has a stride of 24, with the
        // position at 0, texture coordinates at 12 and the colour at 20.
        VertexDeclaration* declaration = device->GetVertexDeclaration(layout);
        GfxBufferDesc desc = {24 * 3, kGfxBufferTargetVertex, 1, 0, 0};
        GfxBuffer* stream = device->CreateBuffer(desc, nullptr, 0);
        const VertexStreamSource streamSource = {stream, 24};
        // Four colour bytes of 255 carried in a float so they fit the float array below. The value
        // is not a number, so it is only copied and not used in arithmetic.
        const float white = []() {
            const uint32_t bits = 0xFFFFFFFFu;
            float f;
            memcpy(&f, &bits, 4);
            return f;
        }();
        const float data[] = {-1, -1, 0, 0, 0, white, 3, -1, 0, 0, 0, white, -1, 3, 0, 0, 0, white};
        device->UpdateBuffer(stream, data, 0);
        DrawBuffersRange range = {0, 0, 0, 0, 0, 3, 1, 0};
        const int32_t block[2] = {0xFFFF, -1};
        const uint8_t* values[kShaderStageCount] = {nullptr, reinterpret_cast<const uint8_t*>(block)};
        // Makes a program from the given source, records the calls of one draw with it and removes
        // it again. Both shaders use the same stream and declaration, so a difference in the calls
        // comes from the channels each one reads.
        auto draw = [&](const char* source) {
            GpuProgramParameters params;
            CreateGpuProgramOutput output = {};
            output.parameters = &params;
            GlslGpuProgramGLES* program =
                static_cast<GlslGpuProgramGLES*>(CreateGlslGpuProgramGLES(4, source, strlen(source), output));
            EXPECT_TRUE(program->IsSupported());
            GpuProgram* programs[kShaderStageCount] = {nullptr, program};
            const GpuProgramParameters* parameters[kShaderStageCount] = {nullptr, &params};
            device->SetShadersThreadable(programs, parameters, values);
            // The calls are cleared after the shaders are set and copied right after the draw, so
            // neither setting nor removing the program gets into the list.
            RecordingGLES::ClearCalls();
            device->DrawBuffers(nullptr, &streamSource, 1, &range, 1, declaration, output.channelMask);
            const std::vector<std::string> calls = RecordingGLES::Calls();
            // The program is taken off the device before it is deleted, so the device does not
            // hold a pointer to a deleted program when the next draw sets another.
            device->SetShadersThreadable(nullptr, nullptr, nullptr);
            MORVA_DELETE(program, kMemGfxDevice);
            return std::make_pair(output.channelMask, calls);
        };
        // Run only for what it leaves behind: attribute 2 enabled. The second draw reads two
        // channels and must turn that one off, or GL would go on fetching from it.
        draw(kManyChannelShader);  // locations 0, 1 and 2 in use
        const auto [mask, calls] = draw(kPositionAndUVShader);
        EXPECT_EQ(mask, (1u << 0) | (1u << 3));
        EXPECT_NE(std::find(calls.begin(), calls.end(), "glVertexAttribPointer(1, 2, 0x1406, 0, 24, 12)"), calls.end());
        EXPECT_NE(std::find(calls.begin(), calls.end(), "glDisableVertexAttribArray(2)"), calls.end());
        for (const std::string& call : calls)
        {
            EXPECT_EQ(call.rfind("glVertexAttribPointer(1, 4", 0), std::string::npos) << "the colour is not read";
            if (call.rfind("glEnableVertexAttribArray(", 0) == 0)
            {
                // The prefix up to the bracket is 26 characters long, so the number starts there.
                // With two channels in use only locations 0 and 1 may be enabled.
                EXPECT_LT(std::stoi(call.substr(26)), 2) << call;
            }
        }
        device->DeleteBuffer(stream);
    }

    TEST_F(GfxDeviceGLESRecorded, TooManyVertexAttributesAreReportedAndTheProgramStillLinks)
    {
        // Lowered before the program is created, as the limit is checked when locations are
        // assigned. The shader reads three channels: the first two get a location, the third is
        // reported, and linking goes on.
        GetGraphicsCaps().gl.maxVertexAttribs = 2;
        GpuProgramParameters manyParams;
        CreateGpuProgramOutput output = {};
        output.parameters = &manyParams;
        GpuProgram* many = CreateGlslGpuProgramGLES(4, kManyChannelShader, strlen(kManyChannelShader), output);
        ASSERT_NE(many, nullptr);
        EXPECT_NE(std::find(log.messages.begin(), log.messages.end(),
                            "Shader uses too many vertex attributes for this platform (max is 2)"),
                  log.messages.end());
        EXPECT_EQ(RecordingGLES::CallsStartingWith("glBindAttribLocation").size(), 2u);
        EXPECT_NE(RecordingGLES::Find("glLinkProgram"), -1);
        EXPECT_TRUE(many->IsSupported());
        MORVA_DELETE(many, kMemGfxDevice);
    }

    TEST_F(GfxDeviceGLESRecorded, TheFragmentPrecisionGoesAfterTheVersionAndExtensionLines)
    {
        // GLSL wants the version first and extension lines before other code, so the precision
        // goes in after both. Source that declares a float precision already is returned
        // unchanged, and so is source for the desktop level.
        const core::string patched = PatchFragmentSourceGLES(
            "#version 300 es\n#extension GL_EXT_shader_framebuffer_fetch : enable\nout vec4 c;\n", kGLContextLevelES30);
        EXPECT_STREQ(patched.c_str(), "#version 300 es\n#extension GL_EXT_shader_framebuffer_fetch : enable\n"
                                      "precision highp float;\nout vec4 c;\n");
        const core::string declared = PatchFragmentSourceGLES("precision mediump float;\nout vec4 c;\n", kGLContextLevelES30);
        EXPECT_STREQ(declared.c_str(), "precision mediump float;\nout vec4 c;\n");
        const core::string desktop = PatchFragmentSourceGLES("#version 150\nout vec4 c;\n", kGLContextLevelGL45);
        EXPECT_STREQ(desktop.c_str(), "#version 150\nout vec4 c;\n");
    }


    // [SECTION] Program parameters reflected from real programs (ES 3.1 level)
    class GlslParametersTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            if (gles_test::RealContext() == nullptr)
                GTEST_SKIP() << "no OpenGL ES context on this machine";
            // Drops capabilities left from an earlier device, so that those read below belong to
            // this one at the ES 3.1 level.
            ReleaseGraphicsCaps();
            device = MORVA_NEW(GfxDeviceGLES, kMemGfxDevice)();
            ASSERT_TRUE(device->Init(kGLContextLevelES31));
        }
        void TearDown() override
        {
            if (device == nullptr)
                return;
            MORVA_DELETE(device, kMemGfxDevice);
            ReleaseGraphicsCaps();
            // This global points at GL capabilities that have just been released, so it is cleared
            // with them. The device goes first, while its capabilities still exist.
            g_GraphicsCapsGL = nullptr;
        }
        uint32_t Link(const char* compute)
        {
            GLWrapperGLES& gl = device->GetGL();
            uint32_t shader = gl.CompileShader(5, compute);
            EXPECT_TRUE(gl.CheckShader(shader));
            uint32_t program = gl.CreateComputeProgram(shader);
            gl.LinkProgram(program);
            EXPECT_TRUE(gl.CheckProgram(program));
            // GL keeps a linked program usable without its shader, so the shader can go at once
            // and only the program is left to delete.
            gl.DeleteShader(shader);
            gl.UseProgram(program, false);
            return program;
        }
        // Compares name ids and returns null when there is none. The pointer leads into the
        // caller's list and holds only as long as that list is not changed.
        const GpuProgramValueParam* Find(const GpuProgramValueParams& list, const char* name)
        {
            FastPropertyName id;
            id.Init(name);
            for (const GpuProgramValueParam& p : list)
                if (p.nameID == id.index)
                    return &p;
            return nullptr;
        }
        GfxDeviceGLES* device = nullptr;
    };

    TEST_F(GlslParametersTest, BlocksMatricesSamplersAndCountedBuffersAreDecoded)
    {
        ASSERT_TRUE(GetGraphicsCaps().hasComputeShaders);
        const char* source =
            "#version 310 es\n"
            "layout(local_size_x = 1) in;\n"
            "layout(std140) uniform MorvaDrawCallInfo { vec4 a; };\n"
            "layout(std140) uniform MorvaInstancingProps { vec4 b; };\n"
            "layout(std140) uniform Globals { vec4 c; };\n"
            "uniform vec4 hlslcc_mtx4x4_Transform[4];\n"
            "uniform vec4 _Plain;\n"
            "uniform highp sampler2D _First;\n"
            "uniform highp sampler2DShadow hlslcc_zcmp_Shadow;\n"
            "layout(std430, binding = 2) buffer _Items { uint items[]; };\n"
            "layout(binding = 1, offset = 4) uniform atomic_uint _Items_counter;\n"
            "void main() {\n"
            "  items[0] = uint(a.x + b.x + c.x + hlslcc_mtx4x4_Transform[3].x + _Plain.x"
            " + texture(_First, vec2(0.5)).x + texture(hlslcc_zcmp_Shadow, vec3(0.5)));\n"
            "  atomicCounterIncrement(_Items_counter);\n"
            "}\n";
        const uint32_t program = Link(source);
        GpuProgramParameters params;
        // Reads everything below from the linked program itself, so the shader has to use each
        // input: one that does not affect the result could be removed by the GLSL compiler and
        // would not be listed.
        FillGlslProgramParameters(device->GetGL(), program, params, nullptr);

        ASSERT_EQ(params.GetConstantBufferCount(), 3);
        for (int i = 0; i < 3; ++i)
        {
            const GpuProgramConstantBuffer& buffer = params.GetConstantBuffer(i);
            FastPropertyName globals;
            globals.Init("Globals");
            // Two of the three blocks have names that mark them as instancing data, and only
            // Globals does not. The comparison demands both directions: the mark set on the two
            // and absent on the third. The order of the blocks is left open.
            EXPECT_EQ(buffer.instancing != 0, buffer.nameID != globals.index) << i;
            EXPECT_EQ(buffer.bindIndex, i);
        }
        // The shader declares four vec4 under a name with the prefix hlslcc_mtx4x4_. The prefix is
        // cut off and the array is taken as one 4 x 4 matrix, so the lookup uses the short name.
        const GpuProgramValueParam* transform = Find(params.GetValueParams(), "_Transform");
        ASSERT_NE(transform, nullptr);
        EXPECT_TRUE(transform->IsMatrix());
        EXPECT_EQ(transform->rows, 4);
        EXPECT_EQ(transform->columns, 4);
        EXPECT_EQ(transform->arraySize, 0) << "one matrix, not an array";
        EXPECT_NE(Find(params.GetValueParams(), "_Plain"), nullptr);

        ASSERT_EQ(params.GetTextureParams().size(), 2u);
        FastPropertyName shadow;
        shadow.Init("_Shadow");
        bool sawShadow = false;
        for (const GpuProgramTextureParam& texture : params.GetTextureParams())
            sawShadow |= texture.nameID == shadow.index;
        EXPECT_TRUE(sawShadow);
        EXPECT_NE(params.GetTextureParams()[0].unit, params.GetTextureParams()[1].unit);

        ASSERT_EQ(params.GetBufferParams().size(), 1u) << "the counter rides on the buffer of its name";
        // The counter named _Items_counter does not become an entry of its own. Its binding 1 and
        // offset 4 are stored with the buffer _Items, which keeps its own binding 2.
        EXPECT_EQ(params.GetBufferParams()[0].binding, 2);
        EXPECT_EQ(params.GetBufferParams()[0].counterBinding, 1);
        EXPECT_EQ(params.GetBufferParams()[0].counterOffset, 4);
        // DeleteProgram takes its argument by reference and changes it, so it gets a copy of the
        // constant.
        uint32_t name = program;
        device->GetGL().DeleteProgram(name);
    }

    // [SECTION] Render textures, read-back and grabs
    class GfxDeviceGLESTargetPixels : public GfxDeviceGLESTexturePixels
    {
    protected:
        // Returns a colour surface the caller has to destroy, and the new texture id through the
        // last argument, for tests that sample the texture later.
        RenderSurfaceBase* MakeColor(int width, int height, int samples, TextureID& texture)
        {
            texture = device->CreateTextureID();
            return device->CreateRenderColorSurface(texture, width, height, samples, 1, 2, 0, 0);
        }
        void Bind(RenderSurfaceBase* target, RenderSurfaceBase* depthSurface = nullptr, int count = 1,
                  RenderSurfaceBase* second = nullptr)
        {
            RenderSurfaceBase* colors[2] = {target, second};
            device->SetRenderTargetsImpl(MakeRenderTargetSetup(count, colors, depthSurface));
            // The viewport is set to the target's size along with the target, since tests switch
            // between 16 x 16 and 64 x 64 surfaces and expect a draw or clear to reach all of it.
            device->SetViewport(RectInt{0, 0, target->width, target->height});
        }
        void BindBackBuffer()
        {
            Bind(device->GetBackBufferColorSurface(), device->GetBackBufferDepthSurface());
        }
        // Three corners as x, y pairs in pixels. Drawing and expected picture take them from the
        // same place, so they cannot drift apart. The array is static, so the pointer remains
        // usable after the call.
        const float* Triangle() const
        {
            static const float points[6] = {10.25f, 10.25f, 50.25f, 14.25f, 28.25f, 54.25f};
            return points;
        }
        pixel_test::Image TriangleImage(const uint8_t in[4], const uint8_t out[4]) const
        {
            const float* t = Triangle();
            return pixel_test::Analytic(kSize, kSize,
                                        [t](float x, float y) { return pixel_test::InsideTriangle(x, y, t, t + 2, t + 4); },
                                        in, out);
        }
    };

    TEST_F(GfxDeviceGLESTargetPixels, ATriangleRenderedIntoATextureSamplesBackTheSame)
    {
        TextureID texture = 0;
        RenderSurfaceBase* target = MakeColor(kSize, kSize, 1, texture);
        ASSERT_EQ(target->flags & kSurfaceCreationFailed, 0u);
        Bind(target);
        device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        const float* t = Triangle();
        const float green[4] = {0, 1, 0, 1};
        DrawPixels({t[0], t[1], t[2], t[3], t[4], t[5]}, green);
        BindBackBuffer();
        // The back buffer is cleared to white, a colour neither part of the expected picture has,
        // so a texture that was not drawn shows up at once.
        device->Clear(kGfxClearColor, ColorRGBAf(1, 1, 1, 1), 1.0f, 0);
        // Point sampling with a texture as large as the target takes one texel for each pixel, so
        // the picture must come back exactly, edges included.
        device->SetTextureParams(texture, 2, 0, 1, 1, 0.0f, false, 0, 1);
        DrawTexture(texture);
        const uint8_t in[4] = {0, 255, 0, 255}, out[4] = {0, 0, 0, 255};
        ExpectImage(TriangleImage(in, out), 0, "render-texture");
        // By now the back buffer is bound again, so destroying the target does not raise the
        // warning about an active render texture.
        device->DestroyRenderSurface(target);
    }

    TEST_F(GfxDeviceGLESTargetPixels, ReadbackKeepsRedAndBlueAndClipsTheRectangle)
    {
        device->Clear(kGfxClearColor, ColorRGBAf(1.0f, 0.0f, 0.25f, 1.0f), 1.0f, 0);
        ImageBuffer whole(kSize, kSize, kTexFormatRGBA32);
        ASSERT_TRUE(device->ReadbackImage(whole, 0, 0, kSize, kSize, 0, 0));
        // The row is picked by GetRowPtr and the pixel by 4 bytes each, so this looks at pixel (7,
        // 5). Red and blue have different values, 255 and 64, so an exchange of the two would
        // show.
        EXPECT_EQ(whole.GetRowPtr(5)[4 * 7 + 0], 255);
        EXPECT_EQ(whole.GetRowPtr(5)[4 * 7 + 2], 64);

        // Converted on the way: ARGB order, and a rectangle narrower than the image.
        ImageBuffer argb(8, 8, kTexFormatARGB32);
        memset(argb.GetImageData(), 0, 8 * 8 * 4);
        // The rectangle starts at 60 and asks for 8 pixels where the target ends at 64, so only 4
        // x 4 are read. The image was zeroed before, which makes the untouched fifth pixel of the
        // row recognisable.
        ASSERT_TRUE(device->ReadbackImage(argb, 60, 60, 8, 8, 0, 0));  // 4 x 4 inside the target
        EXPECT_EQ(argb.GetRowPtr(0)[0], 255);   // alpha
        EXPECT_EQ(argb.GetRowPtr(0)[1], 255);   // red
        EXPECT_EQ(argb.GetRowPtr(0)[3], 64);    // blue
        EXPECT_EQ(argb.GetRowPtr(0)[4 * 4 + 1], 0) << "nothing past the target's edge is written";
        // Two cases that leave nothing to copy report false: a source rectangle wholly outside the
        // target, and a destination offset at the far corner of the 8 x 8 image.
        EXPECT_FALSE(device->ReadbackImage(argb, 100, 100, 8, 8, 0, 0));
        EXPECT_FALSE(device->ReadbackImage(argb, 0, 0, 8, 8, 8, 8));
    }

    TEST_F(GfxDeviceGLESTargetPixels, AGrabCopiesASubRectangleIntoARenderTexture)
    {
        device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        const float* t = Triangle();
        const float green[4] = {0, 1, 0, 1};
        DrawPixels({t[0], t[1], t[2], t[3], t[4], t[5]}, green);
        TextureID texture = 0;
        RenderSurfaceBase* grabbed = MakeColor(16, 16, 1, texture);
        // The source starts at (20, 24) and has the size of the grab, so only part of the triangle
        // is copied. The target is not multisampled, and the operation counts as one grab.
        device->GrabIntoRenderTexture(grabbed, nullptr, 20, 24, 16, 16);
        EXPECT_EQ(device->GetFrameStats().GetCounters().grabs, 1u);
        Bind(grabbed);
        ImageBuffer image(16, 16, kTexFormatRGBA32);
        ASSERT_TRUE(device->ReadbackImage(image, 0, 0, 16, 16, 0, 0));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
            {
                // Pixel (0, 0) of the grab corresponds to the centre (20.5, 24.5) of the target.
                // Testing the shifted centres against the same triangle shows that the offset was
                // applied on both axes.
                const bool inside = pixel_test::InsideTriangle(20 + x + 0.5f, 24 + y + 0.5f, t, t + 2, t + 4);
                EXPECT_EQ(image.GetRowPtr(y)[x * 4 + 1], inside ? 255 : 0) << x << ", " << y;
            }
        device->DestroyRenderSurface(grabbed);
    }

    TEST_F(GfxDeviceGLESTargetPixels, StencilEqualOneColoursOnlyItsRectangle)
    {
        device->Clear(kGfxClearColor | kGfxClearStencil, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        GfxStencilState write;
        memset(&write, 0, sizeof(write));
        write = {1, 255, 255, 8, 2, 0, 0, 8, 2, 0, 0};  // always, replace
        // The first pass writes reference 1 into the stencil wherever it draws. Its blend state
        // has write mask 0 on target 0, so no colour appears and the white of the draw does not
        // matter.
        device->SetStencilState(device->CreateStencilState(write), 1);
        GfxBlendState noColor = Blend(15, 1, 0);
        noColor.targets[0].writeMask = 0;
        device->SetBlendState(device->CreateBlendState(noColor));
        const float any[4] = {1, 1, 1, 1};
        DrawPixels({16, 16, 48, 16, 48, 40, 16, 16, 48, 40, 16, 40}, any);
        // The second pass copies the state but compares for equality and keeps what is stored, so
        // drawing does not alter the mask it tests against.
        GfxStencilState test = write;
        test.frontFunc = test.backFunc = 3;  // equal
        test.frontPassOp = test.backPassOp = 0;
        device->SetStencilState(device->CreateStencilState(test), 1);
        // Colour writes have to be turned on again, since the state of the first pass is still
        // current. Red then covers the whole target but gets through only from 16 to 48 and from
        // 16 to 40.
        device->SetBlendState(device->CreateBlendState(Blend(15, 1, 0)));
        const float red[4] = {1, 0, 0, 1};
        DrawPixels({0, 0, 64, 0, 64, 64, 0, 0, 64, 64, 0, 64}, red);
        const uint8_t in[4] = {255, 0, 0, 255}, out[4] = {0, 0, 0, 255};
        ExpectImage(pixel_test::Analytic(kSize, kSize, [](float x, float y) { return x > 16 && x < 48 && y > 16 && y < 40; },
                                         in, out),
                    0, "stencil");
    }

    TEST_F(GfxDeviceGLESTargetPixels, AFourSampleTargetResolvesWithPartlyCoveredEdges)
    {
        TextureID msaaTexture = 0, resolvedTexture = 0;
        RenderSurfaceBase* msaa = MakeColor(kSize, kSize, 4, msaaTexture);
        RenderSurfaceBase* resolved = MakeColor(kSize, kSize, 1, resolvedTexture);
        Bind(msaa);
        device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        const float* t = Triangle();
        const float white[4] = {1, 1, 1, 1};
        DrawPixels({t[0], t[1], t[2], t[3], t[4], t[5]}, white);
        // The read-back cannot look at single samples of the first surface, so they are averaged
        // into the second one, which is then bound and read. Pixels with one to three of four
        // samples covered come out between 0 and 255.
        device->ResolveColorSurface(msaa, resolved);
        Bind(resolved);
        ImageBuffer image(kSize, kSize, kTexFormatRGBA32);
        ASSERT_TRUE(device->ReadbackImage(image, 0, 0, kSize, kSize, 0, 0));
        int partial = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                const uint8_t value = image.GetRowPtr(y)[x * 4];
                // A pixel whose whole square is inside is exact; one whose square is outside is black.
                bool all = true, none = true;
                // Looks at the four corners of the pixel's square, not its centre. The triangle is
                // convex, so four corners inside mean the whole square is inside and each sample
                // is covered.
                for (float cy : {0.0f, 1.0f})
                    for (float cx : {0.0f, 1.0f})
                    {
                        const bool inside = pixel_test::InsideTriangle(x + cx, y + cy, t, t + 2, t + 4);
                        all &= inside;
                        none &= !inside;
                    }
                if (all)
                    EXPECT_EQ(value, 255) << x << ", " << y;
                else if (none)
                    EXPECT_EQ(value, 0) << x << ", " << y;
                else if (value > 0 && value < 255)
                    ++partial;
            }
        // Without multisampling each pixel would be 0 or 255 and this count would be zero. The
        // bound is kept low because the sample positions are up to the implementation.
        EXPECT_GT(partial, 20) << "edges are partly covered";
        device->DestroyRenderSurface(msaa);
        device->DestroyRenderSurface(resolved);
    }

    const char* kTwoTargetShader =
        "#version 300 es\n"
        "#ifdef VERTEX\n"
        "in vec4 in_POSITION0;\n"
        "void main() { gl_Position = in_POSITION0; }\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "layout(location = 0) out vec4 first;\n"
        "layout(location = 1) out vec4 second;\n"
        "void main() { first = vec4(1.0, 0.0, 0.0, 1.0); second = vec4(0.0, 0.0, 1.0, 1.0); }\n"
        "#endif\n";

    TEST_F(GfxDeviceGLESTargetPixels, TwoTargetsAreBothFilled)
    {
        TextureID a = 0, b = 0;
        RenderSurfaceBase* first = MakeColor(kSize, kSize, 1, a);
        RenderSurfaceBase* second = MakeColor(kSize, kSize, 1, b);
        // Both surfaces are bound in one setup with a count of two, and the clear to zero then
        // reaches both. The shader writes red to the first and blue to the second, so exchanged
        // attachments would show.
        Bind(first, nullptr, 2, second);
        device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
        GpuProgramParameters twoParams;
        GlslGpuProgramGLES* two = FullTargetProgram(kTwoTargetShader, twoParams);
        ASSERT_TRUE(two->IsSupported());
        const int32_t block[2] = {0xFFFF, -1};
        GpuProgram* programs[kShaderStageCount] = {nullptr, two};
        const GpuProgramParameters* parameters[kShaderStageCount] = {nullptr, &twoParams};
        const uint8_t* values[kShaderStageCount] = {nullptr, reinterpret_cast<const uint8_t*>(block)};
        device->SetShadersThreadable(programs, parameters, values);
        DrawBuffersRange range = {0, 0, 0, 0, 0, 6, 1, 0};
        device->DrawBuffers(nullptr, &vertexStream, 1, &range, 1, declaration, 1);
        MORVA_DELETE(two, kMemGfxDevice);
        for (RenderSurfaceBase* surface : {first, second})
        {
            // Each surface is bound alone to be read, since the read-back takes the first colour
            // target. One pixel near the centre is enough, as the quad covers everything.
            Bind(surface);
            ImageBuffer image(kSize, kSize, kTexFormatRGBA32);
            ASSERT_TRUE(device->ReadbackImage(image, 0, 0, kSize, kSize, 0, 0));
            const uint8_t* p = image.GetRowPtr(31) + 31 * 4;
            EXPECT_EQ(p[0], surface == first ? 255 : 0);
            EXPECT_EQ(p[2], surface == first ? 0 : 255);
            EXPECT_EQ(p[3], 255);
        }
        device->DestroyRenderSurface(first);
        device->DestroyRenderSurface(second);
    }

    TEST_F(GfxDeviceGLESTargetPixels, DestroyingTheBoundTargetSwitchesToTheBackBuffer)
    {
        TextureID texture = 0;
        RenderSurfaceBase* target = MakeColor(16, 16, 1, texture);
        Bind(target);
        device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        // Opened just before the call it watches, so its last message belongs to the destruction
        // of the target.
        gles_test::LogCapture capture;
        device->DestroyRenderSurface(target);
        ASSERT_FALSE(capture.messages.empty());
        EXPECT_EQ(capture.messages.back(), "RenderTexture warning: Destroying active render texture. Switching to main context.");
        EXPECT_EQ(device->GetActiveRenderColorSurface(0), device->GetBackBufferColorSurface());
        // The framebuffer built by the clear refers to the destroyed surface, so the cache has to
        // drop it along with the surface. The back buffer does not count among the cached ones.
        EXPECT_EQ(device->GetFramebufferCache().GetFramebufferCount(), 0);
    }

    TEST_F(GfxDeviceGLESTexturePixels, ADXT1BlockOfColourZeroIsRed)
    {
        // colour0 = 0xF800 (pure red), colour1 = 0, every index 0.
        const uint8_t block[8] = {0x00, 0xF8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
        holder.Owns({31});
        device->UploadTexture2D(31, block, sizeof(block), 4, 4, kTexFormatDXT1, 1, 0, 0);
        device->SetTextureParams(31, 2, 0, 1, 1, 0.0f, false, 0, 1);
        // Colour zero is larger than colour one, which is the opaque mode of the format, so alpha
        // is 255. The same picture is expected whether GL stores the block or it is decompressed
        // first.
        DrawTexture(31);
        const uint8_t red[4] = {255, 0, 0, 255};
        ExpectImage(pixel_test::Analytic(kSize, kSize, [](float, float) { return true; }, red, red), 0, "dxt1");
    }

    // Formats stored in other channels than they are sampled from, at ES 3 (swizzles) and
    // at ES 2 (alpha and BGRA stored as such).
    struct SwizzleCase
    {
        const char* name;
        int format;
        int colorSpace;
        // The bytes of one texel in the format's own memory order, repeated sixteen times for the
        // upload. The expected array below is what a shader reads from it, in red, green, blue,
        // alpha order.
        std::vector<uint8_t> texel;
        uint8_t expected[4];
    };

    // GoogleTest finds this function by the type of its argument and prints the case by its name
    // in failure messages, where it would otherwise dump the bytes of the structure.
    void PrintTo(const SwizzleCase& c, std::ostream* os) { *os << c.name; }

    // Runs each format at two context levels. The level is the first part of the parameter and
    // reaches the device through Level(), the format case is the second.
    class GfxDeviceGLESSwizzlePixels : public GfxDeviceGLESTexturePixels,
                                       public ::testing::WithParamInterface<std::tuple<uint32_t, SwizzleCase>>
    {
    protected:
        uint32_t Level() const override { return std::get<0>(GetParam()); }
        void SetUp() override
        {
            // A skip in the base class returns only from the base SetUp, and this function goes
            // on, so the device pointer has to be checked before it is used.
            GfxDeviceGLESTexturePixels::SetUp();
            // ES 2.0 rules on Mesa's ES 3.2 driver: some format probes of the start-up raise errors.
            if (device != nullptr)
            {
                gles_test::LogCapture quiet;
                // Collects the errors the start-up left behind. The test body asks again at its
                // end and must see only errors of its own upload and draw; the capture keeps the
                // messages out of the output.
                device->GetGL().CheckErrors(nullptr, "", 0);
            }
        }
    };

    TEST_P(GfxDeviceGLESSwizzlePixels, ATextureSamplesAsItsFormatsChannels)
    {
        const SwizzleCase& c = std::get<1>(GetParam());
        // A case is skipped only when the format is neither supported nor converted to another
        // one. When UploadFormatGLES names a different format the upload converts the texels, and
        // the expected colour must still come out.
        if (!GetGraphicsCaps().supportsTextureFormat[c.format] && UploadFormatGLES(c.format, Level()) == c.format)
            GTEST_SKIP() << "format " << c.format << " cannot be stored at this level";
        if (c.colorSpace == 1 && !GetGraphicsCaps().hasSRGBReadWrite)
            GTEST_SKIP() << "no sRGB textures at this level";
        std::vector<uint8_t> texels;
        for (int i = 0; i < 16; ++i)
            texels.insert(texels.end(), c.texel.begin(), c.texel.end());
        holder.Owns({50});
        device->UploadTexture2D(50, texels.data(), texels.size(), 4, 4, c.format, 1, 0, c.colorSpace);
        device->SetTextureParams(50, 2, 0, 1, 1, 0.0f, false, c.colorSpace, 1);
        // Cleared to grey in all four channels, which no case expects, so a draw that did nothing
        // cannot pass.
        device->Clear(kGfxClearColor, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f), 1.0f, 0);
        DrawTexture(50);
        ExpectImage(pixel_test::Analytic(kSize, kSize, [](float, float) { return true; }, c.expected, c.expected),
                    c.colorSpace == 1 ? 1 : 0, c.name);
        EXPECT_TRUE(device->GetGL().CheckErrors(nullptr, "", 0));
    }

    // Two levels times five formats make ten tests. For r16 the two bytes form 0x8080, 32896 of
    // 65535, which is 0.502 and reads as 128 in alpha. For bgra32 the bytes 40, 120, 200 are blue,
    // green, red and read back as 200, 120, 40.
    INSTANTIATE_TEST_SUITE_P(
        Formats, GfxDeviceGLESSwizzlePixels,
        ::testing::Combine(
            ::testing::Values((uint32_t)kGLContextLevelES30, (uint32_t)kGLContextLevelES20),
            ::testing::Values(SwizzleCase{"alpha8", kTexFormatAlpha8, 0, {200}, {0, 0, 0, 200}},
                              SwizzleCase{"r16", kTexFormatR16, 0, {0x80, 0x80}, {0, 0, 0, 128}},
                              SwizzleCase{"bgra32", kTexFormatBGRA32, 0, {40, 120, 200, 160}, {200, 120, 40, 160}},
                              // 188 decodes to 128; alpha is not decoded.
                              SwizzleCase{"bgra32-srgb", kTexFormatBGRA32, 1, {255, 0, 188, 64}, {128, 0, 255, 64}},
                              // Converted to RGB24 on upload: its own row's swizzle would undo that.
                              SwizzleCase{"bgr24", kTexFormatBGR24, 0, {40, 120, 200}, {200, 120, 40, 255}})),
        [](const ::testing::TestParamInfo<std::tuple<uint32_t, SwizzleCase>>& info) {
            // Builds names such as ES3_bgra32_srgb. GoogleTest accepts only letters, digits and
            // underscores here, so the hyphen in the case's name has to be replaced.
            std::string name = std::string(std::get<0>(info.param) == kGLContextLevelES20 ? "ES2_" : "ES3_") +
                               std::get<1>(info.param).name;
            std::replace(name.begin(), name.end(), '-', '_');
            return name;
        });

    TEST_F(GfxDeviceGLESTargetPixels, AnotherContextDropsItsFramebuffersOfADestroyedSurfaceOnceCurrent)
    {
        host::GLContext* master = gles_test::RealContext();
        // The new context is created with the first one as its partner, so textures are visible in
        // both. GL does not share framebuffers between contexts, and that is why each has a cache
        // of its own.
        host::GLContext* other = host::CreateGLContext(3, master);
        ASSERT_NE(other, nullptr);
        RenderSurfaceBase* masterColor = device->GetBackBufferColorSurface();

        device->SetActiveContext(other);
        EXPECT_NE(device->GetBackBufferColorSurface(), masterColor) << "each context has its own back buffer";
        TextureID texture = 0;
        RenderSurfaceBase* target = MakeColor(16, 16, 1, texture);
        Bind(target);
        device->Clear(kGfxClearColor, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
        // Kept as a pointer to the other context's cache so its count can be read while the first
        // context is current. Creating and binding the target alone would not do; the clear builds
        // the one framebuffer counted below.
        FramebufferCacheGLES* otherCache = &device->GetFramebufferCache();
        EXPECT_EQ(otherCache->GetFramebufferCount(), 1);

        device->SetActiveContext(nullptr);  // the master again
        EXPECT_EQ(device->GetBackBufferColorSurface(), masterColor);
        // Destroyed while the other context is not current. Its framebuffer cannot be deleted from
        // here, as the same name may mean another object in this context, so the entry waits.
        device->DestroyRenderSurface(target);
        EXPECT_EQ(otherCache->GetFramebufferCount(), 1) << "not current: nothing is deleted yet";

        // Making the context current is what carries out the waiting deletions, with no draw or
        // clear needed.
        device->SetActiveContext(other);
        EXPECT_EQ(otherCache->GetFramebufferCount(), 0);
        // The device goes back to the first context before the other is destroyed, so neither the
        // device nor GL still uses it when it goes.
        device->SetActiveContext(nullptr);
        host::MakeGLContextCurrent(master);
        host::DestroyGLContext(other);
    }

    // The same frame drawn directly, behind the client on this thread, and behind the client
    // with a render thread: the pixels are identical.
    class GfxDeviceGLESBehindClient : public GfxDeviceGLESPixels, public ::testing::WithParamInterface<int>
    {
    };

    // Takes the general device type, so the same frame can run on the GLES device itself and on
    // the client in front of it. It sets its own viewport and switches the scissor off again, and
    // so does not depend on what ran before.
    pixel_test::Image DrawScissoredClears(GfxDevice& target, int size)
    {
        target.SetViewport(RectInt{0, 0, size, size});
        target.Clear(kGfxClearColor, ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f), 1.0f, 0);
        target.SetScissorRect(RectInt{8, 16, 20, 10});
        target.Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
        target.DisableScissor();
        pixel_test::Image image(size, size);
        // The view refers to the image's own pixels, so the read-back fills the returned picture
        // without another copy.
        ImageView view(size, size, size * 4, kTexFormatRGBA32, image.rgba.data());
        EXPECT_TRUE(target.ReadbackImage(view, 0, 0, size, size, 0, 0));
        return image;
    }

    TEST_P(GfxDeviceGLESBehindClient, PixelsAreBitIdentical)
    {
        const pixel_test::Image direct = DrawScissoredClears(*device, kSize);
        // Wipes the first picture from the back buffer. If the client's commands did not arrive,
        // the second read-back would find zeros and not the old, matching pixels.
        device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
        const bool threaded = GetParam() == 1;
        GfxDeviceClient* client = MORVA_NEW(GfxDeviceClient, kMemGfxDevice)(kMemGfxDevice, threaded, 0, 0x100000);
        // The client is deleted further down while the fixture goes on using the device, so the
        // device must not go with it.
        client->AttachRealDevice(device, false);
        if (threaded)
        {
            // Only the threaded variant starts the render thread; in the other one the client
            // works on the calling thread. The real device is attached first, so the thread finds
            // it when it starts.
            ASSERT_TRUE(client->StartWorkerThread());
        }
        const pixel_test::Image behind = DrawScissoredClears(*client, kSize);
        client->Finish();
        MORVA_DELETE(client, kMemGfxDevice);
        // The render thread has owned the device, so this thread takes it back before TearDown
        // releases resources through it.
        device->AcquireThreadOwnership();
        ASSERT_EQ(behind.rgba.size(), direct.rgba.size());
        EXPECT_EQ(memcmp(behind.rgba.data(), direct.rgba.data(), direct.rgba.size()), 0);
        // Equal pictures could both be empty, so two pixels are checked by value: (10, 20) lies in
        // the scissored rectangle and is blue, (40, 40) lies outside it and has full red.
        EXPECT_EQ(direct.At(10, 20)[2], 255);
        EXPECT_EQ(direct.At(40, 40)[0], 255);
    }

    // A frame with a program: clear, a triangle in _Color from a property sheet, read back.
    // Directly the program is bound the threadable way; behind the client through the
    // sub-program record it reads.
    struct TriangleFrame
    {
        pixel_test::Image image;
        std::vector<std::string> calls;  // the GL calls of the frame, after the resources exist
    };

    // Draws one triangle from start to end with its own program, buffer and property sheet, and
    // returns the picture and the GL calls of the last pass. The caller runs it once on the device
    // and once through the client, and then compares the two.
    TriangleFrame DrawColouredTriangle(GfxDevice& target, bool direct, int size)
    {
        TriangleFrame frame;
        GpuProgramParameters params;
        CreateGpuProgramOutput output = {};
        output.parameters = &params;
        GpuProgram* program = target.CreateGpuProgram(4, kColorShader, strlen(kColorShader), output);
        EXPECT_NE(program, nullptr);
        const float a[2] = {10.25f, 10.25f}, b[2] = {50.25f, 14.25f}, c[2] = {28.25f, 54.25f};
        std::vector<float> ndc;
        for (const float* p : {a, b, c})
        {
            ndc.push_back(p[0] / (size / 2.0f) - 1.0f);
            ndc.push_back(p[1] / (size / 2.0f) - 1.0f);
            ndc.push_back(0.0f);
        }
        GfxBufferDesc desc = {ndc.size() * 4, kGfxBufferTargetVertex, 1, 0, 0};
        GfxBuffer* vertices = target.CreateBuffer(desc, ndc.data(), 0);
        const VertexStreamSource stream = {vertices, sizeof(float) * 3};
        VertexChannelLayout layout;
        memset(&layout, 0, sizeof(layout));
        layout.channels[0] = {0, 0, kChannelFormatFloat, 3};
        VertexDeclaration* declaration = target.GetVertexDeclaration(layout);
        ShaderPropertySheet sheet(kMemGfxDevice);
        FastPropertyName color;
        color.Init("_Color");
        sheet.SetVector(color.index, Vector4f(1.0f, 0.5f, 0.0f, 1.0f), 0);
        // Creation may still be queued in the client. Finishing here brings those calls before the
        // first clear of the list, so they do not mix with the frame's.
        target.Finish();

        // Twice: the second frame meets the caches as the first left them, in either mode.
        for (int pass = 0; pass < 2; ++pass)
        {
            // Emptied at the start of each pass, so only the second frame's calls are returned.
            // The Finish that ends each pass makes sure no render thread is still adding calls at
            // this point or when the list is read.
            RecordingGLES::ClearCalls();
            target.SetViewport(RectInt{0, 0, size, size});
            target.Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
            if (direct)
            {
                dynamic_array<uint8_t> block(kMemGfxDevice);
                WriteSheetParameterValues(params, sheet, block);
                GpuProgram* programs[kShaderStageCount] = {nullptr, program};
                const GpuProgramParameters* parameters[kShaderStageCount] = {nullptr, &params};
                const uint8_t* values[kShaderStageCount] = {nullptr, block.data()};
                // The cast is valid only when target really is the GLES device, which the direct
                // flag stands for. The client does not take shaders this way.
                static_cast<GfxThreadableDevice&>(target).SetShadersThreadable(programs, parameters, values);
            }
            else
            {
                // The client reads the parameters and the program from the head of a sub-program
                // record, so a small structure laid out like that head is passed in its place. No
                // complete shader has to be built for the test.
                const SubProgramHead head = {&params, nullptr, program};
                const Pictrix::SubProgram* stages[kShaderStageCount] = {
                    nullptr, reinterpret_cast<const Pictrix::SubProgram*>(&head)};
                target.SetShadersMainThread(stages, &sheet, nullptr);
            }
            DrawBuffersRange range = {0, 0, 0, 0, 0, 3, 1, 0};
            target.DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, 1);
            frame.image = pixel_test::Image(size, size);
            ImageView view(size, size, size * 4, kTexFormatRGBA32, frame.image.rgba.data());
            EXPECT_TRUE(target.ReadbackImage(view, 0, 0, size, size, 0, 0));
            target.Finish();
        }
        // The buffer's GL name is the run's own.
        const std::string name = std::to_string((uintptr_t)target.GetNativeVertexBufferPointer(vertices)) + ")";
        // Each run creates its own buffer and may get another GL name, which would make equal
        // lists differ. A bind of this buffer is therefore rewritten to end in "vertices)"; other
        // calls stay as they were. The loop works on copies, since the recorded strings are not to
        // be changed.
        for (std::string call : RecordingGLES::Calls())
        {
            if (call.rfind("glBindBuffer(", 0) == 0 && call.size() > name.size() &&
                call.compare(call.size() - name.size(), name.size(), name) == 0)
                call = call.substr(0, call.size() - name.size()) + "vertices)";
            frame.calls.push_back(call);
        }

        target.DeleteBuffer(vertices);
        target.DestroyGpuProgram(program);
        // The deletions may be queued as well, so they are finished before the local parameters
        // and the sheet go out of scope.
        target.Finish();
        return frame;
    }

    TEST_P(GfxDeviceGLESBehindClient, AProgramDrawsTheSamePixelsWithTheSameCalls)
    {
        const TriangleFrame direct = DrawColouredTriangle(*device, true, kSize);
        const float a[2] = {10.25f, 10.25f}, b[2] = {50.25f, 14.25f}, c[2] = {28.25f, 54.25f};
        const uint8_t in[4] = {255, 128, 0, 255}, out[4] = {0, 0, 0, 255};
        std::string message;
        // The direct run is first checked against a computed picture, where 0.5 in green gives
        // 128. Only then is it fit to serve as the reference for the client's run.
        EXPECT_TRUE(pixel_test::Compare(direct.image,
                                        pixel_test::Analytic(kSize, kSize,
                                                             [&](float x, float y) {
                                                                 return pixel_test::InsideTriangle(x, y, a, b, c);
                                                             },
                                                             in, out),
                                        0, "client-direct", message))
            << message;

        const bool threaded = GetParam() == 1;
        // Registered as the platform device: programs are then made on the thread owning it.
        SetRealGfxDevice(device);
        GfxDeviceClient* client = MORVA_NEW(GfxDeviceClient, kMemGfxDevice)(kMemGfxDevice, threaded, 0, 0x100000);
        client->AttachRealDevice(device, false);
        if (threaded)
        {
            ASSERT_TRUE(client->StartWorkerThread());
        }
        const TriangleFrame behind = DrawColouredTriangle(*client, false, kSize);
        MORVA_DELETE(client, kMemGfxDevice);
        // The registration lasts only as long as the client needs it and is removed after the
        // client is gone, before the fixture deletes the device.
        SetRealGfxDevice(nullptr);
        device->AcquireThreadOwnership();
        ASSERT_EQ(behind.image.rgba.size(), direct.image.rgba.size());
        EXPECT_EQ(memcmp(behind.image.rgba.data(), direct.image.rgba.data(), direct.image.rgba.size()), 0);
        // The render thread's hand-over flushes; nothing else differs.
        std::vector<std::string> calls = behind.calls;
        // The flushes are removed from the client's list only. All other calls must agree in
        // content and order, so the client may neither add state changes nor leave any out.
        calls.erase(std::remove(calls.begin(), calls.end(), std::string("glFlush()")), calls.end());
        EXPECT_EQ(calls, direct.calls);
    }

    // The value 0 runs the client on the calling thread and 1 with a render thread, so every test
    // of this fixture covers both.
    INSTANTIATE_TEST_SUITE_P(Modes, GfxDeviceGLESBehindClient, ::testing::Values(0, 1));
}

}  // namespace gfx_device_gles_tests
