// Card table game 2's played cards over the headless scene: the immediate layout into the play
// slots (lift, depth jitter, slide, hand kinds and their effects), the seat animation's two
// marks as the poll samples them, the seat animators' places, the deck cards and their moves,
// and the delayed actions.
#include "Game/Games/CardGame2/Tests/Support/CardGame2Scene.h"

#include <string>
#include <vector>

#include "Game/Common/CardMesh.h"
#include "Managed/Api/Tests/FakeEngine/ScriptedAnimator.h"
#include "Managed/UI/Widgets/Scrollbar.h"

namespace card_game2_view_plays_tests
{
using namespace card_game2_scene;
using MorvaEngine::Vector3;
namespace texts = game::cardgame2::texts;

namespace
{
    // Full engine signatures under which calls are looked up in the recorder. The first is used to
    // fix a result, the other two to read or count calls.
    constexpr const char* kRandomInt = "MorvaEngine.Random::RandomRangeInt(System.Int32,System.Int32)";
    constexpr const char* kSetInteger = "MorvaEngine.Animator::SetIntegerID(System.Int32,System.Int32)";
    constexpr const char* kStartRoutine = "MorvaEngine.ManagedBehaviour::StartCoroutine_Auto_Internal(System.Collections.IEnumerator)";

    // Fixture for played cards: it works on the scene's view directly and adds a scripted animator
    // and hidden effects. Tests start a play or a delayed action by hand and read the slots,
    // launched tweens, sounds and recorded engine calls; no animation has to run.
    class CardGame2ViewPlaysTest : public CardGame2Scene
    {
    protected:
        void SetUp() override
        {
            CardGame2Scene::SetUp();
            fake_engine::ScriptedAnimator::Get().Install();
            view->delayedHideObject = Engine().CreateGameObject("DelayedHide");
            // Each array gets one hidden entry per table position, so an effect found active was
            // switched on by the test's own play.
            for (auto* effects : { &view->comboEffects1, &view->comboEffects2, &view->comboEffects34 })
            {
                *effects = Array<ObjectRef>::New(4);
                for (int32_t i = 0; i < 4; ++i)
                    (*effects)->at(i) = Hidden("Effect");
            }
            // Runs only after the objects above exist, so the view is set up with them in place.
            view->SetUp();
            view->BindRules();
            // Setting up may log, record or launch things itself. All of it is forgotten here so
            // that tests can expect exact counts.
            s_Lines.clear();
            fake_engine::Recorder().Reset();
            ForgetTweens();
        }
        void TearDown() override
        {
            // The scripted animator states are cleared so that no frame set here reaches another
            // test.
            fake_engine::ScriptedAnimator::Get().Reset();
            CardGame2Scene::TearDown();
        }

        static std::string Cards(int32_t n, int32_t first = 3)
        {
            // Builds the list text the view takes: Cards(5) gives "3_4_5_6_7".
            std::string text;
            for (int32_t i = 0; i < n; ++i)
                text += (i > 0 ? "_" : "") + std::to_string(first + i);
            return text;
        }
        // The grid is one flat array, row after row, with the table position as the row.
        Ref<game::CardMesh> Slot(int32_t row, int32_t column) { return counting->playedCardGrid->at(row * kSlots + column); }
        std::vector<int32_t> ShownColumns(int32_t row)
        {
            std::vector<int32_t> out;
            for (int32_t j = 0; j < kSlots; ++j)
                if (Slot(row, j)->get_gameObject()->get_activeSelf())
                    out.push_back(j);
            return out;
        }
        // Which effect arrays (1, 2 or 34) show their entry of the position index.
        std::vector<int32_t> ShownEffects(int32_t index)
        {
            // Listed in the fixed order 1, 2, 34, so a test can compare the whole result and also
            // notice an effect that should not be there.
            std::vector<int32_t> out;
            const std::pair<int32_t, CardGame2View::ObjectArray> all[] = { { 1, view->comboEffects1 }, { 2, view->comboEffects2 }, { 34, view->comboEffects34 } };
            for (const auto& [kind, effects] : all)
                if (effects->at(index)->get_activeSelf())
                    out.push_back(kind);
            return out;
        }
        void AtFrame(int32_t seatIndex, float frame)
        {
            MorvaEngine::AnimatorStateInfo info{};
            // The animator reports progress as a fraction, and the helper counts 30 frames to the
            // whole: frame 15 becomes 0.5.
            info.m_NormalizedTime = frame / 30.0f;
            fake_engine::ScriptedAnimator::Get().SetState(view->seatAnimators->at(seatIndex), 0, info);
        }
        std::vector<std::string> Integers() const
        {
            std::vector<std::string> out;
            for (const fake_engine::RecordedCall& call : fake_engine::Recorder().Of(kSetInteger))
                out.push_back(call.args.substr(call.args.rfind(", ") + 2));
            return out;
        }
        // Counts the routines started, not what they do. Delayed actions are run by hand through
        // PerformDelayedAction.
        size_t Starts() const { return fake_engine::Recorder().Count(kStartRoutine); }
        static Ref<System::String> S(const std::string& text) { return Str(text.c_str()); }
    };

