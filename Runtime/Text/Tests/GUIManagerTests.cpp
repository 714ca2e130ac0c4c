// The GUI manager's event cycle over behaviours registered directly: what runs for a queued
// event and for a repaint, in which order, which events leave the queue, keyboard focus
// between events and on Tab, the display masks; and the module's start-up and shut-down.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Core/Managers/GUIEventManager.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Memory/FixedBlockPool.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Startup/IIMGUI.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Objects/BaseObjects/BehaviourManager.h"
#include "Runtime/Objects/Persistence/AwakeFromLoadQueue.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Text/GUIClip.h"
#include "Runtime/Text/GUIControls.h"
#include "Runtime/Text/GUIManager.h"
#include "Runtime/Text/GUIState.h"
#include "Runtime/Text/GUIStyle.h"
#include "Runtime/Text/GUIText.h"
#include "Runtime/Text/IMGUIModule.h"
#include "Runtime/Text/Tests/TextLayoutSupport.h"
#include "Runtime/Textures/Texture2D.h"

namespace gui_manager_tests
{

namespace
{
    using TextRenderingPrivate::GUIText;

    // A behaviour the manager calls: its display mask, whether it takes the layout pass, and
    // what its OnGUI does (run between the clip stack's and the control IDs' framing, as the
    // module's DoGUI frames a script's).
    struct FakeBehaviour
    {
        // Members are initialized in declaration order, and node is built from object, so object
        // has to stay declared before node.
        explicit FakeBehaviour(std::string n) : name(std::move(n)), object(CreateTestObject<GUIText>()), node(object) {}
        // The node leaves the manager's list before its object is deleted. After Destroy the
        // object is null and only the unlinking runs again, so Unlink has to accept a node that is
        // in no list.
        ~FakeBehaviour()
        {
            node.Unlink();
            if (object != nullptr)
                DeleteObjectInternal(object);
        }
        // Deletes the object in the middle of a test while the FakeBehaviour itself lives on, so
        // references held by the test stay valid. Clearing the pointer keeps the destructor from
        // deleting twice.
        void Destroy()
        {
            node.Unlink();
            DeleteObjectInternal(object);
            object = nullptr;
        }

        std::string name;
        GUIText* object;
        BehaviourListNode node;
        // One bit per display: 1 is display 0, and 1 | 4 is displays 0 and 2.
        int32_t mask = 1;
        // When set, the behaviour gets a layout event ahead of the real one. When clear, it gets
        // just the event itself, in the pass that runs before the layout behaviours.
        bool layout = false;
        ObjectGUIState guiState;
        // May be empty. The call is then still traced and framed, but does nothing.
        std::function<void(GUIState&)> onGUI;
    };

    // Gives the trace readable labels. Types without a case all become "other", so a test that
    // must tell two of those apart needs new cases here.
    const char* TypeName(int type)
    {
        switch (type)
        {
        case 0: return "down";
        case 1: return "up";
        case 3: return "drag";
        case 4: return "key";
        case 7: return "repaint";
        case 8: return "layout";
        case 12: return "used";
        default: return "other";
        }
    }

    // Runs a real manager over fake behaviours. The manager reaches them through four plain
    // function pointers that carry no context, so the static callbacks find the running test
    // through s_Current and the behaviour through its object's address.
    class GUIManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            s_Current = this;
            // The event queue is shared by the whole process, so it is emptied before and after
            // each test to keep events from crossing over.
            GetGUIEventManager().Clear();
            manager.SetBehaviourCalls(GUIBehaviourCalls{&Mask, &Layout, &DoGUI, &StateOf});
        }
        void TearDown() override
        {
            // The behaviours go first: their destructors unlink from the manager, which is still
            // alive, and their GUI states go before the per-display states are cleaned up.
            behaviours.clear();
            GetGUIEventManager().Clear();
            CleanupGUIStates();
            s_Current = nullptr;
        }

