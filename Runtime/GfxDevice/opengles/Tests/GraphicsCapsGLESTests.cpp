// Capability detection over the recording GL, and on Mesa's software rasteriser.
#include <algorithm>
#include <string>
#include <vector>

#include "Platform/Host/HostDeviceFacts.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesTestSupport.h"

namespace graphics_caps_gles_tests
{

using namespace gles_test;

namespace
{
    // The process arguments for the scope ("test" then the given ones), restored after.
    class ScopedCapsArguments
    {
    public:
        // Copies the current argument pointers, not their text, so the strings behind them have to
        // stay alive for as long as the scope does.
        explicit ScopedCapsArguments(std::vector<const char*> arguments)
            : m_Saved(GetArgv(), GetArgv() + GetArgc()), m_Arguments(std::move(arguments))
        {
            // Slot 0 is the program name by convention, so the given switches start at index 1:
            // {"-log-gl-extensions"} becomes {"test", "-log-gl-extensions"}.
            m_Arguments.insert(m_Arguments.begin(), "test");
            // Passes the member's own storage, so m_Arguments must not grow or shrink after this
            // call.
            SetupArgv((int)m_Arguments.size(), m_Arguments.data());
        }
        // The process keeps the array it is handed: the restored one must outlive the scope.
        ~ScopedCapsArguments()
        {
            static std::vector<const char*> s_Restored;
            // The live arguments are still m_Arguments here, so refilling the static vector cannot
            // pull the array away from under them, even if it reallocates. m_Saved itself dies
            // with the scope and could not be handed over directly.
            s_Restored = m_Saved;
            SetupArgv((int)s_Restored.size(), s_Restored.data());
        }

    private:
        std::vector<const char*> m_Saved;
        std::vector<const char*> m_Arguments;
    };

    // Adds nothing to the base; it only gives these tests their own suite name.
    class GraphicsCapsGLESTest : public RecordedGLTest
    {
    };

