// The shell's engine-facing helpers on the real engine: the settings readers with and
// without their managers, the display link's rate, the surface hand-overs and the screen
// record, the texts.
#include <gtest/gtest.h>

#include <math.h>

#include "Classes/ShellEngine/ShellEngineHelpers.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Managers/PlayerFrameFlags.h"
#include "Runtime/Core/Managers/PlayerSettings.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/GfxDevice/Creation/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Platform/Metal/MetalStandIn.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Renderers/QualitySettings.h"
#include "Runtime/Objects/Player/PlayerEntryPoints.h"

namespace shell_engine_helpers_tests
{

namespace
{
    // Installs a fresh manager of class T in slot for one test, then puts the previous back.
    template<class T>
    class ScopedManager
    {
    public:
        // The order matters here: the slot's current manager is looked up before anything is
        // installed. It may be null, and the destructor then puts null back, so the slot ends as
        // it was found.
        explicit ScopedManager(int slot)
            : m_Slot(slot), m_Previous(GetGameManagerIfExists(slot)),
              m_Manager(static_cast<T*>(Object::CreateInstanceOfType(::TypeOf<T>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault)))
        {
            // Reset and the awake call run before the manager goes into the slot, so a lookup
            // through the slot does not find one that is only half set up.
            m_Manager->Reset();
            m_Manager->AwakeAfterLoad(4);
            SetGameManager(slot, m_Manager);
        }
        ~ScopedManager()
        {
            // The slot is switched back before the object is destroyed; the other way round it
            // would point at a dead manager for a moment.
            SetGameManager(m_Slot, m_Previous);
            DestroyObjectImmediate(m_Manager, true);
        }
        T* operator->() { return m_Manager; }

