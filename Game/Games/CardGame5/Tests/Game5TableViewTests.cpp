// Game 5's table view over a scene built in code: the life cycle and the binding, the hand
// cards and their clicks, the hand layout and the play of the raised cards, the played cards
// and their grades, clicks and chat, the camera set-ups, the result, the first-player draw,
// the delayed actions and the information items.
#include <algorithm>

#include "Game/Games/CardGame5/Tests/Game5SceneFixture.h"

#include "Game/Session/SeatView.h"
#include "Game/Common/TableHelpers.h"
#include "Managed/Api/Text/TextGenerator.h"
#include "Game/Games/CardGame5/Game5Texts.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Session/Room/SessionController.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Tests/FakeEngine/CoroutineDriver.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Platform/ClassLibrary/Iterator.h"

QUORAX_REGISTER(game5_scene_fixture::KeptSendRules, game::kGameImage) { QUORAX_CONSTRUCTOR(); }

namespace game5_table_view_tests
{
    using namespace game5_scene_fixture;
    using game::Game5TableState;
    using MorvaEngine::Vector3;

    // The recorder looks calls up by their full signature, so this string has to match the engine
    // call character for character. With a mismatch Last would return an empty result, and the
    // camera test reads its args without checking.
    constexpr const char* kFieldOfView = "MorvaEngine.Camera::set_fieldOfView(System.Single)";

    // Helpers shared by the view tests. They read the fixture's view and rules and the static list
    // KeptSendRules::sent, so a test that looks at slots or hand cards must start the table first,
    // and a test that sends twice must empty the list in between.
    class Game5ViewTest : public Game5SceneTest
    {
    protected:
        // Picks the table states out of everything the rules sent, in sending order. A message
        // counts as a table state when its byte length equals the record's fixed layout size, so
        // messages of other lengths are passed over instead of being decoded wrongly.
        std::vector<Game5TableState> SentStates()
        {
            std::vector<Game5TableState> out;
            for (size_t i = 0; i < KeptSendRules::sent.size(); ++i)
                if (KeptSendRules::sent[i].size() == (size_t)game::records::LayoutOf<Game5TableState>::kSize)
                    out.push_back(SentAt<Game5TableState>(i));
            return out;
        }
        // Turns the card text of a play record back into readable form with the rules' own
        // decoder, so a test can compare it with a plain list such as "7/20/33".
        static std::string PlayText(const game::Game5Play& play)
        {
            return Utf8(Game5Rules::DecodeText(play.CardText, true));
        }
        // Builds a card text of consecutive values parted by slashes: Cards(3) gives "3/4/5" and
        // Cards(16) runs from 3 to 18. A count of zero gives an empty text, and the slash is put
        // before each value but the first.
        static std::string Cards(int32_t count, int32_t first = 3)
        {
            std::string text;
            for (int32_t i = 0; i < count; ++i)
                text += (i ? "/" : "") + std::to_string(first + i);
            return text;
        }
        // Gives the column indices, in ascending order, of the slots in one table row whose object
        // is switched on. The argument is a zero-based view position and not a seat number, and a
        // row with nothing laid out gives an empty list.
        static std::vector<int32_t> ShownSlots(int32_t seat)
        {
            std::vector<int32_t> out;
            Ref<Array<Ref<game::CardMesh>>> row = rules->SlotGrid->at(seat);
            for (int32_t i = 0; i < row->get_Length(); ++i)
                if (row->at(i)->get_gameObject()->get_activeSelf())
                    out.push_back(i);
            return out;
        }
        // Turns a row of objects into on/off flags, so that one comparison checks the lit effect
        // and also that its neighbours stay dark.
        static std::vector<bool> Shown(const Ref<Array<Ref<MorvaEngine::GameObject>>>& row)
        {
            std::vector<bool> out;
            for (int32_t i = 0; i < row->get_Length(); ++i)
                out.push_back(row->at(i)->get_activeSelf());
            return out;
        }
        static Vector3 Local(const Ref<HandCard>& card) { return card->get_transform()->get_localPosition(); }
        // Steps a coroutine to its end within the call, without any real waiting. The lengths of
        // its timed waits are collected in order when a list is given; other yielded values are
        // passed over. The routine has to end by itself, or this loop would not return.
        void RunRoutine(const Ref<System::Collections::IEnumerator>& routine, std::vector<float>* waits = nullptr)
        {
            while (routine->MoveNext())
                if (Ref<MorvaEngine::WaitForSeconds> wait = As<MorvaEngine::WaitForSeconds>(routine->get_Current()); wait.Get() != nullptr && waits)
                    waits->push_back(wait->seconds);
        }
    };

    // [SECTION] Life cycle and binding
    TEST_F(Game5ViewTest, AwakeMakesOneRulesObjectAndASecondViewReusesIt)
    {
        // The current rules object is dropped first, so that Awake has to make one instead of
        // finding one already there.
        Game5Rules::SetCurrent(nullptr);
        // Building the hand pool clones the prefab once for each place, and each clone call takes
        // one queued object. The whole pool is therefore queued before Awake, and again for the
        // second view.
        for (int32_t i = 0; i < N::kHandCards; ++i)
            fake_engine::Recorder().QueueObjectResult(kClone, NewHandCard()->get_gameObject().GetObject());
        view->Awake();
        Ref<Game5Rules> made = Game5Rules::get_Current();
        ASSERT_NE(made.Get(), nullptr);
        EXPECT_EQ(made->get_TypedView().Get(), view.Get());
        auto tick = fake_engine::Recorder().Last("MorvaEngine.ManagedBehaviour::InvokeRepeating(System.String,System.Single,System.Single)");
        ASSERT_TRUE(tick.has_value());
        // The first tick comes after 0.1 seconds and the later ones each second. The odd digits
        // are 0.1 as a float, written out with nine significant figures.
        EXPECT_EQ(tick->args, R"(<Game5TableView>, "OnTick", 0.100000001, 1)");

        Ref<Game5TableView> second = AddScript<Game5TableView>("Second");
        second->handCardPrefab = prefab;
        for (int32_t i = 0; i < N::kHandCards; ++i)
            fake_engine::Recorder().QueueObjectResult(kClone, NewHandCard()->get_gameObject().GetObject());
        second->Awake();
        // The same pointer as before shows that the second Awake kept the rules object. A new one
        // would lose the state of the table that is already running.
        EXPECT_EQ(Game5Rules::get_Current().Get(), made.Get());

        // OnDestroy clears the current rules object and cancels the tick by method name. The name
        // has to be the one the tick was started under, which is why both checks spell out
        // "OnTick".
        view->OnDestroy();
        EXPECT_EQ(Game5Rules::get_Current().Get(), nullptr);
        auto cancel = fake_engine::Recorder().Last("MorvaEngine.ManagedBehaviour::CancelInvoke(System.String)");
        ASSERT_TRUE(cancel.has_value());
        EXPECT_EQ(cancel->args, R"(<Game5TableView>, "OnTick")");
    }

