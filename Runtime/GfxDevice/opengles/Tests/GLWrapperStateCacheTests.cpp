// The wrapper's state cache over the recording GL.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/FramebufferCacheGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesTestSupport.h"

namespace gl_wrapper_state_cache_tests
{

using namespace gles_test;
using Calls = std::vector<std::string>;

namespace
{
    // Each test starts from a wrapper that has been initialised and reset once, with the recorded
    // call list emptied afterwards. The cache therefore holds known values, and every call a test
    // reads back comes from its own lines.
    class GLStateCacheTest : public RecordedGLTest
    {
    protected:
        void SetUp() override
        {
            RecordedGLTest::SetUp();
            // The limits have to be answered before Init and the reset run. With two texture units
            // the reset walks only 0x84C1 and 0x84C0, which keeps the expected list in the first
            // test short.
            RecordingGLES::SetInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 2);
            InitAtSmallLimits();
        }
        void InitAtSmallLimits()
        {
            RecordingGLES::SetInteger(GL_MAJOR_VERSION, 3);
            RecordingGLES::SetInteger(GL_MINOR_VERSION, 0);
            RecordingGLES::SetInteger(GL_MAX_VERTEX_ATTRIBS, 2);
            RecordingGLES::SetInteger(GL_MAX_UNIFORM_BUFFER_BINDINGS, 2);
            LogCapture quiet;
            uint32_t level = kGLContextLevelES30;
            wrapper.Init(level);
            // A context whose back buffer is framebuffer 5.
            contexts.MakeCurrent(77).framebufferCache.GetBackBufferColor()->framebuffer = 5;
            // The reset comes after the back buffer has its framebuffer name, because it binds
            // that name as the draw framebuffer: the first test expects glBindFramebuffer(0x8CA9,
            // 5). It also gives the cache the values that later calls are compared with.
            wrapper.ResetState(&contexts);
            RecordingGLES::ClearCalls();
        }

        // Declared before contexts, which takes a reference to it: members are built in
        // declaration order and destroyed in reverse, so the device outlives the map.
        GfxDeviceGLES device;  // never initialised: it only owns the context records
        ContextMapGLES contexts{device};
    };
}

// The fixture has already reset the wrapper to this same state, so a second reset that went
// through the cache would issue almost nothing. The full list shows that a reset sends every step
// regardless of what is cached.
TEST_F(GLStateCacheTest, ResetStateIssuesEveryStepInOrder)
{
    wrapper.ResetState(&contexts);
    const Calls expected = {
        // Capabilities off, dither on.
        "glDisable(0xB71)", "glDisable(0xBE2)", "glDisable(0x809E)", "glDisable(0xB90)", "glDisable(0x8037)",
        "glDisable(0xC11)", "glEnable(0xBD0)",
        // Depth, colour, blend and stencil defaults.
        "glDepthMask(0)", "glEnable(0xB71)", "glDepthFunc(0x207)", "glColorMask(1, 1, 1, 1)",
        "glBlendFuncSeparate(1, 0, 1, 0)", "glBlendEquationSeparate(0x8006, 0x8006)",
        "glStencilFuncSeparate(0x404, 0x207, 0, 255)", "glStencilOpSeparate(0x404, 0x1E00, 0x1E00, 0x1E00)",
        "glStencilFuncSeparate(0x405, 0x207, 0, 255)", "glStencilOpSeparate(0x405, 0x1E00, 0x1E00, 0x1E00)",
        "glStencilMask(255)",
        // Back faces culled, clockwise front.
        "glCullFace(0x405)", "glEnable(0xB44)", "glFrontFace(0x900)",
        // Samplers, buffers, uniform bindings.
        "glBindSampler(0, 0)", "glBindSampler(1, 0)", "glBindBuffer(0x8892, 0)", "glBindBuffer(0x8893, 0)",
        "glBindBuffer(0x8F36, 0)", "glBindBuffer(0x8F37, 0)", "glBindBufferBase(0x8A11, 0, 0)",
        "glBindBufferBase(0x8A11, 1, 0)",
        // Program, texture units from the last down, pixel storage.
        "glUseProgram(0)", "glActiveTexture(0x84C1)", "glBindTexture(0xDE1, 0)", "glActiveTexture(0x84C0)",
        "glBindTexture(0xDE1, 0)", "glPixelStorei(0xCF2, 0)", "glPixelStorei(0xD05, 1)", "glPixelStorei(0xCF5, 1)",
        // The back buffer as draw framebuffer, none as read.
        "glBindFramebuffer(0x8CA9, 5)", "glBindFramebuffer(0x8CA8, 0)",
        // Attributes.
        "glDisableVertexAttribArray(0)", "glDisableVertexAttribArray(1)"};
    EXPECT_EQ(RecordingGLES::Calls(), expected);
    EXPECT_TRUE(wrapper.IsCacheValid());
    // Units are walked from the last down to the first, so the walk itself leaves unit 0 active
    // and needs no extra glActiveTexture at the end.
    EXPECT_EQ(wrapper.GetActiveUnit(), 0u);
}