        // Registers in call order, which the expected traces rely on. Mask and layout are set
        // before the manager learns of the node.
        FakeBehaviour& Add(const std::string& name, bool layout = false, int32_t mask = 1)
        {
            // Each behaviour has its own allocation, so the linked node and the returned reference
            // stay valid when the vector grows.
            behaviours.push_back(std::make_unique<FakeBehaviour>(name));
            FakeBehaviour& b = *behaviours.back();
            b.layout = layout;
            b.mask = mask;
            manager.RegisterGUIBehaviour(b.node);
            return b;
        }

        static GUIEvent MakeEvent(int type, float x = 0, float y = 0, int display = 0, uint16_t character = 0, int modifiers = 0)
        {
            GUIEvent e;
            e.Init(display);
            e.type = type;
            e.mousePosition = Vector2f(x, y);
            e.character = character;
            e.modifiers = modifiers;
            return e;
        }
        static void Queue(const GUIEvent& e) { GetGUIEventManager().QueueEvent(e); }
        static std::vector<int> QueuedTypes()
        {
            std::vector<int> types;
            for (int i = 0; i < GetGUIEventManager().GetCount(); ++i)
                types.push_back(GetGUIEventManager().GetEvent(i)->type);
            return types;
        }

        GUIManager manager;
        std::vector<std::unique_ptr<FakeBehaviour>> behaviours;
        std::vector<std::string> trace;  // "<name>:<event type>" per OnGUI

    private:
        // Maps the manager's object back to its fake by address. An unknown object fails the test
        // but still returns the first behaviour, so the run can go on. That fallback needs at
        // least one registered behaviour.
        static FakeBehaviour& Of(Behaviour& behaviour)
        {
            for (auto& b : s_Current->behaviours)
                if (b->object == &behaviour)
                    return *b;
            ADD_FAILURE() << "a behaviour the test did not register was called";
            return *s_Current->behaviours.front();
        }
        static int32_t Mask(Behaviour& b) { return Of(b).mask; }
        static bool Layout(Behaviour& b) { return Of(b).layout; }
        static ObjectGUIState* StateOf(Behaviour& b) { return &Of(b).guiState; }
        static bool DoGUI(Behaviour& behaviour, int display, int, int)
        {
            FakeBehaviour& b = Of(behaviour);
            GUIState& state = GetGUIState(display);
            // The type is recorded before the handler runs, so a key that the handler uses appears
            // as "key" and not as "used".
            s_Current->trace.push_back(b.name + ":" + TypeName(state.event->type));
            GUIClip::Begin(state.clip, *state.event);
            // The control-ID frame opens inside the clip frame and closes before it, so a handler
            // can push clips and ask for control IDs.
            BeginOnGUI(state, &b.guiState);
            if (b.onGUI)
                b.onGUI(state);
            EndOnGUI(state);
            GUIClip::End(state.clip, *state.event);
            // Read last, because the handler marks the event as used by changing its type. The
            // result tells the manager to stop passing the event on.
            return state.event->type == kGUIEventUsed;
        }