    // [SECTION] The immediate layout
    TEST_F(CardGame2ViewPlaysTest, FiveCardsLieInSlotsThreeToSevenLiftedJitteredAndSlideTowardTheSeat)
    {
        struct Case
        {
            int32_t draw;
            float z;
        };
        // The random draw is fixed so that the depth can be foretold: every step is worth 0.02, so
        // -1, 0 and 1 give z -0.02, 0 and 0.02.
        for (const Case c : { Case{ -1, -0.02f }, Case{ 0, 0.0f }, Case{ 1, 0.02f } })
        {
            fake_engine::Recorder().SetResult(kRandomInt, c.draw);
            ForgetTweens();
            s_Lines.clear();
            // Put back to y 0.5 in each pass, so the 2.0 checked below is reached anew each time.
            // Its x and z must stay.
            view->seatDealAnchors->at(1)->get_transform()->set_localPosition(Vector3(4.0f, 0.5f, 6.0f));
            view->ShowPlayedCards(1, S(Cards(5)), nullptr);  // the quick display is on from construction
            EXPECT_EQ(ShownColumns(1), (std::vector<int32_t>{ 3, 4, 5, 6, 7 })) << c.draw;
            const Vector3 anchor = view->seatDealAnchors->at(1)->get_transform()->get_localPosition();
            EXPECT_EQ(anchor, Vector3(4.0f, 2.0f, 6.0f));
            // Has to stop the test when the number is wrong, because the tweens are read by index
            // right after.
            ASSERT_EQ(LaunchedTweens(), 5);
            for (int32_t i = 0; i < 5; ++i)
            {
                Ref<MorvaEngine::Transform> t = Slot(1, 3 + i)->get_transform();
                // The lift depends on the column and not on the place in the list: column 3 lies
                // at 0.042, column 7 at 0.098, so each card is a little above the one to its left.
                EXPECT_FLOAT_EQ(t->get_localPosition().y, 0.014f * (float)(3 + i)) << i;
                EXPECT_FLOAT_EQ(t->get_localPosition().z, c.z) << i;
                Ref<game_test::TweenCall> slide = LaunchedTween(i);
                EXPECT_EQ(slide->target.Get(), t->get_gameObject().Get());
                // Position 2 slides toward +x.
                EXPECT_EQ(Unbox<Vector3>(slide->arguments->get_Item(Str(game::Tween::kPosition))), t->get_position() + Vector3(0.2f, 0.0f, 0.0f));
                // The slide is short, 0.2 in both distance and time.
                EXPECT_FLOAT_EQ(Unbox<float>(slide->arguments->get_Item(Str(game::Tween::kTime))), 0.2f);
            }
            EXPECT_EQ(ShownEffects(1), (std::vector<int32_t>{ 1 }));
            EXPECT_EQ(Clips(), (std::vector<std::string>{ texts::kComboSoundA }));
            // The argument is the table position. Hiding here also leaves the effect off for the
            // next pass.
            view->PerformDelayedAction(CardGame2View::kHideCombo, 1);
            EXPECT_TRUE(ShownEffects(1).empty());
        }
    }

