// The threading switches, the threading decision, device creation and its start-up
// sequence, the frame-end hook and shut-down.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Platform/Host/HostShell.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/GfxDevice/Creation/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/Tests/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/threaded/ThreadedVertexDeclarationCache.h"
#include "Runtime/Mesh/Base/DynamicVBO.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"

namespace gfx_device_creation_tests
{

// [SECTION] Threading switches
namespace
{
    struct SwitchCase
    {
        const char* name;
        std::vector<const char*> switches;
        int32_t expectedMode;
        std::vector<std::string> consumed;
    };

    class GfxThreadingSwitchTest : public ::testing::TestWithParam<SwitchCase>
    {
    protected:
        void TearDown() override { g_ForceGfxMode = kGfxForceNone; }
    };
}

TEST_P(GfxThreadingSwitchTest, FirstSwitchInTestOrderWinsAndIsConsumed)
{
    const SwitchCase& c = GetParam();
    g_ForceGfxMode = kGfxForceNone;
    gfxtest::CommandLineScope commandLine(c.switches);
    ParseGfxThreadingSwitches();
    EXPECT_EQ(g_ForceGfxMode, c.expectedMode);
    std::vector<std::string> consumed;
    for (int i = 0; i < g_ConsumedGfxSwitches.count; ++i)
        consumed.push_back(g_ConsumedGfxSwitches.names[i]);
    EXPECT_EQ(consumed, c.consumed);
}

INSTANTIATE_TEST_SUITE_P(
    Switches, GfxThreadingSwitchTest,
    ::testing::Values(
        SwitchCase{"None", {}, kGfxForceNone, {}},
        SwitchCase{"Direct", {"-force-gfx-direct"}, kGfxForceDirect, {"-force-gfx-direct"}},
        SwitchCase{"SingleThreaded", {"-force-gfx-st"}, kGfxForceSingleThreaded, {"-force-gfx-st"}},
        SwitchCase{"MultiThreaded", {"-force-gfx-mt"}, kGfxForceThreaded, {"-force-gfx-mt"}},
        SwitchCase{"CaseIgnored", {"-FORCE-GFX-MT"}, kGfxForceThreaded, {"-force-gfx-mt"}},
        // Tested in the order direct, st, mt, whatever their order on the line.
        SwitchCase{"DirectBeatsTheOthers", {"-force-gfx-mt", "-force-gfx-st", "-force-gfx-direct"}, kGfxForceDirect,
                   {"-force-gfx-direct"}},
        SwitchCase{"SingleBeatsMulti", {"-force-gfx-mt", "-force-gfx-st"}, kGfxForceSingleThreaded, {"-force-gfx-st"}},
        SwitchCase{"OtherSwitchesIgnored", {"-force-gfx-jobs", "native", "-batchmode"}, kGfxForceNone, {}}),
    [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

TEST(GfxThreadingSwitches, NoSwitchKeepsTheForceModeAndClearsTheConsumedList)
{
    {
        gfxtest::CommandLineScope commandLine({"-force-gfx-st"});
        ParseGfxThreadingSwitches();
    }
    g_ForceGfxMode = kGfxForceThreaded;
    gfxtest::CommandLineScope commandLine({});
    ParseGfxThreadingSwitches();
    EXPECT_EQ(g_ForceGfxMode, kGfxForceThreaded);
    EXPECT_EQ(g_ConsumedGfxSwitches.count, 0);
    g_ForceGfxMode = kGfxForceNone;
}

// [SECTION] Threading decision
namespace
{
    struct DecisionCase
    {
        const char* name;
        int cores;
        std::vector<const char*> switches;  // parsed as at process start
        int32_t api;
        bool threaded;
        uint32_t flags;
        bool usesClient;
        int32_t mode;
        int32_t kind;
    };

    class GfxThreadingDecisionTest : public ::testing::TestWithParam<DecisionCase>
    {
    protected:
        void TearDown() override
        {
            ResetGfxDeviceCreationSeam();
            g_ForceGfxMode = kGfxForceNone;
        }
    };
}

TEST_P(GfxThreadingDecisionTest, DecidesFromCoresSwitchesAndTheRun)
{
    const DecisionCase& c = GetParam();
    gfxtest::CommandLineScope commandLine(c.switches);
    g_ForceGfxMode = kGfxForceNone;
    ParseGfxThreadingSwitches();
    GfxDeviceCreationSeam seam;
    seam.processorCount = c.cores;
    seam.renderingAPI = c.api;
    SetGfxDeviceCreationSeam(seam);

    const GfxDeviceCreationDecision decision = DecideGfxDeviceCreation();
    EXPECT_EQ(decision.threaded, c.threaded);
    EXPECT_EQ(decision.creationFlags, c.flags);
    EXPECT_EQ(decision.usesClient, c.usesClient);
    EXPECT_EQ(decision.threadingMode, c.mode);
    EXPECT_EQ(decision.rendererKind, c.kind);
    EXPECT_EQ(decision.commandStreamSize, 0x800000u);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, GfxThreadingDecisionTest,
    ::testing::Values(
        DecisionCase{"OneCore", 1, {}, kRenderingAPIMetal, false, 0x00, true, 2, 16},
        DecisionCase{"FourCores", 4, {}, kRenderingAPIMetal, true, 0x01, true, 1, 16},
        DecisionCase{"FourCoresSingleThreaded", 4, {"-force-gfx-st"}, kRenderingAPIMetal, false, 0x00, true, 2, 16},
        DecisionCase{"OneCoreMultiThreaded", 1, {"-force-gfx-mt"}, kRenderingAPIMetal, true, 0x01, true, 1, 16},
        // Direct wins over st and keeps the threaded bit, which matters only behind a client.
        DecisionCase{"DirectAndSingle", 4, {"-force-gfx-direct", "-force-gfx-st"}, kRenderingAPIMetal, true, 0x05,
                     false, 0, 16},
        DecisionCase{"BatchMode", 4, {"-batchmode"}, kRenderingAPIMetal, false, 0x00, true, 2, 16},
        DecisionCase{"AutomatedRun", 4, {"-automated"}, kRenderingAPIMetal, false, 0x00, true, 2, 16},
        DecisionCase{"OpenGLES3MultiThreaded", 4, {"-force-gfx-mt"}, kRenderingAPIOpenGLES3, true, 0x05, false, 0, 11},
        DecisionCase{"OpenGLES2", 4, {}, kRenderingAPIOpenGLES2, true, 0x05, false, 0, 8},
        DecisionCase{"UnknownAPI", 4, {}, 5, true, 0x05, false, 0, 4}),
    [](const ::testing::TestParamInfo<DecisionCase>& info) { return std::string(info.param.name); });

TEST(GfxThreadingDecision, SeamScriptsTheInteractiveFlagAndStreamSize)
{
    gfxtest::CommandLineScope commandLine({});
    g_ForceGfxMode = kGfxForceNone;
    GfxDeviceCreationSeam seam;
    seam.processorCount = 4;
    seam.renderingAPI = kRenderingAPIMetal;
    seam.interactive = 0;
    seam.commandStreamSize = 4096;
    SetGfxDeviceCreationSeam(seam);
    const GfxDeviceCreationDecision decision = DecideGfxDeviceCreation();
    EXPECT_FALSE(decision.threaded);
    EXPECT_EQ(decision.commandStreamSize, 4096u);
    ResetGfxDeviceCreationSeam();
}

TEST(GfxThreadingDecision, OnlyTheFixedKindsMayGoBehindTheClient)
{
    const int threadable[] = {1, 2, 12, 13, 14, 16, 20, 21, 22};
    for (int kind = -1; kind <= 40; ++kind)
    {
        bool expected = false;
        for (int t : threadable)
            expected = expected || t == kind;
        EXPECT_EQ(IsRendererKindThreadable(kind), expected) << kind;
    }
}

// [SECTION] Creation
namespace
{
    // The seam's real device: a recording device that counts its destruction.
    struct CountedRecordingDevice : RecordingGfxDevice
    {
        ~CountedRecordingDevice() override { ++s_Destroyed; }
        static inline int s_Destroyed = 0;
    };
    CountedRecordingDevice* s_Made = nullptr;
    int s_RequestedKind = 0;

    GfxDevice* MakeRecordingDevice(int32_t kind)
    {
        s_RequestedKind = kind;
        s_Made = MORVA_NEW(CountedRecordingDevice, kMemGfxDevice)();
        return s_Made;
    }

    int s_CapsComputed = 0;
    int s_BeforeCreated = 0;
    void CountCapsComputed() { ++s_CapsComputed; }
    void CountBeforeCreated() { ++s_BeforeCreated; }

    class GfxDeviceStartupTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_FALSE(IsGraphicsDeviceCreated());
            m_SavedSlots = GetPlayerLoopSlots();
            s_Made = nullptr;
            s_RequestedKind = 0;
            s_CapsComputed = 0;
            s_BeforeCreated = 0;
            CountedRecordingDevice::s_Destroyed = 0;
            GetEngineCallbacks().graphicsCapsComputed.Register(CountCapsComputed);
            GetEngineCallbacks().beforeGraphicsDeviceCreated.Register(CountBeforeCreated);
            HostResetRecord();
            g_ForceGfxMode = kGfxForceNone;

            GfxDeviceCreationSeam seam;
            seam.renderingAPI = kRenderingAPIMetal;
            seam.processorCount = 4;
            seam.createRealDevice = &MakeRecordingDevice;
            SetGfxDeviceCreationSeam(seam);
        }
        void TearDown() override
        {
            DestroyGfxDevice();
            ResetGfxDeviceCreationSeam();
            GetEngineCallbacks().graphicsCapsComputed.Unregister(CountCapsComputed);
            GetEngineCallbacks().beforeGraphicsDeviceCreated.Unregister(CountBeforeCreated);
            GetPlayerLoopSlots() = m_SavedSlots;
            HostResetRecord();
        }

        PlayerLoopFunction FrameEndSlot() const
        {
            return GetPlayerLoopSlots().slots[kGfxDeviceFrameEndPlayerLoopSlot];
        }

        PlayerLoopSlots m_SavedSlots;
    };
}

TEST_F(GfxDeviceStartupTest, InitializeMakesTheDeviceCurrentAndRegistersAroundIt)
{
    GfxDevice* device = InitializeGfxDevice(0);
    ASSERT_NE(device, nullptr);
    EXPECT_NE(device, s_Made) << "a Metal device sits behind the client";
    EXPECT_EQ(s_RequestedKind, kGfxRendererMetal);
    ASSERT_TRUE(IsGraphicsDeviceCreated());
    EXPECT_EQ(&GetGraphicsDevice(), device);
    EXPECT_EQ(&GetRealGraphicsDevice(), s_Made);
    EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingModeThreaded);
    EXPECT_EQ(s_BeforeCreated, 1);
    EXPECT_EQ(s_CapsComputed, 1);
    EXPECT_EQ(HostGetCallCount("HostNotifyGfxInited"), 1);
    EXPECT_EQ(FrameEndSlot(), &GfxDeviceFrameEndHook);
}

