// Game 1's table view over a scene built in the test: the rules object it makes or reuses and
// links, the played cards' slots and the throw watches, the hand cards, the camera switch,
// the play effects, the settlement display and the labels by key, in both variants.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/CardItem.h"
#include "Game/Common/Tests/Support/PanelProbe.h"
#include "Game/Common/CardRegistry.h"
#include "Game/Session/ItemList.h"
#include "Game/Common/TableHelpers.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Game/Session/SeatView.h"
#include "Game/Session/Room/SessionController.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Game/Common/ItemPanelBase.h"
#include "Game/Common/UiItem.h"
#include "Game/Games/CardGame1/ShedTableView.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Session/SocketClient.h"
#include "Game/Session/SeatViewGroup.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Selectable.h"
#include "Managed/UI/Widgets/Text.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/ScriptedAnimator.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace shed_table_view_test_support
{
    // A seat panel that counts the records it was given.
    class CountingSeatView final : public game::SeatView
    {
        QUORAX_CLASS(CountingSeatView, "", "ShedViewTestSeatView", game::SeatView)

    public:
        CountingSeatView() {}
        // The record itself is dropped, so a test can tell how often a panel was filled but not
        // with what.
        void SetData(quorax::Ref<System::Object>) override { ++filled; }
        int32_t filled;
    };
}
QUORAX_REGISTER(shed_table_view_test_support::CountingSeatView, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace shed_table_view_tests
{
using namespace game_test;
using game::CardItem;
using game::RequestApi;
using game::UiItem;
using MorvaEngine::Vector3;

namespace
{
    // The recorder files calls under their full signature. The same string scripts the result of a
    // draw and later counts the draws, so it has to match the recorded name to the letter.
    constexpr const char* kRandomInt = "MorvaEngine.Random::RandomRangeInt(System.Int32,System.Int32)";
    // Each play row and held row gets this many slots. The largest play laid out below has nine
    // cards, so there are always slots left over that must stay hidden.
    constexpr int32_t kRowSlots = 16;

    // S is the number of seats. It picks the matching view and rules types and sizes the player
    // list, throwers, effect slots, pass marks and result icons. The throw marks stay at two per
    // position and the rows at three in both variants.
    template<int32_t S>
    class ShedViewFixture : public GameTest
    {
    protected:
        using View = game::ShedTableView<S>;
        using Rules = game::ShedGameRules<S>;

        // Stands in for the scene: it fills by hand the fields that a loaded table would bring
        // with it. The fakes go in first, then the players, then the view, so everything a test
        // links already exists. Rules are left out on purpose, because tests differ in whether
        // Awake or Linked makes them.
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::SettingsFakes::Get().Install();
            fake_engine::ScriptedAnimator::Get().Install();
            // The scripted animator and the recorder are singletons reached through accessors, so
            // they outlive a single test. Clearing them here keeps states and calls of an earlier
            // test out of this one's counts.
            fake_engine::ScriptedAnimator::Get().Reset();
            fake_engine::Recorder().Reset();
            api = RequestApi::get_Instance();
            api->players = New<RequestApi::PlayerList>();
            // Values follow from the seat index, so expected texts can be worked out: player 0 has
            // id 200, the name "player0" and 500 coins, while player 2 has id 202 and 1500 coins.
            // The label test relies on the first of these.
            for (int32_t i = 0; i < S; ++i)
            {
                Ref<game::PlayerInfo> p = New<game::PlayerInfo>();
                p->Place = i;
                p->UserId = 200 + i;
                p->Nickname = Str(("player" + std::to_string(i)).c_str());
                p->Coins = 500 * (i + 1);
                api->players->Add(p);
            }
            // The local player is the one in place 0, which is why the score tests write to index
            // 0 of the score changes.
            api->myPlayer = api->players->get_Item(0);
            // These are statics shared by all tests in the process, so they are reset both before
            // the view is made and again in TearDown.
            game::GameBase::registrationCount = 0;
            game::GameBase::current = nullptr;
            // Tests call Awake, Start, Update and OnDestroy on this object themselves, so each one
            // decides how much of the view's life it runs.
            view = AddScript<View>("ShedTable");
            // The view holds plain game objects while the rules hold the CardItem of each. Every
            // object made here therefore carries a CardItem, so that linking finds one at each
            // index.
            view->handCards = Array<Ref<MorvaEngine::GameObject>>::New(game::ShedViewNumbers::kHandCards);
            for (int32_t i = 0; i < view->handCards->get_Length(); ++i)
                view->handCards->at(i) = AddScript<CardItem>("Hand")->get_gameObject();
            view->playRow0 = Row("RowA");
            view->playRow1 = Row("RowB");
            view->playRow2 = Row("RowC");
            view->heldRow0 = Row("HeldA");
            view->heldRow1 = Row("HeldB");
            view->heldRow2 = Row("HeldC");
            view->throwers = Array<Ref<MorvaEngine::GameObject>>::New(S);
            for (int32_t i = 0; i < S; ++i)
            {
                // Each thrower needs an Animator, because linking fills throwerAnimators from
                // these objects and SampleThrow uses those animators to script a throw. They start
                // hidden, so a visible thrower means that a play turned it on.
                Ref<MorvaEngine::GameObject> go = Hidden("Thrower");
                Engine().AddComponent(go, ClassOf<MorvaEngine::Animator>());
                view->throwers->at(i) = go;
            }
            view->throwMarks0 = Objects("MarkA", 2);
            view->throwMarks1 = Objects("MarkB", 2);
            view->throwMarks2 = Objects("MarkC", 2);
            view->effectSlots = Objects("Effect", S);
            view->passMarks = Objects("Pass", S);
            view->resultIcons = Objects("Icon", S);
            view->winBanner = Hidden("Win");
            view->loseBanner = Hidden("Lose");
            view->settlementExtraA = Hidden("Won");
            view->settlementExtraB = Hidden("Lost");
            view->centerObject = Hidden("Center");
            view->typeEffect4 = Hidden("Effect4");
            view->typeEffect7 = Hidden("Effect7");
            view->stateObject = Hidden("AutoPlay");
            view->tableCamera = Cast<MorvaEngine::Camera>(Engine().AddComponent(Engine().CreateGameObject("Camera"), ClassOf<MorvaEngine::Camera>()));
        }
        // Undoes the statics before the base class tears the engine down. The view and the api
        // reference are static too and would otherwise keep this test's objects reachable in the
        // next one.
        void TearDown() override
        {
            // Linked asks for the current rules and reuses what it finds, so rules left here would
            // carry one test's state into the next.
            game::TableRulesBase::SetCurrent(nullptr);
            game::GameBase::registrationCount = 0;
            game::GameBase::current = nullptr;
            api->myPlayer = nullptr;
            // The api object outlives the test, so it gets an empty list in place of this test's
            // players.
            api->players = New<RequestApi::PlayerList>();
            View::current = nullptr;
            View::labelCases = nullptr;
            // Linking hooks a handler to this static delegate. Dropping it here keeps a colour
            // change in a later test from reaching a handler of this one.
            game::MaterialColorUtil::colorChanged = nullptr;
            view = nullptr;
            api = nullptr;
            GameTest::TearDown();
        }

        // Makes an object that starts inactive, so that finding it active later proves that the
        // view showed it.
        Ref<MorvaEngine::GameObject> Hidden(const char* name)
        {
            Ref<MorvaEngine::GameObject> go = Engine().CreateGameObject(name);
            go->SetActive(false);
            return go;
        }
        Ref<Array<Ref<MorvaEngine::GameObject>>> Objects(const char* name, int32_t n)
        {
            Ref<Array<Ref<MorvaEngine::GameObject>>> row = Array<Ref<MorvaEngine::GameObject>>::New(n);
            for (int32_t i = 0; i < n; ++i)
                row->at(i) = Hidden(name);
            return row;
        }
        // Builds a row of hidden card slots. The caller's name is given to every slot, so slots
        // are told apart by index and place and not by name.
        Ref<Array<Ref<CardItem>>> Row(const char* name)
        {
            Ref<Array<Ref<CardItem>>> row = Array<Ref<CardItem>>::New(kRowSlots);
            for (int32_t i = 0; i < kRowSlots; ++i)
            {
                row->at(i) = AddScript<CardItem>(name);
                // The slot's index doubles as its x coordinate, so a saved home position shows
                // which slot it came from: slot 5 has to come out as x = 5.
                row->at(i)->get_transform()->set_localPosition(Vector3((float)i, 0.0f, 0.0f));
                row->at(i)->get_gameObject()->SetActive(false);
            }
            return row;
        }
        // The rules object linked as Awake links it, without the scene loads.
        Ref<Rules> Linked()
        {
            // A second call in the same test finds the rules registered by the first and only
            // links again. Registering comes before LinkRules, which takes no argument and so has
            // to find the rules by itself.
            Ref<Rules> rules = Rules::get_Instance();
            if (rules.Get() == nullptr)
            {
                rules = New<Rules>();
                Rules::Register(rules);
            }
            view->LinkRules();
            return rules;
        }
        // Gives the indexes of the active slots in rising order, so a test can compare both how
        // many cards are shown and where with one vector.
        static std::vector<int32_t> ShownSlots(const Ref<Array<Ref<CardItem>>>& row)
        {
            std::vector<int32_t> out;
            for (int32_t i = 0; i < row->get_Length(); ++i)
                if (row->at(i)->get_gameObject()->get_activeSelf())
                    out.push_back(i);
            return out;
        }
        // Builds a play's text with slashes between rising values from 3: one card gives "3",
        // three give "3/4/5", and a count of 0 gives an empty text.
        static std::string Cards(int32_t count)
        {
            std::string text;
            for (int32_t i = 0; i < count; ++i)
                text += (i ? "/" : "") + std::to_string(3 + i);
            return text;
        }
        // Sets what the thrower's animator will report at the next WatchThrow. Needs a linked
        // view, since linking is what fills throwerAnimators. Times are fractions of the clip, so
        // 5.0f / 25 reads as frame 5 of 25, or 0.2.
        void SampleThrow(int32_t position, float normalizedTime)
        {
            fake_engine::ScriptedAnimator::Get().SetState(view->throwerAnimators->at(position), 0,
                                                          fake_engine::ScriptedAnimator::State("Base.Throw", normalizedTime));
        }

        // Static storage is a root: the collector never scans a fixture's own members.
        static inline Ref<RequestApi> api;
        static inline Ref<View> view;
    };

    using ShedView3Test = ShedViewFixture<3>;
    using ShedView2Test = ShedViewFixture<2>;

    // [SECTION] Lifecycle and linking
    TEST_F(ShedView3Test, AwakeReusesTheCurrentRulesAndStartsTheTick)
    {
        Ref<Rules> rules = Linked();
        // Rules made by Awake start with this flag true, as the next test shows. Clearing it here
        // makes the flag tell whether Awake kept these rules or replaced them with new ones.
        rules->resumePending = false;
        view->Awake();
        EXPECT_EQ(Rules::get_Instance().Get(), rules.Get());
        EXPECT_FALSE(rules->resumePending);
        EXPECT_EQ(View::current.Get(), view.Get());
        auto tick = fake_engine::Recorder().Last("MorvaEngine.ManagedBehaviour::InvokeRepeating(System.String,System.Single,System.Single)");
        ASSERT_TRUE(tick.has_value());
        // The tick is started by method name, so renaming OnSecondTick without changing the string
        // would leave it unfound at run time. The first call comes after a tenth of a second,
        // printed here with full float precision, and then one each second.
        EXPECT_EQ(tick->args, R"(<ShedTableView>, "OnSecondTick", 0.100000001, 1)");
    }

    TEST_F(ShedView3Test, AwakeWithoutRulesMakesOneThatResumes)
    {
        game::TableRulesBase::SetCurrent(nullptr);
        view->Awake();
        Ref<Rules> rules = Rules::get_Instance();
        ASSERT_NE(rules.Get(), nullptr);
        EXPECT_TRUE(rules->resumePending);
        EXPECT_EQ(rules->get_TableView().Get(), static_cast<System::Object*>(view.Get()));
    }

    // A saved table colour goes on the live view's table cloth only; linking keeps the cloth's
    // own colour when no colour was saved for it.
    TEST_F(ShedView3Test, TheSavedTableColourGoesOnTheLiveViewsCloth)
    {
        using game::MaterialColorUtil;
        // The saved colour has a different value in each channel, so a mix-up of red, green and
        // blue would show. Its red differs from the start colour's too, which lets the later
        // checks tell the two apart by red alone.
        const MorvaEngine::Color start(0.9f, 0.9f, 0.9f, 1.0f), saved(0.5f, 0.25f, 1.0f, 1.0f);
        Ref<MorvaEngine::Renderer> cloth =
            Cast<MorvaEngine::Renderer>(Engine().AddComponent(Engine().CreateGameObject("Cloth"), ClassOf<MorvaEngine::Renderer>()));
        cloth->set_material(New<MorvaEngine::Material>(Ref<MorvaEngine::Shader>()));
        cloth->get_material()->SetColor(Str(MaterialColorUtil::kColorProperty), start);
        // Reads the material again at every call, so each check sees the colour as it is at that
        // moment.
        auto colour = [&] { return cloth->get_material()->GetColor(Str(MaterialColorUtil::kColorProperty)); };
        view->tableCloth = cloth;
        Linked();
        EXPECT_FLOAT_EQ(colour().r, start.r);
        ASSERT_NE(MaterialColorUtil::colorChanged.Get(), nullptr);
        // The handler colours the cloth of View::current. Linked does not run Awake, which is what
        // sets that field, so the test sets it by hand before it sends a colour.
        View::current = view;
        MaterialColorUtil::colorChanged->Invoke(saved);
        EXPECT_FLOAT_EQ(colour().r, saved.r);
        EXPECT_FLOAT_EQ(colour().g, saved.g);
        EXPECT_FLOAT_EQ(colour().b, saved.b);
        View::current = nullptr;  // the view is gone: nothing to colour
        MaterialColorUtil::colorChanged->Invoke(start);
        EXPECT_FLOAT_EQ(colour().r, saved.r);
    }

    // The comparisons are between references: the rules must hold the very same arrays and objects
    // as the view, not copies. A slot shown by one side is then shown for the other as well.
    TEST_F(ShedView3Test, LinkingCopiesTheSceneIntoTheRulesAndRegistersTheHandCards)
    {
        Ref<Rules> rules = Linked();
        EXPECT_EQ(rules->playRow0.Get(), view->playRow0.Get());
        EXPECT_EQ(rules->playRow2.Get(), view->playRow2.Get());
        EXPECT_EQ(rules->passMarks.Get(), view->passMarks.Get());
        EXPECT_EQ(rules->winBanner.Get(), view->winBanner.Get());
        EXPECT_EQ(rules->get_StateObject().Get(), view->stateObject.Get());
        ASSERT_EQ(rules->handCards->get_Length(), 16);
        for (int32_t i = 0; i < 16; ++i)
        {
            // A card's Index must equal its place in the array, and both must lead to the same
            // game object.
            EXPECT_EQ(rules->handCards->at(i)->Index, i);
            EXPECT_EQ(rules->handCards->at(i)->get_gameObject().Get(), view->handCards->at(i).Get());
        }
        EXPECT_EQ(game::CardRegistry::get_Instance()->cards->get_Count(), 16);
        EXPECT_EQ(game::CardRegistry::get_Instance()->otherCards->get_Count(), 0);
        // Without that fresh start the second link would add the same cards once more and the
        // count would be 32.
        Linked();  // linking again starts the registry afresh
        EXPECT_EQ(game::CardRegistry::get_Instance()->cards->get_Count(), 16);
        ASSERT_EQ(view->throwerAnimators->get_Length(), 3);
        // Row put slot i at x = i, so 5 at index 5 shows that the home places were read from the
        // middle row in slot order.
        EXPECT_EQ(view->rowHomePositions1->at(5).x, 5.0f);
    }

    // The three-seat view hands over its own passMarks, as checked in the linking test. In this
    // variant the rules' pass marks are the view's result icons, so whatever the rules do to a
    // pass mark happens to an icon.
    TEST_F(ShedView2Test, TheTwoSeatViewHandsItsResultIconsToThePassMarks)
    {
        Ref<Rules> rules = Linked();
        EXPECT_EQ(rules->passMarks.Get(), view->resultIcons.Get());
    }

    // [SECTION] Played cards and throws
    TEST_F(ShedView3Test, APlayIsCentredInItsRowUnlessItFillsIt)
    {
        Ref<Rules> rules = Linked();
        rules->stepFlag = true;  // quick display: laid out at once
        struct Case
        {
            int32_t count;
            std::vector<int32_t> slots;
        };
        // Up to eight cards the first slot is (8 - count) / 2 rounded down. One card gives 7 / 2 =
        // 3, three give 5 / 2 = 2, five give 3 / 2 = 1 and eight give 0. Nine cards also start at
        // slot 0 and simply run one slot further.
        for (const Case& c : { Case{ 1, { 3 } }, Case{ 2, { 3, 4 } }, Case{ 3, { 2, 3, 4 } }, Case{ 5, { 1, 2, 3, 4, 5 } },
                               Case{ 8, { 0, 1, 2, 3, 4, 5, 6, 7 } }, Case{ 9, { 0, 1, 2, 3, 4, 5, 6, 7, 8 } } })
        {
            // Hides the whole row before each case, so ShownSlots lists the slots of this play
            // alone and not those of the one before.
            for (int32_t i = 0; i < kRowSlots; ++i)
                view->playRow1->at(i)->get_gameObject()->SetActive(false);
            view->ShowPlay(1, Str(Cards(c.count).c_str()), Str(Rules::kPlayMarker));
            EXPECT_EQ(ShownSlots(view->playRow1), c.slots) << c.count;
            EXPECT_FALSE(view->throwers->at(1)->get_activeSelf());
        }
        // With three seats the positions run from 0 to 2. The call must leave playPosition at the
        // 1 set by the loop above.
        view->ShowPlay(3, Str("3"), Str(Rules::kPlayMarker));  // no such position
        EXPECT_EQ(view->playPosition, 1);
    }

    TEST_F(ShedView3Test, TheFourthStyleIsKeptOnlyForThreeCardsOrFewer)
    {
        Ref<Rules> rules = Linked();
        rules->stepFlag = false;
        fake_engine::Recorder().SetResult(kRandomInt, (int32_t)4);
        for (int32_t count : { 3, 4 })
        {
            // Resetting between the counts makes the number of draws belong to one play. The
            // scripted result of 4 is then set again, so that every draw asks for the fourth
            // style.
            fake_engine::Recorder().Reset();
            fake_engine::Recorder().SetResult(kRandomInt, (int32_t)4);
            view->ShowPlay(0, Str(Cards(count).c_str()), Str(Rules::kPlayMarker));
            std::vector<fake_engine::RecordedCall> draws = fake_engine::Recorder().Of(kRandomInt);
            // Three cards accept the 4 after one draw. Four cards draw again with the bounds 1 and
            // 4, where the upper bound is left out, so style 4 cannot come up. The fake would
            // still answer 4, which is why the arguments are checked and not the style.
            ASSERT_EQ(draws.size(), count <= 3 ? 1u : 2u) << count;
            if (count > 3)
                EXPECT_EQ(draws[1].args, "1, 4");
            EXPECT_TRUE(view->throwers->at(0)->get_activeSelf());
            EXPECT_TRUE(view->throwMarks0->at(0)->get_activeSelf());
        }
        // Clears the draws of the loop above, so that the count of zero speaks for the next play
        // alone.
        fake_engine::Recorder().Reset();
        view->ShowPlay(2, Str("5"), Str("other"));  // not a thrown play: the thrower shows, no style
        EXPECT_EQ(fake_engine::Recorder().Count(kRandomInt), 0u);
        EXPECT_EQ(view->throwStyle, 0);
    }

    TEST_F(ShedView3Test, EachWatchLaysTheCardsOutOnceEvenWhenItsReleaseWasNotSampled)
    {
        Ref<Rules> rules = Linked();
        rules->stepFlag = false;
        struct Case
        {
            int32_t style;
            std::vector<float> times;  // normalised times sampled in turn
        };
        // Each style has its own clip length, which is the divisor in its row: 25, 28, 30 and 40
        // frames. The samples move forward as frames would, and the last one lies late enough for
        // the throw to end.
        const Case cases[] = {
            { 1, { 0.2f, 14.5f / 25, 17.0f / 25, 20.0f / 25 } },
            { 2, { 0.1f, 25.0f / 28 } },  // first sampled past the release window
            { 3, { 17.0f / 30, 17.5f / 30, 19.5f / 30 } },
            { 4, { 2.0f / 40, 12.5f / 40, 22.0f / 40 } },
        };
        for (const Case& c : cases)
        {
            fake_engine::Recorder().SetResult(kRandomInt, c.style);
            view->ShowPlay(0, Str("3/4"), Str(Rules::kPlayMarker));
            ASSERT_EQ(view->throwStyle, c.style);
            // ShowPlay comes before this line, so the tweens counted below are those started by
            // the watch.
            ForgetTweens();
            for (float t : c.times)
            {
                SampleThrow(0, t);
                view->WatchThrow(c.style);
            }
            // The play "3/4" has two cards, so two slides are expected however many samples follow
            // the release. A watch that laid the cards out again at a later sample would give
            // four.
            EXPECT_EQ(LaunchedTweens(), 2) << c.style;  // one slide per card, once
            EXPECT_EQ(ShownSlots(view->playRow0), (std::vector<int32_t>{ 3, 4 })) << c.style;
            EXPECT_FALSE(view->throwers->at(0)->get_activeSelf()) << c.style;
            // A finished throw puts the style back to 0, and the next case then starts its own
            // throw on the same position.
            EXPECT_EQ(view->throwStyle, 0) << c.style;
        }
    }

    // Follows one throw of three cards from the held row to the play row. At frame 5 of 25 the
    // cards appear in the hand, and at frame 14 the hand is emptied and the cards are in the play
    // row.
    TEST_F(ShedView3Test, TheFirstCueShowsTheHeldCardsAndAnEmptyPlayStopsTheWatch)
    {
        Ref<Rules> rules = Linked();
        rules->stepFlag = false;
        fake_engine::Recorder().SetResult(kRandomInt, (int32_t)1);
        view->ShowPlay(0, Str("3/4/5"), Str(Rules::kPlayMarker));
        SampleThrow(0, 5.0f / 25);
        view->WatchThrow(1);
        // Held cards fill their row from slot 0. They are not centred, unlike the same three cards
        // in the play row, which would take slots 2 to 4.
        EXPECT_EQ(ShownSlots(view->heldRow0), (std::vector<int32_t>{ 0, 1, 2 }));
        SampleThrow(0, 14.0f / 25);
        view->WatchThrow(1);
        EXPECT_TRUE(ShownSlots(view->heldRow0).empty());
        EXPECT_EQ(ShownSlots(view->playRow0).size(), 3u);

        view->ShowPlay(0, Str(""), Str(Rules::kPlayMarker));
        // The cue is marked as not seen, so that the next sample could trigger it again. The held
        // row staying empty then shows that the empty play ended the watch, and not that the cue
        // had been used up.
        view->throwCueSeen = false;
        SampleThrow(0, 5.0f / 25);
        view->WatchThrow(1);
        EXPECT_TRUE(ShownSlots(view->heldRow0).empty());
    }

    // [SECTION] Camera, effects, settlement
    // The flat table's camera and effects stay put through the view switch (it used to fly the
    // camera off to far 3D places, leaving the table empty); the switch still flips the view's
    // state and moves the movers to the scene's places of the view.
    TEST_F(ShedView3Test, TheCameraSwitchLeavesTheFlatTablesCameraAndEffectsWhereTheyAre)
    {
        Linked();
        // Both places are far from the movers' targets at x = 100 and x = 200, so a camera or
        // effect moved along with the movers would be noticed at once.
        const Vector3 cameraAt(0.0f, 0.0f, -100.0f), effectAt(5.0f, 6.0f, -1.0f);
        view->tableCamera->get_transform()->set_localPosition(cameraAt);
        view->typeEffect7->get_transform()->set_position(effectAt);
        view->cameraMovers = Array<Ref<MorvaEngine::GameObject>>::New(2);
        view->cameraTargetsTop = Array<Ref<MorvaEngine::Transform>>::New(2);
        view->cameraTargetsAngled = Array<Ref<MorvaEngine::Transform>>::New(2);
        for (int32_t i = 0; i < 2; ++i)
        {
            view->cameraMovers->at(i) = Engine().CreateGameObject("Mover");
            view->cameraTargetsTop->at(i) = Engine().CreateGameObject("Top")->get_transform();
            // The x coordinate names both the view and the index: 100 + i for top-down and 200 + i
            // for angled. Mover 1 must therefore stand at 101 after the first switch and at 201
            // after the second.
            view->cameraTargetsTop->at(i)->set_position(Vector3(100.0f + (float)i, 0.0f, 0.0f));
            view->cameraTargetsAngled->at(i) = Engine().CreateGameObject("Angled")->get_transform();
            view->cameraTargetsAngled->at(i)->set_position(Vector3(200.0f + (float)i, 0.0f, 0.0f));
        }
        fake_engine::Recorder().Reset();
        // The view starts out angled, so the first switch leads to top-down and the second leads
        // back.
        for (bool topDown : { true, false })
        {
            SCOPED_TRACE(topDown ? "top-down" : "angled");
            view->ToggleCameraView();
            EXPECT_EQ(view->topDownCamera, topDown);
            const Vector3 c = view->tableCamera->get_transform()->get_localPosition();
            EXPECT_EQ(std::vector<float>({ c.x, c.y, c.z }), std::vector<float>({ cameraAt.x, cameraAt.y, cameraAt.z }));
            const Vector3 e = view->typeEffect7->get_transform()->get_position();
            EXPECT_EQ(std::vector<float>({ e.x, e.y, e.z }), std::vector<float>({ effectAt.x, effectAt.y, effectAt.z }));
            // The recorder was cleared before the loop, so this covers every switch made so far.
            EXPECT_FALSE(fake_engine::Recorder().Last("MorvaEngine.Camera::set_fieldOfView(System.Single)").has_value());
            EXPECT_FLOAT_EQ(view->cameraMovers->at(1)->get_transform()->get_position().x, topDown ? 101.0f : 201.0f);
        }
    }

    TEST_F(ShedView3Test, PlayEffectKindEightOnlyHidesTheSlots)
    {
        Linked();
        // All slots are switched on first, because SetUp leaves them hidden and the check would
        // otherwise pass without the call doing anything.
        for (int32_t i = 0; i < 3; ++i)
            view->effectSlots->at(i)->SetActive(true);
        view->ShowPlayEffect(8, 1);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_FALSE(view->effectSlots->at(i)->get_activeSelf());
        EXPECT_FALSE(view->typeEffect4->get_activeSelf());
        EXPECT_FALSE(view->typeEffect7->get_activeSelf());
        // Kind 7 is the counterpart: it shows its own effect object, which proves that the checks
        // above can tell a shown effect from a hidden one.
        view->ShowPlayEffect(7, 0);
        EXPECT_TRUE(view->typeEffect7->get_activeSelf());
    }

    // The sign of my score change picks which of the two extra objects is shown: 0 and 12 show
    // settlementExtraA, -3 shows settlementExtraB. Exactly one of them is visible in each case.
    TEST_F(ShedView3Test, ANoughtScoreChangeCountsAsWon)
    {
        Ref<Rules> rules = Linked();
        struct Case
        {
            int32_t delta;
            bool won;
        };
        for (const Case& c : { Case{ 0, true }, Case{ 12, true }, Case{ -3, false } })
        {
            view->settlementExtraA->SetActive(false);
            view->settlementExtraB->SetActive(false);
            // The banner is on before the call, so finding it off afterwards shows that the
            // settlement display hides it whatever the result.
            view->winBanner->SetActive(true);
            rules->state.scoreDelta->at(0) = c.delta;
            view->ShowSettlementResult(1);
            EXPECT_EQ(view->settlementExtraA->get_activeSelf(), c.won) << c.delta;
            EXPECT_EQ(view->settlementExtraB->get_activeSelf(), !c.won) << c.delta;
            EXPECT_FALSE(view->winBanner->get_activeSelf());
        }
    }

    // [SECTION] Labels
    TEST_F(ShedView3Test, LabelsShowSignedNumbersAndAnUnknownKeyKeepsItsText)
    {
        Ref<Rules> rules = Linked();
        struct Case
        {
            const char* key;
            int32_t delta;
            std::string text;
        };
        // A gain carries a plus sign, zero has no sign and a loss keeps its minus. The coins and
        // the name come from player 0 of SetUp. The unknown key is given a change of 7, so a
        // number written by mistake would show up in place of "kept".
        for (const Case& c : { Case{ "lbl_delta_s1", 5, "+5" }, Case{ "lbl_delta_s1", 0, "0" }, Case{ "lbl_delta_s1", -4, "-4" },
                               Case{ "lbl_coins", 0, "500" }, Case{ "lbl_name", 0, "player0" }, Case{ "lbl_unknown", 7, "kept" } })
        {
            rules->state.scoreDelta->at(0) = c.delta;
            Ref<UiItem> item = AddScript<UiItem>("Label");
            item->actionName = Str(c.key);
            item->label = AddScriptTo<MorvaEngine::UI::Text>(item->get_gameObject());
            item->label->set_text(Str("kept"));
            view->FillLabel(item);
            EXPECT_EQ(Utf8(item->label->get_text()), c.text) << c.key << " " << c.delta;
        }
    }
    // [SECTION] Clicks
    class ShedViewClickTest : public ShedView3Test
    {
    protected:
        // Makes an item whose object name is the button's name. The click tests pick the action by
        // that name, while the label test picks its text by actionName.
        Ref<UiItem> Clicked(const char* name)
        {
            Ref<UiItem> item = AddScript<UiItem>(name);
            return item;
        }
        // Copies the shown texts into plain strings, so a list taken before a click does not
        // change with the clicks after it.
        std::vector<std::string> Notices()
        {
            std::vector<std::string> out;
            Ref<game::NoticeService::TextList> shown = game::NoticeService::get_ShownTexts();
            for (int32_t i = 0; i < shown->get_Count(); ++i)
                out.push_back(Utf8(shown->get_Item(i)));
            return out;
        }
    };

    TEST_F(ShedViewClickTest, ASecondChatWithinTheCooldownShowsTheNoticeAndStillEmptiesTheInput)
    {
        Ref<Rules> rules = Linked();
        // With the connection closed, a send leaves a notice behind and nothing goes out. The list
        // of notices is emptied after this step, so a notice from closing would not be counted.
        game::SocketClient::get_Instance()->Close(false);
        game::NoticeService::get_ShownTexts()->Clear();
        view->chatInput = AddScript<MorvaEngine::UI::InputField>("ChatInput");
        view->chatPanel = Hidden("ChatPanel");
        rules->chatCooldown = 0;
        view->chatInput->set_text(Str("hello|there"));
        view->OnClick(Clicked("btn_chat_send/extra"), nullptr);  // the part before the slash is the case
        EXPECT_EQ(rules->chatCooldown, View::kChatCooldown);
        EXPECT_EQ(Utf8(view->chatInput->get_text()), "");
        EXPECT_TRUE(view->chatPanel->get_activeSelf());
        const size_t afterFirst = Notices().size();  // the closed connection's notice of the send
        // Hides the panel again, so that finding it shown after the refused chat is the work of
        // the second click and not left over from the first.
        view->chatPanel->SetActive(false);
        view->chatInput->set_text(Str("again"));
        view->OnClick(Clicked("btn_chat_send"), nullptr);
        std::vector<std::string> notices = Notices();
        ASSERT_EQ(notices.size(), afterFirst + 1);
        EXPECT_EQ(notices.back(), View::kChatWaitNotice);
        EXPECT_EQ(Utf8(view->chatInput->get_text()), "");
        EXPECT_TRUE(view->chatPanel->get_activeSelf());

        view->chatInput->set_text(Str(""));  // an empty input ends the click
        view->chatPanel->SetActive(false);
        view->OnClick(Clicked("btn_chat_send"), nullptr);
        EXPECT_FALSE(view->chatPanel->get_activeSelf());
        EXPECT_EQ(Notices().size(), afterFirst + 1);
    }

    // A table opened with its scene hears its own items' clicks through the hub from its Start
    // to its OnDestroy; another object's item is not its click.
    TEST_F(ShedViewClickTest, TheHubBringsOnlyTheTablesOwnItemsClicksWhileItLives)
    {
        Linked();
        view->chatPanel = Hidden("ChatPanel");
        Ref<game::GameEventHub> hub = game::GameEventHub::GetOrInstall();
        ASSERT_NE(hub.Get(), nullptr);
        Ref<UiItem> own = Clicked("btn_chat_height");
        // Being a child of the table is what makes the item its own. The other item has the same
        // name and sprite but no such parent, so the parent alone decides whether the click is
        // heard.
        own->get_transform()->SetParent(view->get_transform(), false);
        own->spriteName = Str(View::kSwitchOffSprite);
        Ref<UiItem> other = Clicked("btn_chat_height");
        other->spriteName = Str(View::kSwitchOffSprite);
        const Vector3 start = view->chatPanel->get_transform()->get_position();
        // Compares only the height, since that is what this button changes. The panel has to be
        // put back to its start place before each new check that expects no move.
        auto moved = [&] { return view->chatPanel->get_transform()->get_position().y != start.y; };

        // Start is what makes the view listen to the hub. OnDestroy has to undo it, or the hub
        // would go on calling a table that is gone.
        view->Start();
        hub->OnChannel1(other, nullptr);
        EXPECT_FALSE(moved()) << "another object's item";
        hub->OnChannel1(own, nullptr);
        EXPECT_TRUE(moved()) << "the table's own item";

        view->chatPanel->get_transform()->set_position(start);
        view->OnDestroy();
        hub->OnChannel1(own, nullptr);
        EXPECT_FALSE(moved()) << "after OnDestroy";
    }

    // The chat height switch moves the chat panel between its two heights; the phrase switch
    // slides the panel in from its hidden place or out to it; both closes slide it out from
    // below the shown place.
    TEST_F(ShedViewClickTest, TheChatHeightSwitchAndThePhrasePanelSlides)
    {
        Linked();
        auto near = [](Vector3 a, Vector3 b) { return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f; };
        view->chatPanel = Hidden("ChatPanel");
        Ref<UiItem> height = Clicked("btn_chat_height");
        // The item's sprite name tells which way the switch stands. Off moves the panel to y =
        // -24.9 and on moves it to y = -21.4, with the same x of 34.2.
        height->spriteName = Str(View::kSwitchOffSprite);
        view->OnClick(height, nullptr);
        EXPECT_TRUE(near(view->chatPanel->get_transform()->get_position(), Vector3(34.2f, -24.9f, 0.0f)));
        height->spriteName = Str(View::kSwitchOnSprite);  // as its image would show it (no sprite loads here)
        view->OnClick(height, nullptr);
        EXPECT_TRUE(near(view->chatPanel->get_transform()->get_position(), Vector3(34.2f, -21.4f, 0.0f)));

        // The three places share their x and z, so the slides run straight up or down. A close
        // starts at y = -10, which is 7 below the shown place at -3, and ends at -38.1.
        const Vector3 hidden(11.0f, -38.1f, 0.0f), shown(11.0f, -3.0f, 0.0f), closing(11.0f, -10.0f, 0.0f);
        view->phrasePanel = Hidden("Phrases");
        view->menuButton = Clicked("Menu");
        struct Case
        {
            const char* name;
            bool activeBefore;
            Vector3 placed, to;
            const char* completion;
        };
        // The phrase switch picks its direction from whether the panel is active: an inactive one
        // is placed at the hidden spot and slides in, an active one slides out. Slides out share
        // one completion method and the slide in has another.
        const Case cases[] = {
            { "btn_phrases", false, hidden, shown, View::kShownMethod2 },
            { "btn_phrases", true, shown, hidden, View::kShownMethod },
            { "btn_phrases_hide", true, closing, hidden, View::kShownMethod },
            { "btn_phrases_close", true, closing, hidden, View::kShownMethod },
        };
        for (const Case& c : cases)
        {
            view->phrasePanel->SetActive(c.activeBefore);
            // Earlier cases leave their tweens in the list, so it is emptied to make index 0 the
            // slide of this click.
            ForgetTweens();
            view->OnClick(Clicked(c.name), nullptr);
            ASSERT_EQ(LaunchedTweens(), 1) << c.name;
            Ref<game_test::TweenCall> move = LaunchedTween(0);
            EXPECT_EQ(Utf8(move->kind), "MoveTo") << c.name;
            EXPECT_EQ(move->target.Get(), view->phrasePanel.Get()) << c.name;
            EXPECT_TRUE(near(Unbox<Vector3>(move->arguments->get_Item(Str(game::Tween::kPosition))), c.to)) << c.name;
            EXPECT_EQ(Utf8(Cast<System::String>(move->arguments->get_Item(Str(game::Tween::kComplete)))), c.completion) << c.name;
            // The fake records the tween but does not run it, so the panel still stands where the
            // click placed it.
            EXPECT_TRUE(near(view->phrasePanel->get_transform()->get_position(), c.placed)) << c.name;  // where the slide starts
            EXPECT_TRUE(view->phrasePanel->get_activeSelf()) << c.name;  // shown for its slide
        }
    }

    // Phase 2 is the playing phase here. Leaving then brings up one box and must not change the
    // phase. The sort button switches between 1 and 0, and the part of its name after the slash
    // makes no difference.
    TEST_F(ShedViewClickTest, LeavingWhilePlayingIsRefusedAndUnknownNamesDoNothing)
    {
        Ref<Rules> rules = Linked();
        rules->state.phase = 2;
        fake_engine::Recorder().Reset();
        ASSERT_TRUE(ShownBoxes().empty());
        view->OnClick(Clicked("btn_leave"), nullptr);
        EXPECT_EQ(ShownBoxes().size(), 1u);  // the refusal
        EXPECT_EQ(rules->state.phase, 2);
        view->OnClick(Clicked("no_such_button"), nullptr);
        view->OnClick(Clicked("btn_sort"), nullptr);
        EXPECT_EQ(rules->sortByCount, 1);
        view->OnClick(Clicked("btn_sort/2"), nullptr);
        EXPECT_EQ(rules->sortByCount, 0);
    }

    TEST_F(ShedViewClickTest, AHandCardClickDuringALongDragIsIgnored)
    {
        Ref<Rules> rules = Linked();
        // It has to be my turn, since a release of the mouse off my turn leaves the turn controls
        // hidden and this test uses them as the sign that a click was taken.
        rules->state.turnSeat = (uint8_t)rules->GetMySeat();
        rules->turnControls = AddScript<MorvaEngine::UI::Selectable>("TurnControls")->get_gameObject();
        rules->turnControls->SetActive(false);
        rules->passButton = Hidden("Pass");
        rules->playButton = Hidden("Play");
        // The drag stays active for both clicks, so its length alone decides: at 0.1 the click is
        // ignored and at 0.05 it counts. The limit lies between these two values.
        view->dragActive = true;
        view->dragTime = 0.1f;
        view->OnClick(Clicked("hand_card/4"), nullptr);
        EXPECT_FALSE(rules->turnControls->get_activeSelf());
        view->dragTime = 0.05f;
        view->OnClick(Clicked("hand_card/4"), nullptr);
        EXPECT_TRUE(rules->turnControls->get_activeSelf());
    }
    // [SECTION] Hand cards, seat panels and delayed actions
    // A press on the flat table (no card picker) finds the topmost shown hand card under the
    // pointer through the table's camera (the fake camera doubles screen points into the
    // world) and raises it above the hand, or lowers it; off my turn a press does nothing.
    // Cards of 90 x 126 at 30-point steps along x: card i spans 30i - 45 .. 30i + 45.
    TEST_F(ShedView3Test, APressOnTheFlatTableRaisesOrLowersTheTopmostHandCardUnderThePointer)
    {
        constexpr size_t kLeftButton = 323;
        Ref<Rules> rules = Linked();
        rules->turnControls = AddScript<MorvaEngine::UI::Selectable>("TurnControls")->get_gameObject();
        rules->passButton = Hidden("Pass");
        rules->playButton = Hidden("Play");
        const int32_t shown = 5;
        for (int32_t i = 0; i < rules->handCards->get_Length(); ++i)
        {
            Ref<CardItem> card = rules->handCards->at(i);
            // Cards are 90 wide but only 30 apart, so neighbours overlap. The falling z puts each
            // later card in front of the one before it, which is what makes it the topmost under
            // the pointer.
            card->get_transform()->set_position(Vector3(30.0f * (float)i, 0.0f, -(float)i));
            card->get_transform()->set_localScale(Vector3(90.0f, 126.0f, 1.0f));
            card->Value = i + 3;
            // Of the sixteen cards only the first five are shown. The hidden ones still have
            // places in the line, so a press there checks that hidden cards are passed over.
            card->get_gameObject()->SetActive(i < shown);
        }
        // Takes a point in world units and halves it, because the fake camera doubles it again:
        // world x 30 becomes mouse x 15 and comes back as 30. The key is cleared after Update, so
        // one call counts as one press.
        auto press = [&](float worldX, float worldY) {
            Engine().mousePosition[0] = worldX / 2.0f;
            Engine().mousePosition[1] = worldY / 2.0f;
            Engine().keysDown.set(kLeftButton);
            view->Update();
            Engine().keysDown.reset();
        };
        auto raised = [&] {
            std::vector<int32_t> out;
            for (int32_t i = 0; i < rules->handCards->get_Length(); ++i)
                if (rules->handCards->at(i)->IsRaised)
                    out.push_back(i);
            return out;
        };
        struct Case
        {
            const char* what;
            float x, y;
            int32_t hidden;  // a card hidden before the press (-1: none)
            std::vector<int32_t> expected;
        };
        // Traced by the spans: x = 0 lies in cards 0 and 1, and -44 only in card 0. At x = 10 card
        // 2 has not begun, since it starts at 15. The last shown card ends at 165 and the press is
        // at 166. Cards reach 63 up from the middle, so y = 62 hits and 64 misses.
        const Case cases[] = {
            { "over cards 0 and 1: the later one", 0.0f, 0.0f, -1, { 1 } },
            { "over card 0's left edge only", -44.0f, 62.0f, -1, { 0 } },
            { "the later card hidden: the one below", 10.0f, 0.0f, 1, { 0 } },
            { "right of the last shown card", 30.0f * (shown - 1) + 46.0f, 0.0f, -1, {} },
            { "above the hand", 60.0f, 64.0f, -1, {} },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            // Each case starts with nothing raised and the first five cards shown, apart from the
            // one the case hides. Otherwise a card raised by one case would be lowered by the
            // next.
            for (int32_t i = 0; i < rules->handCards->get_Length(); ++i)
            {
                rules->handCards->at(i)->IsRaised = false;
                rules->handCards->at(i)->get_gameObject()->SetActive(i < shown && i != c.hidden);
            }
            rules->state.turnSeat = (uint8_t)rules->GetMySeat();
            press(c.x, c.y);
            EXPECT_EQ(raised(), c.expected);
            for (int32_t i : c.expected)
                EXPECT_FLOAT_EQ(rules->handCards->at(i)->get_transform()->get_localPosition().y, game::ShedNumbers::kRaisedLift);
        }
        // Pressed again: lowered onto the hand's line.
        for (int32_t i = 0; i < rules->handCards->get_Length(); ++i)
            rules->handCards->at(i)->get_gameObject()->SetActive(i < shown);
        // At x = 30 cards 0, 1 and 2 overlap, and card 3 begins at 45, so card 2 is on top. The
        // second press at the same point finds it again in spite of its lift and lowers it.
        press(30.0f, 0.0f);
        ASSERT_EQ(raised(), std::vector<int32_t>{ 2 });
        press(30.0f, 0.0f);
        EXPECT_EQ(raised(), std::vector<int32_t>{});
        EXPECT_FLOAT_EQ(rules->handCards->at(2)->get_transform()->get_localPosition().y, 0.0f);
        // Off my turn: nothing raised.
        rules->state.turnSeat = (uint8_t)(rules->GetMySeat() % 3 + 1);
        press(30.0f, 0.0f);
        EXPECT_EQ(raised(), std::vector<int32_t>{});
    }
    TEST_F(ShedView3Test, HandCardsStepDownInDepthAndWrapBelowMinusTwo)
    {
        Linked();
        view->cardPrefab = AddScript<CardItem>("CardPrefab")->get_gameObject();
        view->handParent = Engine().CreateGameObject("HandParent")->get_transform();
        // Cloning the prefab is answered from this queue in order. One ready object with a
        // CardItem is queued for each hand card that CreateHandCards will ask for.
        for (int32_t i = 0; i < game::ShedViewNumbers::kHandCards; ++i)
            fake_engine::Recorder().QueueObjectResult("MorvaEngine.Object::Internal_CloneSingle(MorvaEngine.Object)",
                                                      AddScript<CardItem>("HandCard")->get_gameObject().GetObject());
        // Each card takes 0.1 off the depth before it is placed, so the first stands at 3.4 and
        // not at 3.5, and the sixteenth at 3.5 - 1.6 = 1.9.
        view->set_CardDepth(3.5f);
        view->CreateHandCards();
        std::vector<float> depths;
        for (int32_t i = 0; i < game::ShedViewNumbers::kHandCards; ++i)
        {
            Ref<MorvaEngine::Transform> t = view->handCards->at(i)->get_transform();
            depths.push_back(t->get_localPosition().z);
            EXPECT_FLOAT_EQ(t->get_localPosition().x, 15.0f * i);
            EXPECT_FLOAT_EQ(t->get_localScale().x, 31.0f);
            EXPECT_FLOAT_EQ(t->get_localScale().z, 1.0f);
            EXPECT_FALSE(view->handCards->at(i)->get_activeSelf());
        }
        EXPECT_NEAR(depths[0], 3.4f, 1e-5);
        EXPECT_NEAR(depths[1], 3.3f, 1e-5);
        // 3.5 - 0.1 k falls below -2 at the 56th step; sixteen cards stay above it
        EXPECT_NEAR(depths[15], 1.9f, 1e-4);
        // One more step from here gives -2.05, which is below -2, so the card must come out at the
        // starting depth of 3.5.
        view->set_CardDepth(-1.95f);
        Ref<MorvaEngine::GameObject> card;
        fake_engine::Recorder().QueueObjectResult("MorvaEngine.Object::Internal_CloneSingle(MorvaEngine.Object)",
                                                  AddScript<CardItem>("HandCard")->get_gameObject().GetObject());
        // The new card comes back through the reference passed in, which is null before the call.
        view->SpawnHandCard(0, 0, 15, view->handParent, true, card, 0.0f);
        EXPECT_FLOAT_EQ(card->get_transform()->get_localPosition().z, 3.5f);
    }

    TEST_F(ShedView3Test, SeatPanelsAreFilledOnlyWhileNotSeated)
    {
        Linked();
        view->seatPanels = AddScript<game::ItemList>("SeatPanels");
        view->seatPanels->items = Array<Ref<game::SeatView>>::New(3);
        for (int32_t i = 0; i < 3; ++i)
            view->seatPanels->items->at(i) = AddScript<shed_table_view_test_support::CountingSeatView>("Panel");
        Ref<game::SessionController> controller = AddScript<game::SessionController>("Session");
        game::SessionController::Instance = controller;
        // The seated pass comes first, while the counts are still at their starting value. The
        // later count of exactly 1 per panel then also confirms that this pass filled none.
        controller->set_IsSeated(true);
        view->FillSeatPanels();
        int32_t filled = 0;
        for (int32_t i = 0; i < 3; ++i)
            filled += Cast<shed_table_view_test_support::CountingSeatView>(view->seatPanels->items->at(i))->filled;
        EXPECT_EQ(filled, 0);
        controller->set_IsSeated(false);
        view->FillSeatPanels();
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(Cast<shed_table_view_test_support::CountingSeatView>(view->seatPanels->items->at(i))->filled, 1) << i;
        // The controller is a static that TearDown does not reset, so the test has to clear it
        // itself.
        game::SessionController::Instance = nullptr;
    }

    TEST_F(ShedView3Test, DelayedActionsWaitFirstAndTheTwoWaitsDoNothingElse)
    {
        Linked();
        struct Case
        {
            game::ShedDelay type;
            bool effect7Shown, effect4Shown;
        };
        for (const Case& c : { Case{ game::ShedDelay::WaitA, true, true }, Case{ game::ShedDelay::WaitB, true, true },
                               Case{ game::ShedDelay::HideEffect7, false, true }, Case{ game::ShedDelay::HideEffect4, true, false } })
        {
            // Both effects are on before each case, so an effect found off afterwards was hidden
            // by this action.
            view->typeEffect7->SetActive(true);
            view->typeEffect4->SetActive(true);
            Ref<System::Collections::IEnumerator> routine = view->DelayedAction(static_cast<int32_t>(c.type), 0, 2.0f);
            // The coroutine is stepped by hand. The first step must stop at the wait with both
            // effects still shown, and the second does the action and ends. The 2 seconds never
            // really pass, because nothing here waits for them.
            ASSERT_TRUE(routine->MoveNext());
            EXPECT_NE(As<MorvaEngine::WaitForSeconds>(routine->get_Current()).Get(), nullptr);
            EXPECT_TRUE(view->typeEffect7->get_activeSelf());
            EXPECT_TRUE(view->typeEffect4->get_activeSelf());
            EXPECT_FALSE(routine->MoveNext());
            EXPECT_EQ(view->typeEffect7->get_activeSelf(), c.effect7Shown) << static_cast<int32_t>(c.type);
            EXPECT_EQ(view->typeEffect4->get_activeSelf(), c.effect4Shown) << static_cast<int32_t>(c.type);
        }
    }
    // [SECTION] Input
    TEST_F(ShedView2Test, EnterSendsTheChatInTheTwoSeatView)
    {
        Ref<Rules> rules = Linked();
        view->chatInput = AddScript<MorvaEngine::UI::InputField>("ChatInput");
        view->chatPanel = Hidden("ChatPanel");
        rules->chatCooldown = 0;
        view->chatInput->set_text(Str("hi"));
        view->Update();  // no key: nothing
        EXPECT_EQ(Utf8(view->chatInput->get_text()), "hi");
        for (int32_t key : { 13, 271 })
        {
            // The first key's send starts the cooldown. Putting it back to 0 lets the second key
            // take the full path of a send and not that of a chat refused for coming too soon.
            rules->chatCooldown = 0;
            view->chatInput->set_text(Str("hi"));
            Engine().keysDown.reset();
            Engine().keysDown.set((size_t)key);
            view->Update();
            EXPECT_EQ(Utf8(view->chatInput->get_text()), "") << key;
            EXPECT_EQ(rules->chatCooldown, View::kChatCooldown) << key;
        }
        Engine().keysDown.reset();
    }

    TEST_F(ShedView3Test, AMouseReleaseOffMyTurnChangesNothing)
    {
        Ref<Rules> rules = Linked();
        rules->turnControls = AddScript<MorvaEngine::UI::Selectable>("TurnControls")->get_gameObject();
        rules->turnControls->SetActive(false);
        rules->passButton = Hidden("Pass");
        rules->playButton = Hidden("Play");
        // Gives the next seat for seats numbered from 1: 1 leads to 2, 2 to 3 and 3 back to 1. The
        // result is never my own seat.
        rules->state.turnSeat = (uint8_t)(rules->GetMySeat() % 3 + 1);
        // The release stays set through both updates below, so the turn is the one thing that
        // differs between them.
        Engine().keysUp.set(323);  // the left button
        view->Update();
        EXPECT_FALSE(rules->turnControls->get_activeSelf());
        rules->state.turnSeat = (uint8_t)rules->GetMySeat();
        view->Update();
        EXPECT_TRUE(rules->turnControls->get_activeSelf());
        Engine().keysUp.reset();
    }
    TEST_F(ShedView3Test, AStartPlacementPutsTheThrowersHomeAndClearsTheCuesABPlacementOnlyMoves)
    {
        Linked();
        Ref<MorvaEngine::Transform> t = view->throwerAnimators->at(1)->get_transform();
        t->set_localPosition(Vector3(9.0f, 9.0f, 9.0f));
        view->LinkRules();  // home is (9, 9, 9)
        // The placements move the thrower of the current play position, so this has to match the
        // animator taken above.
        view->playPosition = 1;
        view->throwCueSeen = true;
        view->cardsLaidOut = true;
        // The thrower is taken away from its home first. Ending at 9 - 1.21 = 7.79 then shows that
        // the offset is counted from the saved home and not from where the thrower stood.
        t->set_localPosition(Vector3(0.0f, 0.0f, 0.0f));
        view->PlaceThrowers1();
        EXPECT_FALSE(view->throwCueSeen);
        EXPECT_FALSE(view->cardsLaidOut);
        EXPECT_NEAR(t->get_localPosition().x, 9.0f - 1.21f, 1e-4);
        EXPECT_NEAR(t->get_localPosition().z, 9.0f - 3.15f, 1e-4);
        view->cardsLaidOut = true;
        view->PlaceThrowers1b();
        EXPECT_TRUE(view->cardsLaidOut);
        // The second placement adds 1.68 in x to the first one's place: 7.79 + 1.68 = 9.47. It
        // leaves cardsLaidOut as it was, since it comes in the middle of a throw.
        EXPECT_NEAR(t->get_localPosition().x, 9.0f - 1.21f + 1.68f, 1e-4);
        view->playPosition = 0;
        view->PlaceThrowers3();  // position 0 moves in world space; position 1 went home
        EXPECT_NEAR(t->get_localPosition().x, 9.0f, 1e-4);
    }
    // Each call must start one tween, and they are recorded in call order: the pop-in scales and
    // the other call moves. The completion is passed as a method name, so that name has to stay in
    // step with the method.
    TEST_F(ShedView2Test, PopInShowsAndScalesMoveToShowBMovesEachWithItsCompletion)
    {
        Linked();
        Ref<MorvaEngine::GameObject> target = Hidden("Badge");
        ForgetTweens();
        view->PopIn(target);
        EXPECT_TRUE(target->get_activeSelf());
        view->MoveToShowB(Hidden("Panel"));
        ASSERT_EQ(LaunchedTweens(), 2);
        EXPECT_EQ(Utf8(LaunchedTween(0)->kind), "ScaleTo");
        EXPECT_EQ(Utf8(LaunchedTween(1)->kind), "MoveTo");
        EXPECT_EQ(LaunchedTween(0)->target.Get(), target.Get());
        Ref<System::String> done = Cast<System::String>(LaunchedTween(0)->arguments->get_Item(Str(game::Tween::kComplete)));
        EXPECT_EQ(Utf8(done), View::kPopInDone);
    }
    TEST_F(ShedView3Test, TheButtonsFollowThePlayerStateSeatedOrNot)
    {
        Linked();
        view->readyButton = Hidden("Ready");
        view->joinButtonA = Hidden("JoinA");
        view->joinButtonB = Hidden("JoinB");
        view->seatGroup = New<game::SeatViewGroup>();  // a plain object: the view makes it, no engine component
        Ref<game::SessionController> controller = AddScript<game::SessionController>("Session");
        game::SessionController::Instance = controller;
        struct Case
        {
            bool seated;
            int32_t state;
            bool ready, joinA, joinB;
        };
        // Seated players get the ready button in state 2 and no join button. Without a seat, state
        // 1 shows the first join button, state 2 the second and state 3 none. At most one button
        // is visible in each case.
        for (const Case& c : { Case{ true, 2, true, false, false }, Case{ true, 1, false, false, false }, Case{ false, 1, false, true, false },
                               Case{ false, 2, false, false, true }, Case{ false, 3, false, false, false } })
        {
            controller->set_IsSeated(c.seated);
            // RefreshSeats takes no argument, so the state goes in through the local player and
            // the seating through the controller.
            api->myPlayer->State = c.state;
            view->RefreshSeats();
            EXPECT_EQ(view->readyButton->get_activeSelf(), c.ready) << c.seated << c.state;
            EXPECT_EQ(view->joinButtonA->get_activeSelf(), c.joinA) << c.seated << c.state;
            EXPECT_EQ(view->joinButtonB->get_activeSelf(), c.joinB) << c.seated << c.state;
        }
        game::SessionController::Instance = nullptr;
    }
}
}
