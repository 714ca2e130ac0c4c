// Error reporting, labels, and GLSL compile and link checks.
#include "Runtime/GfxDevice/opengles/Tests/GlesTestSupport.h"

namespace gl_errors_and_shaders_tests
{

using namespace gles_test;
using Calls = std::vector<std::string>;

namespace
{
    // Checks the wrapper's error reporting, object labels and GLSL compile and link checks at ES
    // 3.0 over a recording GL. A test first scripts what GL will answer, such as queued errors or
    // a failed compile, then calls the wrapper and compares the captured log and the recorded
    // calls. The script has to be in place before the call that uses it, and the LogCapture has to
    // exist before the message is written. CheckShader and CheckProgram also change the name
    // passed to them: on failure it becomes kGLInvalidName.
    class GLErrorsTest : public RecordedGLTest
    {
    protected:
        void SetUp() override
        {
            RecordedGLTest::SetUp();
            InitAt(kGLContextLevelES30);
        }
    };
}

TEST_F(GLErrorsTest, QueuedErrorsAreReportedInOrderWithThePrefix)
{
    // With nothing queued the check passes, which also shows that the set-up left no error behind
    // to upset the exact list below.
    EXPECT_TRUE(wrapper.CheckErrors("OPENGL NATIVE PLUG-IN ERROR", "Runtime/GfxDevice/opengles/GfxDeviceGLES", 1));
    RecordingGLES::QueueError(GL_INVALID_ENUM);
    RecordingGLES::QueueError(GL_INVALID_VALUE);
    LogCapture log;
    EXPECT_FALSE(wrapper.CheckErrors("OPENGL NATIVE PLUG-IN ERROR", "Runtime/GfxDevice/opengles/GfxDeviceGLES", 1));
    EXPECT_EQ(log.messages, (Calls{"OPENGL NATIVE PLUG-IN ERROR: GL_INVALID_ENUM: enum argument out of range",
                                   "OPENGL NATIVE PLUG-IN ERROR: GL_INVALID_VALUE: Numeric argument out of range"}));
    RecordingGLES::QueueError(0x1234);
    // A null prefix leaves the bare text, with no separator, and a code without a known name still
    // fails the check.
    EXPECT_FALSE(wrapper.CheckErrors(nullptr, "", 0));
    EXPECT_EQ(log.messages.back(), "Unknown error");
}

TEST_F(GLErrorsTest, ReportingStopsAfterTenErrors)
{
    for (int i = 0; i < 12; ++i)
        RecordingGLES::QueueError(GL_OUT_OF_MEMORY);
    LogCapture log;
    EXPECT_FALSE(wrapper.CheckErrors(nullptr, "", 0));
    // Ten errors plus the notice that reporting stops make 11 messages. Eleven of the 12 queued
    // errors are taken from GL, as the eleventh is what triggers the notice.
    EXPECT_EQ(log.messages.size(), 11u);
    EXPECT_NE(log.console.find("GLES: error count exceeds 10, stop reporting errors\n"), std::string::npos);
    EXPECT_EQ(RecordingGLES::QueuedErrorCount(), 1) << "the twelfth stays queued";
}

TEST_F(GLErrorsTest, LabelsNeedTheLabelCapability)
{
    ASSERT_FALSE(g_GraphicsCapsGL->hasDebugLabel);
    wrapper.SetObjectLabel(7, 3, "tex");
    // The odd starting length shows whether the call writes its output: without the capability it
    // must stay -5.
    int32_t length = -5;
    char text[8] = "x";
    wrapper.GetObjectLabel(7, 3, 8, &length, text);
    EXPECT_TRUE(RecordingGLES::Calls().empty());
    EXPECT_EQ(length, -5);

    g_GraphicsCapsGL->hasDebugLabel = true;
    wrapper.SetObjectLabel(7, 3, "tex");
    // With both capabilities on, glObjectLabel is chosen over the EXT call. The lengths differ
    // because each function has its own way to say that the text ends at its null: 0 for EXT, -1
    // for the other.
    g_GraphicsCapsGL->hasDebugOutput = true;
    wrapper.SetObjectLabel(7, 3, "tex");
    EXPECT_EQ(RecordingGLES::Calls(), (Calls{"glLabelObjectEXT(0x1702, 3, 0, \"tex\")", "glObjectLabel(0x1702, 3, -1, \"tex\")"}));
}

TEST_F(GLErrorsTest, CompileFailureWithoutLogPrintsNoSource)
{
    RecordingGLES::SetCompileResult(false, "");
    uint32_t shader = wrapper.CompileShader(4, "void main() {}\n");
    LogCapture log;
    EXPECT_FALSE(wrapper.CheckShader(shader));
    EXPECT_EQ(log.messages, (Calls{"GLSL compilation failed, no infolog provided"}));
    EXPECT_EQ(log.console.find("-------- Shader compilation failed"), std::string::npos);
    EXPECT_EQ(log.console.find("fragment evaluation shader"), std::string::npos);
    // The check deletes the shader and overwrites the caller's variable, so the old name can't be
    // used by mistake afterwards.
    EXPECT_EQ(shader, kGLInvalidName);
    EXPECT_NE(RecordingGLES::Find("glDeleteShader("), -1);
}

TEST_F(GLErrorsTest, CompileFailurePrintsTheSourceAndTheStage)
{
    RecordingGLES::SetCompileResult(false, "0:2: syntax error");
    uint32_t shader = wrapper.CompileShader(4, "line one\nline two\n");
    LogCapture log;
    EXPECT_FALSE(wrapper.CheckShader(shader));
    // The whole console text is compared, which fixes the order: source, stage, then the info log.
    // Without an info log, as in the test before, the source and stage are left out.
    EXPECT_EQ(log.console, "-------- Shader compilation failed\nline one\nline two\n-------- failed compiling:\n"
                           "fragment evaluation shader\n0:2: syntax error\n");
}

TEST_F(GLErrorsTest, CompiledShaderPasses)
{
    uint32_t shader = wrapper.CompileShader(0, "void main() {}\n");
    EXPECT_TRUE(wrapper.CheckShader(shader));
    EXPECT_NE(shader, kGLInvalidName);
    EXPECT_EQ(RecordingGLES::Calls().front(), "glCreateShader(" + std::to_string(GL_VERTEX_SHADER) + ") = " +
                                                  std::to_string(shader));
}

TEST_F(GLErrorsTest, LinkFailuresAreLoggedAndTheCurrentProgramUnbound)
{
    RecordingGLES::SetLinkResult(false, "missing main");
    uint32_t program = wrapper.CreateProgramWithShaders(1, 0, 0, 0, 2);
    // Kept because CheckProgram overwrites program, while the expected delete call needs the
    // original name.
    const uint32_t name = program;
    // Makes the failing program current. GL only marks a current program for deletion and keeps it
    // until it is unbound, hence the check that glUseProgram(0) comes before the delete.
    wrapper.UseProgram(program, false);
    LogCapture log;
    EXPECT_FALSE(wrapper.CheckProgram(program));
    EXPECT_EQ(log.messages, (Calls{"-------- GLSL link error: missing main\n\n"}));
    const int unbind = RecordingGLES::Find("glUseProgram(0)");
    const int remove = RecordingGLES::Find(("glDeleteProgram(" + std::to_string(name) + ")").c_str());
    ASSERT_NE(unbind, -1);
    EXPECT_LT(unbind, remove);
    EXPECT_EQ(program, kGLInvalidName);
    EXPECT_EQ(wrapper.GetCurrentProgram(), 0u);

    // An empty info log has its own message, without the colon and trailing newlines of the other.
    RecordingGLES::SetLinkResult(false, "");
    uint32_t other = wrapper.CreateProgram();
    EXPECT_FALSE(wrapper.CheckProgram(other));
    EXPECT_EQ(log.messages.back(), "-------- GLSL link failed, no info log provided.");
}

TEST_F(GLErrorsTest, ProgramsAttachOnlyPresentShaders)
{
    RecordingGLES::ClearCalls();
    // Zero means no shader for that stage, so just 3 and 4 are attached, in argument order.
    const uint32_t program = wrapper.CreateProgramWithShaders(3, 0, 0, 0, 4);
    const std::string p = std::to_string(program);
    EXPECT_EQ(RecordingGLES::Calls(), (Calls{"glCreateProgram() = " + p, "glAttachShader(" + p + ", 3)",
                                             "glAttachShader(" + p + ", 4)"}));
    uint32_t none = 0;
    wrapper.DeleteProgram(none);
    wrapper.DeleteShader(none);
    // Still the three calls from above: deleting the name 0 never reaches GL.
    EXPECT_EQ(RecordingGLES::Calls().size(), 3u);
}

}  // namespace gl_errors_and_shaders_tests
