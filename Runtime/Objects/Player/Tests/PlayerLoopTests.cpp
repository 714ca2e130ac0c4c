// The player loop with only the engine core's slots registered: the frame order (each
// filled slot wrapped by a recording trampoline that calls the original), the fixed-step
// group on a clock the test drives, refused nested passes, a lost device, batch mode, the
// delayed-call phases, the present rules and the text-field reset.
#include <gtest/gtest.h>

#include <stdarg.h>
#include <string.h>

#include <algorithm>
#include <array>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Host/HostPlatformQueues.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Managers/GUIEventManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/InputManager.h"
#include "Runtime/Core/Managers/PlayerFrameFlags.h"
#include "Runtime/Core/Managers/ScreenManager.h"
#include "Runtime/Core/Managers/ScreenManagerIPhone.h"
#include "Runtime/Core/Managers/ScriptingHooks.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Objects/BaseObjects/DelayedCallManager.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Player/PlayerLifecycle.h"
#include "Runtime/Objects/Player/PlayerLoop.h"
#include "Runtime/Objects/Scenes/ProceduralMaterialSystem.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Renderers/RendererUpdater.h"
#include "Runtime/Renderers/Tests/Support/RendererTestSupport.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Textures/CustomRenderTexture.h"
#include "Runtime/Textures/RenderTarget.h"