    private:
        // Initialisers run in the order of these declarations, not in the order the constructor
        // lists them. Keep m_Previous ahead of m_Manager.
        int m_Slot;
        GameManager* m_Previous;
        T* m_Manager;
    };
}

// [SECTION] Settings readers
TEST(ShellEngineHelpers, WithoutSettingsTheReadersGiveTheDefaults)
{
    // The defaults only show while the slot is empty, so a manager left behind by another test
    // stops this one here instead of giving confusing values below.
    ASSERT_EQ(GetGameManagerIfExists(kPlayerSettingsSlot), nullptr);
    EXPECT_FALSE(PlayerSettingUseOSAutorotation());
    EXPECT_EQ(PlayerSettingAccelerometerFrequency(), 0);
    EXPECT_EQ(PlayerSettingAppInBackgroundBehavior(), 0);
    EXPECT_FALSE(PlayerSettingDisableDepthAndStencil());
    EXPECT_FALSE(IsLinearColorSpace());
    // Without a quality manager the caller's default is used, but it is still limited to 0 to 4: 8
    // comes back as 4 and -3 as 0, while 2 and 4 pass unchanged.
    const struct { int32_t given; int32_t expected; } defaults[] = {{2, 2}, {8, 4}, {-3, 0}, {4, 4}};
    for (const auto& c : defaults)
        EXPECT_EQ(QualityAntiAliasingSamples(c.given), c.expected) << "default " << c.given;
}

TEST(ShellEngineHelpers, TheReadersFollowThePlayerAndQualitySettings)
{
    ScopedManager<PlayerSettings> player(kPlayerSettingsSlot);
    player->useOSAutorotation = true;
    player->accelerometerFrequency = 60;
    // A negative value differs from the 0 given without settings, and shows that the reader passes
    // the sign through.
    player->iosAppInBackgroundBehavior = -1;
    player->disableDepthAndStencilBuffers = true;
    EXPECT_TRUE(PlayerSettingUseOSAutorotation());
    EXPECT_EQ(PlayerSettingAccelerometerFrequency(), 60);
    EXPECT_EQ(PlayerSettingAppInBackgroundBehavior(), -1);
    EXPECT_TRUE(PlayerSettingDisableDepthAndStencil());

    ScopedManager<QualitySettings> quality(kQualitySettingsSlot);
    const struct { int level; int32_t expected; } cases[] = {{8, 4}, {2, 2}, {0, 0}, {-1, 0}};
    for (const auto& c : cases)
    {
        // The level is written at the current index because that is the one the reader follows.
        // The default of 1 passed below equals none of the expected values, so a reader that fell
        // back to it would fail in each row.
        quality->GetLevelsForEditing()[(size_t)quality->GetCurrentIndex()].antiAliasing = c.level;
        EXPECT_EQ(QualityAntiAliasingSamples(1), c.expected) << "level " << c.level << ": the default is not used";
    }
}

TEST(ShellEngineHelpers, TheDisplayLinkRateIsThirtyWhenUnsetAndAtMostSixty)
{
    // The target rate is shared by the whole process, so it is kept here and put back at the end.
    // The checks in the loop are EXPECTs, which do not leave the test early and so cannot skip the
    // restore.
    const int before = GetTargetFrameRate();
    // Zero and below count as unset and give 30. Set rates are only capped from above: 120 becomes
    // 60, while 1 stays 1.
    const struct { int rate; int32_t expected; } cases[] = {{-1, 30}, {0, 30}, {120, 60}, {45, 45}, {60, 60}, {1, 1}};
    for (const auto& c : cases)
    {
        SetTargetFrameRate(c.rate);
        EXPECT_EQ(DisplayLinkTargetFrameRate(), c.expected) << c.rate;
    }
    SetTargetFrameRate(before);
}

// [SECTION] Surfaces
TEST(ShellEngineHelpers, ReleasingSurfacesResetsTheCamerasThatRenderIntoThem)
{
    RenderManager& renders = GetRenderManager();
    // The call counter runs on across tests, so the check compares with its value before the call.
    // Handing over both surfaces adds one reset, not one for each.
    const int before = renders.GetCallCount(RenderManager::kResetCamerasRenderingInto);
    int color = 0, depth = 0;
    ReleaseSurfaceTargets(&color, &depth);
    EXPECT_EQ(renders.GetCallCount(RenderManager::kResetCamerasRenderingInto), before + 1);
}

TEST(ShellEngineHelpers, TheDisplaysScreenRecordKeepsSizeAndInverseSize)
{
    int surface = 0;
    // Interface 4 gives a negative inverse height; interface 2 below gives a positive one for
    // display 1.
    SetDisplayBackBuffer(0, 4, &surface, 2048, 1536);
    const DisplayScreenRecord* metal = GetDisplayScreenRecord(0);
    ASSERT_NE(metal, nullptr);
    EXPECT_EQ(metal->width, 2048);
    EXPECT_EQ(metal->height, 1536);
    EXPECT_FLOAT_EQ(metal->inverseWidth, 1.0f / 2048.0f);
    EXPECT_FLOAT_EQ(metal->inverseHeight, -1.0f / 1536.0f) << "Metal's images run top-down";
    EXPECT_EQ(metal->backBuffer, &surface);

    SetDisplayBackBuffer(1, 2, nullptr, 640, 480);
    EXPECT_FLOAT_EQ(GetDisplayScreenRecord(1)->inverseHeight, 1.0f / 480.0f);
    // A size of zero or less gives an inverse of 0 instead of a division by zero or a negative
    // scale.
    SetDisplayBackBuffer(2, 3, nullptr, 0, -5);
    EXPECT_EQ(GetDisplayScreenRecord(2)->inverseWidth, 0.0f);
    EXPECT_EQ(GetDisplayScreenRecord(2)->inverseHeight, 0.0f);

    // The capture starts after the valid calls, so the two messages belong to the two display
    // indices out of range, 8 and -1. Neither call makes a record.
    threads_test::LogCapture log;
    SetDisplayBackBuffer(8, 2, nullptr, 1, 1);
    SetDisplayBackBuffer(-1, 2, nullptr, 1, 1);
    EXPECT_EQ(log.Messages().size(), 2u);
    EXPECT_EQ(GetDisplayScreenRecord(8), nullptr);
}

TEST(ShellEngineHelpers, BackBufferSurfacesNeedADevice)
{
    ASSERT_FALSE(IsGraphicsDeviceCreated());
    threads_test::LogCapture log;
    SetBackBufferSurfaces(nullptr, nullptr);
    EXPECT_EQ(log.Messages().size(), 1u);

    // Making the device may report what the GPU lacks: only what the call adds counts.
    ASSERT_NE(InitializeGfxDevice(0), nullptr);
    // From here the count is compared with this value; with a device present the same call with
    // null surfaces adds no message.
    const size_t afterCreation = log.Messages().size();
    SetBackBufferSurfaces(nullptr, nullptr);
    EXPECT_EQ(log.Messages().size(), afterCreation);
    DestroyGfxDevice();
}

// [SECTION] Texts
TEST(ShellEngineHelpers, SurfacesGoToTheBackEndOfTheCurrentInterface)
{
    const int32_t previous = CurrentRenderingApi();
    // The test owns one reference to the device and one to the texture, and gives both back at the
    // end.
    mtl::Device* device = mtl::NewStandInDevice(mtl::DeviceProfile());
    mtl::TextureDescriptor desc;
    desc.width = 8;
    desc.height = 8;
    mtl::Texture* texture = device->NewTexture(desc);
    const RenderBufferDesc size = {8, 8, 1, 1, true};

    SetCurrentRenderingApi(4);
    // Live surfaces are counted for the whole process, so the checks use differences from these
    // starting values.
    const int metal = MetalLiveSurfaceCount();
    const int gles = GLESLiveSurfaceCount();
    void* color = CreateColorSurfaceMTL(nullptr, texture, nullptr, size);
    void* placeholder = CreateStoragelessSurface(nullptr, true, size);
    // The colour surface and the storageless placeholder both land in the Metal count, and the
    // GLES count stays put.
    EXPECT_EQ(MetalLiveSurfaceCount(), metal + 2);
    EXPECT_EQ(GLESLiveSurfaceCount(), gles);
    EXPECT_EQ(MetalSurfaceTexture(static_cast<RenderSurfaceBase*>(color)), texture);
    // One reference is the test's and one the colour surface's. Destroying the surface brings the
    // count back to 1, so the texture outlives it.
    EXPECT_EQ(texture->GetRetainCount(), 2);
    DestroyRenderSurface(color);
    DestroyRenderSurface(placeholder);
    EXPECT_EQ(MetalLiveSurfaceCount(), metal);
    EXPECT_EQ(texture->GetRetainCount(), 1);

    // The same storageless call now makes a GLES surface: the current interface at the time of the
    // call decides, not an argument.
    SetCurrentRenderingApi(3);
    void* depth = CreateStoragelessSurface(nullptr, false, size);
    EXPECT_EQ(GLESLiveSurfaceCount(), gles + 1);
    EXPECT_EQ(MetalLiveSurfaceCount(), metal);
    DestroyRenderSurface(depth);
    EXPECT_EQ(GLESLiveSurfaceCount(), gles);

    SetCurrentRenderingApi(previous);
    texture->Release();
    device->Release();
}

TEST(ShellEngineHelpers, TextsCrossAsValidUtf8Only)
{
    EXPECT_STREQ(EngineStringFromNSString("r\xc3\xa9union \xe4\xb8\xad").c_str(), "r\xc3\xa9union \xe4\xb8\xad");
    const char* const invalid[] = {"\xff", "\xc3", "\xc0\xaf", "\xed\xa0\x80", "ok\xe4\xb8"};
    // The last row begins with valid letters, yet the whole text comes back empty: a bad text is
    // dropped, not cut down to its valid part.
    for (const char* text : invalid)
        EXPECT_TRUE(EngineStringFromNSString(text).empty());
    EXPECT_TRUE(EngineStringFromNSString(nullptr).empty());

    EXPECT_STREQ(NSStringFromEngineString(core::string("\xf0\x9f\x80\x84 tile")).c_str(), "\xf0\x9f\x80\x84 tile");
    EXPECT_TRUE(NSStringFromEngineString(core::string("\xf4\x90\x80\x80")).empty()) << "past the last code point";
    // The explicit length of 3 carries the NUL into the string. Without it the text would end
    // after the first letter and be valid.
    EXPECT_TRUE(NSStringFromEngineString(core::string("a\0b", 3)).empty()) << "a NUL would cut the text";
}

}  // namespace shell_engine_helpers_tests
