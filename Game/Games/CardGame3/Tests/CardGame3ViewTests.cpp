// The game-3 table view as the engine creates it: its own starting values and the table view
// base's.
#include "Game/Tests/GameTestSupport.h"

#include <iterator>
#include <string>
#include <vector>

#include "Game/Common/ConfigTable.h"
#include "Game/Common/ListView.h"
#include "Game/Common/UiItem.h"
#include "Game/Games/CardGame3/CardGame3Rules.h"
#include "Game/Games/CardGame3/CardGame3Texts.h"
#include "Game/Games/CardGame3/CardGame3View.h"
#include "Game/Requests/RequestApi.h"
#include "Game/UI/DialogTexts.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace card_game3_view_tests
{
using namespace game_test;
using game::CardGame3View;

namespace
{
    // Adds nothing to GameTest; it just gives the test below its own suite name.
    class CardGame3ViewTest : public GameTest
    {
    };

    // OnStart is not called here, so the values checked are those the view holds as soon as it has
    // been added to an object.
    TEST_F(CardGame3ViewTest, ANewViewHoldsItsStartingValuesAndTheBasesOnes)
    {
        Ref<CardGame3View> view = AddScript<CardGame3View>("Table");
        // The null and length checks are ASSERTs because the loop below indexes both arrays up to
        // 4; a failure has to end the test before it reads through a null reference or past an
        // end.
        ASSERT_NE(view->resultSignAnims.Get(), nullptr);
        ASSERT_EQ(view->resultSignAnims->get_Length(), 5);
        ASSERT_NE(view->handValues.Get(), nullptr);
        ASSERT_EQ(view->handValues->get_Length(), 5);
        for (int32_t i = 0; i < 5; ++i)
        {
            EXPECT_EQ(view->resultSignAnims->at(i).Get(), nullptr) << i;
            EXPECT_EQ(view->handValues->at(i), 0) << i;
        }
        // Exact float comparison works here because both sides are the same unrounded float
        // literal, with no arithmetic in between.
        EXPECT_EQ(view->menuShowTo.x, 11.2f);
        EXPECT_EQ(view->menuShowTo.y, -37.8f);
        EXPECT_EQ(view->menuShowTo.z, 0.0f);
        // The two parameter hashes must differ, or setting one animator parameter would drive the
        // other. The sign hash is then compared with a hash made afresh from the parameter's name,
        // which catches a view that hashed another name.
        EXPECT_NE(view->diceParamHash, view->signParamHash);
        EXPECT_EQ(view->signParamHash, MorvaEngine::Animator::StringToHash(Str(CardGame3View::kSignParameter)));
        EXPECT_EQ(view->seatAnimHash, MorvaEngine::Animator::StringToHash(Str(game::TableViewBase::kSeatAnimParameter)));
        EXPECT_EQ(view->get_CardDepth(), 3.5f);
        // The settings list must exist but be empty, while the object references after it stay
        // null because no scene has filled them.
        ASSERT_NE(view->settings.Get(), nullptr);
        EXPECT_EQ(view->settings->Count(), 0);
        EXPECT_EQ(view->seatGroup.Get(), nullptr);  // nothing loaded
        EXPECT_EQ(view->seatArrayA.Get(), nullptr);
    }
}
}

namespace card_game3_view_life_tests
{
    using namespace game_test;
    using game::CardGame3View;
    using game::cardgame3::CardGame3Rules;

    // The current rules, the request API's tableView and the view's instance are static or
    // singleton state that outlives a test. This fixture drops them at the end, and starts each
    // test with no current rules and an empty call record.
    class CardGame3ViewLifeTest : public GameTest
    {
    protected:
        // Both names are keys into the call recorder and are passed to Args, so they have to match
        // the recorded signature text exactly.
        static constexpr const char* kRepeat = "MorvaEngine.ManagedBehaviour::InvokeRepeating(System.String,System.Single,System.Single)";
        static constexpr const char* kCancel = "MorvaEngine.ManagedBehaviour::CancelInvoke(System.String)";
        void SetUp() override
        {
            GameTest::SetUp();
            // The tests count recorded calls exactly, so calls left from earlier work must not be
            // in the record.
            fake_engine::Recorder().Reset();
            game::TableRulesBase::SetCurrent(nullptr);
        }
        void TearDown() override
        {
            // The shared references go before the base's TearDown, so that none of them still
            // points at this test's objects when the fixture below is taken down.
            game::TableRulesBase::SetCurrent(nullptr);
            game::RequestApi::get_Instance()->tableView = nullptr;
            CardGame3View::instance = nullptr;
            GameTest::TearDown();
        }
        // Gives the argument text of the recorded calls of that name, in the recorder's order. The
        // tests index the result, so the order of the calls is checked along with their number.
        // The strings are copies, so a result taken earlier does not change with later calls.
        std::vector<std::string> Args(const char* call)
        {
            std::vector<std::string> all;
            for (const auto& c : fake_engine::Recorder().Of(call))
                all.push_back(c.args);
            return all;
        }
    };