    // One negotiation: the level asked for, the version the scripted driver reports, and the level
    // Init must settle on.
    struct LevelCase
    {
        uint32_t requested;
        int major, minor;
        uint32_t expected;
    };
    // WithParamInterface is used rather than TestWithParam because RecordedGLTest already derives
    // from testing::Test, and a second Test base would make the fixture ambiguous.
    class LevelNegotiationTest : public RecordedGLTest, public ::testing::WithParamInterface<LevelCase>
    {
    };
}

TEST_P(LevelNegotiationTest, UsesTheSmallerOfRequestedAndReported)
{
    const LevelCase& c = GetParam();
    // Init takes the level by reference and lowers it when the driver reports less; InitAt returns
    // the adjusted value. Asking for ES31 from a 3.0 driver gives back ES30. The next two checks
    // require the caps record and the wrapper to agree with it.
    EXPECT_EQ(InitAt(c.requested, c.major, c.minor), c.expected);
    EXPECT_EQ(Caps().gl.contextLevel, (int32_t)c.expected);
    EXPECT_EQ(wrapper.GetLevel(), c.expected);
}

// Both directions are covered: a 3.2 driver does not raise an ES30 request, and a 2.0 driver
// lowers it to ES20. On desktop a report between two levels takes the lower one, so 4.1 under a
// GL45 request gives GL41, but a reported 3.1 still yields GL32.
INSTANTIATE_TEST_SUITE_P(
    Levels, LevelNegotiationTest,
    ::testing::Values(LevelCase{kGLContextLevelES31, 3, 0, kGLContextLevelES30},
                      LevelCase{kGLContextLevelES31, 3, 2, kGLContextLevelES31},
                      LevelCase{kGLContextLevelES30, 3, 2, kGLContextLevelES30},
                      LevelCase{kGLContextLevelES30, 2, 0, kGLContextLevelES20},
                      LevelCase{kGLContextLevelGL45, 4, 5, kGLContextLevelGL45},
                      LevelCase{kGLContextLevelGL45, 4, 1, kGLContextLevelGL41},
                      LevelCase{kGLContextLevelGL45, 3, 3, kGLContextLevelGL33},
                      LevelCase{kGLContextLevelGL45, 3, 1, kGLContextLevelGL32},
                      LevelCase{kGLContextLevelGL41, 4, 6, kGLContextLevelGL41}));

TEST_F(GraphicsCapsGLESTest, ES2RequestSetsTheVersionWithoutAskingGL)
{
    // A decoy: if Init asked for the version it would get 3, and the check for 2 below would fail.
    RecordingGLES::SetInteger(GL_MAJOR_VERSION, 3);
    LogCapture quiet;
    uint32_t level = kGLContextLevelES20;
    // Calls Init directly because InitAt clears the recorded calls afterwards, which would make
    // the search for the version query below come up empty whatever Init had done.
    wrapper.Init(level);
    EXPECT_EQ(level, (uint32_t)kGLContextLevelES20);
    EXPECT_EQ(Caps().gl.majorVersion, 2);
    EXPECT_EQ(Caps().gl.minorVersion, 0);
    // 0x821B is GL_MAJOR_VERSION, an enum that ES 2 does not define; -1 means no such call was
    // recorded.
    EXPECT_EQ(RecordingGLES::Find("glGetIntegerv(0x821B)"), -1);
    EXPECT_EQ(Caps().shaderLevel, 30);
    // An assertion, so the test stops here instead of reading an entry that the count does not
    // cover.
    ASSERT_EQ(Caps().gl.supportedProgramTypeCount, 1);
    EXPECT_EQ(Caps().gl.supportedProgramTypes[0], 5);
}

// A GL_VERSION text and the three values parsed from it: the ES major version (0 when the text is
// not an ES one), the driver's name and the full string.
struct VersionCase
{
    const char* version;
    int esVersion;
    const char* driver;
    const char* full;
};

// Needs no GL fixture: the parser reads and writes nothing but the caps record it is given.
class VersionStringTest : public ::testing::TestWithParam<VersionCase>
{
};

TEST_P(VersionStringTest, Parses)
{
    const VersionCase& c = GetParam();
    GraphicsCaps caps;
    caps.versionString = c.version;
    ParseGLVersionString(caps);
    EXPECT_EQ(caps.gl.esVersionFromString, c.esVersion);
    EXPECT_STREQ(caps.driverVersionString.c_str(), c.driver);
    EXPECT_STREQ(caps.fullVersionString.c_str(), c.full);
}

// The driver is the word after the version number, so "OpenGL ES 3.2 Mesa 22.3.6" gives "Mesa" and
// a text that ends at the number gives "n/a". The full string gains an "OpenGL " prefix only where
// it is absent: "3.0 Mesa" becomes "OpenGL 3.0 Mesa", while "OpenGL 4.5 core" stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Strings, VersionStringTest,
    ::testing::Values(VersionCase{"OpenGL ES 3.0 V@x", 3, "V@x", "OpenGL ES 3.0 V@x"},
                      VersionCase{"OpenGL ES 3.0", 3, "n/a", "OpenGL ES 3.0"},
                      VersionCase{"OpenGL ES 3.2 Mesa 22.3.6", 3, "Mesa", "OpenGL ES 3.2 Mesa 22.3.6"},
                      VersionCase{"3.0 Mesa", 0, "n/a", "OpenGL 3.0 Mesa"},
                      VersionCase{"", 0, "n/a", "OpenGL "},
                      VersionCase{"OpenGL 4.5 core", 0, "n/a", "OpenGL 4.5 core"}));

TEST_F(GraphicsCapsGLESTest, TheTierFollowsTheShellsDeviceGeneration)
{
    // A null generation stands for a shell that supplies no such handler. The lambdas capture
    // nothing, so they convert to plain function pointers.
    struct Case
    {
        unsigned (*generation)();
        int32_t tier;
    };
    const Case cases[] = {
        {nullptr, 0},                    // no shell: an unknown device
        {[] { return 17u; }, 0},
        {[] { return 18u; }, 1},
        {[] { return 10001u; }, 1},      // an iPhone newer than the table
    };
    for (const Case& c : cases)
    {
        HostDeviceFactHandlers handlers = {};
        handlers.generation = c.generation;
        // Has to come before InitAt, since the tier is worked out during Init.
        HostInstallDeviceFactHandlers(&handlers);
        // 2 is not the expected tier of any case, so a tier that Init left untouched fails the
        // check, even where 0 is expected.
        Caps().activeTier = 2;
        InitAt(kGLContextLevelES30);
        EXPECT_EQ(Caps().activeTier, c.tier) << (c.generation != nullptr ? c.generation() : 0u);
    }
    // Withdraws the last case's handlers so they do not answer for later tests. The loop uses
    // EXPECT, not ASSERT, so a failing case still reaches this line.
    HostInstallDeviceFactHandlers(nullptr);
}

