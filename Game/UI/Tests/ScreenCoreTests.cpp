// The screen base classes: the hook orders of RunHookTriple and RunInitSequence, an inert
// screen, and the button handler's call and dispatch.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/PanelView.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Game/Tests/RecordingHost.h"
#include "Game/Common/PanelBase.h"
#include "Game/Common/PanelRegistry.h"
#include "Game/Common/ScreenCore.h"

namespace screen_core_tests
{
    using namespace game_test;
    using game::PanelAction;
    using game::PanelRegistry;
    using game::PanelScreen;
    using Strings = std::vector<std::string>;
    using Value = Ref<System::Object>;

    // A single log shared by all recording classes, so calls on different objects keep their
    // relative order. It outlives each test, which is why SetUp clears it.
    Strings& Calls()
    {
        static Strings calls;
        return calls;
    }

    // Null becomes "-", so a missing argument still takes up a visible place in the recorded line.
    std::string TextOf(const Value& value) { return value.Get() != nullptr ? Utf8(value->ToString()) : "-"; }

    // Overrides the hooks the templates call, and each override only adds a line to Calls(). None
    // calls its base version, so the log shows exactly which hooks ran, in what order and with
    // which arguments.
    class RecordingPanelScreen final : public PanelScreen
    {
        QUORAX_CLASS(RecordingPanelScreen, "", "ScreenCoreTestPanelScreen", PanelScreen)

    public:
        RecordingPanelScreen() {}
        void HookA(Value a, Value b, Value c, Value d, Value e, Value f) override
        {
            // The six arguments are joined without separators, so one-character values keep the
            // line readable: "1" to "5" and a null give "A 12345-".
            Calls().push_back("A " + TextOf(a) + TextOf(b) + TextOf(c) + TextOf(d) + TextOf(e) + TextOf(f));
        }
        void HookB() override { Calls().push_back("B"); }
        void HookC() override { Calls().push_back("C"); }
        void HookD() override { Calls().push_back("D"); }
        void HookE() override { Calls().push_back("E"); }
        void HookF() override { Calls().push_back("F"); }
        void ExtraHook3(Sender sender) override { Calls().push_back(sender.Get() == nullptr ? "base third" : "base third with a sender"); }
        void TripleFirst(Value a, Value b) override { Calls().push_back("first " + TextOf(a) + TextOf(b)); }
        void TripleMiddle(Value a, Value b, Values rest) override
        {
            // The number at the end is the length of the rest array, or -1 when the array itself
            // is null, which keeps null and empty apart.
            Calls().push_back("middle " + TextOf(a) + TextOf(b) + std::to_string(rest.Get() != nullptr ? rest->get_Length() : -1));
        }
        void TripleLast(Value a, Value b) override { Calls().push_back("last " + TextOf(a) + TextOf(b)); }
    };

    // Stands in for the record behind a linked button. It shows that Activate was reached and
    // which argument was handed over.
    class RecordingLinkedRecord final : public game::LinkedScreenRecord
    {
        QUORAX_CLASS(RecordingLinkedRecord, "", "ScreenCoreTestLinkedRecord", game::LinkedScreenRecord)

    public:
        RecordingLinkedRecord() {}
        void Activate(Ref<System::Object> argument) override { Calls().push_back("activated with " + TextOf(argument)); }
    };
}