    TEST_F(Game5ViewTest, BindingHandsTheSceneToTheRulesAndRaisesEachSlotHome)
    {
        StartTable();
        EXPECT_EQ(rules->get_TypedView().Get(), view.Get());
        EXPECT_EQ(rules->get_StateObject().Get(), view->autoPlayOverlay.Get());
        EXPECT_EQ(rules->ActionBar.Get(), view->rulesObjects->at(1).Get());
        ASSERT_EQ(rules->HandCards->get_Length(), N::kHandCards);
        // The rules hold the card scripts while the view holds their game objects. Both arrays
        // must keep the same order, since a place in one is used as the same place in the other;
        // the last place is checked because a shift would show there.
        EXPECT_EQ(rules->HandCards->at(87)->get_gameObject().Get(), view->handCards->at(87).Get());
        ASSERT_EQ(rules->SlotGrid->get_Length(), N::kSeats);
        EXPECT_EQ(rules->SlotGrid->at(4)->at(15).Get(), view->playedSlotRows->at(4)->at(15).Get());
        // The home height rises by 0.014 for each column above the scene's own height of 1.0:
        // column 1 is at 1.014, column 10 at 1.14 and column 15 at 1.21. The x value stays the
        // column's own.
        for (int32_t i : { 0, 1, 10, 15 })
        {
            const Vector3 home = view->playedSlotHome->at(2)->at(i);
            EXPECT_FLOAT_EQ(home.x, (float)i);
            EXPECT_FLOAT_EQ(home.y, 1.0f + 0.014f * (float)i) << i;
        }
        // The animators are fetched once from the marker objects at binding, so each array entry
        // has to belong to the marker at the same index.
        EXPECT_EQ(view->seatMarkerAnimators->at(3).Get(), view->seatMarkerObjects->at(3)->GetComponent<MorvaEngine::Animator>().Get());
        EXPECT_FLOAT_EQ(view->playAnimHome->at(4).x, 4.0f);
    }

    // Start runs twice on the same view, first without a seat and then seated, so what the first
    // run left behind is part of what the second has to change. The table number, for one, is
    // still on when the second run begins.
    TEST_F(Game5ViewTest, StartShowsTheTableNumberOnlyWhileNotSeatedAndTheSeatedStateWhileSeated)
    {
        StartTable();
        view->tableNumberText = Cast<MorvaEngine::TextMesh>(Engine().AddComponent(Engine().CreateGameObject("TableNumber"), ClassOf<MorvaEngine::TextMesh>()));
        view->voiceButton = AddScript<game::VoiceButton>("Voice");
        view->seatedStateObject = AddScript<game::UiItem>("Seated");
        view->seatedStateObject->get_gameObject()->SetActive(false);
        api->myPlayer->State = 2;
        view->Start();
        EXPECT_TRUE(rules->ViewReady);
        EXPECT_TRUE(view->tableNumberText->get_gameObject()->get_activeSelf());
        auto number = fake_engine::Recorder().Last("MorvaEngine.TextMesh::set_text(System.String)");
        ASSERT_TRUE(number.has_value());
        EXPECT_NE(number->args.find(game::cardgame5::texts::kTableNumberPrefix), std::string::npos) << number->args;
        EXPECT_FALSE(view->voiceButton->get_gameObject()->get_activeSelf());
        EXPECT_FALSE(view->seatedStateObject->get_gameObject()->get_activeSelf());

        game::SessionController::Instance->set_IsSeated(true);
        // The first Start switched the button off. It is put on by hand here, so the later check
        // shows that a seated Start leaves it on, not that it switches it on.
        view->voiceButton->get_gameObject()->SetActive(true);
        rules->RoomRuleText = Str("0000000000000");  // the room's rules, as the room record gives them
        view->Start();
        // IsSeated belongs to the session object that all tests share. It is put back straight
        // after Start, before the checks, so that the next test begins without a seat.
        game::SessionController::Instance->set_IsSeated(false);
        EXPECT_FALSE(view->tableNumberText->get_gameObject()->get_activeSelf());
        EXPECT_TRUE(view->voiceButton->get_gameObject()->get_activeSelf());
        EXPECT_TRUE(view->seatedStateObject->get_gameObject()->get_activeSelf());
    }

    TEST_F(Game5ViewTest, TheTickRunsTheRulesTickUntilTheRulesAreGone)
    {
        StartTable();
        // Each tick takes one off the cooldown, so two ticks bring 3 down to 1. With the tick
        // repeating each second, the cooldown is in effect counted in seconds.
        rules->ChatCooldown = 3;
        view->OnTick();
        view->OnTick();
        EXPECT_EQ(rules->ChatCooldown, 1);
    }

    // [SECTION] Hand cards
    TEST_F(Game5ViewTest, ThePoolStandsInARowAndStepsDownInDepth)
    {
        StartTable();
        ASSERT_EQ(view->handCards->get_Length(), 88);
        for (int32_t i = 0; i < 88; ++i)
        {
            Ref<MorvaEngine::Transform> t = view->handCards->at(i)->get_transform();
            // The places stand 25 apart and start at zero, so the last one, index 87, is at 2175.
            // The cards are created switched off and appear when a hand is laid out.
            EXPECT_FLOAT_EQ(t->get_localPosition().x, 25.0f * (float)i);
            EXPECT_FLOAT_EQ(t->get_localScale().x, 38.0f);
            EXPECT_FLOAT_EQ(t->get_localScale().y, 33.5f);
            EXPECT_FALSE(view->handCards->at(i)->get_activeSelf());
            EXPECT_NE(view->handCards->at(i)->GetComponent<MorvaEngine::Collider>().Get(), nullptr);
        }
        // Each card is 0.1 nearer than the one before: 7.4 less 87 steps of 0.1 gives -1.3.
        // Repeated float steps gather rounding errors, hence the tolerance, which is wider for the
        // last card than for the first.
        EXPECT_NEAR(view->handCards->at(0)->get_transform()->get_localPosition().z, 7.4f, 1e-5);
        EXPECT_NEAR(view->handCards->at(87)->get_transform()->get_localPosition().z, -1.3f, 1e-4);
        // Below -2.0 the depth starts again at 5.5.
        view->set_CardDepth(-1.95f);
        Ref<MorvaEngine::GameObject> card;
        // One more clone is queued for the single card made below. A step from -1.95 would reach
        // -2.05, which is past the limit, so the card is put at 5.5 instead.
        fake_engine::Recorder().QueueObjectResult(kClone, NewHandCard()->get_gameObject().GetObject());
        view->CreateHandCard(0, 0, 25, view->handCardParent, 1, card, 0.0f);
        EXPECT_FLOAT_EQ(card->get_transform()->get_localPosition().z, 5.5f);
    }