TEST_F(GraphicsCapsGLESTest, ClampedES2KeepsOnlyWhatTheLevelGuarantees)
{
    // The literals join into one space-separated list, so each piece except the last must end in a
    // space or two names would run together.
    RecordingGLES::SetExtensions(
        "GL_OES_texture_float GL_OES_texture_half_float GL_EXT_sRGB GL_EXT_pvrtc_sRGB GL_EXT_draw_instanced "
        "GL_EXT_texture_compression_s3tc GL_IMG_texture_compression_pvrtc GL_OES_compressed_ETC1_RGB8_texture "
        "GL_OES_depth_texture GL_NV_draw_buffers GL_NV_fbo_color_attachments GL_EXT_texture_sRGB_decode");
    // Must be in place before InitAt, because the switch is looked up during detection. The scope
    // puts the old arguments back when the test ends.
    SwitchScope clamped({"-force-clamped"});
    InitAt(kGLContextLevelES20, 2, 0);
    const GraphicsCaps& caps = Caps();
    EXPECT_TRUE(caps.gl.isClamped);
    EXPECT_FALSE(caps.supportsTextureFormat[20]) << "float";
    EXPECT_FALSE(caps.supportsTextureFormat[17]) << "half float";
    EXPECT_FALSE(caps.hasSRGBReadWrite);
    EXPECT_FALSE(caps.gl.hasSRGBDecode);
    EXPECT_FALSE(caps.hasInstancing);
    EXPECT_FALSE(caps.supportsTextureFormat[10]) << "S3TC";
    EXPECT_FALSE(caps.supportsTextureFormat[30]) << "PVRTC";
    EXPECT_FALSE(caps.supportsTextureFormat[34]) << "ETC1";
    // Depth textures and draw buffers are the exceptions to clamping: their extensions are
    // honoured even with the switch on.
    EXPECT_TRUE(caps.hasDepthTextures) << "tested in clamped mode too";
    EXPECT_TRUE(caps.gl.hasDrawBuffers);
}

TEST_F(GraphicsCapsGLESTest, UnclampedES2TakesTheExtensions)
{
    // Float textures and S3TC were refused in the clamped test with the same extension names, so
    // the missing switch is what turns them on here.
    RecordingGLES::SetExtensions("GL_OES_texture_float GL_EXT_texture_compression_s3tc GL_EXT_draw_instanced");
    InitAt(kGLContextLevelES20, 2, 0);
    EXPECT_TRUE(Caps().supportsTextureFormat[20]);
    EXPECT_TRUE(Caps().supportsTextureFormat[10]);
    // GL_EXT_draw_instanced is listed, yet is not enough alone: per-instance data goes through
    // uniform buffers, which ES 2 lacks.
    EXPECT_FALSE(Caps().hasInstancing) << "instancing needs uniform buffers";
}