TEST_F(GLStateCacheTest, RepeatedStateIsSkippedWhileTheCacheIsValid)
{
    // Mode 3 has no GL face, so the setter stores it and makes no call. The later change to mode 1
    // still compares unequal with the stored 3 and reaches GL.
    wrapper.SetCullMode(3);
    EXPECT_EQ(wrapper.GetCache().cullMode, 3) << "an unknown mode only updates the cache";
    wrapper.SetCullMode(3);
    EXPECT_TRUE(RecordingGLES::Calls().empty());
    wrapper.SetCullMode(1);
    wrapper.SetCullMode(1);
    EXPECT_EQ(RecordingGLES::Calls(), (Calls{"glCullFace(0x404)"})) << "culling stayed enabled from the reset";
    wrapper.SetCullMode(0);
    EXPECT_EQ(RecordingGLES::Calls().back(), "glDisable(0xB44)");

    RecordingGLES::ClearCalls();
    wrapper.Enable(kGLCapBlend);
    wrapper.Enable(kGLCapBlend);
    wrapper.UseProgram(4, false);
    // The program name decides alone: 4 equals the cached 4, so the call returns before the
    // tessellation flag is looked at, and the flag stays false although true was passed.
    wrapper.UseProgram(4, true);
    wrapper.BindSampler(1, 9);
    wrapper.BindSampler(1, 9);
    EXPECT_EQ(RecordingGLES::Calls(), (Calls{"glEnable(0xBE2)", "glUseProgram(4)", "glBindSampler(1, 9)"}));
    EXPECT_FALSE(wrapper.GetCache().programHasTessellation) << "the flag changes only with the program";
}

TEST_F(GLStateCacheTest, TextureCacheComparesTheNameOnly)
{
    wrapper.BindTexture(7, GL_TEXTURE_2D);
    // The same name with another target counts as already bound: no call is made and the cached
    // target stays GL_TEXTURE_2D. A caller cannot move a name to another target through this
    // cache.
    wrapper.BindTexture(7, GL_TEXTURE_CUBE_MAP);
    EXPECT_EQ(RecordingGLES::Calls(), (Calls{"glBindTexture(0xDE1, 7)"}));
    EXPECT_EQ(wrapper.GetCache().textureTargets[0], (uint32_t)GL_TEXTURE_2D);

    RecordingGLES::ClearCalls();
    // The first call has to switch the active unit from 0 to 1 and then bind. The repeat finds
    // both the unit and the name cached, so it issues neither.
    wrapper.BindTextureOnUnit(1, 8, GL_TEXTURE_3D);
    wrapper.BindTextureOnUnit(1, 8, GL_TEXTURE_3D);
    EXPECT_EQ(RecordingGLES::Calls(), (Calls{"glActiveTexture(0x84C1)", "glBindTexture(0x806F, 8)"}));
    EXPECT_EQ(wrapper.GetBoundTexture(1), 8u);
}

TEST_F(GLStateCacheTest, ForeignContextFramebufferBindsTheInvalidName)
{
    ASSERT_TRUE(wrapper.SetContextHandle(0x1111));
    // Setting no context reports failure and leaves the previous handle in place, so the
    // comparisons below still run against 0x1111.
    EXPECT_FALSE(wrapper.SetContextHandle(kGLNoContext));
    EXPECT_EQ(wrapper.GetContextHandle(), 0x1111u);

    // Framebuffer 7 is tagged with context 0x2222 while 0x1111 is current, so GL is given
    // 0xFFFFFFFF in place of 7. The cache keeps the requested pair (7, 0x2222), which is why the
    // repeat is skipped. Slot 0 is the draw binding and slot 1 the read binding.
    wrapper.BindFramebuffer(0, 7, 0x2222);
    wrapper.BindFramebuffer(0, 7, 0x2222);  // cached: skipped
    wrapper.BindFramebuffer(1, 6, 0x1111);
    EXPECT_EQ(RecordingGLES::Calls(), (Calls{"glBindFramebuffer(0x8CA9, 0xFFFFFFFF)", "glBindFramebuffer(0x8CA8, 6)"}));
    EXPECT_EQ(wrapper.GetFramebufferBinding(0).name, 7u);
    EXPECT_EQ(wrapper.GetFramebufferBinding(0).context, 0x2222u);
}