    // Covers one full life: a first start, a second start on the same view, then the destroy. The
    // second start must reuse the rules object and replace only what belongs to the new start.
    TEST_F(CardGame3ViewLifeTest, StartMakesTheRulesOnceBindsThemAndSchedulesBothCalls)
    {
        Ref<CardGame3View> view = AddScript<CardGame3View>("Table");
        view->dealFlyCard = Engine().CreateGameObject("fly");
        view->diceObjects = Array<Ref<MorvaEngine::GameObject>>::New(4);
        view->cardGridRow3 = Array<Ref<MorvaEngine::GameObject>>::New(5);
        // Only one cell of the third row is filled, so the check on the grid below can match
        // nothing but this object.
        view->cardGridRow3->at(1) = Engine().CreateGameObject("cell");
        view->OnStart();
        Ref<CardGame3Rules> made = CardGame3Rules::get_Current();
        ASSERT_NE(nullptr, made.Get());
        EXPECT_EQ(view.Get(), CardGame3View::instance.Get());
        EXPECT_EQ(view.Get(), made->get_View().Get());
        EXPECT_EQ(view->dealFlyCard.Get(), made->dealFlyCard.Get());
        // Compares the array references themselves: the rules must hold the view's own array, not
        // a copy, so a later change to an element is seen by both.
        EXPECT_EQ(view->diceObjects.Get(), made->diceObjects.Get());
        // The third row is index 2 of the rules' grid, and the column index stays the same:
        // cardGridRow3[1] becomes cardGrid[2][1]. The cast brings both sides to one pointer type
        // for the comparison.
        EXPECT_EQ(static_cast<System::Object*>(view->cardGridRow3->at(1).Get()), made->cardGrid->at(2)->at(1).Get());
        ASSERT_NE(nullptr, CardGame3View::chatEntries.Get());
        EXPECT_EQ(0, CardGame3View::chatEntries->get_Count());

        const std::vector<std::string> repeats = Args(kRepeat);
        ASSERT_EQ(2u, repeats.size());
        // The expected numbers are floats written with nine significant digits: 0.1f appears as
        // 0.100000001, 0.01f as 0.00999999978 and 0.3f as 0.300000012.
        EXPECT_NE(std::string::npos, repeats[0].find("\"OnTimer\", 0.100000001, 1")) << repeats[0];
        EXPECT_NE(std::string::npos, repeats[1].find("\"OnDealTick\", 0.00999999978, 0.300000012")) << repeats[1];

        // Without this entry the count of 0 after the second start would prove nothing, since the
        // list was empty already.
        CardGame3View::chatEntries->Add(Str("line"));
        view->OnStart();  // a second start: the same rules, a new chat list
        EXPECT_EQ(made.Get(), CardGame3Rules::get_Current().Get());
        EXPECT_EQ(0, CardGame3View::chatEntries->get_Count());

        // Each scheduled call needs its own cancel by the same method name, and the static
        // instance must be let go so that it does not keep a destroyed view.
        view->OnDestroy();
        const std::vector<std::string> cancels = Args(kCancel);
        ASSERT_EQ(2u, cancels.size());
        EXPECT_NE(std::string::npos, cancels[0].find("\"OnTimer\""));
        EXPECT_NE(std::string::npos, cancels[1].find("\"OnDealTick\""));
        EXPECT_EQ(nullptr, CardGame3View::instance.Get());
    }

    TEST_F(CardGame3ViewLifeTest, StartFillsTheSidePanelsSharedListWithThePhrasesAndHidesThePanel)
    {
        Ref<CardGame3View> view = AddScript<CardGame3View>("Table");
        view->sidePanel = Engine().CreateGameObject("side");
        view->sharedList = AddScript<game::ListView>("shared");
        view->OnStart();
        EXPECT_FALSE(view->sidePanel->get_activeSelf());
        ASSERT_NE(view->sharedList->items.Get(), nullptr);
        EXPECT_EQ(view->sharedList->items->get_Count(), (int32_t)std::size(game::dialog_texts::kPhrases));
        // The first view is destroyed before the second starts, so the instance found below can
        // come only from the bare view's own start.
        view->OnDestroy();
        // Without a side panel or list the start goes on all the same.
        Ref<CardGame3View> bare = AddScript<CardGame3View>("Bare");
        bare->OnStart();
        EXPECT_EQ(bare.Get(), CardGame3View::instance.Get());
        bare->OnDestroy();
    }