namespace player_loop_tests
{

namespace
{
// [SECTION] The frame order, as the loop must call it
const std::vector<int> kSlotsBeforeFixedStep = {
    0, 1, 3, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
    17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33,
};
// Slot 46 runs second, straight after 34, although its number is the highest in the group. The
// whole group is repeated for each due step, so the position matters for every repetition.
const std::vector<int> kFixedStepGroup = {34, 46, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45};
// Mostly ascending, with exceptions that have to stay: 55 comes before 51, 74, 75, 108 and 76 come
// before 70, 73 waits until after 86, 109 follows 89, and 107 stands where 96 would be. Slot 96 is
// absent because the loop does not call it; slot 107 does.
const std::vector<int> kSlotsAfterFixedStep = {
    47, 48, 49, 50, 55, 51, 52, 53, 54, 56, 57, 58, 59, 60, 61, 62,
    63, 64, 65, 66, 67, 68, 69, 74, 75, 108, 76, 70, 71, 72, 77, 78,
    79, 80, 81, 82, 83, 84, 85, 86, 73, 87, 88, 89, 109, 90, 91, 92,
    93, 94, 95, 107, 97, 98, 99, 100, 101, 102, 103, 104, 105, 106,
};

// The engine core's own rows.
const std::set<int> kCoreSlots = {
    0, 1, 7, 12, 13, 15, 16, 17, 18, 19, 20, 21, 24, 27, 29, 34,
    37, 44, 49, 51, 56, 58, 63, 64, 68, 69, 71, 75, 79, 80, 81, 84,
    89, 90, 91, 92, 93, 94, 95, 97, 98, 99, 100, 101, 104, 105, 106, 107,
};

// The calls of one pass with fixedSteps due steps, keeping only the slots in filled.
std::vector<int> ExpectedPass(const std::set<int>& filled, int fixedSteps)
{
    // The result is the three order lists joined and filtered by filled. With kCoreSlots and one
    // step the fixed group contributes 34, 37, 44, and its other ten entries drop out.
    std::vector<int> calls;
    auto append = [&](const std::vector<int>& order) {
        for (int slot : order)
            if (filled.count(slot) != 0)
                calls.push_back(slot);
    };
    append(kSlotsBeforeFixedStep);
    // The group repeats as a unit, not slot by slot: two due steps give 34, 37, 44, 34, 37, 44 for
    // the core slots. Zero steps leave the group out entirely.
    for (int i = 0; i < fixedSteps; ++i)
        append(kFixedStepGroup);
    append(kSlotsAfterFixedStep);
    return calls;
}

// [SECTION] Recording trampolines
struct SlotRecord
{
    std::vector<int> calls;
    // Null for a slot whose trampoline has nothing behind it; the trampoline then just records the
    // call.
    PlayerLoopFunction originals[kPlayerLoopPhaseSlotCount] = {};
    int current = -1;                  // the slot whose function is running
    std::function<void(int)> before;  // around the original, for probes of the frame state
    std::function<void(int)> after;
};
// Global because a phase function takes no arguments, so the trampolines have no other way to
// reach their record. SetUp clears it for each test.
SlotRecord s_Record;

// A phase function is not told which slot it was called from, so the slot number is built into the
// function: one instantiation per slot.
template<int N>
void RecordingTrampoline()
{
    // Recorded on entry, so calls holds the order in which the slots started, and a call made from
    // inside the original would come after its caller.
    s_Record.calls.push_back(N);
    if (s_Record.before)
        s_Record.before(N);
    // Saved and put back rather than reset to -1, so that a trampoline reached from inside another
    // one's original hands current back to the outer slot.
    const int outer = s_Record.current;
    s_Record.current = N;
    if (s_Record.originals[N] != nullptr)
        s_Record.originals[N]();
    s_Record.current = outer;
    // current is already back to the outer value here, so an after probe has to use the slot
    // number it is given and not s_Record.current.
    if (s_Record.after)
        s_Record.after(N);
}

// The index pack 0, 1, 2, ... becomes one function pointer per index, so the array's length is
// that of the sequence.
template<int... I>
constexpr std::array<PlayerLoopFunction, sizeof...(I)> MakeTrampolines(std::integer_sequence<int, I...>)
{
    // Element i is RecordingTrampoline<i>; WrapFilledSlots relies on this match between index and
    // slot number.
    return {{&RecordingTrampoline<I>...}};
}
constexpr std::array<PlayerLoopFunction, kPlayerLoopPhaseSlotCount> kTrampolines =
    MakeTrampolines(std::make_integer_sequence<int, kPlayerLoopPhaseSlotCount>());

// Render hooks: (hook, display index or -1).
std::vector<std::pair<int, int>> s_Hooks;
// Hooks record into s_Hooks, apart from s_Record.calls, so a test can check the hooks without
// wrapping the slots. Pass() does not clear this list.
template<int N>
void RecordingHook()
{
    s_Hooks.push_back({N, -1});
}
template<int N>
void RecordingDisplayHook(int display)
{
    s_Hooks.push_back({N, display});
}

// [SECTION] Log capture
class LogCapture
{
public:
    // Captures must not overlap in time: s_Current holds a single instance, so a second capture
    // would take over the messages of the first, and the destructor of either would leave none
    // current. Tests that need two put the first in its own block.
    LogCapture()
    {
        s_Current = this;
        SetPrintfConsoleHook(Quiet);
        // The callback carries no user data, so the static OnLog finds its instance through
        // s_Current, which is therefore set before registering.
        GetEngineCallbacks().logCallbacks.Register(OnLog);
    }
    ~LogCapture()
    {
        GetEngineCallbacks().logCallbacks.Unregister(OnLog);
        SetPrintfConsoleHook(nullptr);
        s_Current = nullptr;
    }
    // s_Current holds this object's address and the destructor unregisters OnLog, so a copy going
    // out of scope would end the capture of the original.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Counts entries whose whole text and type both match; a message that differs in one
    // character, or has another type, is not counted.
    int Count(const std::string& message, int logType) const
    {
        int n = 0;
        for (const auto& entry : m_Entries)
            n += entry.first == message && entry.second == logType;
        return n;
    }
    // Used next to Count() to show that nothing besides the expected message was logged.
    int Total() const { return (int)m_Entries.size(); }

private:
    static bool Quiet(int, const char*, va_list) { return false; }
    static void OnLog(const core::string& message, const core::string&, int logType, bool)
    {
        if (s_Current != nullptr)
            s_Current->m_Entries.push_back({message.c_str(), logType});
    }
    std::vector<std::pair<std::string, int>> m_Entries;
    static inline LogCapture* s_Current = nullptr;
};

// LogCapture::Count() compares whole strings, so this and the next text must equal what the player
// loop logs, character for character.
const char kRecursionError[] =
    "An abnormal situation has occurred: the PlayerLoop internal function has been called recursively. Please "
    "contact Customer Support with a sample project so that we can reproduce the problem and troubleshoot it.";
const char kDeviceLostMessage[] = "Skipped rendering frame because GfxDevice is in invalid state (device lost)";

// [SECTION] Delayed-call probe: records the slot it ran in and schedules itself again.
struct DelayedProbe
{
    DelayedCallManager* manager = nullptr;
    // The object the call is scheduled for. The tests use the TimeManager's ID, as that object
    // lives until TearDown.
    InstanceID target = 0;
    int mode = 0;
    // One entry per run, holding s_Record.current. If the slots are not wrapped, current stays -1
    // and just the number of entries means anything.
    std::vector<int> ranInSlots;
};

// Since each run schedules the next, a record pointing at the probe is always left in the manager.
// The probe is a local of the test, hence the ClearAll() at the end of the tests that use one.
int RunDelayedProbe(Object*, void* userData)
{
    DelayedProbe* probe = static_cast<DelayedProbe*>(userData);
    probe->ranInSlots.push_back(s_Record.current);
    probe->manager->Schedule(&RunDelayedProbe, probe->target, probe, nullptr, 0.0f, probe->mode, 0.0f);
    return 0;
}

// Schedules the probe in mode for target's object; it runs in every walk of that mode.
void StartProbe(DelayedProbe& probe, DelayedCallManager* manager, InstanceID target, int mode)
{
    probe.manager = manager;
    probe.target = target;
    probe.mode = mode;
    manager->Schedule(&RunDelayedProbe, target, &probe, nullptr, 0.0f, mode, 0.0f);
}

// Test time in seconds. It moves only when SetUp sets it or Pass() adds to it, which makes the
// number of due fixed steps repeatable.
double s_Now = 0;
double TestClock() { return s_Now; }

// Creates the manager through its registered type, outside any slot; the caller checks for null,
// then hands it to Install(), which records it for deletion in TearDown. T must be the manager's
// own class, as the cast is not checked.
template<class T>
T* CreateManager()
{
    return static_cast<T*>(Object::CreateInstanceOfType(::TypeOf<T>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
}

// [SECTION] Fixture: the core slots registered, the time, delayed-call and input managers
// in their slots, a null device, and the frame flags of a normal (rendering) pass.
class PlayerLoopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The table is copied as a whole and replaced by an empty one, so what a test finds filled
        // comes from the core registration or from the test itself. TearDown puts the copy back.
        m_SavedSlots = GetPlayerLoopSlots();
        GetPlayerLoopSlots() = PlayerLoopSlots{};
        s_Record.calls.clear();
        memset(s_Record.originals, 0, sizeof(s_Record.originals));
        s_Record.current = -1;
        s_Record.before = nullptr;
        s_Record.after = nullptr;
        s_Hooks.clear();

        s_Now = 100.0;
        // The test clock is in place before the TimeManager is created and its clocks are reset,
        // so whatever time those steps read is the fixed 100.0.
        TimeManager::SetRealTimeFunction(&TestClock);
        m_Time = CreateManager<TimeManager>();
        ASSERT_NE(m_Time, nullptr);
        m_Time->Reset();
        m_Time->ResetClocks(true);
        Install(kTimeManagerSlot, m_Time);
        m_Calls = CreateManager<DelayedCallManager>();
        ASSERT_NE(m_Calls, nullptr);
        Install(kDelayedCallManagerSlot, m_Calls);
        m_Input = CreateManager<InputManager>();
        ASSERT_NE(m_Input, nullptr);
        Install(kInputManagerSlot, m_Input);

        // The screen and render buffer managers may already exist in the test process. The fixture
        // creates just the missing ones and notes it, so that TearDown does not destroy one it
        // does not own.
        if (GetScreenManagerPtr() == nullptr)
        {
            CreateScreenManager();
            m_CreatedScreenManager = true;
        }
        if (GetRenderBufferManagerPtr() == nullptr)
        {
            InitializeRenderBufferManager();
            m_CreatedRenderBufferManager = true;
        }
        // Null when no device exists yet; TearDown hands the same value back to SetGfxDevice().
        m_PreviousDevice = IsGraphicsDeviceCreated() ? &GetGraphicsDevice() : nullptr;
        SetGfxDevice(&m_Device);

        // Batch mode and the frame flags are global and outlive a test, so they are brought to the
        // state of a normal rendering pass here, whatever the previous test left.
        m_PreviousBatchMode = IsBatchMode();
        SetBatchMode(false);
        SetFrameRenderingEnabled(true);
        SetFrameRenderedNotPresented(false);
        SetPresentRequested(false);

        RegisterCorePlayerLoopSlots();
    }

    // Undoes SetUp. googletest runs this even after a fatal failure in SetUp or in the test body.
    void TearDown() override
    {
        // Must come before the saved table is put back: done afterwards, it would empty the core
        // rows of the restored table.
        UnregisterCorePlayerLoopSlots();
        GetPlayerLoopSlots() = m_SavedSlots;
        // The null device is a member of the fixture and dies with it, so the global device must
        // stop pointing at it here.
        SetGfxDevice(m_PreviousDevice);
        if (m_CreatedScreenManager)
            DestroyScreenManager();
        if (m_CreatedRenderBufferManager)
            CleanupRenderBufferManager();
        SetBatchMode(m_PreviousBatchMode);
        SetFrameRenderingEnabled(true);
        // Backwards, so that if one slot was installed twice, the occupant from before the first
        // install is the one left in place at the end.
        for (int i = m_InstalledCount - 1; i >= 0; --i)
        {
            DeleteObjectInternal(m_Installed[i].manager);
            SetGameManager(m_Installed[i].slot, m_Installed[i].previous);
        }
        // Drops TestClock, so that code running after this test is not left on a time that no
        // longer moves.
        TimeManager::SetRealTimeFunction(nullptr);
    }

    void Install(int slot, GameManager* manager)
    {
        // The previous occupant is read before SetGameManager() replaces it. m_Installed has room
        // for four entries and SetUp uses three, so a test may install one more before the array
        // has to grow.
        m_Installed[m_InstalledCount++] = {slot, manager, GetGameManagerIfExists(slot)};
        SetGameManager(slot, manager);
    }

    // Wraps every filled phase slot in its recording trampoline.
    static void WrapFilledSlots()
    {
        // Call this once per test, after the test has filled its slots. A second call would store
        // a trampoline as its own original, which would then call itself without end; a slot
        // filled later is not wrapped and does not show up in the record.
        PlayerLoopFunction* slots = GetPlayerLoopSlots().slots;
        for (int i = 0; i < kPlayerLoopPhaseSlotCount; ++i)
        {
            // Empty slots stay empty, so the loop's own handling of a null slot remains part of
            // what is tested.
            if (slots[i] == nullptr)
                continue;
            s_Record.originals[i] = slots[i];
            slots[i] = kTrampolines[i];
        }
    }

    // One pass after seconds of real time; what it called.
    std::vector<int> Pass(double seconds = 0.01)
    {
        // The clock moves before the pass, so the pass itself sees the elapsed time. The result
        // stays empty unless trampolines were installed. s_Hooks and a probe's runs are not
        // cleared here and add up over passes.
        s_Now += seconds;
        s_Record.calls.clear();
        PlayerLoop();
        return s_Record.calls;
    }

    // Past the two frames after the clock reset: the first runs one fixed step without
    // advancing, the second a nominal step.
    void SettleClock()
    {
        // Half a second would hold 25 steps of 0.02 s, yet each of these two passes runs one, as
        // the first two cases of the fixed-step test show. Tests that count steps or renders
        // settle first, so that later passes follow the test clock.
        Pass(0.5);
        Pass(0.5);
    }

    struct InstalledManager
    {
        int slot;
        GameManager* manager;
        // What the slot held before, possibly null; restored as it was.
        GameManager* previous;
    };

    PlayerLoopSlots m_SavedSlots;
    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Calls = nullptr;
    InputManager* m_Input = nullptr;
    InstalledManager m_Installed[4] = {};
    int m_InstalledCount = 0;
    // googletest builds a new fixture object for each test, so the device's counters start afresh.
    // Some checks rely on this and compare with absolute counts, such as one recovery or one
    // present.
    GfxDeviceNull m_Device;
    GfxDevice* m_PreviousDevice = nullptr;
    bool m_CreatedScreenManager = false;
    bool m_CreatedRenderBufferManager = false;
    bool m_PreviousBatchMode = false;
};
}  // namespace

// [SECTION] Registration and order
TEST_F(PlayerLoopTest, CoreRegistrationFillsExactlyTheCoreRowsAndUnregisteringEmptiesThemOnly)
{
    // A reference to the live table, so the checks after unregistering see the emptied rows
    // without fetching it again.
    const PlayerLoopSlots& table = GetPlayerLoopSlots();
    std::set<int> filled;
    // Runs to 120 to take in the hook entries behind the phase slots, up to 119: the core
    // registration must leave those empty as well.
    for (int i = 0; i < 120; ++i)
    {
        if (table.slots[i] != nullptr)
            filled.insert(i);
        EXPECT_EQ(table.displayHooks[i], nullptr) << i;
    }
    EXPECT_EQ(filled, kCoreSlots);
    // The set lists 48 rows, so the constant must be 48; this catches a row added on one side
    // without the other.
    EXPECT_EQ((int)filled.size(), kCorePlayerLoopSlotCount);

    // A module's entry is its own: the core's shut-down leaves it.
    GetPlayerLoopSlots().slots[66] = &RecordingHook<66>;
    // TearDown unregisters a second time, so the call has to accept rows that are already empty.
    UnregisterCorePlayerLoopSlots();
    for (int i = 0; i < 120; ++i)
    {
        if (i != 66)
        {
            EXPECT_EQ(table.slots[i], nullptr) << i;
        }
    }
    EXPECT_EQ(table.slots[66], &RecordingHook<66>);
}

TEST_F(PlayerLoopTest, APassCallsTheCoreSlotsInFrameOrderAndCapturesTheWorldPlayingFlag)
{
    WrapFilledSlots();
    g_IsWorldPlayingThisFrame = false;
    bool playingSeenBySlot0 = false;
    // Slot 0 is the first of the frame and this probe runs ahead of its function, so the flag must
    // have been captured by the loop itself, before any slot ran.
    s_Record.before = [&](int slot) {
        if (slot == 0)
            playingSeenBySlot0 = IsWorldPlayingThisFrame();
    };
    // The first pass after a clock reset has one fixed step due.
    EXPECT_EQ(Pass(), ExpectedPass(kCoreSlots, 1));
    EXPECT_EQ(playingSeenBySlot0, IsWorldPlaying());
}

TEST_F(PlayerLoopTest, TheFixedStepGroupRunsOncePerDueStep)
{
    WrapFilledSlots();
    // The cases share one clock and run in sequence, so they cannot be reordered or picked singly.
    // The 0.005 s of the third is too short for a step; with the 0.2 s of the fourth it makes
    // 0.205 s, which holds ten steps of 0.02 s, and the rest plus 0.001 s is still short of
    // another.
    struct Case
    {
        const char* what;
        double seconds;
        int fixedSteps;
    };
    // Fixed step 0.02 s; the frame clock follows the test clock from the third pass.
    const Case cases[] = {
        {"first pass after the reset", 0.5, 1},
        {"nominal step", 0.5, 1},
        {"no step due", 0.005, 0},
        {"stall of 0.2 s", 0.2, 10},
        {"no step due again", 0.001, 0},
    };
    for (const Case& c : cases)
    {
        // Puts the case's text into the message of a failed check, as the loop would otherwise not
        // tell which case it was.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Pass(c.seconds), ExpectedPass(kCoreSlots, c.fixedSteps));
        // After the group the scripts read the frame clock again.
        EXPECT_FALSE(m_Time->IsInFixedStep());
    }
}

TEST_F(PlayerLoopTest, EveryPhaseSlotIsCalledInFrameOrderExceptSlot96)
{
    // Fills the slots the core leaves empty too, and replaces the core's functions instead of
    // wrapping them, so the order is tested apart from what the slots do.
    PlayerLoopFunction* slots = GetPlayerLoopSlots().slots;
    std::set<int> all;
    for (int i = 0; i < kPlayerLoopPhaseSlotCount; ++i)
    {
        s_Record.originals[i] = nullptr;  // the trampolines alone: nothing else runs
        slots[i] = kTrampolines[i];
        all.insert(i);
    }
    // Without the core's slot 0 the clock does not move: only the first pass's step is due.
    const std::vector<int> calls = Pass();
    EXPECT_EQ(calls, ExpectedPass(all, 1));
    // The three order lists hold 34, 13 and 62 entries; together they are slots 0 to 109 without
    // 96, each once when a single step is due.
    EXPECT_EQ(calls.size(), 109u);
}

TEST_F(PlayerLoopTest, ANestedPassIsRefusedWithAnErrorAndTheOuterPassCompletes)
{
    // Slot 22 is not a core row, so nothing is displaced. It is filled before WrapFilledSlots() so
    // that its call is recorded like the others.
    GetPlayerLoopSlots().slots[22] = [] { PlayerLoop(); };
    WrapFilledSlots();
    std::set<int> filled = kCoreSlots;
    filled.insert(22);
    {
        LogCapture log;
        // Had the inner pass run, its slots would appear in the record after 22. Equality with a
        // plain pass shows that it called none and that the outer one went on to the end.
        EXPECT_EQ(Pass(), ExpectedPass(filled, 1));
        EXPECT_EQ(log.Count(kRecursionError, kLogTypeError), 1);
        EXPECT_EQ(log.Total(), 1);
    }

    // The re-entry flag went down with the outer pass (this pass has the nominal step due).
    GetPlayerLoopSlots().slots[22] = nullptr;
    LogCapture log;
    EXPECT_EQ(Pass(), ExpectedPass(kCoreSlots, 1));
    EXPECT_EQ(log.Total(), 0);
}

// [SECTION] Device loss
TEST_F(PlayerLoopTest, AnUnrecoverableDeviceSkipsEachRenderWithOneMessageAndKeepsThePendingFrame)
{
    WrapFilledSlots();
    SettleClock();
    // The first argument marks the device as lost, the second says whether it can recover; here it
    // cannot.
    m_Device.SetDeviceLost(true, false);
    bool pendingAfterRender = false;
    // Looks at the flag directly after slot 90, because the present step in slot 94 comes later in
    // the same pass and deals with the same flag.
    s_Record.after = [&](int slot) {
        if (slot == 90)
            pendingAfterRender = GetFrameRenderedNotPresented();
    };
    const int beginFrames = m_Device.GetBeginFrameCount();
    const int bookkeeping = m_Device.GetSyncPendingJobFencesCount();
    const int presents = m_Device.GetPresentCount();
    // Three passes of 0.001 s stay below one fixed step of 0.02 s, so zero steps are expected in
    // each. Each pass has its own LogCapture, which makes the expected count one message per pass
    // rather than one in total.
    for (int pass = 0; pass < 3; ++pass)
    {
        SCOPED_TRACE(pass);
        SetFrameRenderedNotPresented(true);
        LogCapture log;
        // The other slots run as usual.
        EXPECT_EQ(Pass(0.001), ExpectedPass(kCoreSlots, 0));
        EXPECT_EQ(log.Count(kDeviceLostMessage, kLogTypeLog), 1);
        EXPECT_EQ(log.Total(), 1);
        EXPECT_TRUE(pendingAfterRender);
    }
    EXPECT_EQ(m_Device.GetBeginFrameCount(), beginFrames);
    EXPECT_EQ(m_Device.GetSyncPendingJobFencesCount(), bookkeeping);
    EXPECT_EQ(m_Device.GetPresentCount(), presents);  // a lost device shows nothing
}

TEST_F(PlayerLoopTest, ARecoverableDeviceLossRecoversAndRenders)
{
    SettleClock();
    m_Device.SetDeviceLost(true, true);
    const int beginFrames = m_Device.GetBeginFrameCount();
    const int presents = m_Device.GetPresentCount();
    LogCapture log;
    Pass();
    EXPECT_EQ(log.Count(kDeviceLostMessage, kLogTypeLog), 0);
    // The device belongs to this test alone, so the total is the number of recoveries in this
    // pass. The two checks below show that the same pass goes on to render and present, not the
    // next one.
    EXPECT_EQ(m_Device.GetRecoveryCount(), 1);
    EXPECT_EQ(m_Device.GetBeginFrameCount(), beginFrames + 1);
    EXPECT_EQ(m_Device.GetPresentCount(), presents + 1);
}

// [SECTION] Batch mode and rendering
namespace
{
// The first three flags are the input of a case, the last four what a single pass must do with
// them.
struct RenderFlagsCase
{
    const char* what;
    bool batchMode;
    bool renderingEnabled;
    bool drawingSkipped;
    bool renders;               // slot 90
    bool updatesCamerasOnly;    // slot 91
    bool endOfFrameCoroutines;  // slot 92
    bool presents;              // slot 94
};

class PlayerLoopRenderFlagsTest : public PlayerLoopTest, public ::testing::WithParamInterface<RenderFlagsCase>
{
};

// The expected columns follow three rules. Rendering and presenting need rendering enabled, no
// batch mode and no skipped drawing. The cameras' work without drawing happens if rendering is
// enabled but batch mode or skipped drawing prevents the render. The end-of-frame coroutines
// depend on the rendering flag alone.
const RenderFlagsCase kRenderFlagsCases[] = {
    {"normal", false, true, false, true, false, true, true},
    {"batch mode, rendering on", true, true, false, false, true, true, false},
    {"batch mode, rendering off", true, false, false, false, false, false, false},
    {"rendering off", false, false, false, false, false, false, false},
    {"drawing skipped", false, true, true, false, true, true, false},
    {"drawing skipped, rendering off", false, false, true, false, false, false, false},
};
}  // namespace

TEST_P(PlayerLoopRenderFlagsTest, SlotsOfTheRenderPhaseFollowBatchModeAndRenderingFlags)
{
    const RenderFlagsCase& c = GetParam();
    SettleClock();
    DelayedProbe probe;
    StartProbe(probe, m_Calls, m_Time->GetInstanceID(), kDelayedCallEndOfFrame);

    // Set after SettleClock(), so the two settling passes still run as normal frames and the
    // counters below are read after them.
    SetBatchMode(c.batchMode);
    SetFrameRenderingEnabled(c.renderingEnabled);
    SetFrameDrawingSkipped(c.drawingSkipped);
    RenderManager& renderManager = GetRenderManager();
    const int beginFrames = m_Device.GetBeginFrameCount();
    const int presents = m_Device.GetPresentCount();
    const int onscreen = renderManager.GetCallCount(RenderManager::kRenderOnscreenCameras);
    const int camerasOnly = renderManager.GetCallCount(RenderManager::kUpdateCamerasWithoutRendering);
    Pass();

    EXPECT_EQ(m_Device.GetBeginFrameCount() - beginFrames, c.renders ? 1 : 0);
    EXPECT_EQ(renderManager.GetCallCount(RenderManager::kRenderOnscreenCameras) - onscreen, c.renders ? 1 : 0);
    EXPECT_EQ(renderManager.GetCallCount(RenderManager::kUpdateCamerasWithoutRendering) - camerasOnly, c.updatesCamerasOnly ? 1 : 0);
    // The slots are not wrapped in this test, so the number of runs is checked and not the slot.
    EXPECT_EQ(probe.ranInSlots.size(), c.endOfFrameCoroutines ? 1u : 0u);
    EXPECT_EQ(m_Device.GetPresentCount() - presents, c.presents ? 1 : 0);
    m_Calls->ClearAll();
    // SetUp does not touch this flag, so the test has to put it back itself or later tests would
    // skip their drawing.
    SetFrameDrawingSkipped(false);
}

INSTANTIATE_TEST_SUITE_P(Flags, PlayerLoopRenderFlagsTest, ::testing::ValuesIn(kRenderFlagsCases));

// The host's batch-mode step: no drawing and no present, but the cameras' work and the
// end-of-frame coroutines still run.
TEST_F(PlayerLoopTest, HostStepInBatchModeDrawsNothingButRunsCameraWorkAndEndOfFrame)
{
    SettleClock();
    DelayedProbe probe;
    StartProbe(probe, m_Calls, m_Time->GetInstanceID(), kDelayedCallEndOfFrame);
    RenderManager& renderManager = GetRenderManager();
    const int presents = m_Device.GetPresentCount();
    const int onscreen = renderManager.GetCallCount(RenderManager::kRenderOnscreenCameras);
    const int camerasOnly = renderManager.GetCallCount(RenderManager::kUpdateCamerasWithoutRendering);

    // Called in place of Pass(), so the test clock stands still for this frame. The argument
    // selects batch mode, which the step switches on by itself and leaves on, as the next check
    // shows.
    PlayerFrameStep(true);

    EXPECT_TRUE(IsBatchMode());
    EXPECT_EQ(renderManager.GetCallCount(RenderManager::kRenderOnscreenCameras), onscreen);
    EXPECT_EQ(renderManager.GetCallCount(RenderManager::kUpdateCamerasWithoutRendering), camerasOnly + 1);
    EXPECT_EQ(probe.ranInSlots.size(), 1u);
    EXPECT_EQ(m_Device.GetPresentCount(), presents);
    m_Calls->ClearAll();
    SetBatchMode(false);
}

TEST_F(PlayerLoopTest, CoreSlotsCallTheirRenderHooksInFrameOrder)
{
    SettleClock();
    PlayerLoopSlots& table = GetPlayerLoopSlots();
    // The hook entries are set directly and not wrapped: the recording hooks do their own
    // recording, and the phase slots run their real functions, which are what calls the hooks.
    table.slots[111] = &RecordingHook<111>;
    table.slots[112] = &RecordingHook<112>;
    table.slots[113] = &RecordingHook<113>;
    table.slots[114] = &RecordingHook<114>;
    table.slots[117] = &RecordingHook<117>;
    table.slots[118] = &RecordingHook<118>;
    table.slots[119] = &RecordingHook<119>;
    table.displayHooks[115] = &RecordingDisplayHook<115>;
    table.displayHooks[116] = &RecordingDisplayHook<116>;
    table.slots[96] = &RecordingHook<96>;  // called by slot 107, never by the loop
    Pass();
    // The order is not numeric: slot 89 calls 114 before 113. Each entry holds the hook and the
    // display it was given, with -1 for hooks that take none.
    const std::vector<std::pair<int, int>> expected = {
        {119, -1},                         // slot 21
        {117, -1},                         // slot 69
        {111, -1}, {112, -1},              // slot 71
        {114, -1}, {113, -1},              // slot 89
        {115, 0},  {116, 0},               // slot 90, display 0 only
        {118, -1},                         // slot 92
        {96, -1},                          // slot 107
    };
    EXPECT_EQ(s_Hooks, expected);

    // Without rendering the render-phase hooks stay quiet.
    s_Hooks.clear();
    // Takes away 115, 116, 118 and 96, which hang on slots 90, 92 and 107. The six hooks called up
    // to slot 89 run regardless.
    SetFrameRenderingEnabled(false);
    Pass();
    const std::vector<std::pair<int, int>> withoutRendering = {
        {119, -1}, {117, -1}, {111, -1}, {112, -1}, {114, -1}, {113, -1},
    };
    EXPECT_EQ(s_Hooks, withoutRendering);
}

// [SECTION] Procedural materials
namespace
{
// Records the slot each of its steps ran in.
class SlotRecordingProceduralSystem : public ProceduralMaterialSystem
{
public:
    bool HasPendingWork() const override { return false; }
    // Stores the slot beside the argument; an entry {79, false} therefore means the update ran in
    // slot 79 and did not skip the animation.
    void Update(bool skipAnimation) override { updates.push_back({s_Record.current, skipAnimation}); }
    void WaitForAll() override {}