TEST_F(GLStateCacheTest, DeletingABufferUnbindsItEverywhereFirst)
{
    wrapper.BindUniformBuffer(5, 9);
    wrapper.BindElementArrayBuffer(9);
    bool builtinsDirty = false;
    // The wrapper keeps this pointer and writes through it. Deleting a buffer that is bound as a
    // uniform buffer sets the flag, so whoever owns it knows that the built-in values have to be
    // set up again.
    wrapper.SetBuiltinsDirtyFlag(&builtinsDirty);
    RecordingGLES::ClearCalls();
    uint32_t name = 9;
    // The name is passed by reference and becomes kGLInvalidName after the delete. That makes a
    // second delete of the same variable do nothing, just as a name of 0 does.
    wrapper.DeleteBuffer(name);
    EXPECT_EQ(RecordingGLES::Calls(),
              (Calls{"glBindBuffer(0x8893, 0)", "glBindBufferBase(0x8A11, 5, 0)", "glDeleteBuffers(1, ptr)"}));
    EXPECT_EQ(name, kGLInvalidName);
    EXPECT_TRUE(builtinsDirty);

    RecordingGLES::ClearCalls();
    wrapper.DeleteBuffer(name);
    uint32_t none = 0;
    wrapper.DeleteBuffer(none);
    EXPECT_TRUE(RecordingGLES::Calls().empty());
}

TEST_F(GLStateCacheTest, BufferUpdatesUseTheCopyTargetUnlessNatural)
{
    // The return value is the target the buffer was really bound to, and the caller has to use it
    // for the upload that follows. Target 1 gives the copy target by default and GL_ARRAY_BUFFER
    // once the capability asks for natural targets.
    EXPECT_EQ(wrapper.BindBuffer(3, 1), (uint32_t)GL_COPY_WRITE_BUFFER);
    g_GraphicsCapsGL->useNaturalBufferTarget = true;
    EXPECT_EQ(wrapper.BindBuffer(3, 1), (uint32_t)GL_ARRAY_BUFFER);
    wrapper.UnbindBuffer(1);
    wrapper.UnbindBuffer(1);  // always issued
    EXPECT_EQ(RecordingGLES::Calls(), (Calls{"glBindBuffer(0x8F37, 3)", "glBindBuffer(0x8892, 3)",
                                             "glBindBuffer(0x8892, 0)", "glBindBuffer(0x8892, 0)"}));
}

TEST_F(GLStateCacheTest, BaseVertexWithoutSupportIsDropped)
{
    ASSERT_FALSE(g_GraphicsCapsGL->hasDrawBaseVertex);
    // The arguments are topology, index offset, count, base vertex and instances. Without support
    // the base vertex 10 disappears and the rest is drawn: offset 6 with one instance takes the
    // plain call, four instances take the instanced one.
    wrapper.DrawElements(0, 6, 3, 10, 1);
    wrapper.DrawElements(0, 0, 3, 10, 4);
    EXPECT_EQ(RecordingGLES::Calls(),
              (Calls{"glDrawElements(4, 3, 0x1403, 6)", "glDrawElementsInstanced(4, 3, 0x1403, 0, 4)"}));

    g_GraphicsCapsGL->hasDrawBaseVertex = true;
    RecordingGLES::ClearCalls();
    wrapper.DrawElements(1, 0, 3, 10, 1);
    // The flag passed with the program changes the primitive of later draws: topology 0 is sent as
    // 4 above, but as 14 while a tessellated program is current.
    wrapper.UseProgram(2, true);
    wrapper.DrawArrays(0, 0, 3, 1);
    EXPECT_EQ(RecordingGLES::Calls(), (Calls{"glDrawElementsBaseVertex(5, 3, 0x1403, 0, 10)", "glUseProgram(2)",
                                             "glDrawArrays(14, 0, 3)"}))
        << "a tessellated program draws patches";
}