TEST_F(GfxDeviceStartupTest, InitializeBindsTheBackBufferAndMakesTheTextureIdMap)
{
    ASSERT_EQ(g_TextureIdMap, nullptr);
    ASSERT_NE(InitializeGfxDevice(0), nullptr);
    GetGraphicsDevice().Finish();  // the render thread has bound it
    const std::vector<std::string> log = s_Made->GetLog();
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "SetRenderTargetsImpl({1 colors: backBufferColor, depth backBufferDepth, mip 0, face -1, slice 0, "
                        "flags 0})"),
              log.end());
    EXPECT_EQ(s_Made->GetActiveCubeFace(), -1);
    EXPECT_EQ(s_Made->GetActiveMipLevel(), 0);
    ASSERT_NE(g_TextureIdMap, nullptr);
    const TextureID texture = s_Made->CreateTextureID();
    int object = 0;
    s_Made->RegisterNativeTexture(texture, (intptr_t)&object, 2);
    EXPECT_EQ(TextureIdMap::Find(texture), &object);

    AcquireSharedVertexDeclarationCache();
    DestroyGfxDevice();
    EXPECT_EQ(g_TextureIdMap, nullptr);
    EXPECT_EQ(GetSharedVertexDeclarationCache(), nullptr) << "the declaration caches shut down with the device";
}

