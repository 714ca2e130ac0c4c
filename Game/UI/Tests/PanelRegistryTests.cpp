// The panel registry and manager: requests queued and handed to the host, the binding of a
// loaded panel (depth, open list, handler, the screen's open tag and argument), calls sent to
// a record, the tree walk and its stop, paths, the keyed table, closing, and the screen
// openers.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/GameUi.h"
#include "Game/Common/UiItem.h"
#include "Game/UI/PanelBase.h"
#include "Game/UI/ScreenLoader.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"

using namespace game_test;
using game::PanelBase;
using game::PanelManager;
using game::PanelRecord;
using game::PanelRegistry;
using MorvaEngine::GameObject;
using Strings = std::vector<std::string>;

namespace registry_test
{
    Strings& Notes()
    {
        static Strings notes;
        return notes;
    }

    // A host that notes what it is asked; its visit stops at an object named "Stop".
    class Host final : public PanelRegistry
    {
        QUORAX_CLASS(Host, "", "RegistryTestHost", PanelRegistry)

    public:
        Host() {}
        void LoadPanel(Ref<PanelRecord> record) override { Notes().push_back("load " + Utf8(record->name)); }
        void VisitObject(Ref<GameObject> gameObject, Ref<System::Object>& found, bool& stop, ObjectArray arguments) override
        {
            Notes().push_back("visit " + Utf8(gameObject->get_name()) + (arguments.Get() != nullptr ? " with arguments" : ""));
            if (Utf8(gameObject->get_name()) == "Stop")
            {
                found = gameObject;
                stop = true;
            }
        }
    };

    class Screen final : public game::ScreenBase
    {
        QUORAX_CLASS(Screen, "", "RegistryTestScreen", game::ScreenBase)

    public:
        Screen() {}
        void OnOpen() override { Notes().push_back("open " + Utf8(openTag)); }
    };
}