TEST_F(GraphicsCapsGLESTest, MakersAndTheirWorkarounds)
{
    RecordingGLES::SetString(GL_RENDERER, "Adreno (TM) 330");
    InitAt(kGLContextLevelES30);
    EXPECT_TRUE(Caps().gl.isAdreno);
    EXPECT_TRUE(Caps().gl.adrenoWorkarounds);
    // Set although the renderer string names an Adreno, so the maker flags do not exclude one
    // another and code must not treat them as alternatives.
    EXPECT_TRUE(Caps().gl.isPowerVR) << "forced on this platform";
    EXPECT_TRUE(Caps().gl.isPowerVROrMali);
    EXPECT_FALSE(Caps().gl.useNaturalBufferTarget);

    // Gives the second half a fresh caps record, so the Adreno flags cannot carry over. The
    // recorder's strings are separate and stay until they are set again.
    ReleaseGraphicsCaps();
    RecordingGLES::SetString(GL_RENDERER, "Mali-T880");
    // Renderer and vendor name different makers on purpose: the Vivante flag can only have come
    // from the vendor string, so one Init exercises both.
    RecordingGLES::SetString(GL_VENDOR, "Vivante Corporation");
    InitAt(kGLContextLevelES30);
    EXPECT_TRUE(Caps().gl.useNaturalBufferTarget);
    EXPECT_TRUE(Caps().gl.isVivante);
    EXPECT_FALSE(Caps().has2DArrayTextures);
    EXPECT_EQ(Caps().gl.drawFramebufferTarget, GL_DRAW_FRAMEBUFFER);
    // The enum translation follows the caps: once 2D arrays are withdrawn, dimension 5 maps to the
    // unsupported marker instead of a GL target.
    EXPECT_EQ(wrapper.translate.TextureTarget(5), kGLUnsupportedEnum) << "no 2D arrays: no target";
}

TEST_F(GraphicsCapsGLESTest, LegacyGPUsAreKnownAtES2Only)
{
    RecordingGLES::SetString(GL_RENDERER, "PowerVR SGX 543");
    InitAt(kGLContextLevelES20, 2, 0);
    EXPECT_TRUE(Caps().gl.isLegacyGPU);
    // Only the caps are dropped; the recorder still answers with the SGX renderer, so the level is
    // the one thing that differs in the second Init.
    ReleaseGraphicsCaps();
    InitAt(kGLContextLevelES30);
    EXPECT_FALSE(Caps().gl.isLegacyGPU);
}

// One number given as the answer to three limit queries, and what each limit becomes after
// clamping.
struct LimitCase
{
    int reported;
    int expectedMRTs, expectedAttributes, expectedUnits;
};

class CapsLimitTest : public RecordedGLTest, public ::testing::WithParamInterface<LimitCase>
{
};

TEST_P(CapsLimitTest, Clamps)
{
    const LimitCase& c = GetParam();
    RecordingGLES::SetInteger(GL_MAJOR_VERSION, 3);
    // Scripts the limits and calls Init by hand, because InitAt would overwrite them with its own
    // 4, 16 and 32.
    RecordingGLES::SetInteger(GL_MAX_COLOR_ATTACHMENTS, c.reported);
    RecordingGLES::SetInteger(GL_MAX_VERTEX_ATTRIBS, c.reported);
    RecordingGLES::SetInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, c.reported);
    LogCapture quiet;
    uint32_t level = kGLContextLevelES30;
    wrapper.Init(level);
    EXPECT_EQ(Caps().maxMRTs, c.expectedMRTs);
    EXPECT_EQ(Caps().gl.maxVertexAttribs, c.expectedAttributes);
    EXPECT_EQ(Caps().maxTextureUnits, c.expectedUnits);
}

// Colour targets are held to 1..8, attributes to at most 15 and texture units to at most 32. A
// reported 16 therefore becomes 8, 15 and 16, and a reported 0 still leaves one colour target.
INSTANTIATE_TEST_SUITE_P(Limits, CapsLimitTest,
                         ::testing::Values(LimitCase{0, 1, 0, 0}, LimitCase{4, 4, 4, 4}, LimitCase{16, 8, 15, 16},
                                           LimitCase{64, 8, 15, 32}));

