// The game UI service's component helpers: a component found or added by its type's name,
// and the refresh of every active refreshable component under an object; the layer form of
// showing, the first wrapper's layer as the root's, the hub forward, the receiver; the generic membership test and property setter.
#include "Game/Tests/GameTestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Game/Common/GameUi.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/Tests/Support/UiFixtures.h"
#include "Game/Common/UiUtil.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/effect_param/UiBehaviours.h"
#include "Game/Common/RefreshableComponent.h"
#include "Game/Common/ScreenLoader.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/UI/Canvas.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game_ui_tests
{

using namespace game_test;
using game::GameUi;
using game::LevelLog;
using MorvaEngine::Component;
using MorvaEngine::GameObject;

namespace game_ui_test
{
    // Notes its mark on every refresh.
    class CountingView final : public game::RefreshableComponent
    {
        // The two strings form the full name "GameUiTests.CountingView" that the lookup tests pass
        // in, so a change here has to be made in those texts too.
        QUORAX_CLASS(CountingView, "GameUiTests", "CountingView", game::RefreshableComponent)

    public:
        CountingView() {}
        void Refresh() override { s_Refreshed.push_back(mark); }
        // The constructor leaves the mark alone and View assigns it after adding the component, so
        // a test that compares marks makes its views through View.
        int32_t mark;
        // Shared by all views, so the order of refreshes across objects can be read from one list.
        // It outlives a test, which is why SetUp empties it.
        static inline std::vector<int32_t> s_Refreshed;
    };
}
namespace game_ui_test
{
    // Keeps the last argument it was sent, as the same reference and not a copy; a later message
    // overwrites it.
    class Receiver final : public game::MessageReceiver
    {
        QUORAX_CLASS(Receiver, "GameUiTests", "Receiver", game::MessageReceiver)

    public:
        Receiver() {}
        void OnMessage(Ref<System::Object> argument) override { last = argument; }
        Ref<System::Object> last;
    };

    // A record with a text property and an integer one.
    class Titled final : public System::Object
    {
        QUORAX_CLASS(Titled, "GameUiTests", "Titled", System::Object)

    public:
        // The count starts at 0, the value the property test expects to find again after a refused
        // assignment.
        Titled() : count(0) {}
        Ref<System::String> get_Title() { return title; }
        void set_Title(Ref<System::String> value) { title = value; }
        int32_t get_Count() { return count; }
        void set_Count(int32_t value) { count = value; }
        Ref<System::String> title;
        int32_t count;
    };
}
QUORAX_REGISTER(game_ui_test::Receiver, "GameTests.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(last);
}
QUORAX_REGISTER(game_ui_test::Titled, "GameTests.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(title);
    QUORAX_FIELD(count);
    // The accessors are registered by name because the property test reaches Title and Count
    // through their names and not through a C++ call.
    QUORAX_METHOD(get_Title);
    QUORAX_METHOD(set_Title);
    QUORAX_METHOD(get_Count);
    QUORAX_METHOD(set_Count);
}
QUORAX_REGISTER(game_ui_test::CountingView, "GameTests.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(mark);
}

namespace
{
    using game_ui_test::CountingView;
    using quorax_test::Utf8;

    // Lies outside the fixture because the log sink's lambda captures nothing and so cannot reach
    // a fixture member.
    std::vector<std::string> s_Logged;

    // Sends the level log into s_Logged for the length of one test. Both that list and the views'
    // refresh list are emptied before the test body runs, so counts start from zero.
    class GameUiTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            s_Logged.clear();
            CountingView::s_Refreshed.clear();
            // The level is ignored and the text kept, so an expectation of an empty s_Logged means
            // no line of any level.
            LevelLog::sink = game::LevelLogSink::Create([](int32_t, Ref<System::String> text) { s_Logged.push_back(Utf8(text)); });
        }
        void TearDown() override
        {
            // The sink is static state of LevelLog; left in place it would go on writing into
            // s_Logged after this fixture's test has ended.
            LevelLog::sink = nullptr;
            GameTest::TearDown();
        }
        // Adds a view through the fake engine, not through GameUi, so a test can set up its
        // objects without using the code it checks. Calling it twice on one object gives that
        // object two views.
        Ref<CountingView> View(Ref<GameObject> go, int32_t mark)
        {
            Ref<CountingView> view = Cast<CountingView>(Engine().AddComponent(go, ClassOf<CountingView>()));
            view->mark = mark;
            return view;
        }
    };

    // Duplicates are tolerated: the lookup reports them and settles on the earliest added. With
    // marks 1 and 2 on one object it returns the view marked 1.
    TEST_F(GameUiTest, OfTwoComponentsTheFirstIsReturnedWithOneErrorLineAndNoThirdIsAdded)
    {
        Ref<GameObject> go = Engine().CreateGameObject("Item");
        Ref<CountingView> first = View(go, 1);
        View(go, 2);
        Ref<Component> found = GameUi::GetOrAddComponentByTypeName(go, QUORAX_STR("GameUiTests.CountingView"));
        EXPECT_TRUE(found.Get() == first.Get());
        // Stops the test when the count is wrong, as the next line reads element 0.
        ASSERT_EQ(s_Logged.size(), 1u);
        EXPECT_NE(s_Logged[0].find("GameUiTests.CountingView"), std::string::npos);
        // Still the two views added above, so the lookup neither added a third nor removed the
        // duplicate.
        EXPECT_EQ(go->GetComponents<CountingView>()->get_Length(), 2);
    }

    // Covers both halves of get-or-add: the first call creates the component, and the second has
    // to find that same one, compared by address.
    TEST_F(GameUiTest, WithoutAComponentOneIsAddedAndASecondCallReturnsIt)
    {
        Ref<GameObject> go = Engine().CreateGameObject("Item");
        Ref<Component> added = GameUi::GetOrAddComponentByTypeName(go, QUORAX_STR("GameUiTests.CountingView"));
        ASSERT_TRUE(added.Get() != nullptr);
        // Compares the exact class, so a component of some derived or base class would not pass.
        EXPECT_EQ(added->QuoraxGetClass(), ClassOf<CountingView>());
        EXPECT_TRUE(GameUi::GetOrAddComponentByTypeName(go, QUORAX_STR("GameUiTests.CountingView")).Get() == added.Get());
        EXPECT_EQ(go->GetComponents<CountingView>()->get_Length(), 1);
        // Adding a component and finding a single one are both silent; the error line belongs to
        // the duplicate case.
        EXPECT_TRUE(s_Logged.empty());
    }

    // The name here has no namespace in front, unlike the "GameUiTests." names of the other tests,
    // and must still lead to the game's own class.
    TEST_F(GameUiTest, AGameClassResolvesByItsPlainName)
    {
        Ref<GameObject> go = Engine().CreateGameObject("Item");
        Ref<Component> added = GameUi::GetOrAddComponentByTypeName(go, QUORAX_STR("RefreshableComponent"));
        ASSERT_TRUE(added.Get() != nullptr);
        EXPECT_EQ(added->QuoraxGetClass(), ClassOf<game::RefreshableComponent>());
    }

    TEST_F(GameUiTest, AnEmptyOrUnknownNameGivesNullAddsNothingAndLogsNothing)
    {
        Ref<GameObject> go = Engine().CreateGameObject("Item");
        // Two of these names are well formed but match no type, one plain and one under the
        // namespace that CountingView is registered in, so a known namespace alone is not enough.
        for (Ref<System::String> name : { Ref<System::String>(), QUORAX_STR(""), QUORAX_STR("NoSuchType"), QUORAX_STR("GameUiTests.NoSuchView") })
            EXPECT_TRUE(GameUi::GetOrAddComponentByTypeName(go, name).Get() == nullptr) << Utf8(name);
        EXPECT_TRUE(s_Logged.empty());
        // Asks the engine for what was added instead of searching the object, so a component of an
        // unexpected type would show up as well.
        EXPECT_TRUE(Engine().addedTypes.empty());
    }

    // The tree is Root with the children Shown and Hidden, and Deep under Shown. Marks 1, 2 and 4
    // should be refreshed; 3 sits on the object that is switched off.
    TEST_F(GameUiTest, NotifyChildrenRefreshesEachActiveViewOnceInSearchOrder)
    {
        Ref<GameObject> root = Engine().CreateGameObject("Root");
        Ref<GameObject> shown = Engine().CreateGameObject("Shown", root);
        Ref<GameObject> hidden = Engine().CreateGameObject("Hidden", root);
        Ref<GameObject> deep = Engine().CreateGameObject("Deep", shown);
        View(root, 1);
        View(shown, 2);
        View(hidden, 3);
        View(deep, 4);
        hidden->SetActive(false);
        // The expected order comes from the engine's own child search and is not written out as
        // numbers. The test therefore ties NotifyChildren to that search, whichever order it uses.
        Ref<Array<Ref<CountingView>>> order = root->GetComponentsInChildren<CountingView>();
        std::vector<int32_t> expected;
        for (int32_t i = 0; i < order->get_Length(); ++i)
            expected.push_back(order->at(i)->mark);

        GameUi::NotifyChildren(root);
        EXPECT_EQ(CountingView::s_Refreshed, expected);
        // Guards the comparison above: had the search returned nothing, two empty lists would have
        // matched.
        EXPECT_EQ(CountingView::s_Refreshed.size(), 3u);
        EXPECT_EQ(std::count(CountingView::s_Refreshed.begin(), CountingView::s_Refreshed.end(), 3), 0);
        // A null root is the caller's error and raises; it is not treated as an object without
        // children.
        Raised<System::NullReferenceException>([] { GameUi::NotifyChildren(nullptr); });
    }

    // The last flag of SetShown and IsShown picks the form: true works on the layer component's
    // enabled flag, false on the object's active flag. Each form must leave the other's flag as it
    // was.
    TEST_F(GameUiTest, TheLayerFormTogglesOnlyTheLayerComponent)
    {
        Ref<GameObject> panel = Engine().CreateGameObject("Panel");
        Ref<MorvaEngine::Canvas> layer = Cast<MorvaEngine::Canvas>(Engine().AddComponent(panel, ClassOf<MorvaEngine::Canvas>()));
        GameUi::SetShown(panel, false, false, true);
        EXPECT_FALSE(layer->get_enabled());
        // Hiding through the layer keeps the object active, so the two answers below differ for
        // the same panel.
        EXPECT_TRUE(panel->get_activeSelf());
        EXPECT_FALSE(GameUi::IsShown(layer, false, false, true));
        EXPECT_TRUE(GameUi::IsShown(layer, false, false, false));  // the active form
        GameUi::SetShown(panel, true, false, true);
        EXPECT_TRUE(layer->get_enabled());
        // The layer was enabled again above, so the last check can show that switching the object
        // off does not disable it.
        GameUi::SetShown(panel, false, false, false);
        EXPECT_FALSE(panel->get_activeSelf());
        EXPECT_TRUE(layer->get_enabled());
    }

    // The engine cannot make a layer component; its part of the adoption is checked here,
    // the moves between parents in the game UI scenario.
    TEST_F(GameUiTest, AboveModeNineTheFirstWrapperBecomesTheRootWithItsLayerAndOutlivesTheScene)
    {
        Ref<GameObject> wrapper = Engine().CreateGameObject("Wrapper");
        Ref<MorvaEngine::Canvas> layer = Cast<MorvaEngine::Canvas>(Engine().AddComponent(wrapper, ClassOf<MorvaEngine::Canvas>()));
        Ref<GameObject> panel = Engine().CreateGameObject("Panel");
        Engine().SetParent(panel, wrapper);
        // The mode is static and outlives the test, so its value is kept here and put back at the
        // end.
        const int32_t savedMode = game::PanelRegistry::RootMode;
        // Ten is the first whole mode above nine, the case in the test's name.
        game::PanelRegistry::RootMode = 10;
        // With no root held yet, this wrapper counts as the first one and can be adopted.
        game::PanelRegistry::UiRoot = nullptr;
        // Only the panel's transform is passed; the wrapper has to be found as its parent.
        GameUi::AdoptPanelRoot(panel->get_transform());
        EXPECT_EQ(game::PanelRegistry::UiRoot.Get(), wrapper.Get());
        EXPECT_EQ(game::PanelRegistry::rootLayer.Get(), layer.Get());
        // The new root must be kept across scene loads by one call, not by a repeated one.
        EXPECT_EQ(fake_engine::Recorder().Count("MorvaEngine.Object::DontDestroyOnLoad(MorvaEngine.Object)"), 1u);
        game::PanelRegistry::RootMode = savedMode;
        game::PanelRegistry::UiRoot = nullptr;
        game::PanelRegistry::rootLayer = nullptr;
    }

    // A missing hub and a missing receiver are both ordinary cases: the forward answers null and
    // the send does nothing.
    TEST_F(GameUiTest, TheHubForwardAnswersNullWithoutAHubAndTheReceiverGetsItsArgument)
    {
        game::UiEventHub::Current = nullptr;
        EXPECT_EQ(GameUi::ForwardToHub(QUORAX_STR("ab")).Get(), nullptr);
        game::UiEventHub::Current = New<ui_fixtures::RecordingHub>();
        // Held in a variable because the check below compares addresses: the hub's answer has to
        // be the very object that went in.
        Ref<System::String> argument = QUORAX_STR("ab");
        EXPECT_EQ(GameUi::ForwardToHub(argument).Get(), argument.Get());
        // The hub is static, so it is cleared before the receiver half and does not stay behind
        // for later tests.
        game::UiEventHub::Current = nullptr;

        Ref<GameObject> target = Engine().CreateGameObject("Target");
        Ref<game_ui_test::Receiver> receiver = AddScriptTo<game_ui_test::Receiver>(target);
        GameUi::SendToReceiver(target, QUORAX_STR("go"));
        EXPECT_EQ(Utf8(Cast<System::String>(receiver->last)), "go");
        GameUi::SendToReceiver(Engine().CreateGameObject("Plain"), QUORAX_STR("x"));  // no receiver: nothing
    }

    TEST_F(GameUiTest, ContainsComparesByValueAndAnotherElementTypeIsAnInvalidCast)
    {
        using TextList = System::Collections::Generic::List<Ref<System::String>>;
        Ref<TextList> texts = New<TextList>();
        // An empty list is searched without an exception and contains nothing.
        EXPECT_FALSE(game::BaseFun::Contains<System::String>(QUORAX_STR("a"), texts));
        texts->Add(Ref<System::String>(QuoraxStringNew("lobby")));
        texts->Add(Ref<System::String>(QuoraxStringNew("hall")));
        // A text made apart from the list's: equal by value.
        EXPECT_TRUE(game::BaseFun::Contains<System::String>(Ref<System::String>(QuoraxStringNew("hall")), texts));
        // The comparison is case-sensitive: "Hall" is not found although "hall" is in the list.
        EXPECT_FALSE(game::BaseFun::Contains<System::String>(QUORAX_STR("Hall"), texts));
        // A list of plain objects holding a boxed integer, searched as if it were a list of texts.
        // The mismatch surfaces as an exception and not as "not found".
        Ref<System::Collections::Generic::List<Ref<System::Object>>> mixed = New<System::Collections::Generic::List<Ref<System::Object>>>();
        mixed->Add(Box(3));
        EXPECT_TRUE(Raises<System::InvalidCastException>([&] { game::BaseFun::Contains<System::String>(QUORAX_STR("a"), mixed); }));
    }

    TEST_F(GameUiTest, SetPropertyValueSetsATextPropertyAndLogsAMissingOneOrAnotherType)
    {
        Ref<game_ui_test::Titled> record = New<game_ui_test::Titled>();
        // These messages are read through this capture and not through s_Logged, which the fixture
        // fills from the level log.
        GameLogCapture log;
        game::ReflectionUtil::SetPropertyValue<System::String>(record, QUORAX_STR("Title"), QUORAX_STR("Room"));
        EXPECT_EQ(Utf8(record->title), "Room");
        EXPECT_TRUE(log.Messages().empty());
        game::ReflectionUtil::SetPropertyValue<System::String>(record, QUORAX_STR("Missing"), QUORAX_STR("x"));
        ASSERT_EQ(log.Messages().size(), 1u);
        EXPECT_NE(log.Messages()[0].find("Missing"), std::string::npos);
        // Count exists but holds an integer. The text is refused with a message of its own, and
        // the field keeps the 0 from the constructor.
        game::ReflectionUtil::SetPropertyValue<System::String>(record, QUORAX_STR("Count"), QUORAX_STR("x"));
        ASSERT_EQ(log.Messages().size(), 2u);
        EXPECT_NE(log.Messages()[0], log.Messages()[1]);
        EXPECT_EQ(record->count, 0);
    }
}

}  // namespace game_ui_tests