QUORAX_REGISTER(screen_core_tests::RecordingPanelScreen, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(screen_core_tests::RecordingLinkedRecord, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace screen_core_tests
{
    // Returns the string as a plain object because the hooks take objects. Callers that need a
    // string, such as Open and TargetPanel, cast it back.
    Value S(const char* text) { return Ref<System::String>(QuoraxStringNew(text)); }

    class ScreenCoreTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // Cleared after the base SetUp, so anything recorded during that setup is dropped as
            // well.
            Calls().clear();
        }
        void TearDown() override
        {
            // The observer is static and would otherwise go on being called in later tests, so it
            // is removed even when a test stops at a failed ASSERT.
            PanelRegistry::ActionObserver = nullptr;
            GameTest::TearDown();
        }
    };

    // Both templates run on the same screen into one log, so a single comparison fixes both orders
    // and shows that nothing else was called in between.
    TEST_F(ScreenCoreTest, TheTemplatesCallTheirHooksInTheirFixedOrders)
    {
        Ref<RecordingPanelScreen> screen = AddScript<RecordingPanelScreen>("Screen");
        Ref<Array<Ref<System::Object>>> rest = Array<Ref<System::Object>>::New(2);
        screen->RunHookTriple(S("a"), S("b"), rest);
        screen->RunInitSequence(S("1"), S("2"), S("3"), S("4"), S("5"), nullptr);
        // The first three lines come from RunHookTriple, which calls the middle hook before first
        // and last; "ab2" is a, b and a rest array of two. The others come from RunInitSequence in
        // the order A, C, B, F, E, third. HookD is recorded too, so its absence shows that the
        // sequence does not call it.
        EXPECT_EQ(Calls(), (Strings{ "middle ab2", "first ab", "last ab", "A 12345-", "C", "B", "F", "E", "base third" }));
    }

    // The arguments include nulls, and a null rest array, so the empty base hooks must accept them
    // without logging or raising.
    TEST_F(ScreenCoreTest, AScreenThatOverridesNothingIsInert)
    {
        // The base PanelScreen and a ScreenBase run both templates and change nothing.
        Ref<PanelScreen> panelScreen = AddScript<PanelScreen>("Panel");
        Ref<game::ScreenBase> screen = AddScript<game::ScreenBase>("Screen");
        // The capture starts after both screens exist, so only lines logged by the templates can
        // fail the test.
        GameLogCapture log;
        panelScreen->RunInitSequence(S("1"), nullptr, nullptr, nullptr, nullptr, nullptr);
        panelScreen->RunHookTriple(S("a"), S("b"), nullptr);
        screen->RunHookTriple(S("a"), S("b"), nullptr);
        EXPECT_TRUE(log.Messages().empty());
        EXPECT_EQ(nullptr, panelScreen->linked.Get());
        EXPECT_EQ(nullptr, screen->openTag.Get());
    }

    TEST_F(ScreenCoreTest, AButtonWithoutATargetIsOnlyDispatchedAndOneWithATargetCallsItFirst)
    {
        RecordingHost::Install(RecordingHost::kNever);
        Ref<RecordingPanelScreen> screen = AddScript<RecordingPanelScreen>("Lobby");
        // The record is opened under the screen's own name, "Lobby". OnButton leaves its call in
        // this record, so Tag and Payload show whether a call was made.
        Ref<game::PanelRecord> record = PanelRegistry::Open(Cast<System::String>(S("Lobby*SceneLobby")));
        // Static so that the lambda can reach it without a capture. It outlives the test, so it is
        // cleared at the start and again at the end to avoid holding the button.
        static Ref<PanelAction> s_Seen;
        s_Seen = nullptr;
        PanelRegistry::ActionObserver = game::ActionObserverCallback::Create([](Ref<PanelAction> action, Ref<game::LoadResult>) { s_Seen = action; });
        Ref<PanelAction> button = AddScript<PanelAction>("Button");
        button->Kind = -1;  // a button whose action does nothing: the dispatch alone is seen
        screen->OnButton(button);
        EXPECT_EQ(nullptr, s_Seen.Get());  // Execute skips a negative kind before the observer
        EXPECT_EQ(nullptr, record->Tag.Get());

        // A kind that is not negative passes Execute's early exit and reaches the observer, while
        // the still empty target keeps the record untouched.
        button->Kind = PanelAction::kToggle;
        screen->OnButton(button);
        EXPECT_EQ(button.Get(), s_Seen.Get());
        EXPECT_EQ(nullptr, record->Tag.Get());  // no target: no call

        // Cleared so that the sighting below must come from the third click and not from the
        // second.
        s_Seen = nullptr;
        button->TargetPanel = Cast<System::String>(S("Shop"));
        screen->OnButton(button);
        // The target's name ends up in Tag and a payload is attached, and the same click is still
        // dispatched to the observer.
        EXPECT_EQ("Shop", Utf8(record->Tag));
        ASSERT_NE(nullptr, record->Payload.Get());
        EXPECT_EQ(button.Get(), s_Seen.Get());
        s_Seen = nullptr;
    }

    TEST_F(ScreenCoreTest, ALinkedButtonActivatesAnEnabledRecordWithItsArgument)
    {
        struct Case
        {
            const char* what;
            const char* buttonName;
            bool holder, enabled;
            bool activated;
        };
        // Activation needs three things: the expected button name, a parameter holder on the
        // button and an enabled record. The first case has all of them, and each later case takes
        // away exactly one, so a failure points at a single condition.
        const Case cases[] = {
            { "the linked button of an enabled record", PanelScreen::kLinkedButtonName, true, true, true },
            { "a disabled record", PanelScreen::kLinkedButtonName, true, false, false },
            { "a button of another name", "other", true, true, false },
            { "a button without a parameter holder", PanelScreen::kLinkedButtonName, false, true, false },
        };
        Ref<RecordingPanelScreen> screen = AddScript<RecordingPanelScreen>("Screen");
        for (const Case& c : cases)
        {
            Calls().clear();
            // The name given here becomes the game object's name, which is what OnLinkedButton
            // compares.
            Ref<PanelAction> button = AddScript<PanelAction>(c.buttonName);
            Ref<RecordingLinkedRecord> record = New<RecordingLinkedRecord>();
            record->enabled = c.enabled;
            record->argument = S("arg");
            // The button reaches the record only through this holder's value. Without it the
            // record exists and is enabled, but the click cannot find it.
            if (c.holder)
                AddScriptTo<game::ParamNode>(button->get_gameObject())->value = record;
            screen->OnLinkedButton(button);
            EXPECT_EQ(Calls(), c.activated ? Strings{ "activated with arg" } : Strings{}) << c.what;
        }
        // A clicked object that is no framework button does nothing.
        Calls().clear();
        // The object has the right name but no PanelAction on it, so this checks the component
        // test and not the name test.
        screen->OnLinkedButton(Engine().CreateGameObject(PanelScreen::kLinkedButtonName));
        EXPECT_TRUE(Calls().empty());
    }
}
