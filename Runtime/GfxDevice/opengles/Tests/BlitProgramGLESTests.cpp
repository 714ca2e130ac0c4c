// The back end's blit program and making programs current.
#include <string.h>

#include "Runtime/GfxDevice/opengles/BlitProgramGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesTestSupport.h"

namespace blit_program_gles_tests
{

using namespace gles_test;
using Calls = std::vector<std::string>;

namespace
{
    class BlitProgramGLESTest : public RecordedGLTest
    {
    protected:
        void SetUp() override
        {
            // The base fixture goes first, then the wrapper is started at ES 3.0 and reset.
            // Clearing the record comes last, so a test that expects an exact list of calls sees
            // its own calls and none from start-up.
            RecordedGLTest::SetUp();
            InitAt(kGLContextLevelES30);
            wrapper.ResetState();
            RecordingGLES::ClearCalls();
        }
    };

    // One level and the text expected for it. firstLine is a prefix of the vertex source and may
    // span more than one line, as the ES 2.0 and ES 3.0 cases do.
    struct SourceCase
    {
        uint32_t level;
        const char* firstLine;
        const char* attribute;
    };
    class BlitSourceTest : public ::testing::TestWithParam<SourceCase>
    {
    };
}

TEST_P(BlitSourceTest, VersionLineAndMacrosFollowTheLevel)
{
    const SourceCase& c = GetParam();
    char vertex[1024], fragment[1024];
    ComposeBlitShaderSources(c.level, 1, false, vertex, sizeof(vertex), fragment, sizeof(fragment));
    // The comparison stops at the length of the prefix, so whatever follows it in the source is
    // free to change.
    EXPECT_EQ(strncmp(vertex, c.firstLine, strlen(c.firstLine)), 0) << vertex;
    EXPECT_NE(strstr(vertex, c.attribute), nullptr);
    EXPECT_NE(strstr(fragment, "FRAG_COLOR = c;"), nullptr);
    EXPECT_EQ(strstr(fragment, "LinearToSRGB"), nullptr);
}

// ES 2.0 gets no version line, so its source begins with the newline. The AEP level shares the 300
// es line with ES 3.0, and the level None gets the same line as desktop 4.5.
INSTANTIATE_TEST_SUITE_P(Levels, BlitSourceTest,
                         ::testing::Values(SourceCase{kGLContextLevelES20, "\n#define ATTRIBUTE_IN attribute\n", "attribute"},
                                           SourceCase{kGLContextLevelES30, "#version 300 es\n#define ATTRIBUTE_IN in\n", "in"},
                                           SourceCase{kGLContextLevelES31AEP, "#version 300 es\n", "in"},
                                           SourceCase{kGLContextLevelGL45, "#version 150\n", "in"},
                                           SourceCase{kGLContextLevelNone, "#version 150\n", "in"}));

TEST(BlitSource, SRGBConversionWritesTheConvertedColour)
{
    char vertex[1024], fragment[1024];
    // The second argument decides the alpha written: 0 gives a constant 1.0 and 1 passes c.a
    // through. The third one wraps the colour in LinearToSRGB. Three of the four combinations are
    // composed here, and the parameterized test above covers 1 with false.
    ComposeBlitShaderSources(kGLContextLevelES30, 0, true, vertex, sizeof(vertex), fragment, sizeof(fragment));
    EXPECT_NE(strstr(fragment, "vec3 LinearToSRGB(vec3 c)"), nullptr);
    EXPECT_NE(strstr(fragment, "FRAG_COLOR = vec4(LinearToSRGB(c.rgb), 1.0);"), nullptr);
    ComposeBlitShaderSources(kGLContextLevelES30, 1, true, vertex, sizeof(vertex), fragment, sizeof(fragment));
    EXPECT_NE(strstr(fragment, "FRAG_COLOR = vec4(LinearToSRGB(c.rgb), c.a);"), nullptr);
    ComposeBlitShaderSources(kGLContextLevelES30, 0, false, vertex, sizeof(vertex), fragment, sizeof(fragment));
    EXPECT_NE(strstr(fragment, "FRAG_COLOR = vec4(c.rgb, 1.0);"), nullptr);
}

TEST_F(BlitProgramGLESTest, CreateBuildsTheProgramAndItsBuffersOnce)
{
    // Distinct locations are planted before Create, which looks them up, so a getter that returned
    // the other uniform's location would show.
    RecordingGLES::SetUniformLocation("tex", 2);
    RecordingGLES::SetUniformLocation("uvOffsetAndScale", 5);
    BlitProgramGLES blit;
    ASSERT_TRUE(blit.Create(1, false));
    const std::string program = std::to_string(blit.GetProgram());
    // The position attribute is tied to index 0 by name. The program's number is taken from the
    // object, so the test does not depend on which name the recording GL hands out.
    EXPECT_NE(RecordingGLES::Find(("glBindAttribLocation(" + program + ", 0, \"vertex\")").c_str()), -1);
    // The whole list is compared, so the sizes, the order (48 bytes, then 6) and the absence of a
    // third upload are all checked.
    EXPECT_EQ(RecordingGLES::CallsStartingWith("glBufferData"),
              (Calls{"glBufferData(0x8F37, 48, ptr, 0x88E4)", "glBufferData(0x8F37, 6, ptr, 0x88E4)"}));
    // Both shader objects are deleted on success too; after linking, the program no longer needs
    // them.
    EXPECT_EQ(RecordingGLES::CallsStartingWith("glDeleteShader").size(), 2u);
    EXPECT_EQ(blit.GetTextureLocation(), 2);
    EXPECT_EQ(blit.GetUVOffsetAndScaleLocation(), 5);

    RecordingGLES::ClearCalls();
    // The arguments differ from those of the first call, yet nothing is rebuilt: a built program
    // is kept as it is until Release, and Create just answers true.
    EXPECT_TRUE(blit.Create(0, true));
    EXPECT_TRUE(RecordingGLES::Calls().empty()) << "built already";
    blit.Release();
    EXPECT_EQ(blit.GetProgram(), 0u);
    EXPECT_EQ(RecordingGLES::CallsStartingWith("glDeleteBuffers").size(), 2u);
}

TEST_F(BlitProgramGLESTest, FailedCompileOrLinkAnswersFalseAndLeavesNothing)
{
    BlitProgramGLES blit;
    {
        RecordingGLES::SetCompileResult(false, "");
        LogCapture log;
        EXPECT_FALSE(blit.Create(1, false));
    }
    EXPECT_EQ(blit.GetProgram(), 0u);
    // A failed compile stops before a program object exists, but both shaders are still deleted.
    EXPECT_EQ(RecordingGLES::Find("glCreateProgram"), -1);
    EXPECT_EQ(RecordingGLES::CallsStartingWith("glDeleteShader").size(), 2u);

    RecordingGLES::ClearCalls();
    // Compiling works again, so the second attempt gets as far as the link. It reuses the same
    // object, which a failed Create must leave ready for another try.
    RecordingGLES::SetCompileResult(true, "");
    RecordingGLES::SetLinkResult(false, "");
    {
        LogCapture log;
        EXPECT_FALSE(blit.Create(1, false));
    }
    EXPECT_EQ(blit.GetProgram(), 0u);
    // The program that failed to link is deleted, and no buffers were generated, so those are made
    // only after a good link.
    EXPECT_EQ(RecordingGLES::CallsStartingWith("glDeleteProgram").size(), 1u);
    EXPECT_EQ(RecordingGLES::Find("glGenBuffers"), -1);
}

TEST_F(BlitProgramGLESTest, ApplyingTheCurrentProgramStillPassesPatchAndClipState)
{
    // The two capabilities are switched on by hand so that the patch and clip paths run whatever
    // the recording GL reports.
    g_GraphicsCapsGL->hasTessellationShaders = true;
    g_GraphicsCapsGL->hasClipCullDistance = true;
    DeviceStateGLES state;
    // The last argument is a bit mask of clip distances: bit 0 enables 0x3000 and bit 1 enables
    // 0x3001. The argument before it is the patch size sent to glPatchParameteri.
    state.ApplyProgram(wrapper, 9, true, 3, 1);
    EXPECT_EQ(RecordingGLES::Calls(), (Calls{"glUseProgram(9)", "glPatchParameteri(0x8E72, 3)", "glEnable(0x3000)"}));
    EXPECT_TRUE(state.m_BuiltinsDirty);

    RecordingGLES::ClearCalls();
    // The flag is lowered by hand so the check below shows that applying a program raises it
    // again, even without a new glUseProgram.
    state.m_BuiltinsDirty = false;
    // The first call repeats the current state and adds nothing to the record. The second changes
    // the patch size from 3 to 4 and the mask from 1 to 3, so bit 1 alone is new and 0x3000 is not
    // enabled twice.
    state.ApplyProgram(wrapper, 9, true, 3, 1);
    state.ApplyProgram(wrapper, 9, true, 4, 3);
    EXPECT_EQ(RecordingGLES::Calls(), (Calls{"glPatchParameteri(0x8E72, 4)", "glEnable(0x3001)"}));
    EXPECT_TRUE(state.m_BuiltinsDirty);

    RecordingGLES::ClearCalls();
    g_GraphicsCapsGL->rebindProgramWorkaround = true;
    // With the workaround, program 9 is unbound and bound again although it is current. The mask
    // is still 3 and tessellation is off, so no clip or patch call follows.
    state.ApplyProgram(wrapper, 9, false, 0, 3);
    EXPECT_EQ(RecordingGLES::Calls(), (Calls{"glUseProgram(0)", "glUseProgram(9)"}));
}

// Real compiles and links on Mesa.
class BlitProgramGLESMesa : public ::testing::TestWithParam<uint32_t>
{
};

TEST_P(BlitProgramGLESMesa, BuildsAtTheLevel)
{
    if (RealContext() == nullptr)
        GTEST_SKIP() << "no EGL context on this machine";
    ReleaseGraphicsCaps();
    GLWrapperGLES wrapper;
    uint32_t level = GetParam();
    {
        LogCapture quiet;
        wrapper.Init(level);
    }
    // Init is given the level in a variable. Had start-up settled on another level, the test would
    // run under the wrong name, so it stops here.
    ASSERT_EQ(level, GetParam());
    wrapper.ResetState();
    BlitProgramGLES blit;
    LogCapture log;
    // ES 2.0 rules on Mesa's ES 3.2 driver: some format probes of the start-up raise errors.
    wrapper.CheckErrors(nullptr, "", 0);
    // Messages raised up to this point are dropped, so the empty log expected below speaks for the
    // two Create calls alone.
    log.messages.clear();
    EXPECT_TRUE(blit.Create(0, true));
    // The program exists already, so this call answers true without building. The locations
    // checked next belong to the one made with 0 and true.
    EXPECT_TRUE(blit.Create(1, false));
    EXPECT_NE(blit.GetProgram(), 0u);
    EXPECT_GE(blit.GetTextureLocation(), 0);
    EXPECT_GE(blit.GetUVOffsetAndScaleLocation(), 0);
    EXPECT_TRUE(log.messages.empty()) << (log.messages.empty() ? "" : log.messages[0]);
    EXPECT_TRUE(wrapper.CheckErrors(nullptr, "", 0));
    // The program is released while the wrapper is still active. The wrapper is then unset before
    // this local object goes out of scope.
    blit.Release();
    SetActiveGLWrapper(nullptr);
    ReleaseGraphicsCaps();
}

INSTANTIATE_TEST_SUITE_P(Levels, BlitProgramGLESMesa,
                         ::testing::Values((uint32_t)kGLContextLevelES20, (uint32_t)kGLContextLevelES30));

}  // namespace blit_program_gles_tests