namespace
{
    GfxDevice* MakeNullDevice(int32_t)
    {
        return MORVA_NEW(GfxDeviceNull, kMemGfxDevice)();
    }
}

TEST_F(GfxDeviceStartupTest, TheNullDeviceIsBoundToItsBackBufferAtStart)
{
    GfxDeviceCreationSeam seam;
    seam.renderingAPI = kRenderingAPIOpenGLES3;
    seam.createRealDevice = &MakeNullDevice;
    SetGfxDeviceCreationSeam(seam);
    GfxDeviceNull* device = dynamic_cast<GfxDeviceNull*>(InitializeGfxDevice(0));
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetSetRenderTargetsCount(), 1);
    EXPECT_EQ(device->GetActiveRenderColorSurface(0), device->GetBackBufferColorSurface());
    EXPECT_EQ(device->GetActiveRenderDepthSurface(), device->GetBackBufferDepthSurface());
    EXPECT_TRUE(device->IsActiveRenderTargetBackBuffer());
}

TEST_F(GfxDeviceStartupTest, FrameEndHookRunsOnlyOnADeviceThatLeavesItToTheLoop)
{
    g_ForceGfxMode = kGfxForceDirect;  // the device itself answers the hook
    ASSERT_NE(InitializeGfxDevice(0), nullptr);
    s_Made->SetShouldProcessFrameEnd(false);
    s_Made->ClearLog();
    const uint32_t next = DynamicVBO::AdvanceMainThreadFrame() + 1;
    FrameEndSlot()();
    const std::vector<std::string> expected = {
        "ShouldProcessFrameEnd()",
        "SyncPendingJobFences()",
        "SetDynamicVBOFrame(" + std::to_string(next) + ")",
        "CreateDynamicVBO() -> vbo#1",
    };
    EXPECT_EQ(s_Made->GetLog(), expected);

    s_Made->SetShouldProcessFrameEnd(true);
    s_Made->ClearLog();
    FrameEndSlot()();
    EXPECT_EQ(s_Made->GetLog(), std::vector<std::string>{"ShouldProcessFrameEnd()"});
}