    std::vector<std::pair<int, bool>> updates;
};
}  // namespace

TEST_F(PlayerLoopTest, ProceduralMaterialsStepInSlot79WithTheirAnimation)
{
    // The service is global while the recording one is a local of this test, so the previous one
    // must be back in place before the test returns.
    ProceduralMaterialSystem* previous = GetProceduralMaterialSystem();
    SlotRecordingProceduralSystem procedural;
    SetProceduralMaterialSystem(&procedural);
    WrapFilledSlots();
    Pass();
    EXPECT_EQ(procedural.updates, (std::vector<std::pair<int, bool>>{{79, false}}));

    // Without the service the slot runs and has nothing to step.
    SetProceduralMaterialSystem(nullptr);
    const std::vector<int> calls = Pass();
    // The slot has to be called even though there is no service: the absence is handled inside the
    // slot's function and not by leaving the slot empty.
    EXPECT_NE(std::find(calls.begin(), calls.end(), 79), calls.end());
    EXPECT_EQ(procedural.updates.size(), 1u);
    SetProceduralMaterialSystem(previous);
}

// [SECTION] Delayed calls
namespace
{
struct DelayedPhaseCase
{
    int mode;
    // In the order of the runs within one pass; a slot appears once for each walk that ran the
    // probe.
    std::vector<int> slots;
};
class PlayerLoopDelayedCallTest : public PlayerLoopTest, public ::testing::WithParamInterface<DelayedPhaseCase>
{
};
// Valid for the first pass after the clock reset. With no fixed step due, the fixed-step probe
// would not run at all.
const DelayedPhaseCase kDelayedPhaseCases[] = {
    {kDelayedCallEarlyFrame, {27}},
    {kDelayedCallFixedStep, {44}},       // the first pass has one fixed step due
    {kDelayedCallFrame, {58, 75}},       // after Update and again after LateUpdate
    {kDelayedCallEndOfFrame, {92}},
};
}  // namespace

TEST_P(PlayerLoopDelayedCallTest, EachModeRunsInItsPhases)
{
    const DelayedPhaseCase& c = GetParam();
    WrapFilledSlots();
    // The probe schedules itself again each time it runs: a record made during a walk waits
    // for the next walk of its mask.
    DelayedProbe probe;
    StartProbe(probe, m_Calls, m_Time->GetInstanceID(), c.mode);
    Pass();
    // For the frame mode, the run in slot 58 schedules the record that slot 75 picks up, and the
    // one made in 75 is left for the next pass. If a walk also took records made during itself,
    // the probe would keep that walk going forever.
    EXPECT_EQ(probe.ranInSlots, c.slots);
    m_Calls->ClearAll();
}

INSTANTIATE_TEST_SUITE_P(Modes, PlayerLoopDelayedCallTest, ::testing::ValuesIn(kDelayedPhaseCases));

namespace
{
// Each drain: its slot, and how often the frame-mode probe had run by then.
std::vector<std::pair<int, size_t>> s_Drains;
// The drain hook takes no arguments, so it finds the probe through this pointer. It must be set
// before the pass, as RecordDrain() does not check for null.
const DelayedProbe* s_DrainWitness = nullptr;
void RecordDrain()
{
    s_Drains.emplace_back(s_Record.current, s_DrainWitness->ranInSlots.size());
}
}  // namespace

// What managed finalizers posted (coroutine records) is released once a frame on the main
// thread, in slot 58 before the delayed calls that may resume it.
TEST_F(PlayerLoopTest, PostedReleasesAreDrainedBeforeTheDelayedCallsAfterUpdate)
{
    WrapFilledSlots();
    DelayedProbe probe;
    StartProbe(probe, m_Calls, m_Time->GetInstanceID(), kDelayedCallFrame);
    ScriptingHooks& hooks = GetScriptingHooks();
    void (*const saved)() = hooks.drainMainThreadReleases;
    hooks.drainMainThreadReleases = &RecordDrain;
    s_DrainWitness = &probe;
    s_Drains.clear();
    Pass();
    hooks.drainMainThreadReleases = saved;
    // One drain in slot 58 with the probe's count still at 0: since the probe also runs in 58, the
    // drain came first within that slot.
    EXPECT_EQ(s_Drains, (std::vector<std::pair<int, size_t>>{{58, 0}}));
    EXPECT_EQ(probe.ranInSlots, (std::vector<int>{58, 75}));
    m_Calls->ClearAll();
}

// [SECTION] Present
TEST_F(PlayerLoopTest, ADeviceThatPresentsLaterPresentsThePendingFrameAtTheStartOfTheNextPass)
{
    WrapFilledSlots();
    SettleClock();
    m_Device.SetPresentsInSameFrame(false);
    std::vector<int> presentedInSlots;
    int presents = m_Device.GetPresentCount();
    // Compares the present count after each slot with the count after the slot before, which puts
    // every present down to the slot that made it.
    s_Record.after = [&](int slot) {
        if (m_Device.GetPresentCount() != presents)
            presentedInSlots.push_back(slot);
        presents = m_Device.GetPresentCount();
    };
    Pass();  // the frame that was pending from the settled passes' render, if any
    // The first pass is left out because the settling passes ran with the device's earlier present
    // setting. From here on, the frame before was rendered under the later-present rule.
    presentedInSlots.clear();
    Pass();
    // The present happens in slot 16 and not in 94, and it shows the frame of the pass before. The
    // frame rendered in this pass is pending in turn, as the next check expects.
    EXPECT_EQ(presentedInSlots, std::vector<int>({16}));
    EXPECT_TRUE(GetFrameRenderedNotPresented());
    EXPECT_FALSE(GetPresentRequested());
}

TEST_F(PlayerLoopTest, AnAppliedResolutionChangeForcesTheNextPresent)
{
    WrapFilledSlots();
    SettleClock();
    m_Device.SetPresentsInSameFrame(false);
    int presentsAt94 = 0;
    int before94 = 0;
    // This and the next flag start at the opposite of what is expected, so the checks fail if slot
    // 97 is not reached.
    bool pendingAfter97 = true;
    bool requestedAfter97 = false;
    // Takes the count right before and right after slot 94, so a deferred present in slot 16 of
    // the same pass is not mistaken for one made here.
    s_Record.before = [&](int slot) {
        if (slot == 94)
            before94 = m_Device.GetPresentCount();
    };
    s_Record.after = [&](int slot) {
        if (slot == 94)
            presentsAt94 = m_Device.GetPresentCount() - before94;
        if (slot == 97)
        {
            pendingAfter97 = GetFrameRenderedNotPresented();
            requestedAfter97 = GetPresentRequested();
        }
    };

    Pass();
    EXPECT_EQ(presentsAt94, 0);  // this device presents at the next pass's start

    GetScreenManager().RequestResolution(640, 480, -1, -1);
    // The change takes effect late in this pass. Slot 94 has already run when slot 97 drops the
    // pending frame and sets the request, so the forced present falls to the next pass.
    Pass();
    EXPECT_EQ(presentsAt94, 0);
    EXPECT_FALSE(pendingAfter97);  // the frame at the old size is dropped
    EXPECT_TRUE(requestedAfter97);

    // Read between the passes so that the total is checked too: one present in slot 94 and none in
    // slot 16 gives exactly one more.
    const int presents = m_Device.GetPresentCount();
    Pass();
    EXPECT_EQ(presentsAt94, 1);
    EXPECT_EQ(m_Device.GetPresentCount(), presents + 1);  // no deferred present of a dropped frame
    EXPECT_FALSE(GetPresentRequested());

    Pass();
    EXPECT_EQ(presentsAt94, 0);  // the request was used up
}

TEST_F(PlayerLoopTest, EachPassResetsTheFrameStatisticsOnceWhicheverWayTheDevicePresents)
{
    SettleClock();
    for (bool sameFrame : {true, false})
    {
        SCOPED_TRACE(sameFrame);
        m_Device.SetPresentsInSameFrame(sameFrame);
        const int resets = m_Device.GetResetFrameStatsCount();
        // Two passes per setting: with a device that presents later, a pass both presents the old
        // frame and renders a new one, and still the statistics must be reset once, not twice.
        Pass();
        Pass();
        EXPECT_EQ(m_Device.GetResetFrameStatsCount() - resets, 2);
    }
}

// [SECTION] Input
namespace
{
// The two states are those the loop sees at its first and its last look within one pass.
struct TextFieldCase
{
    bool activeAtFrameStart;  // at slot 49
    bool activeAtFrameEnd;    // at slot 101
    bool resetsInput;
};
class PlayerLoopTextFieldTest : public PlayerLoopTest, public ::testing::WithParamInterface<TextFieldCase>
{
};
// Input is reset only on the change from inactive to active. A field that was active all along, or
// one that was left during the frame, keeps the held keys.
const TextFieldCase kTextFieldCases[] = {
    {false, true, true},  // a text field took the keyboard during the frame
    {true, true, false},
    {false, false, false},
    {true, false, false},
};
}  // namespace

TEST_P(PlayerLoopTextFieldTest, KeysAndAxesAreResetWhenATextFieldTakesInputDuringTheFrame)
{
    const TextFieldCase& c = GetParam();
    WrapFilledSlots();
    SettleClock();
    // Unrelated to slot 97; it is just passed to RecordKey() and GetKey().
    const int key = 97;
    m_Input->RecordKey(key, true);
    m_Input->SetTextFieldInput(c.activeAtFrameStart);
    // The change is made right after slot 49, so that slot still sees the starting state while
    // slot 101 sees the new one.
    s_Record.after = [&](int slot) {
        if (slot == 49)
            m_Input->SetTextFieldInput(c.activeAtFrameEnd);
    };
    Pass();
    // The key was pressed and not released, so it reads as held unless the pass reset the input.
    EXPECT_EQ(m_Input->GetKey(key), !c.resetsInput);
    m_Input->RecordKey(key, false);
}

INSTANTIATE_TEST_SUITE_P(States, PlayerLoopTextFieldTest, ::testing::ValuesIn(kTextFieldCases));

namespace
{
struct PointerCase
{
    float x;
    float y;
    bool inside;
};
class PlayerLoopPointerTest : public PlayerLoopTest, public ::testing::WithParamInterface<PointerCase>
{
};
// On a 320 x 200 screen; both edges count as inside.
const PointerCase kPointerCases[] = {
    {0, 0, true}, {320, 200, true}, {160, 100, true}, {-1, 100, false},
    {160, -0.5f, false}, {320.5f, 100, false}, {160, 201, false},
};
}  // namespace

// The cases just past the edge, -0.5 and 320.5, need a comparison in floating point: cut to whole
// numbers they would become 0 and 320, which count as inside.
TEST_P(PlayerLoopPointerTest, TheScreenManagerLearnsWhetherThePointerIsInsideTheScreen)
{
    const PointerCase& c = GetParam();
    ResetIPhoneScreenState();  // no size left requested by an earlier test
    GetScreenManager().UpdateOrientationAndSize(ScreenManager::kPortrait, 320, 200);
    // Set to the opposite of the expected value, so the check can pass only if the frame wrote the
    // flag.
    GetScreenManager().SetPointerInside(!c.inside);
    m_Input->SetMousePosition(Vector2f(c.x, c.y));
    Pass();
    EXPECT_EQ(GetScreenManager().IsPointerInside(), c.inside);

    // Batch mode leaves the notification alone.
    SetBatchMode(true);
    // The same trick the other way round: the wrong value must survive the pass, as nothing is
    // written in batch mode.
    GetScreenManager().SetPointerInside(!c.inside);
    Pass();
    EXPECT_EQ(GetScreenManager().IsPointerInside(), !c.inside);
}

INSTANTIATE_TEST_SUITE_P(Positions, PlayerLoopPointerTest, ::testing::ValuesIn(kPointerCases));

// [SECTION] The services the core slots reach
namespace
{
// userData must point to an int that is still alive when the queue is worked off.
void CountQueuedCallback(void* userData) { ++*static_cast<int*>(userData); }
}  // namespace

TEST_F(PlayerLoopTest, APassReachesEachCoreService)
{
    SettleClock();
    RenderManager& renderManager = GetRenderManager();
    // These counters are global and the settling passes have already raised them, so they are
    // cleared here and checked as absolute numbers below.
    renderManager.ResetCallCounts();
    ResetRenderTargetCallCounts();
    ResetShaderSystemCallCounts();
    const RenderBufferManager& buffers = *GetRenderBufferManagerPtr();
    const int releases = buffers.GetReleaseCallCount();
    const int frames = m_Time->GetFrameCount();

    int platformEvents = 0;
    // Two entries go into each queue to tell apart a queue that is emptied in one pass from one
    // that gives up a single entry per pass.
    PlatformEventQueueAdd(&CountQueuedCallback, &platformEvents);
    PlatformEventQueueAdd(&CountQueuedCallback, &platformEvents);
    int gameCenterResults = 0;
    GameCenterResultQueueAdd(&CountQueuedCallback, &gameCenterResults);
    GameCenterResultQueueAdd(&CountQueuedCallback, &gameCenterResults);
    GUIEvent event;
    event.Init(0);
    GetGUIEventManager().QueueEvent(event);
    m_Input->RecordKey(98, true);
    // Passes true so that the false read after the pass has to come from the pass itself.
    m_Device.AsyncResourceUpload(-1, -1, true);

    Pass();
    EXPECT_EQ(m_Time->GetFrameCount(), frames + 1);
    EXPECT_EQ(platformEvents, 2);      // every queued platform event
    EXPECT_EQ(gameCenterResults, 1);   // one result per pass
    EXPECT_EQ(buffers.GetReleaseCallCount(), releases + 1);
    EXPECT_EQ(buffers.GetLastFramesUnused(), 15);
    EXPECT_EQ(GetGUIEventManager().GetCount(), 0);
    EXPECT_FALSE(m_Input->GetKeyDown(98));  // the frame's presses are over
    EXPECT_TRUE(m_Input->GetKey(98));       // the key is still held
    EXPECT_FALSE(m_Device.GetAsyncUploadPersistentBuffer());
    // Fatal, because the next line dereferences the pointer.
    ASSERT_NE(GetCustomRenderTextureManager(), nullptr);
    EXPECT_EQ(GetCustomRenderTextureManager()->GetLastUpdateFrame(), m_Time->GetFrameCount());
    EXPECT_EQ(GetShaderSystemCallCounts().processQueuedShaderChanges, 1);
    EXPECT_EQ(GetBackBufferActivationCount(), 2);  // before and after the displays
    EXPECT_EQ(renderManager.GetCallCount(RenderManager::kRendererSceneFrameUpdate), 1);
    EXPECT_EQ(renderManager.GetCallCount(RenderManager::kUpdateRenderersBeforeRendering), 1);
    EXPECT_EQ(renderManager.GetCallCount(RenderManager::kRenderOffscreenCameras), 1);
    EXPECT_EQ(renderManager.GetLastOnscreenDisplay(), 0);
    EXPECT_EQ(renderManager.GetCallCount(RenderManager::kRendererSceneEndOfFrame), 1);

    // The second pass delivers the second queued result, which shows that it was kept waiting and
    // not lost.
    Pass();
    EXPECT_EQ(gameCenterResults, 2);
    m_Input->RecordKey(98, false);
}

// [SECTION] The render and present steps on their own
namespace
{
// Adds nothing to the fixture; these tests call the render and present steps directly instead of
// running a pass.
class PlayerRenderTest : public PlayerLoopTest
{
};
}  // namespace

TEST_F(PlayerRenderTest, RenderFrameDrawsEachRenderedDisplayAndPresentsOnlyWhenAsked)
{
    PlayerLoopSlots& table = GetPlayerLoopSlots();
    table.displayHooks[115] = &RecordingDisplayHook<115>;
    table.displayHooks[116] = &RecordingDisplayHook<116>;
    for (bool presentNow : {false, true})
    {
        SCOPED_TRACE(presentNow);
        s_Hooks.clear();
        // The flag is cleared and the current display set to 3, so the values checked after the
        // call can only be the ones the call left behind.
        SetFrameRenderedNotPresented(false);
        GetScreenManager().SetCurrentDisplay(3);
        const int begins = m_Device.GetBeginFrameCount();
        const int ends = m_Device.GetEndFrameCount();
        const int presents = m_Device.GetPresentCount();
        const int bookkeeping = m_Device.GetSyncPendingJobFencesCount();
        PlayerRenderFrame(presentNow);
        EXPECT_EQ(m_Device.GetBeginFrameCount(), begins + 1);
        EXPECT_EQ(m_Device.GetSyncPendingJobFencesCount(), bookkeeping + 1);
        EXPECT_EQ(s_Hooks, (std::vector<std::pair<int, int>>{{115, 0}, {116, 0}}));
        // Without presentNow the device's frame stays open and the picture is only marked as
        // pending; with it, the frame is ended, presented, and nothing is left pending.
        EXPECT_EQ(m_Device.GetEndFrameCount(), ends + (presentNow ? 1 : 0));
        EXPECT_EQ(m_Device.GetPresentCount(), presents + (presentNow ? 1 : 0));
        EXPECT_EQ(GetFrameRenderedNotPresented(), !presentNow);
        EXPECT_FALSE(m_Device.IsInsideFrame() && presentNow);
        EXPECT_EQ(GetScreenManager().GetCurrentDisplay(), 0);
        EXPECT_EQ(m_Device.GetActiveDisplay(), 0);
        // Closes the frame left open by the first round. Otherwise the second round would start
        // inside a frame, begin none of its own and fail the count of begun frames.
        if (m_Device.IsInsideFrame())
            m_Device.EndFrame();
    }
}

TEST_F(PlayerRenderTest, RenderFrameInsideADeviceFrameBeginsNoOther)
{
    m_Device.BeginFrame();
    const int begins = m_Device.GetBeginFrameCount();
    PlayerRenderFrame(false);
    EXPECT_EQ(m_Device.GetBeginFrameCount(), begins);
    // Having found the frame already open, the step also leaves it open, and ending it stays with
    // the caller.
    EXPECT_TRUE(m_Device.IsInsideFrame());
    m_Device.EndFrame();
}

namespace
{
// Starts as true, the value the hook must not see, so a hook that is never called fails the test.
bool s_SRGBWriteSeenByGUI = true;
void RecordSRGBWrite(int) { s_SRGBWriteSeenByGUI = GetGraphicsDevice().GetSRGBWrite(); }
}  // namespace

TEST_F(PlayerRenderTest, TheDisplayGUIDrawsWithoutSRGBWriteAndTheFlagIsRestored)
{
    GetPlayerLoopSlots().displayHooks[116] = &RecordSRGBWrite;
    // Both starting values are needed to tell a flag that is restored from one that is set to a
    // constant.
    for (bool sRGB : {true, false})
    {
        m_Device.SetSRGBWrite(sRGB);
        s_SRGBWriteSeenByGUI = true;
        RenderDisplayGUI(0);
        EXPECT_FALSE(s_SRGBWriteSeenByGUI);
        EXPECT_EQ(m_Device.GetSRGBWrite(), sRGB);
    }
}

namespace
{
struct PresentStepCase
{
    bool presentsInSameFrame;
    bool requested;
    bool insideFrame;
    bool presents;
};
class PlayerPresentStepTest : public PlayerLoopTest, public ::testing::WithParamInterface<PresentStepCase>
{
};
// A present happens when the device presents in the same frame or a present was requested.
// insideFrame has no influence on that; it decides whether there is a frame to end.
const PresentStepCase kPresentStepCases[] = {
    {true, false, true, true},
    {true, true, false, true},
    {false, false, true, false},
    {false, true, true, true},
    {false, true, false, true},
};
}  // namespace

TEST_P(PlayerPresentStepTest, PresentsWhenTheDeviceDoesSoInTheFrameOrWhenAsked)
{
    const PresentStepCase& c = GetParam();
    m_Device.SetPresentsInSameFrame(c.presentsInSameFrame);
    SetPresentRequested(c.requested);
    SetFrameRenderedNotPresented(true);
    // Set before the step because its clearing goes with the present: the flag is expected to be
    // false after a present and untouched without one.
    m_Device.SetInvertProjectionMatrix(true);
    if (c.insideFrame)
        m_Device.BeginFrame();
    const int ends = m_Device.GetEndFrameCount();
    PlayerPresentStep();
    // An open frame is ended in each case, even in the one that does not present.
    EXPECT_FALSE(m_Device.IsInsideFrame());
    EXPECT_EQ(m_Device.GetEndFrameCount(), ends + (c.insideFrame ? 1 : 0));
    EXPECT_EQ(m_Device.GetPresentCount(), c.presents ? 1 : 0);
    EXPECT_EQ(GetFrameRenderedNotPresented(), !c.presents);
    EXPECT_EQ(m_Device.GetInvertProjectionMatrix(), !c.presents);
    EXPECT_FALSE(GetPresentRequested());
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerPresentStepTest, ::testing::ValuesIn(kPresentStepCases));

namespace
{
const DelayedProbe* s_ProbeSeenByVRHook = nullptr;
// The probe's run count at the moment of the hook, which tells whether the coroutines had run by
// then.
size_t s_ProbeRunsWhenVRHookRan = 0;
void RecordProbeRunsAtVRHook() { s_ProbeRunsWhenVRHookRan = s_ProbeSeenByVRHook->ranInSlots.size(); }
}  // namespace

TEST_F(PlayerRenderTest, EndOfFrameCoroutinesRunBeforeTheVRHookAndTheHookOnlyWhenAsked)
{
    DelayedProbe probe;
    StartProbe(probe, m_Calls, m_Time->GetInstanceID(), kDelayedCallEndOfFrame);
    s_ProbeSeenByVRHook = &probe;
    // A count the probe cannot reach here, so it stands for a hook that was not called.
    s_ProbeRunsWhenVRHookRan = 99;
    GetPlayerLoopSlots().slots[118] = &RecordProbeRunsAtVRHook;

    RunEndOfFrameCoroutines(true);
    EXPECT_EQ(probe.ranInSlots.size(), 1u);
    EXPECT_EQ(s_ProbeRunsWhenVRHookRan, 1u);

    s_ProbeRunsWhenVRHookRan = 99;
    // The coroutines run again, in a second round of their own, while 99 stays in place because
    // the hook was not asked for.
    RunEndOfFrameCoroutines(false);
    EXPECT_EQ(probe.ranInSlots.size(), 2u);
    EXPECT_EQ(s_ProbeRunsWhenVRHookRan, 99u);
    m_Calls->ClearAll();
}

TEST_F(PlayerRenderTest, ScreenshotForwardersCallTheRenderHooksInTheirOrder)
{
    PlayerLoopSlots& table = GetPlayerLoopSlots();
    // These are not core rows, so the fresh table has them empty; the first call below depends on
    // that.
    for (int hook : {111, 112, 113, 114})
        EXPECT_EQ(table.slots[hook], nullptr);
    CallCanvasUpdateRenderHooks();  // empty hooks are skipped
    table.slots[111] = &RecordingHook<111>;
    table.slots[112] = &RecordingHook<112>;
    table.slots[113] = &RecordingHook<113>;
    table.slots[114] = &RecordingHook<114>;
    table.displayHooks[116] = &RecordingDisplayHook<116>;
    CallCanvasUpdateRenderHooks();
    CallCanvasBatchRenderHooks();
    CallDisplayGUIRenderHook(2);
    // The batch forwarder calls 114 before 113, the same order as slot 89 in a pass, and the
    // display number 2 reaches the hook unchanged.
    EXPECT_EQ(s_Hooks, (std::vector<std::pair<int, int>>{{111, -1}, {112, -1}, {114, -1}, {113, -1}, {116, 2}}));
}

// [SECTION] Renderers across frames
namespace
{
    // A draw-once renderer that notes whether it still lives.
    class FrameOnceRenderer : public BaseRenderer
    {
    public:
        // The flag belongs to the test and must outlive the renderer, as the destructor writes to
        // it. It is the test's way to see the deletion without touching the object.
        explicit FrameOnceRenderer(bool* alive) : BaseRenderer(kRendererIntermediate), m_Alive(alive) { *alive = true; }
        ~FrameOnceRenderer() override { *m_Alive = false; }
        int GetLayer() const override { return 0; }
        int GetMaterialCount() const override { return 1; }
        int32_t GetMaterialID(int) const override { return 0; }