TEST_F(GraphicsCapsGLESTest, ACapabilityWithoutItsEntryIsCleared)
{
    // The version alone promises both features at ES 3.1; the resolver then fails to supply one
    // entry point for each.
    RecordingGLES::SetMissing("glBindVertexArray");
    RecordingGLES::SetMissing("glDrawElementsInstanced");
    RecordingGLES::SetInteger(GL_MAJOR_VERSION, 3);
    RecordingGLES::SetInteger(GL_MINOR_VERSION, 1);
    LogCapture log;
    uint32_t level = kGLContextLevelES31;
    // InitAt will not do here: its own LogCapture would take over as the current one, and the
    // messages checked below would never reach this log.
    wrapper.Init(level);
    EXPECT_FALSE(Caps().gl.hasVertexArrayObjects);
    EXPECT_FALSE(Caps().hasInstancing);
    EXPECT_NE(std::find(log.messages.begin(), log.messages.end(),
                        "GLES: vertex arrays is reported but its entry point is missing; disabled"),
              log.messages.end());
    EXPECT_NE(std::find(log.messages.begin(), log.messages.end(),
                        "GLES: instancing is reported but its entry point is missing; disabled"),
              log.messages.end());
    EXPECT_TRUE(Caps().hasComputeShaders) << "a capability whose entries exist stays";
}

// CPU-skinned buffers take mode 2 only where a whole buffer can be mapped by range.
TEST_F(GraphicsCapsGLESTest, StreamedSkinnedBuffersFollowRangedMapping)
{
    // The caps are not released between these steps, so each Init must overwrite the previous
    // answer: the true from ES30 has to become false at ES20.
    InitAt(kGLContextLevelES30);
    EXPECT_TRUE(Caps().streamSkinnedBuffers);
    InitAt(kGLContextLevelES20, 2, 0);
    EXPECT_FALSE(Caps().streamSkinnedBuffers);
    RecordingGLES::SetExtensions("GL_EXT_map_buffer_range");
    InitAt(kGLContextLevelES20, 2, 0);
    EXPECT_TRUE(Caps().streamSkinnedBuffers);
    // The extension is still listed and ES 3 has the mapping in core, so the missing flush entry
    // is the only thing that can turn it off.
    RecordingGLES::SetMissing("glFlushMappedBufferRange");
    LogCapture quiet;
    InitAt(kGLContextLevelES30);
    EXPECT_FALSE(Caps().gl.hasMapBufferRange);
    EXPECT_FALSE(Caps().streamSkinnedBuffers) << "cleared with the mapping it needs";
}

TEST_F(GraphicsCapsGLESTest, TheConsoleGetsTheStringsAndExtensions)
{
    RecordingGLES::SetString(GL_RENDERER, "R1");
    RecordingGLES::SetString(GL_VENDOR, "V1");
    RecordingGLES::SetString(GL_VERSION, "OpenGL ES 3.0 D1");
    // The doubled and trailing spaces check the splitting: the expected output has no blank lines
    // between or after the names.
    RecordingGLES::SetExtensions("GL_A  GL_B ");
    RecordingGLES::SetInteger(GL_MAJOR_VERSION, 3);
    {
        // The extension list only when asked for, one name a line.
        ScopedCapsArguments listed({"-log-gl-extensions"});
        LogCapture log;
        uint32_t level = kGLContextLevelES30;
        wrapper.Init(level);
        // One search for the whole block also pins the order of the lines and that nothing is
        // printed between them.
        EXPECT_NE(log.console.find("Renderer: R1\nVendor:   V1\nVersion:  OpenGL ES 3.0 D1\nGLES:     3\nGL_A\nGL_B\n"),
                  std::string::npos)
            << log.console;
    }
    ReleaseGraphicsCaps();
    {
        // The argument scope has ended, so the level line is still printed but the names are not.
        LogCapture log;
        uint32_t level = kGLContextLevelES30;
        wrapper.Init(level);
        EXPECT_NE(log.console.find("GLES:     3\n"), std::string::npos) << log.console;
        EXPECT_EQ(log.console.find("GL_A"), std::string::npos) << log.console;
    }
    ReleaseGraphicsCaps();
    RecordingGLES::SetExtensions("");
    LogCapture log;
    uint32_t level = kGLContextLevelES30;
    wrapper.Init(level);
    EXPECT_NE(log.console.find("GLES:     3\nglGetString(GL_EXTENSIONS) - failure\n"), std::string::npos) << log.console;
}