    TEST_F(CardGame3ViewLifeTest, TheOptionClicksUseTheBasesTwoOptionObjects)
    {
        Ref<CardGame3View> view = AddScript<CardGame3View>("Table");
        view->OnStart();
        // Makes a fresh item for each click, carrying the action's name and a state text, and
        // returns it so that a test can see how the click changed that text. Since no item is
        // reused, the state passed in decides the outcome, not an earlier click.
        auto click = [&](int32_t action, const char* state) {
            Ref<game::UiItem> item = AddScript<game::UiItem>("Item");
            item->actionName = Str(game::cardgame3::texts::kClickNames[action]);
            item->stateText = Str(state);
            view->OnClick(item, nullptr);
            return item;
        };
        // Action 5 toggles the first option object by the item's state text.
        view->firstOptionObject = Engine().CreateGameObject("optionA");
        // Switched off first, so that the click has a visible effect: text 0 must turn the object
        // on and move the item to text 1.
        view->firstOptionObject->SetActive(false);
        Ref<game::UiItem> toggle = click(5, game::TableViewBase::kStateText0);
        EXPECT_TRUE(view->firstOptionObject->get_activeSelf());
        EXPECT_EQ(Utf8(toggle->stateText), game::TableViewBase::kStateText1);
        click(5, game::TableViewBase::kStateText1);
        EXPECT_FALSE(view->firstOptionObject->get_activeSelf());
        // Action 41 with the side panel shown: the second option object's item is off again.
        view->sidePanel = Engine().CreateGameObject("side");
        view->secondOptionObject = Engine().CreateGameObject("opener");
        // The item sits on the option object itself, because the view is given only that object
        // and has to reach the item through it.
        Ref<game::UiItem> opener = AddScriptTo<game::UiItem>(view->secondOptionObject);
        opener->stateText = Str(game::TableViewBase::kStateText1);
        CardGame3Rules::get_Current()->viewStamp = 0;  // nothing sent: only the tip
        click(41, game::TableViewBase::kStateText1);
        EXPECT_EQ(Utf8(opener->stateText), game::TableViewBase::kStateText0);
        // The first click also hides the panel, and that is the starting state the second half of
        // the test needs.
        EXPECT_FALSE(view->sidePanel->get_activeSelf());
        // With the side panel hidden the opener is left as it is.
        opener->stateText = Str(game::TableViewBase::kStateText1);
        click(41, game::TableViewBase::kStateText1);
        EXPECT_EQ(Utf8(opener->stateText), game::TableViewBase::kStateText1);
        view->OnDestroy();
    }

    TEST_F(CardGame3ViewLifeTest, TheTimersReachTheCurrentRules)
    {
        Ref<CardGame3View> view = AddScript<CardGame3View>("Table");
        // The rules are made directly instead of through OnStart, so nothing is scheduled and the
        // two timer methods run exactly when the test calls them.
        Ref<CardGame3Rules> rules = CardGame3Rules::EnsureCurrent();
        // With the counter already at 0, a single OnTimer call is enough to hide the object.
        rules->hideTicksA = 0;
        rules->timedObjectA = Engine().CreateGameObject("timed");
        view->OnTimer();
        EXPECT_FALSE(rules->timedObjectA->get_activeSelf());
        rules->dealingActive = true;
        rules->dealPause = true;
        view->OnDealTick();
        EXPECT_FALSE(rules->dealPause);  // the pause tick used up
    }

    TEST_F(CardGame3ViewLifeTest, HidingTheRevealObjectsDestroysOnlySignsThatExist)
    {
        Ref<CardGame3View> view = AddScript<CardGame3View>("Table");
        view->peekObjectsA = Array<Ref<MorvaEngine::GameObject>>::New(4);
        view->peekObjectsB = Array<Ref<MorvaEngine::GameObject>>::New(4);
        for (int32_t i = 0; i < 4; ++i)
        {
            view->peekObjectsA->at(i) = Engine().CreateGameObject("a");
            view->peekObjectsB->at(i) = Engine().CreateGameObject("b");
        }
        // resultSigns has not been set at this point, so the call must cope with a missing array
        // and still hide the objects, down to the last index, 3.
        view->HideRevealObjects();  // no signs made yet
        EXPECT_FALSE(view->peekObjectsB->at(3)->get_activeSelf());
        EXPECT_TRUE(Args("MorvaEngine.Object::Destroy(MorvaEngine.Object,System.Single)").empty());

        view->resultSigns = Array<Ref<MorvaEngine::GameObject>>::New(5);
        // One slot of five is filled, so exactly one Destroy is expected: empty slots must be
        // skipped. The slot must also be null afterwards, or a second hide would destroy the same
        // sign again.
        view->resultSigns->at(2) = Engine().CreateGameObject("sign");
        view->HideRevealObjects();
        EXPECT_EQ(1u, Args("MorvaEngine.Object::Destroy(MorvaEngine.Object,System.Single)").size());
        EXPECT_EQ(nullptr, view->resultSigns->at(2).Get());
    }
}
