// Entry-point loading and the extension test.
#include <string.h>

#include <set>
#include <string>

#include "Runtime/GfxDevice/opengles/Tests/GlesTestSupport.h"

namespace gl_wrapper_entry_points_tests
{

using namespace gles_test;

namespace
{
    // Checks how the wrapper fills its table of GL function pointers and how it answers extension
    // queries at different context levels. A test scripts the recorder with an extension string
    // and with available or missing function names, then calls LoadEntryPoints, which resolves
    // names into slots. The scripting must come first, since loading is what reads it. Results are
    // read from the slots directly, or by making a call and seeing which name the recorder logs,
    // which tells a core function from its suffixed fallback. The last test uses the wrapper's own
    // resolver instead of the recorder.
    class GLEntryPointsTest : public RecordedGLTest
    {
    protected:
        // Views the entry-point struct as an array. This holds only while the struct is nothing
        // but function pointers in the order of the kGLEntry indices.
        void** Slots() { return reinterpret_cast<void**>(&wrapper.gl); }
        bool Filled(int index) { return Slots()[index] != nullptr; }
        // The name the recorder logs a call under: the one the entry was resolved as.
        template <class Call>
        std::string CallName(Call call)
        {
            RecordingGLES::ClearCalls();
            // Calls through the slot, so the entry must have been filled.
            call(wrapper.gl);
            const std::string line = RecordingGLES::Calls().empty() ? "" : RecordingGLES::Calls().back();
            // Cuts the logged line at its bracket: "glBindVertexArrayOES(1)" gives
            // "glBindVertexArrayOES". If nothing was logged the result is empty.
            return line.substr(0, line.find('('));
        }
    };
}

TEST_F(GLEntryPointsTest, NoExtensionsFillsOnlyCoreEntries)
{
    RecordingGLES::SetExtensions("GL_OES_vertex_array_object GL_EXT_draw_buffers");
    // These names would resolve if asked for, so an empty multisample slot below is due to the
    // switch and not to a missing function.
    for (const char* name : {"glRenderbufferStorageMultisampleEXT", "glFramebufferTexture2DMultisampleEXT",
                             "glResolveMultisampleFramebufferAPPLE", "glPushGroupMarkerEXT", "glGenQueriesEXT"})
        RecordingGLES::SetAvailable(name);
    RecordingGLES::SetMissing("glDrawBuffers");
    // Has to stay alive across LoadEntryPoints, which runs under the switch.
    SwitchScope noExtensions({"-no-extensions"});
    wrapper.LoadEntryPoints(kGLContextLevelES30);

    EXPECT_TRUE(Filled(kGLEntry_glDrawArrays));
    EXPECT_FALSE(Filled(kGLEntry_glDrawBuffers)) << "the EXT fallback is skipped";
    EXPECT_FALSE(Filled(kGLEntry_glFramebufferTexture2DMultisample));
    EXPECT_FALSE(Filled(kGLEntry_glResolveMultisampleFramebuffer));
    EXPECT_EQ(CallName([](GLEntryPointsGLES& gl) { gl.glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_RGBA8, 1, 1); }), "glRenderbufferStorageMultisample");
    // The name is in the extension string set above, yet the switch makes the query answer false
    // as well.
    EXPECT_FALSE(wrapper.HasExtension("GL_EXT_draw_buffers"));
}

TEST_F(GLEntryPointsTest, MultisampledStorageFromEXTReplacesTheCoreEntry)
{
    // Both suffixed names resolve along with the core one, and EXT wins over both. This differs
    // from the fallbacks in the next test, which leave a filled entry alone.
    RecordingGLES::SetAvailable("glRenderbufferStorageMultisampleEXT");
    RecordingGLES::SetAvailable("glRenderbufferStorageMultisampleIMG");
    wrapper.LoadEntryPoints(kGLContextLevelES30);
    EXPECT_EQ(CallName([](GLEntryPointsGLES& gl) { gl.glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_RGBA8, 1, 1); }), "glRenderbufferStorageMultisampleEXT");
}