    TEST_F(CardGame2ViewPlaysTest, TheNumberOfCardsChoosesTheSlotsAndTheEffect)
    {
        struct Case
        {
            int32_t n;
            std::vector<int32_t> effects;
            std::vector<std::string> clips;
            int32_t firstColumn;
        };
        // The row is centred: the first column is (12 - n) / 2 with the fraction dropped, so 7
        // cards start at column 2 and 9 at column 1. Up to three cards have no effect, four use
        // the first array, six the second, seven and more the shared third one with the other
        // sound.
        const Case cases[] = {
            { 1, {}, {}, 5 },
            { 3, {}, {}, 4 },
            { 4, { 1 }, { texts::kComboSoundA }, 4 },
            { 6, { 2 }, { texts::kComboSoundA }, 3 },
            { 7, { 34 }, { texts::kComboSoundB }, 2 },
            { 8, { 34 }, { texts::kComboSoundB }, 2 },
            { 9, { 34 }, { texts::kComboSoundB }, 1 },
            { 12, { 34 }, { texts::kComboSoundB }, 0 },
        };
        for (const Case& c : cases)
        {
            // Row and effects are cleared before each case, so cards or an effect left by an
            // earlier play are not counted for this one.
            for (int32_t j = 0; j < kSlots; ++j)
                Slot(3, j)->get_gameObject()->SetActive(false);
            for (const auto& effects : { view->comboEffects1, view->comboEffects2, view->comboEffects34 })
                effects->at(3)->SetActive(false);
            s_Lines.clear();
            // Sets the routine count back to zero, which the last check of the loop needs.
            fake_engine::Recorder().Reset();
            view->ShowPlayedCards(3, S(Cards(c.n)), nullptr);
            const std::vector<int32_t> columns = ShownColumns(3);
            // Stops here on a wrong count, since front() on an empty list would be undefined.
            ASSERT_EQ((int32_t)columns.size(), c.n) << c.n;
            EXPECT_EQ(columns.front(), c.firstColumn) << c.n;
            EXPECT_EQ(ShownEffects(3), c.effects) << c.n;
            EXPECT_EQ(Clips(), c.clips) << c.n;
            EXPECT_EQ(Starts(), c.effects.empty() ? 0u : 1u) << c.n;  // the effect's delayed hide
        }
    }

    TEST_F(CardGame2ViewPlaysTest, AListLongerThanTheRowLaysItsFirstTwelveAndSkipsAPartThatIsNoNumber)
    {
        // Fourteen parts make "3" to "16", of which the last two find no slot. The effect is still
        // chosen by the full count.
        view->ShowPlayedCards(0, S(Cards(14)), nullptr);
        EXPECT_EQ(ShownColumns(0).size(), 12u);
        EXPECT_EQ(ShownEffects(0), (std::vector<int32_t>{ 34 }));  // 14 cards are still kind 4
        for (int32_t j = 0; j < kSlots; ++j)
            Slot(2, j)->get_gameObject()->SetActive(false);
        // All three parts count for centring, so the row starts at column 4. The unreadable middle
        // part leaves column 5 empty, and the 7 keeps column 6 instead of closing the gap.
        view->ShowPlayedCards(2, S("5_x_7"), nullptr);
        EXPECT_EQ(ShownColumns(2), (std::vector<int32_t>{ 4, 6 }));
    }

    TEST_F(CardGame2ViewPlaysTest, APositionOutsideTheTableShowsNothing)
    {
        // Any valid seat would do; it only has to be recognisable as untouched afterwards.
        view->showSeat = 2;
        // The values just outside the four positions 0 to 3. They must be turned away before the
        // seat is stored or a card is moved.
        for (const int32_t p : { -1, 4 })
        {
            view->ShowPlayedCards(p, S(Cards(5)), nullptr);
            EXPECT_EQ(view->showSeat, 2);
            EXPECT_EQ(LaunchedTweens(), 0);
        }
    }