TEST_F(GLStateCacheTest, VertexAttributesCompareTheWholeRecord)
{
    wrapper.SetVertexAttribute(0, 3, 0, 3, 0, 12, 0);
    wrapper.SetVertexAttribute(0, 3, 0, 3, 0, 12, 0);
    // Attribute 1 reads the same buffer 3 as attribute 0, so the array buffer is not bound again.
    // Kind 1 sets the normalised argument to 1; kind 2 on the next line switches to the integer
    // pointer call without enabling the attribute twice.
    wrapper.SetVertexAttribute(1, 3, 1, 4, 2, 12, 8);
    wrapper.SetVertexAttribute(1, 3, 2, 4, 2, 12, 8);  // another kind: a new record
    EXPECT_EQ(RecordingGLES::Calls(),
              (Calls{"glEnableVertexAttribArray(0)", "glBindBuffer(0x8892, 3)", "glVertexAttribPointer(0, 3, 0x1406, 0, 12, 0)",
                     "glEnableVertexAttribArray(1)", "glVertexAttribPointer(1, 4, 0x1401, 1, 12, 8)",
                     "glVertexAttribIPointer(1, 4, 0x1401, 12, 8)"}));
    RecordingGLES::ClearCalls();
    LogCapture log;
    wrapper.SetVertexAttribute(2, 3, 3, 1, 0, 8, 0);
    EXPECT_TRUE(RecordingGLES::Calls().empty()) << "64-bit attributes are refused";
    EXPECT_EQ(log.messages.size(), 1u);
    wrapper.DisableVertexAttribute(1);
    wrapper.DisableVertexAttribute(1);
    EXPECT_EQ(RecordingGLES::Calls(), (Calls{"glDisableVertexAttribArray(1)"}));
}

TEST_F(GLStateCacheTest, StencilStateIsSkippedForTheSameObjectAndReference)
{
    // Read mask 0xF0 arrives as 240 in both function calls and write mask 0x0F as 15 in
    // glStencilMask. The front face takes function 3 and operations 2, 1, 0; the back face takes
    // function 8 and keeps everything.
    GfxStencilState source = {1, 0xF0, 0x0F, 3, 2, 1, 0, 8, 0, 0, 0};
    StencilStateGLES state;
    GLWrapperGLES::TranslateStencilState(source, state);
    wrapper.SetStencilState(&state, 7);
    // The skip depends on the state's address and the reference value, here the same object and 7,
    // so a state record must not be altered in place once it has been set.
    wrapper.SetStencilState(&state, 7);
    EXPECT_EQ(RecordingGLES::Calls(),
              (Calls{"glEnable(0xB90)", "glStencilFuncSeparate(0x404, 0x202, 7, 240)",
                     "glStencilOpSeparate(0x404, 0, 0x1E00, 0x1E01)", "glStencilFuncSeparate(0x405, 0x207, 7, 240)",
                     "glStencilOpSeparate(0x405, 0x1E00, 0x1E00, 0x1E00)", "glStencilMask(15)"}));
}

TEST_F(GLStateCacheTest, ClearIssuesOnlyTheRequestedParts)
{
    const float color[4] = {0.5f, 0, 0, 1};
    wrapper.Clear(0, color, true, 0, 1);
    EXPECT_TRUE(RecordingGLES::Calls().empty());
    // The mask passed to GL is 0x4000 | 0x100 = 0x4100. Stencil was not asked for, so no stencil
    // clear value is sent either.
    wrapper.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, color, true, 0, 1);
    EXPECT_EQ(RecordingGLES::Calls(), (Calls{"glColorMask(0, 0, 0, 1)", "glClearColor(0.5, 0, 0, 1)", "glClearDepthf(1)",
                                             "glClear(0x4100)", "glColorMask(1, 1, 1, 1)"}));
}

TEST(GLTranslation, BlendDescriptionsTranslateOnce)
{
    GfxBlendState blend = {};
    for (GfxBlendTarget& t : blend.targets)
        t = {15, 1, 0, 1, 0, 0, 0};
    BlendStateGLES out;
    GLWrapperGLES::TranslateBlendState(blend, out);
    EXPECT_FALSE(out.blendingNeeded) << "one, zero, add everywhere";
    // One target that differs is enough: target 3 alone turns blendingNeeded on while the others
    // still copy the source. Its colour operation picks equation kind 3, and its alpha operation
    // is translated separately.
    blend.targets[3].colorOp = 4;   // max
    blend.targets[3].alphaOp = 22;  // screen
    GLWrapperGLES::TranslateBlendState(blend, out);
    EXPECT_TRUE(out.blendingNeeded);
    EXPECT_EQ(out.targets[3].equationKind, 3);
    EXPECT_EQ(out.targets[3].alphaEquation, (uint32_t)GL_SCREEN_KHR);
    EXPECT_EQ(GLBlendOperation(7), kGLUnsupportedEnum) << "logical operations have no GL equivalent";
    EXPECT_EQ(GLTopology(2), kGLUnsupportedEnum);
    EXPECT_EQ(GLBufferUsage(3), (uint32_t)GL_STATIC_COPY);
}

}  // namespace gl_wrapper_state_cache_tests