TEST_F(GfxDeviceStartupTest, DestroyDestroysOnceAndClearsPointerAndSlot)
{
    ASSERT_NE(InitializeGfxDevice(0), nullptr);
    DestroyGfxDevice();
    EXPECT_EQ(CountedRecordingDevice::s_Destroyed, 1);
    EXPECT_FALSE(IsGraphicsDeviceCreated());
    EXPECT_EQ(FrameEndSlot(), nullptr);
    DestroyGfxDevice();
    EXPECT_EQ(CountedRecordingDevice::s_Destroyed, 1);
    GfxDeviceFrameEndHook();  // without a device: nothing
}

TEST_F(GfxDeviceStartupTest, FailedCreationRegistersNothing)
{
    GfxDeviceCreationSeam seam;
    seam.renderingAPI = 5;  // no such API: kind 4, which has no factory
    SetGfxDeviceCreationSeam(seam);
    EXPECT_EQ(InitializeGfxDevice(0), nullptr);
    EXPECT_FALSE(IsGraphicsDeviceCreated());
    EXPECT_EQ(FrameEndSlot(), nullptr);
    EXPECT_EQ(s_CapsComputed, 0);
    EXPECT_EQ(HostGetCallCount("HostNotifyGfxInited"), 0);
}

TEST_F(GfxDeviceStartupTest, SecondaryDeviceOnlyFinishesTheCapabilities)
{
    GfxDevice* device = InitializeGfxDevice(kGfxCreateSecondary);
    ASSERT_NE(device, nullptr);
    EXPECT_FALSE(IsGraphicsDeviceCreated());
    EXPECT_EQ(FrameEndSlot(), nullptr);
    EXPECT_EQ(s_BeforeCreated, 0);
    EXPECT_EQ(s_CapsComputed, 1);
    EXPECT_EQ(HostGetCallCount("HostNotifyGfxInited"), 1);
    EXPECT_EQ(g_TextureIdMap, nullptr);
    EXPECT_EQ(s_Made->CountCalls("SetRenderTargetsImpl"), 0);
    MORVA_DELETE(device, kMemGfxDevice);
}