    // [SECTION] The animated path
    TEST_F(CardGame2ViewPlaysTest, TheAnimationShowsTheRevealRowInItsFirstMarkAndLaysOutInItsSecond)
    {
        // Switches the quick display off, so that the play takes the animated path.
        counting->stepFlag = false;
        counting->seatTexts = Array<Ref<System::String>>::New(4);
        for (int32_t i = 0; i < 4; ++i)
            counting->seatTexts->at(i) = Str(texts::kNoCards);
        // Another seat's animator is left showing, to prove that a new play hides it and shows
        // only its own.
        view->seatAnimators->at(1)->get_gameObject()->SetActive(true);
        view->ShowPlayedCards(2, S(Cards(5)), Str(texts::kPlayedKind));
        EXPECT_FALSE(view->seatAnimators->at(1)->get_gameObject()->get_activeSelf());
        EXPECT_TRUE(view->seatAnimators->at(2)->get_gameObject()->get_activeSelf());
        EXPECT_EQ(view->animTarget.Get(), view->seatAnimators->at(2).Get());
        // The played kind sets the animator's integer to 3. No card lies on the table yet; that
        // waits for the second mark.
        EXPECT_EQ(Integers(), (std::vector<std::string>{ "3" }));
        EXPECT_TRUE(ShownColumns(2).empty());

        // 0.5 falls within frame 0, which is before the first mark, so the poll must do nothing.
        AtFrame(2, 0.5f);  // frame 0
        view->PollSeatAnimation();
        EXPECT_FALSE(view->revealRow3->at(0)->get_gameObject()->get_activeSelf());
        AtFrame(2, 1.2f);
        view->PollSeatAnimation();
        // The reveal row fills from its first slot, so five cards take slots 0 to 4, unlike the
        // centred slots 3 to 7 on the table.
        for (int32_t j = 0; j < kSlots; ++j)
            EXPECT_EQ(view->revealRow3->at(j)->get_gameObject()->get_activeSelf(), j < 5) << j;
        // One reveal card is hidden by hand. If a later poll fired the first mark again, the card
        // would reappear.
        view->revealRow3->at(0)->get_gameObject()->SetActive(false);
        AtFrame(2, 11.9f);  // still the first mark: it fired once
        view->PollSeatAnimation();
        EXPECT_FALSE(view->revealRow3->at(0)->get_gameObject()->get_activeSelf());
        EXPECT_TRUE(ShownColumns(2).empty());

        // This frame reaches the second mark: the reveal row goes away, the cards are laid out,
        // the animator's integer returns to 0 and the animator is hidden.
        AtFrame(2, 16.4f);
        view->PollSeatAnimation();
        for (int32_t j = 0; j < kSlots; ++j)
            EXPECT_FALSE(view->revealRow3->at(j)->get_gameObject()->get_activeSelf()) << j;
        EXPECT_EQ(ShownColumns(2), (std::vector<int32_t>{ 3, 4, 5, 6, 7 }));
        EXPECT_EQ(Integers(), (std::vector<std::string>{ "3", "0" }));
        EXPECT_FALSE(view->seatAnimators->at(2)->get_gameObject()->get_activeSelf());
        // The layout's effect and the poll's: two sounds, two delayed hides.
        EXPECT_EQ(Clips(), (std::vector<std::string>{ texts::kComboSoundA, texts::kComboSoundA }));
        EXPECT_EQ(Starts(), 2u);

        AtFrame(2, 17.0f);  // the second mark fired once
        // Forgets the layout's tweens, so that any found after the next poll would mean a second
        // layout.
        ForgetTweens();
        view->PollSeatAnimation();
        EXPECT_EQ(LaunchedTweens(), 0);
    }

    TEST_F(CardGame2ViewPlaysTest, APollThatSkipsTheSecondWindowLaysOutNothingAndAnotherKindTextKeepsTheDefaultState)
    {
        counting->stepFlag = false;
        // A kind text other than the played kind sets no integer, so the animator stays in its
        // default state.
        view->ShowPlayedCards(0, S(Cards(2)), Str("other"));
        EXPECT_TRUE(Integers().empty());
        // One poll comes before the second mark's window and the next after it. The mark depends
        // on a poll landing inside, so a jump from 15.5 to 19 lays out nothing.
        for (const float frame : { 15.5f, 19.0f })
        {
            AtFrame(0, frame);
            view->PollSeatAnimation();
        }
        EXPECT_TRUE(ShownColumns(0).empty());
        EXPECT_EQ(LaunchedTweens(), 0);
    }

