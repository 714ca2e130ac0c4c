/*
 * Binds a club controller's references by hand, so that tests can drive it without loading a
 * scene. The constructor makes the root first and hangs every other object under it; small helpers
 * add the scripts, construct them and return them typed. Tests then work through the two public
 * members. The fake engine has to be running before a scene is made, since all objects are created
 * through it.
 */
#pragma once
// The club scene built in code: the club controller on "Club" with every reference it binds
// an object of its own under it (the panels, the forms' inputs, the seven lists, the menu's
// arrow and three variants, the toggles, the hints and the member panel's controls). The
// controller is neither woken nor started: the caller does that as the engine would.

#include "Game/Common/ListView.h"
#include "Game/Lobby/Club/ClubController.h"
#include "Game/Tests/GameTestSupport.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Slider.h"
#include "Managed/UI/Widgets/Text.h"
#include "Managed/UI/Widgets/Toggle.h"

namespace club_test
{
    using quorax::Array;

    class ClubScene
    {
    public:
        using GameObjectRef = quorax::Ref<MorvaEngine::GameObject>;

        ClubScene()
        {
            // Has to be the first step, because Obj takes root as the parent for everything made
            // after it.
            root = Engine().CreateGameObject("Club");
            // The controller sits on the root object itself, so the other objects are its
            // children.
            c = Script<game::ClubController>(root);
            c->waitIndicator = Obj("Wait");
            c->homePanel = Obj("Home");
            c->joinPanel = Obj("Join");
            c->createPanel = Obj("Create");
            c->clubListPanel = Obj("ClubListPanel");
            c->clubPanel = Obj("ClubPanel");
            c->createNameInput = Input("CreateName");
            c->createSecondInput = Input("CreateSecond");
            c->joinNumberInput = Input("JoinNumber");
            c->clubListView = List("ClubList");
            c->tableListView = List("TableList");
            // The controller refers to the arrow's transform and not to the object, unlike the
            // panels around it.
            c->menuArrow = Obj("Arrow")->get_transform();
            c->menuVariants = Array<GameObjectRef>::New(3);
            // The three variants share one name, so only the array index tells them apart.
            for (int32_t i = 0; i < 3; ++i)
                c->menuVariants->at(i) = Obj("Variant");
            c->tab1Panel = Obj("Tab1");
            c->tab2Panel = Obj("Tab2");
            c->tab3Panel = Obj("Tab3");
            c->gamePickerPanel = Obj("Picker");
            c->closablePanelA = Obj("Closable");
            c->clubTabControl = Script<game::KeyedPanel>(Obj("Tabs"));
            c->tableStatusIcons = Script<game::ClubTableHints>(Obj("TableHints"));
            // The hints are fields of the component made on the line before, so they can be bound
            // only once it exists.
            c->tableStatusIcons->first = Obj("HintA");
            c->tableStatusIcons->second = Obj("HintB");
            c->noticeInput = Input("Notice");
            c->clubTablesView = List("ClubTables");
            c->gamePickerView = List("PickerList");
            // The two toggles have the same name; their place in the array is what distinguishes
            // them.
            c->tabToggles = Toggles("Tab", 2);
            c->memberListView = List("Members");
            c->applyListView = List("Applications");
            c->messageListView = List("Messages");
            c->messageEmptyHint = Obj("NoMessages");
            c->rankLimitedPanel = Obj("RankLimited");
            c->amountPanel = Obj("Amount");
            c->memberTabExtras = Obj("MemberExtras");
            c->settingsToggles = Toggles("Setting", 1);
            c->slotToggles = Toggles("Slot", 1);
            c->slotEmptyHint = Obj("SlotEmpty");
            c->slotNoRecordsHint = Obj("SlotNoRecords");
            c->slotListView = List("SlotList");
            c->addTableButton = Obj("AddTable");
            c->memberPanel = Obj("MemberPanel");
            c->remarkInput = Input("Remark");
            c->memberNameText = Script<MorvaEngine::UI::Text>(Obj("MemberName"));
            c->amountSlider = Script<MorvaEngine::UI::Slider>(Obj("AmountSlider"));
            c->numberInputA = Input("NumberA");
            c->numberInputB = Input("NumberB");
        }

        // The object that carries the controller and is the parent of the rest.
        GameObjectRef root;
        // Every reference is bound when the constructor ends, and waking it is the next step for
        // the test.
        quorax::Ref<game::ClubController> c;

    private:
        static fake_engine::FakeEngine& Engine() { return fake_engine::FakeEngine::Get(); }
        template<class T>
        static quorax::Ref<T> Script(GameObjectRef go)
        {
            // The engine adds a component by its class and returns it as the base type, hence the
            // cast at the end.
            quorax::Ref<MorvaEngine::Component> added = Engine().AddComponent(go, quorax::ClassOf<T>());
            // Construction comes before the reference is handed out, so no caller holds a script
            // that was added but not constructed.
            game_test::GameTest::Construct(added);
            return quorax::Cast<T>(added);
        }
        // Gives a bare object under the root, enough for references that are only shown or hidden.
        GameObjectRef Obj(const char* name) { return Engine().CreateGameObject(name, root); }
        quorax::Ref<game::ListView> List(const char* name) { return Script<game::ListView>(Obj(name)); }
        quorax::Ref<MorvaEngine::UI::InputField> Input(const char* name) { return Script<MorvaEngine::UI::InputField>(Obj(name)); }
        // Makes n separate objects with one toggle each. They get the same name, so a test has to
        // pick them by index.
        quorax::Ref<quorax::Array<quorax::Ref<MorvaEngine::UI::Toggle>>> Toggles(const char* name, int32_t n)
        {
            auto out = quorax::Array<quorax::Ref<MorvaEngine::UI::Toggle>>::New(n);
            for (int32_t i = 0; i < n; ++i)
                out->at(i) = Script<MorvaEngine::UI::Toggle>(Obj(name));
            return out;
        }
    };
}