        static inline GUIManagerTest* s_Current = nullptr;
    };

    // A button over (10, 10, 50, 20).
    void Button(GUIState& state, bool* clicked = nullptr)
    {
        static GUIStyle style;
        // The button runs whether or not the caller wants the click, because running it is what
        // uses the event.
        const bool hit = IMGUI::DoButton(state, Rectf(10, 10, 50, 20), GUIContent(), style);
        // Only ever sets the flag, so a click survives the later events for which the button
        // returns false.
        if (clicked != nullptr && hit)
            *clicked = true;
    }

    TEST_F(GUIManagerTest, WithoutBehavioursEventsStayQueuedAndNothingRuns)
    {
        Queue(MakeEvent(kGUIEventMouseDown, 20, 20));
        Queue(MakeEvent(kGUIEventKeyDown));
        manager.ProcessEvents();
        manager.Repaint(0);
        // Both events are still there: with no behaviour to receive them, processing does not
        // discard them.
        EXPECT_EQ(QueuedTypes(), (std::vector<int>{kGUIEventMouseDown, kGUIEventKeyDown}));
        EXPECT_TRUE(trace.empty());
        EXPECT_FALSE(manager.GetMouseUsedPrevious());
        EXPECT_EQ(GetGUIDisplayStackDepth(), 0);
    }

    TEST_F(GUIManagerTest, AButtonThatUsesAnEventTakesItOutOfTheQueueAndTheRestStayInOrder)
    {
        bool clicked = false;
        Add("button", true).onGUI = [&](GUIState& s) { Button(s, &clicked); };
        Queue(MakeEvent(kGUIEventKeyDown));
        Queue(MakeEvent(kGUIEventMouseDown, 20, 20));  // on the button
        Queue(MakeEvent(kGUIEventMouseMove, 30, 30));
        Queue(MakeEvent(kGUIEventMouseUp, 21, 21));    // on the button: clicked
        Queue(MakeEvent(kGUIEventMouseDown, 200, 200));
        manager.ProcessEvents();
        EXPECT_TRUE(clicked);
        // The press and the release on the button are gone. The key, the move and the press at
        // (200, 200) were not used and keep their relative order.
        EXPECT_EQ(QueuedTypes(), (std::vector<int>{kGUIEventKeyDown, kGUIEventMouseMove, kGUIEventMouseDown}));
        // Mouse moves are never dispatched; every other event gets layout, then itself.
        EXPECT_EQ(trace, (std::vector<std::string>{"button:layout", "button:key", "button:layout", "button:down", "button:layout",
                                                   "button:up", "button:layout", "button:down"}));
    }

    TEST_F(GUIManagerTest, AnUnusedPressClearsKeyboardFocusOnItsDisplayOnly)
    {
        // Mask 3 has the bits of displays 0 and 1, so one behaviour serves both and the focus of
        // each can be compared.
        Add("idle", true, 3);
        GetGUIState(0).keyboardControl = 0;
        // Focus given inside an OnGUI is kept for the display between events.
        behaviours[0]->onGUI = [](GUIState& s) { s.keyboardControl = 42; };
        GUIEvent key = MakeEvent(kGUIEventKeyDown);
        manager.DoGUIEvent(key, true);
        GUIEvent otherKey = MakeEvent(kGUIEventKeyDown, 0, 0, 1);
        manager.DoGUIEvent(otherKey, true);
        EXPECT_EQ(manager.GetDisplayData(0).keyboardControl, 42);
        EXPECT_EQ(manager.GetDisplayData(1).keyboardControl, 42);

        behaviours[0]->onGUI = nullptr;
        GUIEvent press = MakeEvent(kGUIEventMouseDown, 5, 5);
        // No handler is set, so nobody uses this press. It clears the saved focus of display 0 and
        // leaves the 42 of display 1.
        manager.DoGUIEvent(press, true);
        EXPECT_EQ(manager.GetDisplayData(0).keyboardControl, 0);
        EXPECT_EQ(manager.GetDisplayData(1).keyboardControl, 42);

        // A used press keeps it.
        GUIEvent again = MakeEvent(kGUIEventKeyDown, 0, 0, 1);
        behaviours[0]->onGUI = [](GUIState& s) {
            // The handler rewrites just the mouse press. The key event sent first passes unused,
            // and that does not clear focus either.
            if (s.event->type == kGUIEventMouseDown)
                s.event->type = kGUIEventUsed;
        };
        manager.DoGUIEvent(again, true);
        GUIEvent usedPress = MakeEvent(kGUIEventMouseDown, 5, 5, 1);
        manager.DoGUIEvent(usedPress, true);
        EXPECT_EQ(usedPress.type, kGUIEventUsed);
        EXPECT_EQ(manager.GetDisplayData(1).keyboardControl, 42);
    }

    TEST_F(GUIManagerTest, LayoutBehavioursAtEqualDepthGetInputFirstRegisteredFirstAndAreDrawnLast)
    {
        Add("first", true);
        Add("second", true);
        Add("plain", false);
        GUIEvent press = MakeEvent(kGUIEventMouseDown, 1, 1);
        manager.DoGUIEvent(press, true);
        // The behaviour without layout comes first although it was registered last. The others
        // then get all their layout events before any of them sees the press.
        EXPECT_EQ(trace, (std::vector<std::string>{"plain:down", "first:layout", "second:layout", "first:down", "second:down"}));
        // Three behaviours are registered but just the two with layout have a depth node.
        EXPECT_EQ(manager.GetDepthNodeCount(), 2);

        trace.clear();
        manager.Repaint(0);
        // The repaint order is the reverse of the input order, so "first" is painted last and ends
        // up on top. What gets input first is therefore also what the user sees in front.
        EXPECT_EQ(trace, (std::vector<std::string>{"plain:repaint", "first:layout", "second:layout", "second:repaint", "first:repaint"}));
    }

    TEST_F(GUIManagerTest, ABehaviourWithoutLayoutThatUsesAKeyStopsItBeforeAnyLayoutBehaviour)
    {
        Add("layout", true);
        Add("taker").onGUI = [](GUIState& s) { s.event->type = kGUIEventUsed; };
        Add("late");
        Queue(MakeEvent(kGUIEventKeyDown, 0, 0, 0, 'a'));
        manager.ProcessEvents();
        // The layout behaviour still gets its layout event; nothing sees the key after the taker.
        EXPECT_EQ(trace, (std::vector<std::string>{"taker:key", "layout:layout"}));
        // A used event leaves the queue, also when it was taken in the pass before layout.
        EXPECT_EQ(GetGUIEventManager().GetCount(), 0);
    }

    TEST_F(GUIManagerTest, ABehaviourRunsOnlyOnTheDisplaysOfItsMask)
    {
        Add("zero", false, 1);
        // Bits 1 and 4 select displays 0 and 2, with display 1 left out on purpose.
        Add("both", false, 1 | 4);
        for (int display : {0, 1, 2})
        {
            GUIEvent e = MakeEvent(kGUIEventKeyDown, 0, 0, display);
            manager.DoGUIEvent(e, true);
            manager.Repaint(display);
        }
        // Display 0 gives the first four entries and display 2 the last two. Display 1 is in
        // neither mask and adds nothing.
        EXPECT_EQ(trace, (std::vector<std::string>{"zero:key", "both:key", "zero:repaint", "both:repaint", "both:key", "both:repaint"}));
    }

    TEST_F(GUIManagerTest, TheRepaintTakesTheDisplaysLastQueuedEventAsItsTemplate)
    {
        std::vector<Vector2f> positions;
        Add("reader").onGUI = [&](GUIState& s) {
            // The queued press reaches this handler as well, so the position is taken from the
            // repaint alone.
            if (s.event->type == kGUIEventRepaint)
                positions.push_back(s.clip.absoluteMousePosition);
        };
        Queue(MakeEvent(kGUIEventMouseDown, 1, 2));
        Queue(MakeEvent(kGUIEventMouseMove, 30, 40));  // the newest of display 0, though never dispatched
        // This is the newest event in the queue but belongs to display 1, so the repaint of
        // display 0 must pass over it.
        Queue(MakeEvent(kGUIEventMouseDown, 7, 8, 1));
        manager.ProcessEvents();
        manager.Repaint(0);
        ASSERT_EQ(positions.size(), 1u);
        EXPECT_EQ(positions[0], Vector2f(30, 40));
        // The state still points at the repaint event after Repaint has returned, so its type and
        // display can be read here.
        EXPECT_EQ(GetGUIState(0).event->type, kGUIEventRepaint);
        EXPECT_EQ(GetGUIState(0).event->displayIndex, 0);
    }

    TEST_F(GUIManagerTest, TheMouseCountsAsUsedAfterAUsedPressOrReleaseUntilTheRepaint)
    {
        FakeBehaviour& b = Add("button", true);
        b.onGUI = [](GUIState& s) { Button(s); };
        struct Step
        {
            GUIEvent event;
            bool repaint;
            bool mouseUsed;
        };
        // The steps build on each other and cannot be reordered. The release in the last row is
        // used because the press in the second row made the button hot, and the repaint in between
        // resets the mouse flag without releasing the button.
        const Step steps[] = {
            {MakeEvent(kGUIEventMouseDown, 200, 200), false, false},  // missed
            {MakeEvent(kGUIEventMouseDown, 20, 20), false, true},     // taken by the button
            {MakeEvent(kGUIEventKeyDown), false, true},               // carried over
            {MakeEvent(kGUIEventRepaint), true, false},
            {MakeEvent(kGUIEventMouseUp, 20, 20), false, true},       // the hot control's release
        };
        for (const Step& step : steps)
        {
            // Dispatching may change the type to used, so it works on a copy and leaves the table
            // intact.
            GUIEvent e = step.event;
            // Repaint builds its own event. The one in the table's repaint row serves just as a
            // label for the failure message.
            if (step.repaint)
                manager.Repaint(0);
            else
                manager.DoGUIEvent(e, true);
            EXPECT_EQ(manager.GetMouseUsedPrevious(), step.mouseUsed) << TypeName(step.event.type);
        }
    }

    TEST_F(GUIManagerTest, TabMovesFocusToTheNextBehavioursFirstControlAndShiftTabBack)
    {
        // Two layout behaviours with two focusable controls each.
        std::vector<int32_t> ids;
        auto controls = [&ids](GUIState& s) {
            for (int i = 0; i < 2; ++i)
            {
                // The ID is requested for every event type and in the same order, not for layout
                // alone, so both controls also exist during the key event.
                const int32_t id = GetControlID(s, 7, kFocusKeyboard);
                // Each behaviour adds two IDs during the first layout. The limit of four keeps
                // later passes from appending more, so ids[0] and ids[1] stay the front's and
                // ids[2] and ids[3] the back's.
                if (s.event->type == kGUIEventLayout && (int)ids.size() < 4)
                    ids.push_back(id);
            }
        };
        Add("front", true).onGUI = controls;
        Add("back", true).onGUI = controls;
        manager.Repaint(0);
        ASSERT_EQ(ids.size(), 4u);

        // Puts focus on one control, sends Tab or Shift-Tab and returns the focus the manager
        // saved. The key arrives as character 9, or as 25 with modifier 1 for Shift.
        auto tab = [&](int32_t focused, bool shift) {
            GetGUIState(0).keyboardControl = focused;
            GUIEvent key = MakeEvent(kGUIEventKeyDown, 0, 0, 0, shift ? 25 : 9, shift ? 1 : 0);
            // The manager restores focus from its saved copy: hand it over through a pass.
            behaviours[0]->onGUI = [&, focused](GUIState& s) {
                // Focus is set in the layout pass alone. Setting it during the key event too would
                // interfere with the move being tested.
                if (s.event->type == kGUIEventLayout)
                    s.keyboardControl = focused;
                controls(s);
            };
            manager.DoGUIEvent(key, true);
            return manager.GetDisplayData(0).keyboardControl;
        };
        // Here the next control is in the same behaviour, so focus steps from the front's first to
        // its second without leaving it.
        EXPECT_EQ(tab(ids[0], false), ids[1]);
        EXPECT_EQ(tab(ids[1], false), ids[2]) << "after the front's last, the next behaviour's first";
        EXPECT_EQ(tab(ids[2], true), ids[1]) << "Shift-Tab on the first goes to the previous behaviour's last";
        EXPECT_EQ(tab(ids[3], false), ids[0]) << "round to the front";
    }

    TEST_F(GUIManagerTest, ABehaviourDestroyedInTheImmediatePassIsNotCalledAgain)
    {
        // Registered first, but it has layout and the killer does not, so the killer still runs
        // ahead of it.
        FakeBehaviour& doomed = Add("doomed", true);
        Add("killer").onGUI = [&](GUIState&) {
            // The handler may be called again for a later event, when the object is already gone.
            if (doomed.object != nullptr)
                doomed.Destroy();
        };
        GUIEvent e = MakeEvent(kGUIEventKeyDown);
        manager.DoGUIEvent(e, true);
        // Not even a layout event reaches the deleted behaviour, and the count below shows that no
        // depth node was made for it.
        EXPECT_EQ(trace, (std::vector<std::string>{"killer:key"}));
        EXPECT_EQ(manager.GetDepthNodeCount(), 0);
    }

    TEST_F(GUIManagerTest, PressesReleasesAndKeyPressesStampTheLastInputTimeOfTheirDisplay)
    {
        // Static, so that the lambda below can read it without a capture. Only a lambda without
        // captures converts to the plain function pointer that the time manager takes.
        static double s_Now = 0;
        TimeManager::SetRealTimeFunction(+[]() -> double { return s_Now; });
        // Created after the fake time is installed and while it is 0, so the real time it reports
        // equals s_Now.
        texttest::TextModuleScope clock;  // the time manager
        Add("any", true, 1 | 2);
        struct Step
        {
            int type, display;
            double now;
        };
        // Display 0 gets 1.5, skips the drag at 2.0 and ends at 4.0. Display 1 gets 3.0 and skips
        // the key release at 5.0.
        const Step steps[] = {{kGUIEventMouseDown, 0, 1.5}, {kGUIEventMouseDrag, 0, 2.0}, {kGUIEventKeyDown, 1, 3.0},
                              {kGUIEventMouseUp, 0, 4.0}, {5 /* key up */, 1, 5.0}};
        for (const Step& step : steps)
        {
            s_Now = step.now;
            Queue(MakeEvent(step.type, 0, 0, step.display));
            manager.ProcessEvents();
            // Nothing uses these events, so they would stay queued. Without the clear, the press
            // from 1.5 would be dispatched again at 5.0 and stamp display 0 with the wrong time.
            GetGUIEventManager().Clear();
        }
        ASSERT_EQ(clock.time().GetRealtime(), 5.0) << "the clock counts from the scope's start at 0";
        EXPECT_EQ(manager.GetLastInputTime(0), 4.0) << "the release; the drag stamps nothing";
        EXPECT_EQ(manager.GetLastInputTime(1), 3.0) << "the key press; the key release stamps nothing";
        // No event was sent to display 2, so its time is still the initial 0.
        EXPECT_EQ(manager.GetLastInputTime(2), 0.0);
        TimeManager::SetRealTimeFunction(nullptr);
    }

    TEST_F(GUIManagerTest, DepthNodesComeFromTheGUIPool)
    {
        FixedBlockPool& pool = GetGUIDepthNodePool();
        EXPECT_EQ(pool.GetBlockSize(), 56);
        EXPECT_EQ(pool.GetChunkSize(), 32768);
        // Each call returns the same pool object.
        EXPECT_EQ(&pool, &GetGUIDepthNodePool());
    }

    // [SECTION] The module
    TEST(IMGUIModuleTest, StartFillsTheInterfaceSlotsAndStatesAndStopClearsThem)
    {
        // The module must not be running yet. A test that starts it and does not stop it makes
        // this one fail at once.
        ASSERT_EQ(GetIIMGUI(), nullptr);
        IMGUIModuleStart();
        ASSERT_NE(GetIIMGUI(), nullptr);
        ASSERT_NE(GetGUIManager(), nullptr);
        // Held by reference, so the same slots can be checked for null after the stop.
        PlayerLoopSlots& table = GetPlayerLoopSlots();
        EXPECT_NE(table.slots[50], nullptr);
        EXPECT_NE(table.displayHooks[116], nullptr);
        // Without the scripting runtime every class answers display 0 only.
        EXPECT_EQ(GetIIMGUI()->GetGUITargetDisplayMask(nullptr), 1);
        EXPECT_EQ(GetIIMGUI()->GetGUIStyleClass(), nullptr);

        // OnGUI is suspended while a scene's objects are woken.
        EngineCallbacks& engine = GetEngineCallbacks();
        AwakeFromLoadQueue queue;
        // Invoked by hand in place of a real scene load. The matching call after the awake has to
        // follow, or OnGUI would stay suspended.
        engine.beforeSceneAwake.Invoke(0, queue, 0);
        EXPECT_TRUE(GetGUIKeyboardState().suspended);
        GUIText* text = CreateTestObject<GUIText>();
        ObjectGUIState objectState;
        // Under suspension the call returns false before it opens any frame, which the depth of 0
        // on the next line confirms.
        EXPECT_FALSE(GetIIMGUI()->DoGUI(0, objectState, 1, 0, nullptr, 0, text->GetInstanceID()));
        EXPECT_EQ(GetGUIState(0).onGUIDepth, 0) << "nothing began";
        engine.afterSceneAwake.Invoke(0, queue, 0);
        EXPECT_FALSE(GetGUIKeyboardState().suspended);
        DeleteObjectInternal(text);

        // The hook runs the manager: a queued event of no behaviour stays.
        GetGUIEventManager().Clear();
        GUIEvent e;
        e.Init(0);
        e.type = kGUIEventKeyDown;
        GetGUIEventManager().QueueEvent(e);
        table.slots[50]();
        table.displayHooks[116](0);
        // Neither the event slot nor the display hook consumed the event, as no behaviour is
        // registered to use it.
        EXPECT_EQ(GetGUIEventManager().GetCount(), 1);
        GetGUIEventManager().Clear();

        IMGUIModuleStop();
        EXPECT_EQ(GetIIMGUI(), nullptr);
        EXPECT_EQ(GetGUIManager(), nullptr);
        EXPECT_EQ(table.slots[50], nullptr);
        EXPECT_EQ(table.displayHooks[116], nullptr);
        // Before the stop this same call suspended OnGUI. That it now changes nothing proves that
        // the module removed its callback.
        engine.beforeSceneAwake.Invoke(0, queue, 0);
        EXPECT_FALSE(GetGUIKeyboardState().suspended) << "the hooks are gone";
        CleanupGUIStates();
    }

    TEST(IMGUIModuleTest, TheDefaultCursorIsTheCurrentOneAndMarkedChanged)
    {
        IMGUIModule module;
        // A null texture does not mark the cursor as changed, so the true value further down comes
        // from the second call.
        module.SetDefaultCursor(nullptr, Vector2f(1, 2));
        EXPECT_FALSE(module.GetCursor().changed);
        Texture2D* texture = CreateTestObject<Texture2D>();
        module.SetDefaultCursor(texture, Vector2f(3, 4));
        EXPECT_TRUE(module.GetCursor().changed);
        // The cursor refers to the texture by instance ID, and setting the default also makes it
        // the current one.
        EXPECT_EQ(module.GetCursor().currentTexture, texture->GetInstanceID());
        EXPECT_EQ(module.GetCursor().defaultTexture, texture->GetInstanceID());
        EXPECT_EQ(module.GetCursor().currentHotspot, Vector2f(3, 4));
        DeleteObjectInternal(texture);
    }
}

}  // namespace gui_manager_tests