    TEST_F(CardGame2ViewPlaysTest, SkippingTheAnimationLaysOutAtOnceWithOneEffect)
    {
        counting->stepFlag = false;
        // Quick display stays off here, so it is this switch alone that takes the direct way.
        view->skipPlayAnimation = true;
        view->ShowPlayedCards(1, S(Cards(4)), Str(texts::kPlayedKind));
        EXPECT_EQ(ShownColumns(1), (std::vector<int32_t>{ 4, 5, 6, 7 }));
        EXPECT_TRUE(Integers().empty());
        // One sound, where the animated path plays two: the layout's and the poll's.
        EXPECT_EQ(Clips().size(), 1u);
    }

    TEST_F(CardGame2ViewPlaysTest, TheSeatAnimatorsGoHomeAndTheShownOneMovesByItsOffset)
    {
        // Offsets from each animator's own home, indexed by table position; only the second one
        // also rises.
        const Vector3 offsets[4] = { { 1.68f, 0.0f, -0.7f }, { 3.05f, 3.06f, 1.15f }, { 1.68f, 0.0f, 1.7f }, { -1.68f, 0.0f, -0.7f } };
        for (int32_t p = 0; p < 4; ++p)
        {
            // All four are moved away first, so each one found at home was really put back.
            for (int32_t i = 0; i < 4; ++i)
                view->seatAnimators->at(i)->get_transform()->set_localPosition(Vector3(9.0f, 9.0f, 9.0f));
            // Both marks start as already fired. Placing the animator has to clear them, or the
            // next animation would show neither the reveal row nor the layout.
            view->animFirstMarkDone = view->animCardsShown = true;
            view->showSeat = p;
            view->PlaceSeatAnimator();
            EXPECT_FALSE(view->animFirstMarkDone);
            EXPECT_FALSE(view->animCardsShown);
            for (int32_t i = 0; i < 4; ++i)
            {
                const Vector3 home = view->seatAnimHomePos->at(i);
                const Vector3 at = view->seatAnimators->at(i)->get_transform()->get_localPosition();
                EXPECT_EQ(at, i == p ? home + offsets[p] : home) << p << " " << i;
            }
        }
        // No seat has this index. The last pass left animator 3 moved by its offset, so finding it
        // at home shows that the homes are restored even when no animator is chosen.
        view->showSeat = 7;
        view->PlaceSeatAnimator();
        EXPECT_EQ(view->seatAnimators->at(3)->get_transform()->get_localPosition(), view->seatAnimHomePos->at(3));
    }

    TEST_F(CardGame2ViewPlaysTest, TheSeatAnimationsEndHidesItPlaysItsEffectAndLaysOutUnlessShown)
    {
        // The end of the animation serves as a fallback: if the second mark already laid the cards
        // out, it must not do so again.
        for (const bool shown : { false, true })
        {
            for (int32_t j = 0; j < kSlots; ++j)
                Slot(3, j)->get_gameObject()->SetActive(false);
            s_Lines.clear();
            view->showSeat = 3;
            view->showCardsText = S(Cards(6));
            view->animCardsShown = shown;
            view->seatAnimators->at(3)->get_gameObject()->SetActive(true);
            // The argument is 0 while the seat is 3, so the seat comes from showSeat and not from
            // the argument.
            view->PerformDelayedAction(CardGame2View::kSeatAnimEnd, 0);
            EXPECT_FALSE(view->seatAnimators->at(3)->get_gameObject()->get_activeSelf());
            EXPECT_EQ(ShownColumns(3).size(), shown ? 0u : 6u);
            // The end plays one sound of its own; the second comes from the layout and is missing
            // when the cards were already shown.
            EXPECT_EQ(Clips().size(), shown ? 1u : 2u);  // the layout plays its own
        }
        // Three cards are too few and sixteen too many for the end's own effect. The cards count
        // as shown, so a layout sound cannot blur the result.
        for (const int32_t n : { 3, 16 })
        {
            s_Lines.clear();
            view->showCardsText = S(Cards(n));
            view->animCardsShown = true;
            view->PerformDelayedAction(CardGame2View::kSeatAnimEnd, 0);
            EXPECT_TRUE(Clips().empty()) << n;
        }
    }