TEST_F(GLEntryPointsTest, FallbacksFillOnlyEmptyEntries)
{
    RecordingGLES::SetExtensions("GL_EXT_draw_buffers GL_OES_vertex_array_object GL_EXT_discard_framebuffer");
    RecordingGLES::SetAvailable("glDrawBuffersEXT");
    RecordingGLES::SetAvailable("glBindVertexArrayOES");
    RecordingGLES::SetAvailable("glDiscardFramebufferEXT");
    // Only this core name is taken away, so it is the only one of the three entries whose fallback
    // may step in.
    RecordingGLES::SetMissing("glBindVertexArray");
    wrapper.LoadEntryPoints(kGLContextLevelES30);

    EXPECT_EQ(CallName([](GLEntryPointsGLES& gl) { gl.glDrawBuffers(0, nullptr); }), "glDrawBuffers") << "the core entry stays";
    EXPECT_EQ(CallName([](GLEntryPointsGLES& gl) { gl.glInvalidateFramebuffer(GL_FRAMEBUFFER, 0, nullptr); }), "glInvalidateFramebuffer");
    EXPECT_EQ(CallName([](GLEntryPointsGLES& gl) { gl.glBindVertexArray(1); }), "glBindVertexArrayOES") << "the empty entry is filled";
}

TEST_F(GLEntryPointsTest, ExtensionFallbacksNeedTheirExtension)
{
    // The suffixed function resolves, but this test advertises no extension for it, so the slot
    // stays empty even though the core name is missing.
    RecordingGLES::SetAvailable("glBindVertexArrayOES");
    RecordingGLES::SetMissing("glBindVertexArray");
    wrapper.LoadEntryPoints(kGLContextLevelES20);
    EXPECT_FALSE(Filled(kGLEntry_glBindVertexArray));
}

TEST_F(GLEntryPointsTest, DebugEntriesTakeTheSuffixOfTheLevel)
{
    for (const char* name : {"glObjectLabel", "glPushDebugGroup"})
        RecordingGLES::SetMissing(name);
    RecordingGLES::SetAvailable("glObjectLabelKHR");
    RecordingGLES::SetAvailable("glPushDebugGroupKHR");
    wrapper.LoadEntryPoints(kGLContextLevelES30);
    // The unsuffixed name was not made missing, so this entry keeps it; the two that were missing
    // take the KHR name instead.
    EXPECT_EQ(CallName([](GLEntryPointsGLES& gl) { gl.glPopDebugGroup(); }), "glPopDebugGroup");
    EXPECT_TRUE(Filled(kGLEntry_glObjectLabel));
    EXPECT_EQ(CallName([](GLEntryPointsGLES& gl) { gl.glPushDebugGroup(GL_DEBUG_SOURCE_APPLICATION, 0, -1, "g"); }), "glPushDebugGroupKHR");

    GLWrapperGLES desktop;
    // A separate wrapper has its own table and needs the recorder's resolver set by hand.
    // glObjectLabel is still missing and glObjectLabelKHR still available, so the null slot shows
    // that the desktop level never tried the suffix.
    desktop.SetResolver(&RecordingGLES::Resolve, nullptr);
    desktop.LoadEntryPoints(kGLContextLevelGL45);
    EXPECT_EQ(reinterpret_cast<void**>(&desktop.gl)[kGLEntry_glObjectLabel], nullptr)
        << "desktop levels look up the unsuffixed name only";
}

struct ExtensionCase
{
    // Selects how the query works as well as which context is loaded: the same extension string
    // can give different answers at ES 2.0 and ES 3.0.
    uint32_t level;
    const char* extensions;
    const char* name;
    bool expected;
};

class HasExtensionTest : public RecordedGLTest, public ::testing::WithParamInterface<ExtensionCase>
{
};

TEST_P(HasExtensionTest, Answers)
{
    const ExtensionCase& c = GetParam();
    RecordingGLES::SetExtensions(c.extensions);
    // Loaded after the extension string is set, so that the query sees this row's extensions.
    wrapper.LoadEntryPoints(c.level);
    EXPECT_EQ(wrapper.HasExtension(c.name), c.expected) << c.extensions << " / " << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Levels, HasExtensionTest,
    ::testing::Values(
        ExtensionCase{kGLContextLevelES20, "GL_OES_depth24 GL_OES_depth_texture", "GL_OES_depth24", true},
        ExtensionCase{kGLContextLevelES20, "GL_OES_depth24 GL_OES_depth_texture", "GL_OES_depth_texture", true},
        // Only the first occurrence counts: a prefix hit ends the search.
        ExtensionCase{kGLContextLevelES20, "GL_OES_depth24 GL_OES_depth", "GL_OES_depth", false},
        ExtensionCase{kGLContextLevelES20, "GL_EXT_foo_bar", "GL_EXT_foo", false},
        ExtensionCase{kGLContextLevelES20, "", "GL_OES_depth24", false},
        ExtensionCase{kGLContextLevelES30, "GL_OES_depth24 GL_OES_depth", "GL_OES_depth", true},
        ExtensionCase{kGLContextLevelES30, "GL_EXT_foo_bar", "GL_EXT_foo", false},
        ExtensionCase{kGLContextLevelES30, "GL_EXT_a GL_EXT_b", "gl_ext_b", false}));