// ES 3 compares depth while sampling without any extension; ES 2 only with its extension,
// which counts even in clamped mode.
TEST_F(GraphicsCapsGLESTest, ShadowSamplersAreCoreFromES3AndAnExtensionOnES2)
{
    InitAt(kGLContextLevelES30);
    EXPECT_TRUE(Caps().hasShadowSamplers);
    EXPECT_TRUE(Caps().hasNativeShadowMaps);
    EXPECT_TRUE(Caps().supportsRenderTextureFormat[3]) << "shadow maps can be rendered";
    ReleaseGraphicsCaps();
    InitAt(kGLContextLevelES20);
    EXPECT_FALSE(Caps().hasShadowSamplers);
    EXPECT_FALSE(Caps().hasNativeShadowMaps);
    EXPECT_FALSE(Caps().supportsRenderTextureFormat[3]);
    ReleaseGraphicsCaps();
    RecordingGLES::SetExtensions("GL_EXT_shadow_samplers");
    // Switched on only now, so the two Inits above run unclamped and this one shows the extension
    // surviving the clamp.
    SwitchScope clamped({"-force-clamped"});
    InitAt(kGLContextLevelES20);
    EXPECT_TRUE(Caps().hasShadowSamplers);
    EXPECT_TRUE(Caps().hasNativeShadowMaps);
    EXPECT_TRUE(Caps().hasNativeShadowMapsCopy);
}

// Deferred shading needs ES 3 and four colour targets; the light pre-pass is offered at every level.
TEST_F(GraphicsCapsGLESTest, DeferredShadingFromES3WithFourColourTargets)
{
    struct Case
    {
        uint32_t level;
        int attachments;
        bool deferred;
    };
    RecordingGLES::SetInteger(GL_MAJOR_VERSION, 3);
    // The first case offers eight targets at ES20 and is still refused, so the level counts by
    // itself; the last two sit on either side of the four-target limit.
    for (const Case& c : {Case{kGLContextLevelES20, 8, false}, Case{kGLContextLevelES30, 8, true},
                          Case{kGLContextLevelES30, 4, true}, Case{kGLContextLevelES30, 3, false}})
    {
        RecordingGLES::SetInteger(GL_MAX_COLOR_ATTACHMENTS, c.attachments);
        uint32_t level = c.level;
        {
            LogCapture quiet;
            // Called directly because InitAt would script four attachments and hide the count
            // under test.
            wrapper.Init(level);
        }
        EXPECT_EQ(Caps().hasDeferredRenderLoop, c.deferred) << c.level << " with " << c.attachments;
        EXPECT_EQ(Caps().hasDeferredPasses, c.deferred) << "deferred passes are kept with the path";
        EXPECT_TRUE(Caps().hasPrePassRenderLoop) << "the light pre-pass at every level";
        ReleaseGraphicsCaps();
    }
}

// Cube faces are framebuffer attachments at every level: point-light shadows and cube
// captures have targets.
TEST_F(GraphicsCapsGLESTest, CubeRenderTargetsAtEveryLevel)
{
    for (uint32_t level : {kGLContextLevelES20, kGLContextLevelES30, kGLContextLevelES31})
    {
        InitAt(level);
        EXPECT_TRUE(Caps().hasRenderToCubemap) << level;
        ReleaseGraphicsCaps();
    }
}

TEST_F(GraphicsCapsGLESTest, ContextLevelLabels)
{
    // The leading space is part of the label, so it can be appended straight to other text.
    EXPECT_STREQ(GetGLContextLevelLabel(kGLContextLevelES30, false), " <OpenGL ES 3.0>");
    EXPECT_STREQ(GetGLContextLevelLabel(kGLContextLevelGL45, true), " <OpenGL 4.5 (no extensions)>");
    // With no known version the "(no extensions)" note is dropped as well, even though the flag is
    // true.
    EXPECT_STREQ(GetGLContextLevelLabel(kGLContextLevelNone, true), " <OpenGL>");
    EXPECT_STREQ(GetGLContextLevelLabel(99, false), " <OpenGL>");
}

