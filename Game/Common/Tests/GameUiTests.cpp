// The game UI service's component helpers: a component found or added by its type's name,
// and the refresh of every active refreshable component under an object.
#include "Game/Tests/GameTestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Game/Common/GameUi.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/UI/RefreshableComponent.h"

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
        QUORAX_CLASS(CountingView, "GameUiTests", "CountingView", game::RefreshableComponent)

    public:
        CountingView() {}
        void Refresh() override { s_Refreshed.push_back(mark); }
        int32_t mark;
        static inline std::vector<int32_t> s_Refreshed;
    };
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

    std::vector<std::string> s_Logged;

    class GameUiTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            s_Logged.clear();
            CountingView::s_Refreshed.clear();
            LevelLog::sink = game::LevelLogSink::Create([](int32_t, Ref<System::String> text) { s_Logged.push_back(Utf8(text)); });
        }
        void TearDown() override
        {
            LevelLog::sink = nullptr;
            GameTest::TearDown();
        }
        Ref<CountingView> View(Ref<GameObject> go, int32_t mark)
        {
            Ref<CountingView> view = Cast<CountingView>(Engine().AddComponent(go, ClassOf<CountingView>()));
            view->mark = mark;
            return view;
        }
    };

    TEST_F(GameUiTest, OfTwoComponentsTheFirstIsReturnedWithOneErrorLineAndNoThirdIsAdded)
    {
        Ref<GameObject> go = Engine().CreateGameObject("Item");
        Ref<CountingView> first = View(go, 1);
        View(go, 2);
        Ref<Component> found = GameUi::GetOrAddComponentByTypeName(go, QUORAX_STR("GameUiTests.CountingView"));
        EXPECT_TRUE(found.Get() == first.Get());
        ASSERT_EQ(s_Logged.size(), 1u);
        EXPECT_NE(s_Logged[0].find("GameUiTests.CountingView"), std::string::npos);
        EXPECT_EQ(go->GetComponents<CountingView>()->get_Length(), 2);
    }

    TEST_F(GameUiTest, WithoutAComponentOneIsAddedAndASecondCallReturnsIt)
    {
        Ref<GameObject> go = Engine().CreateGameObject("Item");
        Ref<Component> added = GameUi::GetOrAddComponentByTypeName(go, QUORAX_STR("GameUiTests.CountingView"));
        ASSERT_TRUE(added.Get() != nullptr);
        EXPECT_EQ(added->QuoraxGetClass(), ClassOf<CountingView>());
        EXPECT_TRUE(GameUi::GetOrAddComponentByTypeName(go, QUORAX_STR("GameUiTests.CountingView")).Get() == added.Get());
        EXPECT_EQ(go->GetComponents<CountingView>()->get_Length(), 1);
        EXPECT_TRUE(s_Logged.empty());
    }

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
        for (Ref<System::String> name : { Ref<System::String>(), QUORAX_STR(""), QUORAX_STR("NoSuchType"), QUORAX_STR("GameUiTests.NoSuchView") })
            EXPECT_TRUE(GameUi::GetOrAddComponentByTypeName(go, name).Get() == nullptr) << Utf8(name);
        EXPECT_TRUE(s_Logged.empty());
        EXPECT_TRUE(Engine().addedTypes.empty());
    }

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
        Ref<Array<Ref<CountingView>>> order = root->GetComponentsInChildren<CountingView>();
        std::vector<int32_t> expected;
        for (int32_t i = 0; i < order->get_Length(); ++i)
            expected.push_back(order->at(i)->mark);

        GameUi::NotifyChildren(root);
        EXPECT_EQ(CountingView::s_Refreshed, expected);
        EXPECT_EQ(CountingView::s_Refreshed.size(), 3u);
        EXPECT_EQ(std::count(CountingView::s_Refreshed.begin(), CountingView::s_Refreshed.end(), 3), 0);
        Raised<System::NullReferenceException>([] { GameUi::NotifyChildren(nullptr); });
    }
}