    TEST_F(Game5ViewTest, TheHandIsLaidOutByGroupsAndTheRestHidden)
    {
        // A dealt card is written as its number and its rank. Cards 7, 20 and 33 are 13 apart, so
        // they are the same rank in three suits, and rank is what the groups are formed by.
        StartTable();
        // Three sevens (rank 7), two fives (rank 5): two groups, sevens first (descending).
        Deal({ { 7, 7 }, { 20, 7 }, { 33, 7 }, { 5, 5 }, { 18, 5 } });
        EXPECT_EQ(rules->GroupCount, 2);
        // The hand starts 16 further left for each group, here at 285 - 32 = 253. Cards lie 2
        // apart and each later group is moved a further 40: the sevens stand at 253, 255 and 257,
        // the fives at 299 and 301.
        const int32_t start = 285 - 16 * 2;
        std::vector<int32_t> ranks, groups;
        for (int32_t i = 0; i < 5; ++i)
        {
            Ref<HandCard> c = rules->HandCards->at(i);
            ranks.push_back(c->faceValue);
            groups.push_back(c->groupIndex);
            EXPECT_TRUE(c->get_gameObject()->get_activeSelf());
            EXPECT_FLOAT_EQ(Local(c).x, (float)(start + 2 * i + c->groupIndex * 40)) << i;
        }
        EXPECT_EQ(ranks, (std::vector<int32_t>{ 7, 7, 7, 5, 5 }));
        EXPECT_EQ(groups, (std::vector<int32_t>{ 0, 0, 0, 1, 1 }));
        // Only the five dealt places are on. The first free place and the last one of the pool
        // stand for the rest, which has to be hidden so that cards of an earlier, longer hand do
        // not stay in view.
        EXPECT_FALSE(rules->HandCards->at(5)->get_gameObject()->get_activeSelf());
        EXPECT_FALSE(rules->HandCards->at(87)->get_gameObject()->get_activeSelf());
    }

    TEST_F(Game5ViewTest, AClickRaisesTheWholeGroupFannedOutAndAnotherGroupLowersIt)
    {
        StartTable();
        Deal({ { 7, 7 }, { 20, 7 }, { 33, 7 }, { 5, 5 }, { 18, 5 } });
        Ref<Array<Ref<HandCard>>> hand = rules->HandCards;
        // The resting places are kept before the first click, because raising moves a card both up
        // and sideways and the later checks need the exact way back.
        std::vector<Vector3> before;
        for (int32_t i = 0; i < 5; ++i)
            before.push_back(Local(hand->at(i)));

        // The middle card is clicked, and all three sevens answer. Each goes up by 35, and
        // sideways by 40 times its place in the group: 0, 40 and 80. The fan is thus measured from
        // the group's first card and not from the clicked one.
        view->OnHandCardClicked(hand->at(1));
        for (int32_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(hand->at(i)->selected, 1);
            EXPECT_FLOAT_EQ(Local(hand->at(i)).y, before[i].y + 35.0f);
            EXPECT_FLOAT_EQ(Local(hand->at(i)).x, before[i].x + 40.0f * (float)i) << i;
        }
        EXPECT_EQ(hand->at(3)->selected, 0);

        // The fives: the sevens go back to their places.
        view->OnHandCardClicked(hand->at(4));
        for (int32_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(hand->at(i)->selected, 0);
            EXPECT_FLOAT_EQ(Local(hand->at(i)).x, before[i].x) << i;
            EXPECT_FLOAT_EQ(Local(hand->at(i)).y, before[i].y) << i;
        }
        EXPECT_EQ(hand->at(3)->selected, 1);
        EXPECT_EQ(hand->at(4)->selected, 1);
        // Card 4 is the second of its group, so it moves by 40 and not by 160: the fan counts
        // places within the group, not within the hand.
        EXPECT_FLOAT_EQ(Local(hand->at(4)).x, before[4].x + 40.0f);

        // A raised card of level 1 or more lowers its group; of level 0 it stays.
        view->OnHandCardClicked(hand->at(3));
        // Clicking a raised group once more lowers it. The other five goes back to its resting x
        // as well, though only its neighbour was clicked.
        EXPECT_EQ(hand->at(3)->selected, 0);
        EXPECT_FLOAT_EQ(Local(hand->at(4)).x, before[4].x);
        view->OnHandCardClicked(hand->at(3));
        // The group is raised again first, and then both of its cards are set to level 0 by hand.
        // The click that follows meets a raised card of level 0 and must leave its selection and
        // its height as they are.
        hand->at(3)->level = hand->at(4)->level = 0;
        const Vector3 raised = Local(hand->at(3));
        view->OnHandCardClicked(hand->at(3));
        EXPECT_EQ(hand->at(3)->selected, 1);
        EXPECT_FLOAT_EQ(Local(hand->at(3)).y, raised.y);
    }

    TEST_F(Game5ViewTest, ClicksOnEmptyPlacesOrDuringAutomaticPlayChangeNothing)
    {
        StartTable();
        Deal({ { 7, 7 }, { 20, 7 } });
        Ref<HandCard> card = rules->HandCards->at(0);
        const Vector3 at = Local(card);
        // The two refusals are tried one at a time. Automatic play is switched off again before
        // the empty place is clicked, so it cannot be what stops the second click. Place 10 holds
        // no card, since only two were dealt.
        rules->AutoPlayOn = true;
        view->OnHandCardClicked(card);
        rules->AutoPlayOn = false;
        Ref<HandCard> empty = rules->HandCards->at(10);
        view->OnHandCardClicked(empty);
        EXPECT_EQ(card->selected, 0);
        EXPECT_EQ(empty->selected, 0);
        EXPECT_FLOAT_EQ(Local(card).y, at.y);
    }