    private:
        bool* m_Alive;
    };

    // Culling's stand-in: the overlay hook of display 0 reports the listed handles.
    std::vector<int32_t> s_VisibleHandles;
    void ReportListedHandles(int)
    {
        // Points into s_VisibleHandles for the length of this call. An empty list is still
        // reported, so the scene hears of a frame in which nothing was visible.
        const RendererSceneVisibleNodes visible{nullptr, 0, s_VisibleHandles.data(), (int32_t)s_VisibleHandles.size()};
        GetRendererScene().OnCullingDone(visible);
    }

    class PlayerRendererFrameTest : public PlayerLoopTest
    {
    protected:
        void SetUp() override
        {
            PlayerLoopTest::SetUp();
            renderertest::Log().clear();
            s_VisibleHandles.clear();
        }
        void TearDown() override
        {
            // The objects go before the base TearDown takes away the managers and the device. They
            // are looked up by ID, so one that was already destroyed during the test is skipped.
            for (InstanceID id : m_GameObjects)
                if (Object* go = Object::IDToPointer(id))
                    DestroyObjectImmediate(go);
            // Cleared after the destruction, so that messages it may have caused do not reach the
            // next test.
            renderertest::Log().clear();
            PlayerLoopTest::TearDown();
        }
        GameObject* MakeGameObject(const char* name)
        {
            GameObject* go = CreateGameObjectWithComponents(name, "Transform", nullptr);
            m_GameObjects.push_back(go->GetInstanceID());
            return go;
        }
        std::vector<InstanceID> m_GameObjects;
    };
}

TEST_F(PlayerRendererFrameTest, ARendererCulledInTheSecondFrameHearsOfItOnceAtThatFramesRender)
{
    GameObject* go = MakeGameObject("Watched");
    AddComponentUnchecked(*go, ::TypeOf<renderertest::RendererMessageLog>());
    Renderer* renderer = static_cast<Renderer*>(AddComponentUnchecked(*go, ::TypeOf<renderertest::TestRenderer>()));
    // Fatal, because the handle is what the test reports as visible; -1 would mean the renderer is
    // not in the scene.
    ASSERT_NE(renderer->GetSceneHandle(), -1);
    // Display hooks live in an array of their own that WrapFilledSlots() does not touch, so this
    // one runs unwrapped inside slot 90.
    GetPlayerLoopSlots().displayHooks[115] = &ReportListedHandles;
    WrapFilledSlots();
    // The slot in which each message arrived.
    std::vector<std::pair<std::string, int>> heard;
    s_Record.after = [&](int slot) {
        // heard and the log grow in step, so the next unread message has the index heard.size(). A
        // message is thus tagged with the first slot that ended after it arrived.
        while (heard.size() < renderertest::Log().size())
            heard.push_back({renderertest::Log()[heard.size()], slot});
    };

    s_VisibleHandles = {renderer->GetSceneHandle()};
    Pass();
    EXPECT_EQ(heard, (std::vector<std::pair<std::string, int>>{{"visible+", 90}}));
    s_VisibleHandles.clear();
    Pass();
    EXPECT_EQ(heard, (std::vector<std::pair<std::string, int>>{{"visible+", 90}, {"invisible-", 90}}));
    Pass();
    EXPECT_EQ(heard.size(), 2u) << "exactly once";
    s_Record.after = nullptr;
}

TEST_F(PlayerRendererFrameTest, ACameraLessIntermediateRendererGoesAtSlot95)
{
    WrapFilledSlots();
    bool alive = false;
    // Added to the scene's own list and not to a camera's, so no camera's render step disposes of
    // it. The list deletes it later, which alive makes visible.
    GetRendererScene().GetIntermediateRenderers().Add(*MORVA_NEW(FrameOnceRenderer, kMemRenderer)(&alive));
    std::vector<std::pair<int, bool>> seen;
    s_Record.after = [&](int slot) {
        if (slot >= 90 && slot <= 95)
            seen.push_back({slot, alive});
    };
    Pass();
    s_Record.after = nullptr;
    // It lives through the render, the end-of-frame work and the present, and is gone once slot 95
    // has run.
    EXPECT_EQ(seen, (std::vector<std::pair<int, bool>>{{90, true}, {91, true}, {92, true}, {93, true}, {94, true},
                                                       {95, false}}));
}

namespace
{
    // How many draw-once renderers each camera held when it began to render.
    std::vector<std::pair<Camera*, uint32_t>> s_HeldAtRender;
    void NoteHeldRenderers(Camera& camera) { s_HeldAtRender.push_back({&camera, camera.GetIntermediateRenderers().GetCount()}); }
}

TEST_F(PlayerRendererFrameTest, DrawOnceRenderersMadeBeforeTheRenderStepReachTheirCameraAndIdleOnesGoAfterIt)
{
    // Made only if missing and then destroyed again below, so a state that was there before is
    // left alone.
    const bool madeShaderState = GetGlobalShaderState() == nullptr;
    if (madeShaderState)
        CreateGlobalShaderState();
    Camera* drawing = static_cast<Camera*>(AddComponentUnchecked(*MakeGameObject("Drawing"), ::TypeOf<Camera>()));
    Camera* idle = static_cast<Camera*>(AddComponentUnchecked(*MakeGameObject("Idle"), ::TypeOf<Camera>()));
    idle->SetTargetDisplay(1);  // a display that is not rendered
    WrapFilledSlots();
    // As the canvases' render preparation (slot 89) hands each camera its batches.
    bool drawingAlive = false, idleAlive = false;
    // Runs ahead of slot 89's function, so the renderers are in the cameras' lists before the
    // render step in slot 90 begins.
    s_Record.before = [&](int slot) {
        if (slot != 89)
            return;
        drawing->GetIntermediateRenderers().Add(*MORVA_NEW(FrameOnceRenderer, kMemRenderer)(&drawingAlive));
        idle->GetIntermediateRenderers().Add(*MORVA_NEW(FrameOnceRenderer, kMemRenderer)(&idleAlive));
    };
    std::vector<std::pair<int, bool>> idleSeen;
    s_Record.after = [&](int slot) {
        if (slot == 89 || slot == 90)
            idleSeen.push_back({slot, idleAlive});
    };
    s_HeldAtRender.clear();
    Camera::SetRenderScriptHooks(&NoteHeldRenderers, nullptr);
    Pass();
    // The hook is static and would stay set for later tests, so it is taken out right after the
    // pass.
    Camera::SetRenderScriptHooks(nullptr, nullptr);
    s_Record.before = nullptr;
    s_Record.after = nullptr;
    if (madeShaderState)
        DestroyGlobalShaderState();

    // A single entry: the camera on display 0 rendered once and held its one renderer when it
    // began, and the camera on display 1 did not render at all.
    EXPECT_EQ(s_HeldAtRender, (std::vector<std::pair<Camera*, uint32_t>>{{drawing, 1u}}));
    EXPECT_FALSE(drawingAlive) << "dropped once its camera rendered";
    EXPECT_EQ(idleSeen, (std::vector<std::pair<int, bool>>{{89, true}, {90, false}}))
        << "a camera that did not render loses its renderers at the end of the render step";
}

TEST_F(PlayerRendererFrameTest, TheMotionFrameAdvancesOnlyWhileACameraWantsMotionVectors)
{
    // The updater is shared between tests, so the counter is compared with its starting value and
    // not with zero.
    const int32_t start = GetRendererUpdater().GetMotionFrame();
    Pass();
    EXPECT_EQ(GetRendererUpdater().GetMotionFrame(), start) << "no camera wants motion vectors";
    GameObject* go = MakeGameObject("Camera");
    Camera* camera = static_cast<Camera*>(AddComponentUnchecked(*go, ::TypeOf<Camera>()));
    // With this mode set the camera asks for motion vectors, and the two passes that follow
    // advance the counter by one each.
    camera->SetDepthTextureMode(4);
    Pass();
    Pass();
    EXPECT_EQ(GetRendererUpdater().GetMotionFrame(), start + 2);
    EXPECT_EQ(GetRendererUpdater().GetLastMotionFrame(), start + 2) << "the previous-matrix pass ran";
}

}  // namespace player_loop_tests