TEST_F(GLEntryPointsTest, ExtensionStringByLevel)
{
    RecordingGLES::SetExtensions("GL_A GL_B");
    wrapper.LoadEntryPoints(kGLContextLevelES30);
    // At ES 3.0 each name is preceded by a space, which accounts for the leading one; at ES 2.0
    // the string comes back as GL gave it.
    EXPECT_EQ(std::string(wrapper.GetExtensionString().c_str()), " GL_A GL_B");
    // Loading the same wrapper again replaces the stored string rather than adding to it.
    wrapper.LoadEntryPoints(kGLContextLevelES20);
    EXPECT_EQ(std::string(wrapper.GetExtensionString().c_str()), "GL_A GL_B");
}

TEST_F(GLEntryPointsTest, StringsAndIntegersGoThroughGL)
{
    RecordingGLES::SetString(GL_RENDERER, "Renderer X");
    RecordingGLES::SetInteger(GL_MAX_TEXTURE_SIZE, 4096);
    wrapper.LoadEntryPoints(kGLContextLevelES30);
    EXPECT_STREQ(wrapper.GetString(1).c_str(), "Renderer X");
    // An index with no string behind it gives an empty string, not an error.
    EXPECT_STREQ(wrapper.GetString(7).c_str(), "");
    EXPECT_EQ(wrapper.GetInteger(GL_MAX_TEXTURE_SIZE), 4096);
    RecordingGLES::ClearCalls();
    // Three submits leave two calls, so one of the modes makes no GL call at all.
    wrapper.Submit(0);
    wrapper.Submit(1);
    wrapper.Submit(2);
    EXPECT_EQ(RecordingGLES::Calls(), (std::vector<std::string>{"glFlush()", "glFinish()"}));
}

// The real resolver: every ES 3.2 core name of the table resolves from the linked libraries.
TEST(GLEntryPointsMesa, ImageResolverFillsEveryES32CoreName)
{
    // Desktop-only entries, extension-named rows and the slots no core name fills.
    const std::set<std::string> notES32 = {
        "glFramebufferTexture3D", "glFramebufferTextureMultiviewOVR", "glFramebufferTextureMultisampleMultiviewOVR",
        "glFramebufferTexture2DMultisample", "glResolveMultisampleFramebuffer", "glLabelObjectEXT",
        "glGetObjectLabelEXT", "glPushGroupMarkerEXT", "glPopGroupMarkerEXT", "glGetTextureParameteriv",
        "glDrawBuffer", "glClearDepth", "glMapBufferOES", "glVertexAttribLPointer", "glPolygonMode",
        "glGetQueryObjectui64v", "glTexPageCommitment"};
    GLWrapperGLES wrapper;
    // Loaded at the ES 3.0 level, yet names up to ES 3.2 are expected: the level does not limit
    // which core names are looked up.
    wrapper.LoadEntryPoints(kGLContextLevelES30);
    void** slots = reinterpret_cast<void**>(&wrapper.gl);
    for (int i = 0; i < kGLEntryCount; ++i)
    {
        // Names in the set are skipped rather than required to be empty, since the linked
        // libraries may well export some of them. A new table entry that is not an ES 3.2 core
        // name has to be added to the set, or this loop may fail.
        if (notES32.count(kGLEntryNamesGLES[i]) == 0)
        {
            EXPECT_NE(slots[i], nullptr) << kGLEntryNamesGLES[i];
        }
    }
    EXPECT_EQ(slots[kGLEntry_glVertexAttribLPointer], nullptr) << "no loader fills the 64-bit attribute entry";
}

}  // namespace gl_wrapper_entry_points_tests