    TEST_F(Game5ViewTest, PlayingTheRaisedCardsSendsThemAsMyPlay)
    {
        StartTable();
        // With five players and nobody out the round counts as running. PlaySelected needs that,
        // as the last step of this test shows by changing the number of players who are out.
        rules->State.PlayerCount = 5;
        Deal({ { 7, 7 }, { 20, 7 }, { 33, 7 }, { 5, 5 } });
        rules->PlaySelected();  // nothing raised
        EXPECT_TRUE(SentStates().empty());
        view->OnHandCardClicked(rules->HandCards->at(0));
        rules->PlaySelected();
        std::vector<Game5TableState> sent = SentStates();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].MyPlay.Seat, 3);
        EXPECT_EQ(sent[0].MyPlay.Rank, 7);
        // The expected level comes from the rules' own calculation for rank 7 and three cards, so
        // this checks that the play carries the level of its group without fixing the number here.
        EXPECT_EQ(sent[0].MyPlay.Level, rules->GroupLevel(7, 3, 0));
        EXPECT_EQ(PlayText(sent[0].MyPlay), "7/20/33");

        // Two ranks raised: logged, nothing sent.
        rules->HandCards->at(3)->selected = 1;
        // The list of sent messages still holds the first play. Without emptying it the following
        // checks would find that one and fail.
        KeptSendRules::sent.clear();
        rules->PlaySelected();
        EXPECT_TRUE(SentStates().empty());
        // Once the round is over nothing is sent either.
        rules->HandCards->at(3)->selected = 0;
        // The five is lowered again, so the sevens alone are raised and would be a valid play.
        // Four of five players out means that one is left, and this alone is what holds the play
        // back.
        rules->State.OutCount = 4;
        rules->PlaySelected();
        EXPECT_TRUE(SentStates().empty());
    }

    // [SECTION] Played cards and grades
    TEST_F(Game5ViewTest, PlaysAreCentredAroundColumnsSevenAndEight)
    {
        StartTable();
        // With stepFlag set, ShowPlay lays the cards out within the call. With it clear, and the
        // usual camera, the cards wait for the seat's animation and Update lays them out.
        rules->stepFlag = true;
        struct Case
        {
            int32_t count;
            int32_t first, last;
        };
        // The first column is 7 less half of count - 1, rounded down: five cards begin at 7 - 2 =
        // 5, fourteen at 7 - 6 = 1. Sixteen cards fill columns 0 to 15 exactly. Twenty would begin
        // at -2, so the row is cut at both ends and no slot outside it is touched.
        for (const Case& c : { Case{ 1, 7, 7 }, Case{ 2, 7, 8 }, Case{ 3, 6, 8 }, Case{ 5, 5, 9 }, Case{ 14, 1, 14 }, Case{ 15, 0, 14 },
                               Case{ 16, 0, 15 }, Case{ 20, 0, 15 } })
        {
            // The row is cleared before each case, so a slot that is on can only come from the
            // play being checked.
            for (int32_t i = 0; i < kRowSlots; ++i)
                rules->SlotGrid->at(1)->at(i)->get_gameObject()->SetActive(false);
            view->ShowPlay(1, Str(Cards(c.count).c_str()), Str("play"));
            std::vector<int32_t> expected;
            for (int32_t i = c.first; i <= c.last; ++i)
                expected.push_back(i);
            EXPECT_EQ(ShownSlots(1), expected) << c.count;
        }
        view->ShowPlay(5, Str("3"), Str("play"));  // no such seat
        // The seat of the last accepted play is kept. A refused seat must not replace it, because
        // Update works from this value and would reach past the end of the seat arrays.
        EXPECT_EQ(view->playSeat, 1);
    }

    TEST_F(Game5ViewTest, GradesFollowTheCardCountAndHighRanksShowNone)
    {
        // Both ends of each range are listed: 4 and 5 cards give grade 1, 6 gives grade 2, 7 and 8
        // give grade 3, 9 to 15 give grade 4. Three cards and sixteen cards give none.
        const std::pair<int32_t, int32_t> grades[] = { { 3, 0 }, { 4, 1 }, { 5, 1 }, { 6, 2 }, { 7, 3 }, { 8, 3 }, { 9, 4 }, { 15, 4 }, { 16, 0 } };
        for (auto [count, grade] : grades)
            EXPECT_EQ(Game5TableView::PlayGrade(count), grade) << count;

        StartTable();
        rules->stepFlag = true;
        rules->State.PlayerCount = 5;
        view->ShowPlay(2, Str(Cards(6).c_str()), Str("play"));
        // Each grade has its own row of effects with one entry for each view position. Six cards
        // are grade 2, so the row for grade 2 lights up at index 2, the position that played.
        EXPECT_EQ(Shown(view->gradeEffects2), (std::vector<bool>{ false, false, true, false, false }));
        auto sound = fake_engine::Recorder().Last("MorvaEngine.AudioSource::set_clip(MorvaEngine.AudioClip)");
        view->HideGradeEffects();
        view->ShowPlay(0, Str(Cards(16).c_str()), Str("play"));  // sixteen: no grade
        EXPECT_EQ(Shown(view->gradeEffects4), (std::vector<bool>(5, false)));
        // Nine cards would be grade 4, so the rank alone decides here. Rank 18 shows no effect and
        // 17 still does, which fixes the edge between them.
        rules->State.MyPlay.Rank = 18;
        view->ShowPlay(0, Str(Cards(9).c_str()), Str("play"));
        EXPECT_EQ(Shown(view->gradeEffects4), (std::vector<bool>(5, false)));
        rules->State.MyPlay.Rank = 17;
        view->ShowPlay(0, Str(Cards(9).c_str()), Str("play"));
        EXPECT_EQ(Shown(view->gradeEffects4), (std::vector<bool>{ true, false, false, false, false }));
        // Two seconds later all four grades of the seat are hidden, grade 4 too.
        view->RunDelayedAction(game::cardgame5::Game5Delay::HideGrades, 0);
        EXPECT_EQ(Shown(view->gradeEffects4), (std::vector<bool>(5, false)));
        // HideGradeEffects leaves grade 4 alone.
        view->gradeEffects4->at(1)->SetActive(true);
        // The effect is lit by hand at another position, so that it is plain which call leaves it
        // on. Code that relies on HideGradeEffects alone therefore keeps a grade 4 effect in view
        // until the delayed action hides it.
        view->HideGradeEffects();
        EXPECT_TRUE(view->gradeEffects4->at(1)->get_activeSelf());
    }

    TEST_F(Game5ViewTest, CardValuesShowTheirImageAndJokersTheLastOne)
    {
        StartTable();
        rules->stepFlag = true;
        // The image is the card number less one, modulo 54, as both packs share the same pictures:
        // 54 gives 53, 108 gives 107 - 54 = 53, and 1 gives 0. Three cards lie in columns 6 to 8.
        view->ShowPlay(0, Str("54/108/1"), Str("play"));
        Ref<Array<Ref<game::CardMesh>>> row = rules->SlotGrid->at(0);
        EXPECT_EQ(ImageOf(row->at(6)), 53);
        EXPECT_EQ(ImageOf(row->at(7)), 53);
        EXPECT_EQ(ImageOf(row->at(8)), 0);
    }

    TEST_F(Game5ViewTest, TheAnimatedPlayLaysOutAtFrameSixteenAndEndsOnceFromNineteen)
    {
        StartTable();
        // With stepFlag clear, ShowPlay only starts the seat's animator and remembers the play.
        // The slots stay empty until Update sees that the animation has come far enough.
        rules->stepFlag = false;
        rules->State.PlayerCount = 5;
        view->ShowPlay(1, Str(Cards(4).c_str()), Str("play"));
        Ref<MorvaEngine::Animator> animator = view->playAnimObjects->at(1);
        EXPECT_TRUE(animator->get_gameObject()->get_activeSelf());
        EXPECT_TRUE(ShownSlots(1).empty());
        // Puts the animator at a given frame and runs one Update, which polls it. The state's time
        // is the frame divided by 30, so frame 16.5 becomes 0.55.
        auto at = [&](float frame) {
            fake_engine::ScriptedAnimator::Get().SetState(animator, 0, fake_engine::ScriptedAnimator::State("Base.Play", frame / 30.0f));
            view->Update();
        };
        at(5.0f);
        EXPECT_TRUE(ShownSlots(1).empty());
        at(16.5f);
        // Four cards begin at column 7 - 1 = 6 and end at 9. Frame 5 was too early for this and
        // 16.5 is just past the threshold.
        EXPECT_EQ(ShownSlots(1), (std::vector<int32_t>{ 6, 7, 8, 9 }));
        EXPECT_TRUE(view->gradeEffects1->at(1)->get_activeSelf());  // from the lay-out, the round runs
        // The effect is put out by hand so that the end step can be seen to light it a second
        // time.
        view->gradeEffects1->at(1)->SetActive(false);
        // The tweens of the lay-out are forgotten here. A count of zero after frame 20 then proves
        // that the end step did not lay the cards out again, even though frame 20 is also past
        // sixteen.
        ForgetTweens();
        at(20.0f);
        EXPECT_FALSE(animator->get_gameObject()->get_activeSelf());
        EXPECT_TRUE(view->gradeEffects1->at(1)->get_activeSelf());  // again from the end step
        EXPECT_EQ(LaunchedTweens(), 0);                              // laid out once
        // The emptied play text is the sign that the play is finished. A later Update, as at frame
        // 25, finds nothing left to end.
        EXPECT_TRUE(System::String::IsNullOrEmpty(view->playText));
        view->gradeEffects1->at(1)->SetActive(false);
        at(25.0f);
        EXPECT_FALSE(view->gradeEffects1->at(1)->get_activeSelf());  // the end step ran once
    }

    TEST_F(Game5ViewTest, TheTopCameraLaysAPlayOutAtOnceWithOneGrade)
    {
        StartTable();
        rules->stepFlag = false;
        rules->State.PlayerCount = 5;
        // The top camera takes precedence over the clear stepFlag: the cards are laid out within
        // ShowPlay and the animator stays off.
        view->viewMode = true;
        view->ShowPlay(3, Str(Cards(4).c_str()), Str("play"));
        EXPECT_EQ(ShownSlots(3), (std::vector<int32_t>{ 6, 7, 8, 9 }));
        EXPECT_FALSE(view->playAnimObjects->at(3)->get_gameObject()->get_activeSelf());
        EXPECT_TRUE(view->gradeEffects1->at(3)->get_activeSelf());
        // The effect is put out and Update runs once. As no animation was started there is no end
        // step, so the grade is shown once here and not twice as in the animated play.
        view->gradeEffects1->at(3)->SetActive(false);
        view->Update();
        EXPECT_FALSE(view->gradeEffects1->at(3)->get_activeSelf());
    }

    // [SECTION] Clicks, chat and the camera
    TEST_F(Game5ViewTest, UnknownKeysAndKeyThirteenDoNothingAndTheResultOnlyFinishes)
    {
        StartTable();
        view->OnClick(Item("g5_none"), nullptr);
        view->OnClick(Item("not_a_key"), nullptr);
        EXPECT_TRUE(KeptSendRules::sent.empty());
        // While the result is shown a click is used up by finishing it, and the key's own action
        // is dropped. The same item is clicked twice for this reason: the first click sends
        // nothing and the second sends one message.
        rules->GameResultShown = true;
        rules->State.Phase = 4;
        view->OnClick(Item("g5_seat_record"), nullptr);
        EXPECT_TRUE(KeptSendRules::sent.empty());   // the result finished instead
        EXPECT_FALSE(rules->GameResultShown);
        view->OnClick(Item("g5_seat_record"), nullptr);
        EXPECT_EQ(KeptSendRules::sent.size(), 1u);
    }

    TEST_F(Game5ViewTest, ChatIsSentOnceWithinTheCooldownAndTheTextIsClearedEitherWay)
    {
        StartTable();
        // The notice list is shared by the whole program, so it is emptied first and the counts
        // below start from zero.
        game::NoticeService::get_ShownTexts()->Clear();
        auto notices = []() {
            std::vector<std::string> out;
            for (int32_t i = 0; i < game::NoticeService::get_ShownTexts()->get_Count(); ++i)
                out.push_back(Utf8(game::NoticeService::get_ShownTexts()->get_Item(i)));
            return out;
        };
        Ref<game::UiItem> send = Item("g5_chat_send");
        view->chatInput->set_text(Str("hello"));
        view->OnClick(send, nullptr);
        // Without a connection the socket says so: that is the request going out.
        ASSERT_EQ(notices().size(), 1u);
        EXPECT_NE(notices()[0].find("not sent"), std::string::npos);
        // A sent message sets the cooldown to 15. The tick lowers it by one each second, so the
        // next message can go out about fifteen seconds later.
        EXPECT_EQ(rules->ChatCooldown, 15);
        EXPECT_EQ(Utf8(view->chatInput->get_text()), "");
        EXPECT_TRUE(view->chatLogPanel->get_activeSelf());
        view->chatInput->set_text(Str("again"));
        // This click falls within the cooldown. It adds the waiting tip in place of a request, and
        // the input is cleared all the same, so the refused text is not kept for later.
        view->OnClick(send, nullptr);
        ASSERT_EQ(notices().size(), 2u);
        EXPECT_EQ(notices()[1], game::cardgame5::texts::kChatWaitTip);
        EXPECT_EQ(Utf8(view->chatInput->get_text()), "");
        // An empty input sends nothing and leaves the panels.
        view->chatLogPanel->SetActive(false);
        // The cooldown is taken away and the log panel closed, so only the empty input can be what
        // stops the message. A missing notice and a panel that stays closed show that the click
        // ended early.
        rules->ChatCooldown = 0;
        view->OnClick(send, nullptr);
        EXPECT_EQ(notices().size(), 2u);
        EXPECT_FALSE(view->chatLogPanel->get_activeSelf());
        // The name part cannot be forged with a typed separator.
        EXPECT_EQ(Utf8(Game5TableView::ChatText(Str("player2"), Str("a/b/"))), "player2/ab");
    }

    TEST_F(Game5ViewTest, TheCameraToggleSwitchesSetUpsUnlessSeated)
    {
        StartTable();
        // The first toggle leads to the top set-up and the second back to the usual one. The
        // camera's place, its field of view and the seats' anchors change together; if one were
        // left out, the seat displays would no longer fit the picture.
        view->ToggleViewMode();
        Ref<MorvaEngine::Transform> camera = view->tableCamera->get_transform();
        EXPECT_TRUE(view->viewMode);
        EXPECT_FLOAT_EQ(camera->get_localPosition().z, -204.6f);
        EXPECT_EQ(fake_engine::Recorder().Last(kFieldOfView)->args, "<Camera>, 52");
        EXPECT_FLOAT_EQ(view->seatAnchors->at(2)->get_transform()->get_position().y, 1.0f);
        // The information anchors are moved on their own, to a different height from the seat
        // anchors, so the two sets of positions must not be mixed up.
        EXPECT_FLOAT_EQ(view->seatInfoAnchors->at(2)->get_transform()->get_position().y, 3.0f);
        view->ToggleViewMode();
        EXPECT_FLOAT_EQ(camera->get_localPosition().z, -180.0f);
        EXPECT_EQ(fake_engine::Recorder().Last(kFieldOfView)->args, "<Camera>, 50");
        EXPECT_FLOAT_EQ(view->seatAnchors->at(2)->get_transform()->get_position().y, 2.0f);
    }

    TEST_F(Game5ViewTest, LeavingWhileARoundRunsIsRefused)
    {
        StartTable();
        Ref<game::GameBase> table = rules;
        // LeaveTable is static and is given no view, so the table is entered as the current one
        // for the call and taken out straight after it. The unchanged phase shows that the running
        // round was not left.
        api->set_CurrentTable(table);
        rules->State.Phase = 3;
        Game5TableView::LeaveTable();
        api->set_CurrentTable(nullptr);
        EXPECT_EQ(rules->State.Phase, 3);
    }

    // [SECTION] Result, draw and information items
    TEST_F(Game5ViewTest, AScoreOfZeroIsAWinAndBelowZeroALoss)
    {
        StartTable();
        for (int32_t score : { 0, -3 })
        {
            // Entry 0 is my own line. It is replaced in each round of the loop, and both banners
            // are put out, so the banner that appears comes from this score alone.
            rules->ResultLines->at(0) = New<game::cardgame5::Game5ResultLine>();
            rules->ResultLines->at(0)->Score = score;
            view->winBanner->SetActive(false);
            view->loseBanner->SetActive(false);
            view->ShowGameResult();
            EXPECT_EQ(view->winBanner->get_activeSelf(), score >= 0) << score;
            EXPECT_EQ(view->loseBanner->get_activeSelf(), score < 0) << score;
            EXPECT_TRUE(rules->GameResultShown);
            EXPECT_TRUE(view->resultPanel->get_activeSelf());
            view->ResetForNextDeal();
            EXPECT_FALSE(rules->GameResultShown);
            // The result closes with the reset: the next deal is not played under it.
            EXPECT_FALSE(view->resultPanel->get_activeSelf()) << score;
            EXPECT_FALSE(view->winBanner->get_activeSelf() || view->loseBanner->get_activeSelf()) << score;
        }
        // The round's result, coming after the round's end, sets the banner by my line.
        view->ShowGameResult();
        // The line still holds the -3 of the last round of the loop. The argument says true, yet
        // the loss banner appears: once my line is there, its score decides and not the argument.
        view->ShowResultBanner(true);
        EXPECT_TRUE(view->loseBanner->get_activeSelf() && !view->winBanner->get_activeSelf());
    }

    TEST_F(Game5ViewTest, ASceneFileGivesTheRowsFlatAndTheViewCutsThemBySeat)
    {
        using MeshRow = Game5TableView::MeshRow;
        // Fifteen cells for five seats make three columns, so seat 2, column 1 is cell 2 * 3 + 1 =
        // 7. Seven cells cannot be shared out evenly and leave both sets of rows null. Rows that
        // are already wired keep their own width, whatever cells are given.
        const struct
        {
            const char* what;
            int32_t cells;
            bool rowsSet;  // rows the scene wired already
            int32_t columns;  // of the rows after: 0 none
        } cases[] = {
            { "five seats of three", 15, false, 3 },
            { "a count that is no multiple of five", 7, false, 0 },
            { "rows already there", 15, true, kRowSlots },
        };
        for (const auto& c : cases)
        {
            MeshRow cells = Meshes("Cell", c.cells);
            view->playedSlotRows = c.rowsSet ? view->playedSlotRows : nullptr;
            view->seatCardRows = nullptr;
            if (c.rowsSet)
            {
                view->playedSlotRows = Array<MeshRow>::New(N::kSeats);
                for (int32_t s = 0; s < N::kSeats; ++s)
                    view->playedSlotRows->at(s) = Meshes("Slot", kRowSlots);
            }
            view->playedSlotCells = cells;
            // Both flat arrays get the same cells, so one index formula can check the played slots
            // and the seat cards alike.
            view->seatCardCells = cells;
            view->CutSceneRows();
            if (c.columns == 0)
            {
                EXPECT_EQ(view->playedSlotRows.Get(), nullptr) << c.what;
                EXPECT_EQ(view->seatCardRows.Get(), nullptr) << c.what;
                continue;
            }
            ASSERT_NE(view->playedSlotRows.Get(), nullptr) << c.what;
            ASSERT_EQ(view->playedSlotRows->get_Length(), N::kSeats) << c.what;
            for (int32_t s = 0; s < N::kSeats; ++s)
            {
                ASSERT_EQ(view->playedSlotRows->at(s)->get_Length(), c.columns) << c.what;
                // Kept rows hold other meshes than the cells, so the comparison by cell is left
                // out for them. Their width is the proof: a new cut would have made it 3.
                for (int32_t i = 0; i < c.columns && !c.rowsSet; ++i)
                {
                    EXPECT_EQ(view->playedSlotRows->at(s)->at(i).Get(), cells->at(s * c.columns + i).Get()) << c.what << " seat " << s;
                    EXPECT_EQ(view->seatCardRows->at(s)->at(i).Get(), cells->at(s * c.columns + i).Get()) << c.what << " seat " << s;
                }
            }
        }
    }

    TEST_F(Game5ViewTest, HandCardsShowTheirFacesWhenTheyHaveACardMesh)
    {
        // These clones carry a card mesh next to the hand card script, which is what lets a hand
        // card show a face. They must be queued before the view builds its pool, as the pool takes
        // them in that order.
        for (int32_t i = 0; i < N::kHandCards; ++i)
        {
            Ref<game::CardMesh> face = MakeCard(atlas, "HandCard");
            Engine().AddComponent(face->get_gameObject(), ClassOf<HandCard>());
            fake_engine::Recorder().QueueObjectResult(kClone, face->get_gameObject().GetObject());
        }
        view->StartTable();
        // Pack 2's three of the first suit (face 57 - 54 = 3) and pack 2's big joker.
        Deal({ { 57, 3 }, { 108, 18 } });
        std::vector<int32_t> images;
        // Places with card number 0 are free and skipped. The images are sorted because the order
        // of the hand is not the point here; 57 gives 57 - 54 - 1 = 2 and 108 gives 53.
        for (int32_t i = 0; i < N::kHandCards; ++i)
            if (Ref<HandCard> card = rules->HandCards->at(i); card->cardId != 0)
                images.push_back(ImageOf(card->GetComponent<game::CardMesh>()));
        std::sort(images.begin(), images.end());
        EXPECT_EQ(images, (std::vector<int32_t>{ 2, 53 }));
    }

    TEST_F(Game5ViewTest, TheScenesItemsClickThroughTheHubFromStartToDestroy)
    {
        StartTable();
        // Two items with the same key, only one of them below the view's object. If the click on
        // the other one does nothing, it is its place in the scene that decides and not its key.
        Ref<game::UiItem> inScene = Item("g5_chat_log");
        Engine().SetParent(inScene->get_gameObject(), view->get_gameObject());
        Ref<game::UiItem> elsewhere = Item("g5_chat_log");
        Ref<game::GameEventHub> hub = game::GameEventHub::GetOrInstall();
        // The cases build on each other and their order matters. Start runs before the second case
        // and OnDestroy before the last, once each, and the view keeps that state from case to
        // case.
        const struct
        {
            const char* step;
            bool started, destroyed;
            Ref<game::UiItem> item;
            bool shown;  // the chat log the key opens
        } cases[] = {
            { "before Start", false, false, inScene, false },
            { "an item outside the table", true, false, elsewhere, false },
            { "the table's item", true, false, inScene, true },
            { "after OnDestroy", true, true, inScene, false },
        };
        bool started = false, destroyed = false;
        for (const auto& c : cases)
        {
            if (c.started && !started)
                view->Start(), started = true;
            if (c.destroyed && !destroyed)
                view->OnDestroy(), destroyed = true;
            view->chatLogPanel->SetActive(false);
            // Both items are put back to the same state text before each click, so that no case
            // depends on what an earlier click left in them.
            for (const Ref<game::UiItem>& item : { inScene, elsewhere })
                item->stateText = Str(game::TableViewBase::kStateText0);
            hub->OnChannel1(c.item, nullptr);
            EXPECT_EQ(c.shown, view->chatLogPanel->get_activeSelf()) << c.step;
        }
    }

    TEST_F(Game5ViewTest, TheTickFillsTheInformationItemsUnderItsShownRoots)
    {
        StartTable();
        rules->State.InfoValueA = 31;
        rules->State.InfoValueB = 47;
        GameObjectRef shown = Engine().CreateGameObject("InfoBar");
        GameObjectRef hidden = Hidden("ResultPanel");
        // The third item has the same key as the first but lies below the hidden root. If the tick
        // filled it too it would read 31, so the "old" that stays shows that the whole root was
        // passed over.
        Ref<game::UiItem> a = Item("g5i_value_a"), b = Item("g5i_value_b"), later = Item("g5i_value_a");
        Engine().SetParent(a->get_gameObject(), shown);
        Engine().SetParent(b->get_gameObject(), shown);
        Engine().SetParent(later->get_gameObject(), hidden);
        later->GetComponent<MorvaEngine::UI::Text>()->set_text(Str("old"));
        view->infoItemRoots = Array<GameObjectRef>::New(2);
        view->infoItemRoots->at(0) = shown;
        view->infoItemRoots->at(1) = hidden;
        view->OnTick();
        EXPECT_EQ(TextOf(a), "31");
        EXPECT_EQ(TextOf(b), "47");
        EXPECT_EQ(TextOf(later), "old");  // its root is not shown
    }

    TEST_F(Game5ViewTest, TheDrawFlickersTwentyFacesThenShowsTheDealtCard)
    {
        StartTable();
        rules->State.DrawPending = 1;
        rules->State.DealCount = 108;
        std::vector<float> waits;
        RunRoutine(view->FirstPlayerDraw(2), &waits);
        // Twenty flickers of 0.1 seconds and a final second with the drawn card make about three
        // seconds in all.
        ASSERT_EQ(waits.size(), 21u);
        for (int32_t i = 0; i < 20; ++i)
            EXPECT_FLOAT_EQ(waits[i], 0.1f);
        EXPECT_FLOAT_EQ(waits[20], 1.0f);
        EXPECT_EQ(fake_engine::Recorder().Count(kRandomInt), 20u);
        for (const auto& draw : fake_engine::Recorder().Of(kRandomInt))
            EXPECT_EQ(draw.args, "1, 54");
        // Card 108 is shown at the end, with image 107 - 54 = 53. The face comes from DealCount
        // and not from the last random number.
        EXPECT_EQ(ImageOf(view->drawCard), 53);
        // The end step is called directly here. It hides the card, brings the action bar back and
        // clears DrawPending; the cleared flag is what makes the second routine below end without
        // a single wait.
        view->EndFirstPlayerDraw(1);
        EXPECT_FALSE(view->drawCard->get_gameObject()->get_activeSelf());
        EXPECT_TRUE(rules->ActionBar->get_activeSelf());
        EXPECT_EQ(rules->State.DrawPending, 0);
        // No draw pending: nothing happens.
        waits.clear();
        RunRoutine(view->FirstPlayerDraw(2), &waits);
        EXPECT_TRUE(waits.empty());
    }

    TEST_F(Game5ViewTest, SignedNumbersAndInformationItems)
    {
        EXPECT_EQ(Utf8(Game5TableView::FormatSigned(-5)), "-5");
        // Zero gets a plus sign as well, in line with the result, where a score of zero counts as
        // a win.
        EXPECT_EQ(Utf8(Game5TableView::FormatSigned(0)), "+0");
        StartTable();
        rules->ResultLines->at(1) = New<game::cardgame5::Game5ResultLine>();
        rules->ResultLines->at(1)->Score = 12;
        Ref<game::UiItem> score = Item("g5i_score");
        score->label = nullptr;
        score->parameters = Array<Ref<System::String>>::New(1);
        // The first parameter of an information item is a text holding the view position, here the
        // line set above. It has to be a number within range; "x" and "7" further down fail on one
        // count each and leave the old text in place.
        score->parameters->at(0) = Str("1");
        view->OnInfoItemRefresh(score);
        EXPECT_EQ(TextOf(score), "+12");
        Ref<game::UiItem> bad = Item("g5i_score");
        bad->GetComponent<MorvaEngine::UI::Text>()->set_text(Str("old"));
        bad->parameters = Array<Ref<System::String>>::New(1);
        bad->parameters->at(0) = Str("x");
        view->OnInfoItemRefresh(bad);  // not a number: the item stays as it was
        EXPECT_EQ(TextOf(bad), "old");
        Ref<game::UiItem> outside = Item("g5i_score");
        outside->GetComponent<MorvaEngine::UI::Text>()->set_text(Str("old"));
        outside->parameters = Array<Ref<System::String>>::New(1);
        outside->parameters->at(0) = Str("7");
        view->OnInfoItemRefresh(outside);
        EXPECT_EQ(TextOf(outside), "old");
        // An empty seat name hides that seat's flag.
        view->seatFlags->at(2)->SetActive(true);
        Ref<game::UiItem> name = Item("g5i_seat_name");
        name->parameters = Array<Ref<System::String>>::New(1);
        name->parameters->at(0) = Str("2");
        view->OnInfoItemRefresh(name);
        EXPECT_FALSE(view->seatFlags->at(2)->get_activeSelf());
    }
    // [SECTION] The playing phase drawn from table messages
    class Game5RefreshTest : public Game5ViewTest
    {
    protected:
        // Prepares a table that redraws from messages. The rules exist only after StartTable, so
        // their fields are set after it. ViewReady is set by hand because Start is not run, and
        // stepFlag makes plays appear within the message instead of after an animation.
        void SetUp() override
        {
            Game5ViewTest::SetUp();
            StartTable();
            rules->ViewReady = true;
            rules->stepFlag = true;
            // My seat is always drawn first, so a seat's index in the view arrays is (seat - 3 +
            // 5) mod 5: seat 3 is at 0, seat 4 at 1, seat 5 at 2, seat 1 at 3 and seat 2 at 4. The
            // tests below rely on this.
            rules->MySeat = 3;
            rules->FinishPictures = Objects("Finish", N::kSeats);
            rules->SeatLabels = Array<Ref<game::UiItem>>::New(N::kSeats);
            for (int32_t i = 0; i < N::kSeats; ++i)
                rules->SeatLabels->at(i) = Item("SeatLabel");
        }
        static Game5TableState PlayingState()
        {
            Game5TableState state = TableState(3, 10);
            // The turn is given to seat 5, so it is not mine unless a test changes it. The 10
            // above comes back later as the number of cards left on that seat's label.
            state.TurnSeat = 5;
            return state;
        }
    };

    TEST_F(Game5RefreshTest, APlayOfAnotherSeatIsLaidOnItsRowAndItsCardsMarked)
    {
        Game5TableState state = PlayingState();
        SetPlay(state, 4, "7/20", 2, 7);  // seat 4 sits at view position 2
        Receive(state);
        EXPECT_EQ(ShownSlots(1), (std::vector<int32_t>{ 7, 8 }));
        // Images and the card table both start at zero while card numbers start at one. Cards 7
        // and 20 therefore appear as 6 and 19, here as images and below as entries in the rules'
        // card list.
        EXPECT_EQ(ImageOf(rules->SlotGrid->at(1)->at(7)), 6);
        EXPECT_EQ(ImageOf(rules->SlotGrid->at(1)->at(8)), 19);
        EXPECT_EQ(rules->Cards.Cards->at(6).Location, Game5Rules::kOnTable);
        EXPECT_EQ(rules->Cards.Cards->at(19).Location, Game5Rules::kOnTable);
        EXPECT_TRUE(view->seatAnchors->at(1)->get_activeSelf());  // a player sits there
    }

    TEST_F(Game5RefreshTest, APlayCaptionShowsOnTheSeatsMessageItem)
    {
        Game5TableState state = PlayingState();
        SetPlay(state, 1, "53/107/5", 7, 19);
        state.MyPlay.SmallJokers = 2;
        Receive(state);
        EXPECT_EQ(TextOf(view->seatTextStacks->at(3)), std::string(game::cardgame5::texts::kCaptionJokers) + "2");  // seat 1 at view position 4
        state.MyPlay.SmallJokers = 0;
        state.MyPlay.CaptionCount = 0;
        // The caption of the first message is wiped by hand. If the second message, with its
        // counts at zero, wrote any caption, the text would no longer be empty.
        view->seatTextStacks->at(3)->GetComponent<MorvaEngine::UI::Text>()->set_text(Str(""));
        Receive(state);
        EXPECT_EQ(TextOf(view->seatTextStacks->at(3)), "");
    }

    TEST_F(Game5RefreshTest, APassShowsThePassTextOnTheSeatsLabel)
    {
        Game5TableState state = PlayingState();
        state.MyPlay.Seat = 4;  // no cards: a pass
        Receive(state);
        EXPECT_EQ(TextOf(rules->SeatLabels->at(1)), game::cardgame5::texts::kPassTextB);
        EXPECT_TRUE(ShownSlots(1).empty());
    }

    TEST_F(Game5RefreshTest, RisingScoresGiveTheLaterSeatEffect)
    {
        Game5TableState state = PlayingState();
        state.MyPlay.Seat = 4;
        // The message's arrays are ordered by seat number less one, so index 3 is seat 4. The
        // rules' own arrays are ordered by view position, where the same seat is at index 1.
        state.CountA->at(3) = 3;  // above 2 and rising: effect 2 ...
        state.ScoreA->at(3) = 5;  // ... then the score's rise wins: effect 1
        Receive(state);
        // The marker played the effect (which it then clears) and counts down from 6.
        EXPECT_TRUE(rules->SeatMarkers->at(1)->get_activeSelf());
        EXPECT_EQ(rules->MarkerCountdown->at(1), 6);
        // The values just received are kept as the base for the next comparison. That is why the
        // same message, received again, raises nothing and leaves the marker off.
        EXPECT_EQ(rules->LastScoreA->at(1), 5);
        EXPECT_EQ(rules->LastCountA->at(1), 3);
        rules->SeatMarkers->at(1)->SetActive(false);
        Receive(state);  // nothing rose this time
        EXPECT_FALSE(rules->SeatMarkers->at(1)->get_activeSelf());
        EXPECT_EQ(TextOf(rules->SeatLabels->at(2)), std::string(game::cardgame5::texts::kCardsLeftPrefix) + "10");  // seat 5
    }

    TEST_F(Game5RefreshTest, ADealtCardCountStartsTheFirstPlayerDraw)
    {
        Game5TableState state = PlayingState();
        state.DealCount = 30;
        state.DrawPending = 1;
        state.TurnSeat = 3;
        rules->FirstRefresh = false;
        // The driver holds started coroutines until a frame is asked for. The test can thus see
        // first that the draw was started and then, after one frame, that the card is shown.
        fake_engine::CoroutineDriver::Install();
        Receive(state);
        EXPECT_EQ(fake_engine::CoroutineDriver::Running(), 1);
        fake_engine::CoroutineDriver::Frame(0.0f);
        EXPECT_TRUE(view->drawCard->get_gameObject()->get_activeSelf());
        // The driver and its hooks are shared by all tests, so the unfinished draw is stopped and
        // the hooks are taken out before the test ends.
        fake_engine::CoroutineDriver::StopAll();
        fake_engine::CoroutineHooks::Reset();
        EXPECT_FALSE(rules->ActionBar->get_activeSelf());  // shown when the draw ends
    }

    TEST_F(Game5RefreshTest, ClearingTheSeatViewsHidesHandAndTableButNotTheFourthGrade)
    {
        Deal({ { 7, 7 }, { 20, 7 } });
        view->gradeEffects1->at(0)->SetActive(true);
        view->gradeEffects4->at(0)->SetActive(true);
        // The flag is switched off first because the reset works both ways: hands, table and the
        // lower grades are hidden, while the seat flags come back on.
        view->seatFlags->at(2)->SetActive(false);
        rules->SlotGrid->at(0)->at(3)->get_gameObject()->SetActive(true);
        rules->ResetSeatViews();
        EXPECT_FALSE(rules->HandCards->at(0)->get_gameObject()->get_activeSelf());
        EXPECT_FALSE(rules->SlotGrid->at(0)->at(3)->get_gameObject()->get_activeSelf());
        EXPECT_FALSE(view->gradeEffects1->at(0)->get_activeSelf());
        EXPECT_TRUE(view->gradeEffects4->at(0)->get_activeSelf());
        EXPECT_TRUE(view->seatFlags->at(2)->get_activeSelf());
        // A marker that is not running has a countdown of -1, which tells it apart from one that
        // is counting down from 6.
        EXPECT_EQ(rules->MarkerCountdown->at(4), -1);
    }
}