QUORAX_REGISTER(registry_test::Host, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(registry_test::Screen, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    using registry_test::Notes;
    constexpr const char* kDestroy = "MorvaEngine.Object::Destroy(MorvaEngine.Object,System.Single)";

    class PanelRegistryTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::SpatialFakes::Get().Install();  // a transform's children
            Notes().clear();
        }
        void TearDown() override
        {
            fake_engine::SpatialFakes::Get().Reset();
            GameTest::TearDown();
        }
        static Ref<System::String> S(const char* text) { return text != nullptr ? Ref<System::String>(QuoraxStringNew(text)) : Ref<System::String>(); }
        // A loaded panel of that name: its object, its component and the record it belongs to.
        Ref<PanelBase> Loaded(const char* name, Ref<PanelRecord> record)
        {
            Ref<PanelBase> panel = AddScript<PanelBase>(name);
            panel->owner = record;
            return panel;
        }
        static Strings Names()
        {
            Strings out;
            for (int32_t i = 0; i < PanelRegistry::Panels()->get_Count(); ++i)
                out.push_back(Utf8(PanelRegistry::Panels()->get_Item(i)->name));
            return out;
        }
    };

    TEST_F(PanelRegistryTest, ARequestTellsTheListenerQueuesARecordAndAsksTheHost)
    {
        PanelRegistry::openListener = System::Action<Ref<System::String>>::Create([](Ref<System::String> name) { Notes().push_back("told " + Utf8(name)); });
        EXPECT_EQ(PanelRegistry::ShowPanel(S("")).Get(), nullptr);
        EXPECT_EQ(PanelRegistry::ShowPanel(nullptr).Get(), nullptr);
        // Without a host the record waits.
        Ref<PanelRecord> queued = PanelRegistry::ShowPanel(S("Hall"));
        ASSERT_NE(queued.Get(), nullptr);
        EXPECT_EQ(queued->panel.Get(), nullptr);
        PanelRegistry::instance = New<registry_test::Host>();
        PanelRegistry::ShowPanel(S("Hall"));
        EXPECT_EQ(Notes(), (Strings{ "told Hall", "told Hall", "load Hall" }));
        EXPECT_EQ(Names(), (Strings{ "Hall", "Hall" }));
        EXPECT_EQ(PanelRegistry::FindPanel(S("Hall")).Get(), queued.Get());  // the first of the name
        EXPECT_EQ(PanelRegistry::FindPanel(S("Mall")).Get(), nullptr);
    }

    TEST_F(PanelRegistryTest, ALoadedPanelBindsOnceTakesTheNextDepthAndOpensItsScreen)
    {
        Ref<PanelRecord> first = PanelRegistry::ShowPanel(S("Hall"));
        Ref<PanelRecord> second = PanelRegistry::ShowPanel(S("Box"));
        // The opener's tag and argument, set after the request.
        second->openTag = S("messagebox");
        second->openArgs = S("args");
        Ref<PanelBase> hall = Loaded("Hall", first);
        Ref<PanelBase> box = Loaded("Box", second);
        Ref<registry_test::Screen> screen = AddScriptTo<registry_test::Screen>(box->get_gameObject());
        box->Start();
        hall->Start();
        hall->Start();  // bound already
        EXPECT_EQ(second->panel.Get(), box.Get());
        EXPECT_EQ(box->record.Get(), second.Get());
        EXPECT_EQ(second->depth, 1);
        EXPECT_EQ(first->depth, 2);
        EXPECT_EQ(PanelRegistry::topDepth, 2);
        EXPECT_EQ(PanelManager::OpenPanels()->get_Count(), 2);
        EXPECT_EQ(box->handler.Get(), screen.Get());
        EXPECT_EQ(hall->handler.Get(), nullptr);  // no handler on its object
        EXPECT_EQ(Utf8(Cast<System::String>(screen->openArgs)), "args");
        EXPECT_EQ(Notes(), (Strings{ "open messagebox" }));

        // Made outside the registry, or closed before it loaded: nothing binds.
        AddScript<PanelBase>("Loose")->Start();
        Ref<PanelRecord> closed = PanelRegistry::ShowPanel(S("Closed"));
        PanelRegistry::Panels()->Remove(closed);
        Ref<PanelBase> late = Loaded("Closed", closed);
        late->Start();
        EXPECT_EQ(late->record.Get(), nullptr);
        EXPECT_EQ(PanelRegistry::topDepth, 2);
        EXPECT_EQ(PanelManager::OpenPanels()->get_Count(), 2);
    }

    TEST_F(PanelRegistryTest, ClosingDestroysThePanelForgetsItsRecordAndLowersTheTopDepth)
    {
        Ref<PanelBase> panels[3];
        const char* names[3] = { "A", "B", "C" };
        for (int i = 0; i < 3; ++i)
        {
            panels[i] = Loaded(names[i], PanelRegistry::ShowPanel(S(names[i])));
            panels[i]->Start();
        }
        PanelManager::ClosePanel(panels[2], -1);  // by reference
        ASSERT_EQ(fake_engine::Recorder().Count(kDestroy), 1u);  // its object
        EXPECT_EQ(fake_engine::Recorder().Last(kDestroy)->args, "<GameObject>, 0");
        EXPECT_EQ(Names(), (Strings{ "A", "B" }));
        EXPECT_EQ(PanelRegistry::topDepth, 2);
        PanelManager::ClosePanel(panels[0], 0);  // by its place in the open list
        EXPECT_EQ(Names(), (Strings{ "B" }));
        EXPECT_EQ(PanelRegistry::topDepth, 2);
        panels[1]->Close();
        EXPECT_TRUE(Names().empty());
        EXPECT_EQ(PanelRegistry::topDepth, 0);
        EXPECT_EQ(PanelManager::OpenPanels()->get_Count(), 0);
    }

    TEST_F(PanelRegistryTest, TheTopPanelTestComparesTheItemsPanelDepth)
    {
        Ref<PanelBase> lower = Loaded("Lower", PanelRegistry::ShowPanel(S("Lower")));
        Ref<PanelBase> upper = Loaded("Upper", PanelRegistry::ShowPanel(S("Upper")));
        lower->Start();
        upper->Start();
        Ref<game::UiItem> item = AddScript<game::UiItem>("Item");
        EXPECT_FALSE(PanelRegistry::IsTopPanel(item));  // no panel
        item->ownerPanel = lower;
        EXPECT_FALSE(PanelRegistry::IsTopPanel(item));
        item->ownerPanel = upper;
        EXPECT_TRUE(PanelRegistry::IsTopPanel(item));
        upper->Close();
        item->ownerPanel = lower;
        EXPECT_TRUE(PanelRegistry::IsTopPanel(item));
    }

    TEST_F(PanelRegistryTest, ACallGoesToTheRecordNamedLikeItsTarget)
    {
        Ref<PanelRecord> record = PanelRegistry::ShowPanel(S("Mall"));
        Ref<Array<Ref<System::Object>>> arguments = Array<Ref<System::Object>>::New(1);
        PanelRegistry::SendCall(Engine().CreateGameObject("Mall"), S("Refresh"), arguments);
        EXPECT_EQ(Utf8(record->openTag), "Refresh");
        EXPECT_EQ(record->openArgs.Get(), arguments.Get());
        PanelRegistry::SendCall(Engine().CreateGameObject("Hall"), S("Other"), nullptr);  // no record: nothing
        EXPECT_EQ(Utf8(record->openTag), "Refresh");
    }

    TEST_F(PanelRegistryTest, TheTreeWalkVisitsDepthFirstAndAStopEndsTheWholeWalk)
    {
        Ref<GameObject> root = Engine().CreateGameObject("Root");
        Ref<GameObject> a = Engine().CreateGameObject("A", root);
        Engine().CreateGameObject("A1", a);
        Ref<GameObject> stop = Engine().CreateGameObject("Stop", a);
        Engine().CreateGameObject("Below", stop);
        Engine().CreateGameObject("B", root);
        Ref<System::Object> found;
        bool stopped = false;
        Raised<System::NullReferenceException>([&] { PanelRegistry::WalkTree(root, found, stopped, true, nullptr); });  // no host
        PanelRegistry::instance = New<registry_test::Host>();
        PanelRegistry::WalkTree(root, found, stopped, true, Array<Ref<System::Object>>::New(0));
        EXPECT_EQ(Notes(), (Strings{ "visit Root with arguments", "visit A with arguments", "visit A1 with arguments", "visit Stop with arguments" }));
        EXPECT_TRUE(stopped);
        EXPECT_EQ(found.Get(), stop.Get());
        Notes().clear();
        stopped = false;
        PanelRegistry::WalkTree(a, found, stopped, false, nullptr);
        EXPECT_EQ(Notes(), (Strings{ "visit A1", "visit Stop" }));
        Notes().clear();
        PanelRegistry::WalkTree(nullptr, found, stopped, true, nullptr);
        EXPECT_TRUE(Notes().empty());
        EXPECT_EQ(Utf8(PanelRegistry::GetPath(stop)), "Root/A/Stop/");
    }

    TEST_F(PanelRegistryTest, TheKeyedTableHoldsOneRecordPerKey)
    {
        Ref<game::KeyedRecord> first = New<game::KeyedRecord>();
        first->name = S("seat");
        first->suffix = S("_1");
        game::GameUi::RegisterByKey(first);
        EXPECT_EQ(PanelRegistry::GetKeyed(S("seat_1")).Get(), first.Get());
        Ref<game::KeyedRecord> second = New<game::KeyedRecord>();
        second->name = S("seat_");
        second->suffix = S("1");
        game::GameUi::RegisterByKey(second);  // the same key: replaced
        EXPECT_EQ(PanelRegistry::GetKeyed(S("seat_1")).Get(), second.Get());
        EXPECT_EQ(PanelRegistry::Keyed()->get_Count(), 1);
        EXPECT_EQ(PanelRegistry::GetKeyed(S("seat_2")).Get(), nullptr);
    }

    TEST_F(PanelRegistryTest, TheScreenOpenersRequestByNameAndANegativeModeOpensNothing)
    {
        Ref<game::UiItem> item = AddScript<game::UiItem>("Shop");
        item->index = -1;
        PanelRegistry::OpenScreen(item);
        item->index = 0;
        PanelRegistry::OpenScreen(item);
        Ref<game::ScreenLoader> loader = AddScript<game::ScreenLoader>("Loader");
        loader->screenName = S("Hall");
        loader->mode = -1;
        PanelRegistry::OpenScreen(loader);
        loader->mode = 2;
        GameLogCapture log;
        PanelRegistry::OpenScreen(loader);
        EXPECT_TRUE(log.Contains("Hall"));
        PanelRegistry::OpenPath(S("ui/"), S("Main/Lobby//Rooms"), S(".panel"), -1);
        PanelRegistry::OpenPath(S("ui/"), S("Main/Lobby//Rooms"), S(".panel"), 1);
        PanelRegistry::OpenPath(S("ui/"), S(""), S(""), 1);
        EXPECT_EQ(Names(), (Strings{ "Shop", "Hall", "ui/Main.panel", "ui/Lobby.panel", "ui/Rooms.panel" }));
    }
}