// Mesa's software rasteriser at level 2.
TEST(GraphicsCapsGLESMesa, LlvmpipeAtES30)
{
    // Skips instead of failing, so machines that cannot create a surfaceless context still pass
    // the suite.
    if (RealContext() == nullptr)
        GTEST_SKIP() << "no EGL context on this machine";
    ReleaseGraphicsCaps();
    GLWrapperGLES wrapper;
    uint32_t level = kGLContextLevelES30;
    {
        LogCapture quiet;
        wrapper.Init(level);
    }
    const GraphicsCaps& caps = GetGraphicsCaps();
    EXPECT_EQ(caps.gl.majorVersion, 3);
    // The reported version stays 3.2 while the level stays at the requested ES30; the two are kept
    // separately.
    EXPECT_EQ(caps.gl.minorVersion, 2);
    EXPECT_EQ(level, (uint32_t)kGLContextLevelES30);
    EXPECT_EQ(caps.gl.contextLevel, 2);
    EXPECT_EQ(caps.shaderLevel, 40);
    ASSERT_EQ(caps.gl.supportedProgramTypeCount, 1);
    EXPECT_EQ(caps.gl.supportedProgramTypes[0], 4);
    // The same ceiling as in CapsLimitTest: ES 3 guarantees at least 16 attributes, and 15 are
    // used.
    EXPECT_EQ(caps.gl.maxVertexAttribs, 15);
    EXPECT_EQ(caps.maxTextureUnits, 32);
    EXPECT_EQ(caps.gl.maxUniformBufferBindings, 64);
    EXPECT_EQ(caps.maxMRTs, 8);
    EXPECT_EQ(caps.gl.maxSamples, 4);
    EXPECT_EQ(caps.gl.textureSwizzleMode, 2);
    EXPECT_TRUE(caps.gl.hasTextureStorage);
    EXPECT_TRUE(caps.hasInstancing);
    EXPECT_TRUE(caps.gl.hasSRGBDecode);
    EXPECT_TRUE(caps.gl.hasInvalidateFramebuffer);
    EXPECT_TRUE(caps.gl.hasFenceSync);
    EXPECT_TRUE(caps.gl.hasCopyImage);
    EXPECT_TRUE(caps.gl.hasGeometryShaders);
    EXPECT_TRUE(caps.gl.isPowerVROrMali);
    // Compute is core only from ES 3.1, so at this level it stays off although the driver reports
    // 3.2.
    EXPECT_FALSE(caps.hasComputeShaders);
    EXPECT_FALSE(caps.gl.hasVertexArrayObjects);
    EXPECT_FALSE(caps.gl.hasTextureBuffer);
    EXPECT_FALSE(caps.hasMultisampledRenderToTexture);
    EXPECT_TRUE(caps.hasShadowSamplers) << "depth comparison is core in ES 3";
    EXPECT_TRUE(caps.hasNativeShadowMaps);
    EXPECT_TRUE(caps.hasRenderToCubemap);
    EXPECT_TRUE(caps.hasDeferredRenderLoop) << "eight colour targets";
    EXPECT_TRUE(caps.supportsTextureFormat[10]) << "S3TC";
    EXPECT_TRUE(caps.supportsTextureFormat[26]) << "RGTC";
    EXPECT_TRUE(caps.supportsTextureFormat[48]) << "ASTC";
    EXPECT_TRUE(caps.supportsTextureFormat[41]) << "ETC2";
    EXPECT_TRUE(caps.supportsTextureFormat[34]) << "ETC2 or ETC1";
    EXPECT_FALSE(caps.supportsTextureFormat[30]) << "PVRTC";
    EXPECT_FALSE(caps.supportsTextureFormat[35]) << "ATC";
    // ES drivers expose BPTC under an EXT name, which the rule does not match.
    EXPECT_FALSE(caps.supportsTextureFormat[24]) << "BPTC: the rule asks for the ARB name";
    EXPECT_TRUE(wrapper.HasExtension("GL_OES_compressed_ETC1_RGB8_texture"));
    EXPECT_TRUE(wrapper.CheckErrors(nullptr, "", 0));
    // Last use of the record that caps refers to; the reference must not be read after this.
    ReleaseGraphicsCaps();
    // The wrapper is a local, so no global pointer to it may remain once the test returns.
    SetActiveGLWrapper(nullptr);
}

}  // namespace graphics_caps_gles_tests