    // [SECTION] Deck cards
    TEST_F(CardGame2ViewPlaysTest, TheDeckCardsArePlacedDealtAndMovedHome)
    {
        // Switched on first, so that placing the deck has something to hide.
        view->deckCountBadge->SetActive(true);
        view->PlaceDeckCards();
        EXPECT_EQ(view->deckRoot->get_localPosition(), Vector3(-31.18f, 1.69f, -11.57f));
        // Start places relative to the deck root. From card to card they go 0.255 to the left and
        // 0.02 up.
        const Vector3 starts[4] = { { 1.36f, 3.89f, -1.75f }, { 1.105f, 3.91f, -1.736f }, { 0.85f, 3.93f, -1.716f }, { 0.595f, 3.95f, -1.693f } };
        for (int32_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(view->deckCards->at(i)->get_transform()->get_localPosition(), starts[i]) << i;
            EXPECT_FALSE(view->deckCards->at(i)->get_gameObject()->get_activeSelf()) << i;
        }
        EXPECT_FALSE(view->deckCountBadge->get_activeSelf());

        // Launches one tween per card, each 0.2 longer than the one before, so the cards arrive
        // one after another.
        view->DealDeckCards();
        ASSERT_EQ(LaunchedTweens(), 4);
        const float xs[4] = { 120.1f, 119.4f, 118.8f, 118.1f };
        const float times[4] = { 0.1f, 0.3f, 0.5f, 0.7f };
        for (int32_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(Unbox<Vector3>(LaunchedTween(i)->arguments->get_Item(Str(game::Tween::kPosition))), Vector3(xs[i], 123.0f, -0.8f)) << i;
            EXPECT_FLOAT_EQ(Unbox<float>(LaunchedTween(i)->arguments->get_Item(Str(game::Tween::kTime))), times[i]) << i;
        }
        // A single routine is started for the whole deal, not one per card.
        EXPECT_EQ(Starts(), 1u);

        const Vector3 homes[4] = { { 0.0f, 4.0f, -1.56f }, { -1.4f, 4.01f, -1.56f }, { -2.8f, 4.02f, -1.56f }, { -4.2f, 4.03f, -1.56f } };
        for (int32_t code = CardGame2View::kDeckCardHome0; code <= CardGame2View::kDeckCardHome3; ++code)
        {
            // Puts all cards back to their start places, so that exactly one can differ after the
            // action.
            view->PlaceDeckCards();
            view->PerformDelayedAction(code, 0);
            // The four codes are consecutive and in card order, so the difference is the card's
            // index. Reordering them would move the wrong card here.
            const int32_t moved = code - CardGame2View::kDeckCardHome0;
            for (int32_t i = 0; i < 4; ++i)
                EXPECT_EQ(view->deckCards->at(i)->get_transform()->get_localPosition(), i == moved ? homes[i] : starts[i]) << code << " " << i;
            EXPECT_EQ(view->deckRoot->get_localPosition(), Vector3(-31.18f, 1.69f, -11.57f));
        }
        // Both codes must give the same picture: unlike the single-card codes they also move the
        // root, and they bring all four cards home at once.
        for (const int32_t code : { CardGame2View::kDeckHomeA, CardGame2View::kDeckHomeB })
        {
            view->PlaceDeckCards();
            view->PerformDelayedAction(code, 0);
            EXPECT_EQ(view->deckRoot->get_localPosition(), Vector3(11.1f, 2.0f, -1.76f));
            for (int32_t i = 0; i < 4; ++i)
                EXPECT_EQ(view->deckCards->at(i)->get_transform()->get_localPosition(), homes[i]) << code << " " << i;
        }
    }

