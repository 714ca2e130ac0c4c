// The group and item drop-downs over the game option table (the real one, and one of five
// groups put in its place), and the scene entry's one-time entry panel.
#include "Game/Tests/GameTestSupport.h"

#include <string>

#include "Game/Common/AppMain.h"
#include "Game/Common/GameRoot.h"
#include "Game/UI/SceneEntry.h"
#include "Game/Common/SceneEntryTexts.h"
#include "Game/Session/Pack/GameOptionTable.h"
#include "Game/Common/PanelRegistry.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/UI/Widgets/Dropdown.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace scene_entry_tests
{
    using namespace game_test;
    using game::GameOptionTable;
    using MorvaEngine::UI::Dropdown;

    // Neither SetUp nor MakeList fills the lists. Each test picks the moment itself by calling
    // Start or Fill.
    class DropdownsTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // Set before the first AddScript, so the override is in place while the fixture's
            // objects are made. TearDown sets it back to null before the base teardown.
            Engine().transformClass = ClassOf<MorvaEngine::RectTransform>();
            dropdowns = AddScript<game::GroupItemDropdowns>("Dropdowns");
            dropdowns->First = MakeList("First");
            dropdowns->Second = MakeList("Second");
        }
        void TearDown() override
        {
            Engine().transformClass = nullptr;
            GameTest::TearDown();
        }
        Ref<Dropdown> MakeList(const char* name)
        {
            Ref<Dropdown> list = AddScript<Dropdown>(name);
            // The caption needs its own Text, here on a child object, because Caption reads the
            // label through get_captionText and would otherwise go through null.
            list->set_captionText(AddScriptTo<MorvaEngine::UI::Text>(Engine().CreateGameObject("Caption", list->get_gameObject())));
            return list;
        }
        static std::vector<std::string> Options(Ref<Dropdown> list)
        {
            // The texts are copied into plain strings so that a test can compare a whole list,
            // order and length included, in one check.
            std::vector<std::string> out;
            for (int32_t i = 0; i < list->get_options()->get_Count(); ++i)
                out.push_back(Utf8(list->get_options()->get_Item(i)->get_text()));
            return out;
        }
        static std::vector<std::string> Items(int32_t group)
        {
            std::vector<std::string> out;
            // Reads the table as it is at the time of the call, so the group must be a valid index
            // of whatever Names array is installed then.
            Ref<Array<Ref<System::String>>> names = GameOptionTable::get_Instance()->Names->at(group);
            for (int32_t i = 0; i < names->get_Length(); ++i)
                out.push_back(Utf8(names->at(i)));
            return out;
        }
        static std::string Caption(Ref<Dropdown> list) { return Utf8(list->get_captionText()->get_text()); }

        Ref<game::GroupItemDropdowns> dropdowns;
    };

    TEST_F(DropdownsTest, TheListsShowTheGroupsAndTheChosenGroupsItems)
    {
        Ref<GameOptionTable> table = GameOptionTable::get_Instance();
        dropdowns->Start();
        // An assertion rather than an expectation: a list of the wrong length ends the test here,
        // before the next line indexes into it.
        ASSERT_EQ((int32_t)Options(dropdowns->First).size(), table->Titles->get_Length());
        EXPECT_EQ(Options(dropdowns->First)[2], Utf8(table->Titles->at(2)));
        // Group 0's items, captioned with group 13.
        EXPECT_EQ(Options(dropdowns->Second), Items(0));
        // Needs a table of at least 14 groups. The captions and the listed options come from
        // different groups at this point: the second list offers group 0's items while its label
        // shows the first item of group 13.
        EXPECT_EQ(Caption(dropdowns->First), Utf8(table->Titles->at(13)));
        EXPECT_EQ(Caption(dropdowns->Second), Items(13)[0]);
        // Choosing group 2 lists its items and captions it.
        dropdowns->First->get_onValueChanged()->Invoke(2);
        // Invoking the event with 2 stands in for a player's choice. The option list and both
        // labels have to follow from that index alone.
        EXPECT_EQ(Options(dropdowns->Second), Items(2));
        EXPECT_EQ(Caption(dropdowns->First), Utf8(table->Titles->at(2)));
        EXPECT_EQ(Caption(dropdowns->Second), Items(2)[0]);
        game::GroupItemDropdowns::Clear(dropdowns->First, dropdowns->Second);
        EXPECT_TRUE(Options(dropdowns->First).empty());
        EXPECT_TRUE(Options(dropdowns->Second).empty());
    }

    TEST_F(DropdownsTest, ATableOfFewerThanFourteenGroupsCaptionsGroupZero)
    {
        Ref<GameOptionTable> table = GameOptionTable::get_Instance();
        Ref<Array<Ref<System::String>>> titles = table->Titles;
        Ref<Array<Ref<Array<Ref<System::String>>>>> names = table->Names;
        // New arrays are installed instead of changing the existing ones, so the originals stay
        // whole for the restore. Both get length 5 because a group's title and its items share one
        // index.
        table->Titles = Array<Ref<System::String>>::New(5);
        table->Names = Array<Ref<Array<Ref<System::String>>>>::New(5);
        for (int32_t g = 0; g < 5; ++g)
        {
            table->Titles->at(g) = titles->at(g);
            table->Names->at(g) = names->at(g);
        }
        // With five groups the valid indexes are 0 to 4, so the usual caption group 13 does not
        // exist and both labels fall back to group 0.
        game::GroupItemDropdowns::Fill(dropdowns->First, dropdowns->Second);
        EXPECT_EQ(Options(dropdowns->First).size(), 5u);
        EXPECT_EQ(Caption(dropdowns->First), Utf8(titles->at(0)));
        EXPECT_EQ(Caption(dropdowns->Second), Utf8(names->at(0)->at(0)));
        // The table object is shared, so later readers would see five groups without this. The
        // checks above are expectations, which carry on after a failure, so the restore is still
        // reached.
        table->Titles = titles;
        table->Names = names;
    }

    // The state under test is static, so it is reset on both sides of each test. One test's shown
    // panel would otherwise keep the next test's panel shut.
    class SceneEntryTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // The resets come before SetInstance, since a later AppMain reset would undo the
            // instance installed below.
            game::SceneEntry::ResetForTests();
            game::AppMain::ResetForTests();
            // The application object exists already: the entry finds it.
            game::AppMain::SetInstance(AddScript<game::AppMain>("AppMain"));
            // The vector is a function-local static that outlives a test, so the requests of the
            // test before are dropped here.
            Requests().clear();
            game::PanelRegistry::OpenListener = System::Action<Ref<System::String>>::Create([](Ref<System::String> r) { Requests().push_back(Utf8(r)); });
        }
        static std::vector<std::string>& Requests()
        {
            static std::vector<std::string> s_Requests;
            return s_Requests;
        }
        void TearDown() override
        {
            game::PanelRegistry::OpenListener = nullptr;
            game::SceneEntry::ResetForTests();
            game::AppMain::ResetForTests();
            game::GameRoot::SetInstanceForTests(nullptr);
            GameTest::TearDown();
        }
        Ref<game::SceneEntry> MakeEntry(const char* name, Ref<MorvaEngine::GameObject> parent = nullptr)
        {
            Ref<game::SceneEntry> entry = AddScriptTo<game::SceneEntry>(Engine().CreateGameObject(name, parent));
            // The number ends up in the panel request: 7 gives the EntryScene7 part that the first
            // test expects.
            entry->Number = 7;
            return entry;
        }
        // The recorder counts calls by this full signature, so the text has to match the recorded
        // name exactly.
        static constexpr const char* kDestroyNow = "MorvaEngine.Object::DestroyImmediate(MorvaEngine.Object,System.Boolean)";
    };

    TEST_F(SceneEntryTest, TheFirstStartOpensTheEntryPanelOnce)
    {
        Ref<MorvaEngine::GameObject> holder = Engine().CreateGameObject("Holder");
        Ref<game::SceneEntry> entry = MakeEntry("Table", holder);
        entry->Start();
        EXPECT_EQ(game::SceneEntry::Instance.Get(), entry.Get());
        // Comparing the whole vector checks the request text and also that there was just one
        // request.
        EXPECT_EQ(Requests(), (std::vector<std::string>{ "EntryTable$EntryScene7$0" }));
        EXPECT_EQ(game::SceneEntry::PanelShown, 1);
        EXPECT_EQ(fake_engine::Recorder().Count(kDestroyNow), 1u);  // the parent goes
        // Again, on this entry or another: nothing more.
        entry->Start();
        MakeEntry("Other")->Start();
        // The second entry is a different object, so an unchanged count shows that the one-time
        // guard is shared between entries and not kept per object.
        EXPECT_EQ(Requests().size(), 1u);
    }

    TEST_F(SceneEntryTest, AReachedRootOrOpenPanelsKeepTheEntryPanelShut)
    {
        game::GameRoot::SetInstanceForTests(AddScript<game::GameRoot>("Root"));
        MakeEntry("Table")->Start();
        // The root is removed again so that the next Start is held back by the open panel alone.
        // Each condition is thus tried by itself.
        game::GameRoot::SetInstanceForTests(nullptr);
        game::PanelRegistry::GetPanels()->Add(New<game::PanelRecord>(Str("Open$Scene$0")));
        MakeEntry("Table")->Start();
        EXPECT_TRUE(Requests().empty());
        // A Start that was held back does not use up the one opening. That is why the last Start
        // of this test can still open the panel.
        EXPECT_EQ(game::SceneEntry::PanelShown, 0);
        // A placeholder object goes with the first entry panel.
        game::PanelRegistry::GetPanels()->Clear();
        game::SceneEntry::SetPlaceholderTag();
        EXPECT_EQ(Utf8(game::SceneEntry::PlaceholderTag), game::scene_entry_texts::kPlaceholderTag);
        game::SceneEntry::PlaceholderTag = Str("Seat");  // the fake scene defines only its own tags
        Ref<MorvaEngine::GameObject> placeholder = Engine().CreateGameObject("Placeholder");
        placeholder->set_tag(Str("Seat"));
        // Clears the recorded calls so that the count below covers the last Start only. That entry
        // has no parent, so the single immediate destroy belongs to the placeholder.
        fake_engine::Recorder().Reset();
        MakeEntry("Table")->Start();
        EXPECT_EQ(Requests().size(), 1u);
        EXPECT_EQ(fake_engine::Recorder().Count(kDestroyNow), 1u);
    }
}