TEST_F(GfxDeviceStartupTest, ASecondStartKeepsTheDevice)
{
    GfxDevice* first = InitializeGfxDevice(0);
    ASSERT_NE(first, nullptr);
    threads_test::LogCapture log;
    EXPECT_EQ(InitializeGfxDevice(0), first);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"InitializeGfxDevice: a graphics device exists already"});
    EXPECT_EQ(CountedRecordingDevice::s_Destroyed, 0);
    EXPECT_EQ(s_CapsComputed, 1);
}

TEST_F(GfxDeviceStartupTest, GraphicsJobsSwitchIsAppliedFirst)
{
    gfxtest::PlayerSettingsScope settings;
    settings.Get().graphicsJobs = false;
    settings.Get().graphicsJobMode = 0;
    gfxtest::CommandLineScope commandLine({"-force-gfx-jobs", "legacy"});
    ASSERT_NE(InitializeGfxDevice(0), nullptr);
    EXPECT_TRUE(settings.Get().graphicsJobs);
    EXPECT_EQ(settings.Get().graphicsJobMode, 1);
}

TEST_F(GfxDeviceStartupTest, RefusedCreationGivesNoDevice)
{
    SetGfxDeviceCreationRefused(true);
    EXPECT_EQ(InitializeGfxDevice(0), nullptr);
    EXPECT_EQ(s_Made, nullptr);
    SetGfxDeviceCreationRefused(false);
    EXPECT_NE(InitializeGfxDevice(0), nullptr);
}

namespace
{
    struct FactoryCase
    {
        int32_t kind;
        bool makesDevice;
    };
    class RealDeviceFactoryTest : public ::testing::TestWithParam<FactoryCase>
    {
    };
}

// The OpenGL ES kinds make the GLES device (on its own context); the others have no back end here.
TEST_P(RealDeviceFactoryTest, KindsAndTheirBackEnds)
{
    const FactoryCase& c = GetParam();
    // The shell chose OpenGL ES 3: kind 11 runs at ES 3.0.
    const int32_t savedAPI = GetSelectedRenderingAPI();
    SetSelectedRenderingAPI(kRenderingAPIOpenGLES3);
    GfxDevice* device = CreateRealGfxDevice(c.kind);
    SetSelectedRenderingAPI(savedAPI);
    EXPECT_EQ(device != nullptr, c.makesDevice);
    if (device != nullptr)
    {
        EXPECT_NE(dynamic_cast<GfxDeviceGLES*>(device), nullptr);
        EXPECT_EQ(device->GetRendererCode(), c.kind);
        MORVA_DELETE(device, kMemGfxDevice);
        ReleaseGraphicsCaps();
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, RealDeviceFactoryTest,
                         ::testing::Values(FactoryCase{8, true}, FactoryCase{11, true}, FactoryCase{16, false},
                                           FactoryCase{4, false}, FactoryCase{99, false}));

TEST(GfxDeviceCreation, SelectedRenderingAPIIsStored)
{
    const int32_t previous = GetSelectedRenderingAPI();
    SetSelectedRenderingAPI(kRenderingAPIMetal);
    EXPECT_EQ(GetSelectedRenderingAPI(), kRenderingAPIMetal);
    SetSelectedRenderingAPI(previous);
}

}  // namespace gfx_device_creation_tests