    TEST_F(CardGame2ViewPlaysTest, TheTwoCardMovesCarryTheirTargetsTimingsAndCompletions)
    {
        struct Case
        {
            bool first;
            Vector3 target;
            float time, delay;
            const char* completion;
            bool activates;
        };
        // The first move shows the card and takes 0.5 after almost no wait. The second waits 0.2,
        // then jumps nearly at once, and leaves the card's visibility alone.
        for (const Case c : { Case{ true, { 120.2f, 119.3f, 0.0f }, 0.5f, 0.01f, "OnCardMovedA", true },
                              Case{ false, { 119.3f, 119.3f, 0.0f }, 0.01f, 0.2f, "OnCardMovedB", false } })
        {
            ForgetTweens();
            // Clears the recorded routines too, so each move is checked for starting exactly one.
            fake_engine::Recorder().Reset();
            ObjectRef moved = Hidden("Moved");
            c.first ? view->MoveCardToA(moved) : view->MoveCardToB(moved);
            EXPECT_EQ(moved->get_activeSelf(), c.activates);
            ASSERT_EQ(LaunchedTweens(), 1);
            Ref<game_test::TweenCall> move = LaunchedTween(0);
            EXPECT_EQ(Utf8(move->kind), "MoveTo");
            EXPECT_EQ(move->target.Get(), moved.Get());
            EXPECT_EQ(Unbox<Vector3>(move->arguments->get_Item(Str(game::Tween::kPosition))), c.target);
            EXPECT_FLOAT_EQ(Unbox<float>(move->arguments->get_Item(Str(game::Tween::kTime))), c.time);
            EXPECT_FLOAT_EQ(Unbox<float>(move->arguments->get_Item(Str(game::Tween::kDelay))), c.delay);
            // The completion is handed over as a method name in text, so renaming the method
            // without changing this text is not noticed by the compiler.
            EXPECT_EQ(Utf8(Cast<System::String>(move->arguments->get_Item(Str(game::Tween::kComplete)))), c.completion);
            // The completion gets the moved object itself as its argument, so it knows which card
            // has arrived.
            EXPECT_EQ(Cast<MorvaEngine::GameObject>(move->arguments->get_Item(Str(game::Tween::kCompleteArgument))).Get(), moved.Get());
            EXPECT_EQ(Starts(), 1u);
        }
    }

    // [SECTION] Delayed actions
    TEST_F(CardGame2ViewPlaysTest, TheSmallDelayedActions)
    {
        // The object was created visible in SetUp, so this shows the action hiding it.
        view->PerformDelayedAction(CardGame2View::kHideDelayed, 0);
        EXPECT_FALSE(view->delayedHideObject->get_activeSelf());

        view->chatScrollRoot = Engine().CreateGameObject("ChatScroll");
        Ref<MorvaEngine::UI::Scrollbar> bar = AddScriptTo<MorvaEngine::UI::Scrollbar>(view->chatScrollRoot);
        // Starts away from both ends, so that reaching 0 can only come from the action.
        bar->set_value(0.7f);
        view->PerformDelayedAction(CardGame2View::kChatScrollTop, 0);
        EXPECT_FLOAT_EQ(bar->get_value(), 0.0f);

        // A value no step would have, so that the 0 afterwards is clearly written by the action.
        counting->bottomRevealStep = -9;
        view->PerformDelayedAction(CardGame2View::kBottomCards, 0);
        EXPECT_EQ(counting->bottomRevealStep, 0);

        // Switches on entry 2 in all three arrays and, as a neighbour, entry 1 in the first. The
        // action must clear position 2 everywhere and leave position 1 alone.
        for (const ObjectRef& e : { view->comboEffects1->at(2), view->comboEffects2->at(2), view->comboEffects34->at(2), view->comboEffects1->at(1) })
            e->SetActive(true);
        view->PerformDelayedAction(CardGame2View::kHideCombo, 2);
        EXPECT_TRUE(ShownEffects(2).empty());
        EXPECT_TRUE(view->comboEffects1->at(1)->get_activeSelf());
        // The arrays have four entries, so index 9 must be passed over without an error, just like
        // the unknown code below.
        view->PerformDelayedAction(CardGame2View::kHideCombo, 9);  // no such entry
        view->PerformDelayedAction(7, 0);                          // no such code
        EXPECT_TRUE(view->comboEffects1->at(1)->get_activeSelf());
    }
}
}
