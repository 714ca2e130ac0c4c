// The shell's small entry points: the rendering interface choice, the display list, the
// back-end forwards, orientation queries, controllers and sensors, the log hook.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "Platform/Host/HostPlatformQueues.h"
#include "Platform/Host/HostShell.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/BuildSettings.h"
#include "Runtime/Core/Managers/InputManager.h"
#include "Runtime/Core/Managers/KeyNames.h"
#include "Runtime/Core/Managers/ScreenManager.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxBackEndRecord.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GLWrapperGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/Support/RecordingGLES.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Player/PlayerEntryPoints.h"
#include "Runtime/Textures/RenderTarget.h"

namespace player_entry_points_tests
{

namespace
{
    // Creates the manager through its runtime type, as an object without an instance ID. It has to
    // be destroyed as an object too, which ScopedManager does.
    template<class T>
    T* NewManager()
    {
        return static_cast<T*>(Object::CreateInstanceOfType(::TypeOf<T>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    }

    // Installs a fresh manager of class T in slot for one test, then puts the previous back.
    template<class T>
    class ScopedManager
    {
    public:
        // Members are initialized in the order they are declared, so the previous manager is read
        // before the new one is created and put in the slot.
        explicit ScopedManager(int slot) : m_Slot(slot), m_Previous(GetGameManagerIfExists(slot)), m_Manager(NewManager<T>())
        {
            m_Manager->Reset();
            m_Manager->AwakeAfterLoad(4);
            SetGameManager(slot, m_Manager);
        }
        ~ScopedManager()
        {
            // The slot is given back before the manager is destroyed, so it does not point at a
            // dead object in between.
            SetGameManager(m_Slot, m_Previous);
            DestroyObjectImmediate(m_Manager, true);
        }
        T& operator*() { return *m_Manager; }
        T* operator->() { return m_Manager; }

    private:
        int m_Slot;
        GameManager* m_Previous;
        T* m_Manager;
    };

    // Runs the selection against a build list of its own. The buffer holds 8 entries, so capacity
    // must not exceed 8. A negative count would come back as an empty list.
    std::vector<int32_t> Select(const std::vector<int32_t>& buildApis, int32_t capacity = 8)
    {
        ScopedManager<BuildSettings> settings(kBuildSettingsSlot);
        // Reset may leave entries in the list, so it is emptied before the case's own are added.
        settings->m_GraphicsAPIs.clear();
        for (int32_t api : buildApis)
            settings->m_GraphicsAPIs.push_back(api);
        std::vector<int32_t> out(8, -1);
        const int32_t count = SelectRenderingApis(capacity, out.data());
        out.resize(count >= 0 ? (size_t)count : 0);
        return out;
    }

    // Copies the record into strings, so the result stays usable after the record is cleared for
    // the next step.
    std::vector<std::string> BackEndRecord()
    {
        std::vector<std::string> record;
        for (int i = 0; i < GfxBackEndRecordCount(); ++i)
            record.push_back(GfxBackEndRecordAt(i));
        return record;
    }

    // Handles the shell would pass: distinct addresses.
    char s_DisplayTokens[10];
    // Only the address serves as the handle, not what it points to. The index must stay within 0
    // to 9.
    DisplayHandle Handle(int i) { return &s_DisplayTokens[i]; }
}

TEST(PlayerEntryPoints, SelectRenderingApisTranslatesTheBuildList)
{
    struct Case
    {
        std::vector<int32_t> build;
        int32_t capacity;
        std::vector<int32_t> expected;
    };
    // The rows show 16 becoming 4, 11 becoming 3 and 8 becoming 2, while 5, 21 and 0 are dropped.
    // An empty result is replaced by the single entry 2, but with a capacity of 0 not even that is
    // written.
    const Case cases[] = {
        {{}, 8, {2}},
        {{16, 11, 8, 5}, 8, {4, 3, 2}},
        {{5, 21, 0}, 8, {2}},         // nothing mobile: the single fallback
        {{8, 16}, 8, {2, 4}},         // in the build's order
        {{16, 11, 8}, 2, {4, 3}},     // at most capacity entries
        {{16}, 0, {}},                // no room: nothing written
    };
    for (const Case& c : cases)
        EXPECT_EQ(Select(c.build, c.capacity), c.expected) << "capacity " << c.capacity;

    // Without build settings the fallback as well.
    GameManager* previous = GetGameManagerIfExists(kBuildSettingsSlot);
    // An empty slot is a different case from settings with an empty list, which the first row
    // covers.
    SetGameManager(kBuildSettingsSlot, nullptr);
    int32_t api = -1;
    EXPECT_EQ(SelectRenderingApis(1, &api), 1);
    EXPECT_EQ(api, 2);
    SetGameManager(kBuildSettingsSlot, previous);
}

TEST(PlayerEntryPoints, DisplayListKeepsAtMostEightAndEmptiesInPlace)
{
    DisplayHandle nine[9];
    for (int i = 0; i < 9; ++i)
        nine[i] = Handle(i);
    // The ninth handle, Handle(8), finds no room and is dropped; the first eight keep the order in
    // which they were passed.
    UpdateDisplayList(nine, 9);
    EXPECT_TRUE(IsDisplayListChangePending());
    ASSERT_EQ(GetDisplayCount(), 8u);
    for (int i = 0; i < 8; ++i)
    {
        const DisplayEntry* entry = GetDisplay(i);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->handle, Handle(i));
    }

    // Display 2 goes: its entry is emptied, the count stays, the others keep their index.
    DisplayHandle without2[] = {Handle(0), Handle(1), Handle(3), Handle(4), Handle(5), Handle(6), Handle(7)};
    // Entries are matched by handle and not by position: Handle(3) is third in this list but stays
    // at index 3.
    UpdateDisplayList(without2, 7);
    EXPECT_EQ(GetDisplayCount(), 8u);
    EXPECT_EQ(GetDisplay(2), nullptr);
    ASSERT_NE(GetDisplay(3), nullptr);
    EXPECT_EQ(GetDisplay(3)->handle, Handle(3));

    // A new display takes the first empty entry.
    DisplayHandle with9[] = {Handle(0), Handle(1), Handle(9), Handle(3), Handle(4), Handle(5), Handle(6), Handle(7)};
    // Handle(9) lands in index 2, the only empty entry, so the count stays at 8 and no display
    // that was already known moves.
    UpdateDisplayList(with9, 8);
    ASSERT_NE(GetDisplay(2), nullptr);
    EXPECT_EQ(GetDisplay(2)->handle, Handle(9));
    EXPECT_EQ(GetDisplayCount(), 8u);

    // The flag stays set through all the updates above until it is cleared here, which also keeps
    // it from reaching later tests.
    ClearDisplayListChangePending();
    EXPECT_FALSE(IsDisplayListChangePending());
}

TEST(PlayerEntryPoints, GetDisplayAsksTheHostOnceAndNeverForAMissingEntry)
{
    // A handle from the host is needed here, because the entry's size is compared with the host's
    // own record for that display.
    DisplayHandle host = HostGetDisplayHandle(0);
    DisplayHandle list[] = {host, Handle(1)};
    UpdateDisplayList(list, 2);
    // Leaves three kinds of missing entry to ask for: a negative index, one past the end, and an
    // emptied entry within the count.
    UpdateDisplayList(&host, 1);  // Handle(1)'s entry is emptied
    // Call counts start from zero here, so the counts below come from GetDisplay and not from the
    // setup.
    HostResetRecord();

    EXPECT_EQ(GetDisplay(-1), nullptr);
    EXPECT_EQ(GetDisplay((int32_t)GetDisplayCount()), nullptr);
    EXPECT_EQ(GetDisplay(1), nullptr);
    EXPECT_EQ(HostGetCallCount("HostCreateDisplaySurface"), 0);

    const DisplayEntry* entry = GetDisplay(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->handle, host);
    // Compares pointers: the entry refers to the host's size record and does not hold a copy.
    EXPECT_EQ(entry->size, HostGetDisplaySize(host));
    ASSERT_NE(entry->size, nullptr);
    EXPECT_EQ(entry->size->width, (int32_t)kHostDefaultDisplayWidth);
    // The second request is answered from the entry, so the count of surface creations stays at 1.
    GetDisplay(0);
    EXPECT_EQ(HostGetCallCount("HostCreateDisplaySurface"), 1);

    // A lost surface, and a new display list, make the next request ask again.
    MarkDisplaySurfaceLost(host);
    GetDisplay(0);
    EXPECT_EQ(HostGetCallCount("HostCreateDisplaySurface"), 2);
    // The list holds the same handle as before, yet the update still drops the known surface and
    // the count goes from 2 to 3.
    UpdateDisplayList(&host, 1);
    GetDisplay(0);
    EXPECT_EQ(HostGetCallCount("HostCreateDisplaySurface"), 3);

    EXPECT_TRUE(IsDisplayRendered(0));
    EXPECT_FALSE(IsDisplayRendered(1));
    ClearDisplayListChangePending();
}

TEST(PlayerEntryPoints, SetBackEndCallbackRefusesTheSentinel)
{
    // Any address that is neither null nor the refused value would do; a function's address is at
    // hand.
    void* previous = reinterpret_cast<void*>(&SelectRenderingApis);
    EXPECT_TRUE(SetBackEndCallback(previous));
    EXPECT_EQ(GlesBackEndGetContextCallback(), previous);
    // A refused value returns false and leaves the earlier callback in place, while null below is
    // accepted and removes it.
    EXPECT_FALSE(SetBackEndCallback(reinterpret_cast<void*>(0xdeaddeaddeaddeadull)));
    EXPECT_EQ(GlesBackEndGetContextCallback(), previous);
    EXPECT_TRUE(SetBackEndCallback(nullptr));
    EXPECT_EQ(GlesBackEndGetContextCallback(), nullptr);
}

TEST(PlayerEntryPoints, GlesExtensionsComeFromTheContext)
{
    EXPECT_FALSE(GlesHasExtension("GL_OES_depth24")) << "no GL wrapper yet";
    RecordingGLES::Reset();
    RecordingGLES::SetExtensions("GL_OES_depth24");
    GLWrapperGLES wrapper;
    // Entry points are resolved from the recording functions, so the test needs no OpenGL ES
    // context.
    wrapper.SetResolver(&RecordingGLES::Resolve, nullptr);
    wrapper.LoadEntryPoints(kGLContextLevelES30);
    SetActiveGLWrapper(&wrapper);
    EXPECT_TRUE(GlesHasExtension("GL_OES_depth24"));
    EXPECT_FALSE(GlesHasExtension("GL_EXT_other"));
    // The wrapper is a local object and must stop being the active one before it goes out of
    // scope. The query after it shows that the answer does not outlive the wrapper.
    SetActiveGLWrapper(nullptr);
    EXPECT_FALSE(GlesHasExtension("GL_OES_depth24"));
}

TEST(PlayerEntryPoints, RecreateGlesSurfaceInstallsBuffersPerInterface)
{
    // Set only when this test makes the screen manager itself, so one that was already there is
    // not destroyed at the end.
    ScreenManager* created = nullptr;
    if (GetScreenManagerPtr() == nullptr)
        created = CreateScreenManager();
    // Two plain integers give two distinct surface addresses. The render thread test below uses
    // records from a device instead.
    int surface = 0, second = 0;

    const int32_t previousApi = CurrentRenderingApi();
    SetCurrentRenderingApi(3);
    GfxBackEndRecordClear();
    // The counts are cleared once for both halves of the test: the first call brings the
    // activations to 1, the Metal call to 2.
    ResetRenderTargetCallCounts();
    RecreateGlesSurface(&surface, &second, 640, 480);
    // The buffers go to the OpenGL ES device (none here): nothing is recorded for Metal.
    std::vector<std::string> gles = BackEndRecord();
    EXPECT_TRUE(gles.empty());
    EXPECT_EQ(GetBackBufferActivationCount(), 1);

    // Metal: no GLES buffers, the surface's extra buffers instead.
    SetCurrentRenderingApi(4);
    GfxBackEndRecordClear();
    RecreateGlesSurface(&surface, &second, 640, 480);
    std::vector<std::string> metal = BackEndRecord();
    ASSERT_EQ(metal.size(), 1u);
    EXPECT_NE(metal[0].find("MetalBackEndRecreateSurfaceExtraBuffers"), std::string::npos) << metal[0];
    EXPECT_EQ(GetBackBufferActivationCount(), 2);

    // The current interface is shared by the whole process, so it is put back for the tests that
    // follow.
    SetCurrentRenderingApi(previousApi);
    if (created != nullptr)
        DestroyScreenManager();
}

TEST(PlayerEntryPoints, RecreateGlesSurfaceBorrowsTheDeviceFromTheRenderThread)
{
    ScreenManager* created = nullptr;
    if (GetScreenManagerPtr() == nullptr)
        created = CreateScreenManager();
    const int32_t previousApi = CurrentRenderingApi();
    SetCurrentRenderingApi(4);

    RecordingGfxDevice* real = MORVA_NEW(RecordingGfxDevice, kMemGfxDevice)();
    GfxDeviceClient* client = MORVA_NEW(GfxDeviceClient, kMemGfxDevice)(kMemGfxDevice, true, 0, 64 * 1024);
    client->AttachRealDevice(real, true);
    SetRealGfxDevice(real);
    ASSERT_TRUE(client->StartWorkerThread());
    // Waits until the worker has run what it was given, before the client becomes the current
    // device.
    client->Finish();
    SetGfxDevice(client);
    ASSERT_TRUE(IsRenderThreadPresent());
    real->ClearLog();

    // The display's records come from the device, as every surface the device is given.
    RenderSurfaceBase* surface = client->AllocRenderSurface(true);
    RenderSurfaceBase* second = client->AllocRenderSurface(false);
    surface->width = second->width = 640;
    surface->height = second->height = 480;
    // Lets the worker finish the allocations first; otherwise their calls could reach the log
    // after it is cleared.
    client->Finish();
    real->ClearLog();
    RecreateGlesSurface(surface, second, 640, 480);
    // The worker may still be taking the device back when the call returns, so the log is read
    // only after this wait.
    client->Finish();
    // The surfaces were replaced on the main thread, between one hand-over each way.
    const std::vector<std::string> log = real->GetLog();
    // The render thread releases, the main thread acquires, replaces the surfaces and releases,
    // then the render thread acquires: two calls of each kind around one SetBackBufferSurfaces.
    EXPECT_EQ(real->CountCalls("AcquireThreadOwnership"), 2) << "main, then the render thread again";
    EXPECT_EQ(real->CountCalls("ReleaseThreadOwnership"), 2);
    EXPECT_EQ(real->CountCalls("SetBackBufferSurfaces"), 1);
    EXPECT_TRUE(client->IsRecordingCommands());
    EXPECT_EQ(client->GetBackBufferColorSurface()->width, 640) << "the client's back buffer took the description";

    // The surfaces came from the client and have to go back to it while it still exists.
    client->DeallocRenderSurface(surface);
    client->DeallocRenderSurface(second);
    // The current device is cleared before the client is deleted, so the global pointer does not
    // outlast it.
    SetGfxDevice(nullptr);
    MORVA_DELETE(client, kMemGfxDevice);
    SetCurrentRenderingApi(previousApi);
    if (created != nullptr)
        DestroyScreenManager();
}

TEST(PlayerEntryPoints, OrientationQueriesReadTheScreenManager)
{
    ScreenManager* created = nullptr;
    if (GetScreenManagerPtr() == nullptr)
        created = CreateScreenManager();
    ScreenManager& screen = GetScreenManager();
    // The mask is saved because the screen manager may be one that outlives this test.
    const int previousMask = screen.GetAllowedOrientationMask();
    // Allows bits 2 and 8, a mask of 10. Orientation 2 tests bit 1 << 1 = 2 and orientation 4
    // tests bit 1 << 3 = 8, so these two pass; 0 and 5 lie outside the range 1 to 4.
    for (int bit : {1, 2, 4, 8})
        screen.SetAllowedOrientation(bit, bit == 2 || bit == 8);

    // Orientation v is bit v - 1.
    EXPECT_FALSE(IsOrientationAllowed(1));
    EXPECT_TRUE(IsOrientationAllowed(2));
    EXPECT_FALSE(IsOrientationAllowed(3));
    EXPECT_TRUE(IsOrientationAllowed(4));
    EXPECT_FALSE(IsOrientationAllowed(0));
    EXPECT_FALSE(IsOrientationAllowed(5));

    screen.RequestOrientation(ScreenManager::kAutoRotation);
    EXPECT_TRUE(IsOrientationChangeRequested());
    EXPECT_EQ(RequestedOrientation(), (int32_t)ScreenManager::kAutoRotation);
    EXPECT_TRUE(IsAutorotating());
    ClearOrientationRequest();
    EXPECT_FALSE(IsOrientationChangeRequested());
    EXPECT_EQ(RequestedOrientation(), (int32_t)ScreenManager::kOrientationUnknown);

    // Nothing requested: the screen's own size.
    int32_t width = -1, height = -1;
    RequestedResolution(&width, &height);
    EXPECT_EQ(width, screen.GetWidth());
    EXPECT_EQ(height, screen.GetHeight());
    // Only the width is requested. The -1 for the height counts as not requested, so the query
    // fills in the screen's own height.
    screen.RequestResolution(800, -1, -1, -1);
    RequestedResolution(&width, &height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, screen.GetHeight());

    for (int bit : {1, 2, 4, 8})
        screen.SetAllowedOrientation(bit, (previousMask & bit) != 0);
    if (created != nullptr)
        DestroyScreenManager();
}

TEST(PlayerEntryPoints, ControllerValuesReachTheInputManager)
{
    ScopedManager<InputManager> input(kInputManagerSlot);
    SetJoystickAxis(2, 3, 0.5f);
    EXPECT_EQ(input->ReadJoystickValue(2, 3), 0.5f);
    SetJoystickAxis(1000, 3, 1.0f);  // no such joystick: ignored

    // The name is turned into the same key code that the button call and the queries use. Zero
    // means an unknown name, so the test stops there.
    const int code = KeyCodeForName("joystick button 1");
    ASSERT_NE(code, 0);
    SetJoystickButton((uint32_t)code, 1);
    EXPECT_TRUE(input->GetKeyDown(code));
    // No input frame passes between press and release; both show up in the queries at once.
    SetJoystickButton((uint32_t)code, 0);
    EXPECT_TRUE(input->GetKeyUp(code));
    SetJoystickButton(0xffffffffu, 1);  // not a key: ignored

    EXPECT_EQ(KeyCodeForName("not a key"), 0);
    EXPECT_EQ(KeyCodeForName(nullptr), 0);
}

TEST(PlayerEntryPoints, SensorValuesAreStoredForTheInputLayer)
{
    // Each setter gets different numbers, so a value stored in the wrong field would show: the
    // device motion rate must read 4 and not the gyro's 1.
    SetGyroRotationRate(1, 2, 3);
    SetDeviceMotionRotationRate(4, 5, 6);
    SetGravity(0, -1, 0);
    SetUserAcceleration(7, 8, 9);
    SetAttitude(0.1, 0.2, 0.3, 0.9);
    const HostMotionValues& values = GetHostMotionValues();
    EXPECT_EQ(values.gyroRotationRate[2], 3.0f);
    EXPECT_EQ(values.deviceMotionRotationRate[0], 4.0f);
    EXPECT_EQ(values.gravity[1], -1.0f);
    EXPECT_EQ(values.userAcceleration[1], 8.0f);
    // The attitude is compared with a double literal and must keep double precision; a value
    // narrowed to float would not equal 0.9.
    EXPECT_EQ(values.attitude[3], 0.9);

    // Drops samples from earlier tests, so the one event copied is the one set here. It has no
    // predecessor to measure from, hence a delta of 0 in spite of its time of 12.5.
    ClearAccelerationEvents();
    SetAcceleration(0.25f, 0.5f, 1.0f, 12.5);
    AccelerationEvent event;
    ASSERT_EQ(CopyAccelerationEvents(&event, 1), 1);
    EXPECT_EQ(event.y, 0.5f);
    EXPECT_EQ(event.deltaTime, 0.0f) << "the first sample";

    // Both start at nonzero values, so the zeros below prove that the call writes them.
    float x = 3, y = 4;
    EXPECT_EQ(RelativeMousePosition(10, 20, &x, &y), 0);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_FALSE(IsGyroAvailable());
}

namespace
{
    std::vector<std::string> s_ShellLog;
    // Puts the type number in front of the text, so one string comparison checks both.
    void ShellLog(const char* message, int logType)
    {
        s_ShellLog.push_back(std::to_string(logType) + " " + message);
    }
}

TEST(PlayerEntryPoints, SetLogCallbackForwardsEveryLogEntry)
{
    s_ShellLog.clear();
    // Setting the same callback twice must not register it twice, or the first message would be
    // recorded two times and the size would be 2.
    SetLogCallback(&ShellLog);
    SetLogCallback(&ShellLog);  // installed once
    LogString("shell sees this");
    // One null call undoes both earlier calls: the next message no longer reaches the list.
    SetLogCallback(nullptr);
    LogString("shell does not see this");
    ASSERT_EQ(s_ShellLog.size(), 1u);
    EXPECT_EQ(s_ShellLog[0], std::to_string(kLogTypeLog) + " shell sees this");
}

}  // namespace player_entry_points_tests
