// The climbing table view's played hands: where a play lands in its row, the faces it shows,
// the hand-kind effect by card count, the throw animation's cues by frame, the seat effects
// and the delayed actions.
#include "Game/Games/CardGame4/Tests/CardGame4TableRig.h"

#include "Game/Session/ItemList.h"
#include "Game/Games/CardGame4/CardGame4Texts.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Tests/FakeEngine/ScriptedAnimator.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"

namespace card_game4_view_play_tests
{
    using namespace card_game4_rig;
    using MorvaEngine::Vector3;
    using Animators = Ref<Array<Ref<MorvaEngine::Animator>>>;

    // The view itself, with its sounds noted and its depth jitter fixed.
    class PlayView : public CardGame4View
    {
        QUORAX_CLASS(PlayView, "CardGame4Tests", "PlayView", CardGame4View)

    public:
        PlayView() {}
        // Keeps the clip names in call order as plain text, so tests can count the sounds and
        // compare their names.
        void PlayViewSound(StringRef clip) override { sounds.push_back(quorax_test::Utf8(clip)); }
        // The upper bound is ignored, so equal low ends give equal results. The row test relies on
        // this when it compares a slot's depth with exactly 0.
        int32_t DrawRange(int32_t from, int32_t) override { return from + 1; }  // no jitter
        std::vector<std::string> sounds;

    protected:
        void Finalize() override
        {
            game_test::EndMembers(sounds);
            CardGame4View::Finalize();
        }
    };

    // Sets up five view slots with their rows, throw animators and effects, and steers the throw
    // by setting the animator's time by hand instead of letting it play.
    class CardGame4ViewPlayTest : public CardGame4Test
    {
    protected:
        void SetUp() override
        {
            CardGame4Test::SetUp();
            fake_engine::ScriptedAnimator::Get().Install();
            // The scripted animator is a shared instance, so states set by an earlier test are
            // cleared here and again in TearDown.
            fake_engine::ScriptedAnimator::Get().Reset();
            play = AddScript<PlayView>("PlayTable");
            rules->set_View(play);
            Bind();
            play->playSlotPos = Array<CardGame4View::Vectors>::New(5);
            play->playSlotEuler = Array<CardGame4View::Vectors>::New(5);
            play->throwAnimators = Array<Ref<MorvaEngine::Animator>>::New(5);
            play->throwHomePos = Array<Vector3>::New(5);
            for (int32_t r = 0; r < 5; ++r)
            {
                play->playSlotPos->at(r) = Array<Vector3>::New(kRowSlots);
                play->playSlotEuler->at(r) = Array<Vector3>::New(kRowSlots);
                // A slot's home x equals its column number. The angles are left as they are,
                // because a new array of vectors starts at zero.
                for (int32_t k = 0; k < kRowSlots; ++k)
                    play->playSlotPos->at(r)->at(k) = Vector3((float)k, 0.0f, 0.0f);
                play->throwAnimators->at(r) = AddScriptTo<MorvaEngine::Animator>(Part("throw" + std::to_string(r)));
                // The home's x is the row number, which lets the placement test work out the
                // expected result: row 3 starts from x 3 and z 2.
                play->throwHomePos->at(r) = Vector3((float)r, 1.0f, 2.0f);
                // This array is written to without being created in this method, so it must
                // already exist when the loop runs, unlike the throw arrays above.
                play->seatEffectAnimators->at(r) = AddScriptTo<MorvaEngine::Animator>(Part("seatEffect" + std::to_string(r), true));
            }
            play->handEffects1 = Parts("kind1_", 5);
            play->handEffects2 = Parts("kind2_", 5);
            play->handEffects3 = Parts("kind3_", 5);
            play->handEffects4 = Parts("kind4_", 5);
            // Face-up cards are set up for view slot 2 alone, which is why the throw tests play
            // their hands on row 2.
            play->shownCardsSeat2 = Array<Ref<game::CardMesh>>::New(kRowSlots);
            for (int32_t k = 0; k < kRowSlots; ++k)
                play->shownCardsSeat2->at(k) = Slot("shown2_" + std::to_string(k));
            reference = Slot("reference");
            // A rank inside 0..17, so hand effects are allowed to show. One test raises it to 18
            // to see them held back.
            rules->state.play.rank = 9;
            rules->stepFlag = false;
        }
        void TearDown() override
        {
            fake_engine::ScriptedAnimator::Get().Reset();
            play = nullptr;
            reference = nullptr;
            CardGame4Test::TearDown();
        }
        // Builds a play as consecutive card values joined by slashes: Ids(4, 20) gives
        // "20/21/22/23". A count of 0 gives an empty text.
        static std::string Ids(int32_t n, int32_t first = 1)
        {
            std::string text;
            for (int32_t i = 0; i < n; ++i)
                text += (i ? "/" : "") + std::to_string(first + i);
            return text;
        }
        // Lists the columns whose card object is active, in rising order, so it can be compared
        // directly with Columns.
        std::vector<int32_t> Shown(int32_t row)
        {
            std::vector<int32_t> shown;
            for (int32_t k = 0; k < kRowSlots; ++k)
                if (Active(rules->playedCardSlots->at(row)->at(k)->get_gameObject()))
                    shown.push_back(k);
            return shown;
        }
        // Both ends are included: Columns(6, 8) is 6, 7, 8.
        static std::vector<int32_t> Columns(int32_t from, int32_t to)
        {
            std::vector<int32_t> c;
            for (int32_t i = from; i <= to; ++i)
                c.push_back(i);
            return c;
        }
        // Sets a spare card to the wanted face and compares the atlas cells of the two meshes, so
        // the tests need not know how the atlas is arranged. The spare card is overwritten on each
        // call.
        bool ShowsFace(Ref<game::CardMesh> mesh, int32_t face)
        {
            reference->SetCard(face);
            return CellOf(mesh, atlas) == CellOf(reference, atlas);
        }
        // Clears the row so that cards found active afterwards must come from a new lay-out and
        // not from the one already checked.
        void HideRow(int32_t row)
        {
            for (int32_t k = 0; k < kRowSlots; ++k)
                rules->playedCardSlots->at(row)->at(k)->get_gameObject()->SetActive(false);
        }
        // Sets the row's animator to the middle of a frame and lets the view look at it once.
        // Frame 16 becomes 16.5 / 30 = 0.55; the half frame keeps the value away from the border
        // between two frames, where rounding could pick the neighbour. Frames between two calls
        // are never seen by the view, as with a slow display.
        void AtFrame(int32_t row, int32_t frame)
        {
            fake_engine::ScriptedAnimator::Get().SetState(play->throwAnimators->at(row), 0,
                                                          fake_engine::ScriptedAnimator::State("Base.Throw", (frame + 0.5f) / 30.0f));
            play->TrackThrowAnimation();
        }
        int32_t ActiveEffects(const CardGame4View::Objects& effects)
        {
            int32_t n = 0;
            for (int32_t i = 0; i < effects->get_Length(); ++i)
                n += Active(effects->at(i)) ? 1 : 0;
            return n;
        }
        Ref<PlayView> play;
        Ref<game::CardMesh> reference;
    };

    TEST_F(CardGame4ViewPlayTest, APlayIsCentredOnColumnSevenAndFifteenCardsFillTheRow)
    {
        play->stateFlag = true;  // the top view lays out at once
        struct Case
        {
            int32_t cards;
            std::vector<int32_t> columns;
        };
        // The first column is 7 - (n - 1) / 2 in whole numbers, so an even count has its extra
        // card on the right. Four cards start at 7 - 1 = 6 and end at 9; fourteen start at 7 - 6 =
        // 1; fifteen start at 0 and end at 14, the full row.
        for (const Case& c : { Case{ 1, { 7 } }, Case{ 2, { 7, 8 } }, Case{ 3, Columns(6, 8) }, Case{ 4, Columns(6, 9) },
                               Case{ 5, Columns(5, 9) }, Case{ 14, Columns(1, 14) }, Case{ 15, Columns(0, 14) } })
        {
            // Hidden before each case so the columns found belong to this play alone.
            HideRow(3);
            play->PlayHand(3, S(Ids(c.cards).c_str()), S(game::cardgame4::texts::kPlayStyle));
            EXPECT_EQ(c.columns, Shown(3)) << c.cards;
        }
        // The slots start from their homes again and slide in from the row's side.
        EXPECT_FLOAT_EQ(0.0f, rules->playedCardSlots->at(3)->at(0)->get_transform()->get_localPosition().z);
    }

    TEST_F(CardGame4ViewPlayTest, CardValuesShowTheirFaceAcrossPacks)
    {
        play->stateFlag = true;
        struct Case
        {
            int32_t value, face;
        };
        // The face is (value - 1) mod 54, so each further pack repeats the first: 55 gives 54 mod
        // 54 = 0, 70 gives 69 mod 54 = 15, and 108, the last card of the second pack, gives 53
        // just as 54 does.
        for (const Case& c : { Case{ 54, 53 }, Case{ 108, 53 }, Case{ 55, 0 }, Case{ 1, 0 }, Case{ 53, 52 }, Case{ 70, 15 } })
        {
            play->PlayHand(0, S(std::to_string(c.value).c_str()), S(game::cardgame4::texts::kPlayStyle));
            // A single card lands on column 7, so that is the slot to look at.
            EXPECT_TRUE(ShowsFace(rules->playedCardSlots->at(0)->at(7), c.face)) << c.value;
        }
    }

    TEST_F(CardGame4ViewPlayTest, TheHandKindFollowsTheCardCount)
    {
        play->stateFlag = true;
        struct Case
        {
            int32_t cards, kind;
        };
        // The cases sit on the borders between kinds: up to three cards have none, four and five
        // are kind 1, six is kind 2, seven and eight are kind 3, and nine or more are kind 4.
        for (const Case& c : { Case{ 3, 0 }, Case{ 4, 1 }, Case{ 5, 1 }, Case{ 6, 2 }, Case{ 7, 3 }, Case{ 8, 3 }, Case{ 9, 4 }, Case{ 15, 4 } })
        {
            EXPECT_EQ(c.kind, CardGame4View::HandKind(c.cards)) << c.cards;
            // Effects stay active once shown, so those of the previous case are hidden first;
            // otherwise the counts below would add up over the loop.
            for (const CardGame4View::Objects& effects : { play->handEffects1, play->handEffects2, play->handEffects3, play->handEffects4 })
                for (int32_t i = 0; i < 5; ++i)
                    effects->at(i)->SetActive(false);
            play->sounds.clear();
            play->PlayHand(1, S(Ids(c.cards).c_str()), S(game::cardgame4::texts::kPlayStyle));
            const CardGame4View::Objects byKind[4] = { play->handEffects1, play->handEffects2, play->handEffects3, play->handEffects4 };
            // Kinds count from 1 and the array from 0, hence k - 1. The chosen kind must have
            // exactly one active effect and the other three none.
            for (int32_t k = 1; k <= 4; ++k)
                EXPECT_EQ(k == c.kind ? 1 : 0, ActiveEffects(byKind[k - 1])) << c.cards << " kind " << k;
            if (c.kind != 0)
            {
                EXPECT_TRUE(Active(byKind[c.kind - 1]->at(1))) << c.cards;  // view slot 1
                ASSERT_EQ(1u, play->sounds.size()) << c.cards;
                // The four kinds share two clips: kinds 1 and 2 use the first, kinds 3 and 4 the
                // second.
                EXPECT_EQ(game::cardgame4::view_texts::kHandEffectClips[c.kind <= 2 ? 0 : 1], play->sounds[0]);
            }
            else
                EXPECT_TRUE(play->sounds.empty());
        }
        // A latest-play rank outside 0..17 shows no effect.
        for (int32_t i = 0; i < 5; ++i)
            play->handEffects1->at(i)->SetActive(false);
        // The first value above the range. The same four cards showed kind 1 while the rank was 9,
        // so the rank alone makes the difference.
        rules->state.play.rank = 18;
        play->PlayHand(1, S(Ids(4).c_str()), S(game::cardgame4::texts::kPlayStyle));
        EXPECT_EQ(0, ActiveEffects(play->handEffects1));
    }

    TEST_F(CardGame4ViewPlayTest, TheThrowShowsTheFaceUpRowThenLaysOutAndEndsWithTheEffect)
    {
        const std::string cards = Ids(4, 20);
        // stateFlag is not set here, so the play goes through the throw animation instead of being
        // laid out at once.
        play->PlayHand(2, S(cards.c_str()), S(game::cardgame4::texts::kPlayStyle));
        Ref<MorvaEngine::Animator> animator = play->throwAnimators->at(2);
        EXPECT_TRUE(Active(animator->get_gameObject()));
        // throwRelay refers to the animator of the row now being thrown.
        EXPECT_EQ(animator.Get(), play->throwRelay.Get());
        EXPECT_TRUE(Shown(2).empty());  // nothing laid out while the throw starts

        // Frame 0 comes before the first cue. At frame 1 the face-up row appears with as many
        // cards as were played, here the first four of its slots.
        AtFrame(2, 0);
        EXPECT_FALSE(Active(play->shownCardsSeat2->at(0)->get_gameObject()));
        AtFrame(2, 1);
        for (int32_t j = 0; j < kRowSlots; ++j)
            EXPECT_EQ(j < 4, Active(play->shownCardsSeat2->at(j)->get_gameObject())) << j;
        // The first card is 20, and (20 - 1) mod 54 is face 19.
        EXPECT_TRUE(ShowsFace(play->shownCardsSeat2->at(0), 19));
        AtFrame(2, 12);
        EXPECT_TRUE(Shown(2).empty());
        // By this frame the lay-out cue has fired: the cards move to columns 6 to 9, the face-up
        // row goes away and the hand effect shows, all in the same step.
        AtFrame(2, 16);
        EXPECT_EQ(Columns(6, 9), Shown(2));
        EXPECT_FALSE(Active(play->shownCardsSeat2->at(0)->get_gameObject()));
        EXPECT_EQ(1, ActiveEffects(play->handEffects1));  // the lay-out's effect
        // With the row emptied by hand, a second lay-out at frame 17 or at the end of the throw
        // would be visible.
        HideRow(2);
        AtFrame(2, 17);  // the cue fires once
        EXPECT_TRUE(Shown(2).empty());
        AtFrame(2, 19);
        EXPECT_FALSE(Active(animator->get_gameObject()));
        EXPECT_TRUE(Shown(2).empty());  // laid out already: not again
    }

    TEST_F(CardGame4ViewPlayTest, AThrowSampledPastTheLayOutFramesLaysOutOnceAtItsEnd)
    {
        play->PlayHand(2, S(Ids(3).c_str()), S(game::cardgame4::texts::kPlayStyle));
        // Jumps from frame 5 straight to 22, so the frames in which the lay-out cue normally fires
        // are not sampled. The end of the throw has to lay the cards out itself, or they would
        // never appear.
        AtFrame(2, 5);
        AtFrame(2, 22);
        EXPECT_EQ(Columns(6, 8), Shown(2));
        EXPECT_FALSE(Active(play->throwAnimators->at(2)->get_gameObject()));
        EXPECT_EQ(0, ActiveEffects(play->handEffects1));  // three cards: no effect
        HideRow(2);
        AtFrame(2, 23);  // ended: the next frames do nothing
        EXPECT_TRUE(Shown(2).empty());
    }

    TEST_F(CardGame4ViewPlayTest, AnEmptyPlayOrASlotOutsideTheTableShowsNothing)
    {
        play->stateFlag = true;
        // Slots 5 and -1 lie just outside the valid 0..4. In the top view a valid play would show
        // at once, so rows that are still empty mean the play was ignored and not merely waiting
        // for a throw.
        play->PlayHand(5, S("1/2"), S(game::cardgame4::texts::kPlayStyle));
        play->PlayHand(-1, S("1/2"), S(game::cardgame4::texts::kPlayStyle));
        play->PlayHand(0, S(""), S(game::cardgame4::texts::kPlayStyle));
        // All rows are checked, so a play with a bad slot cannot have landed in a neighbouring row
        // unnoticed.
        for (int32_t r = 0; r < 5; ++r)
            EXPECT_TRUE(Shown(r).empty()) << r;
    }

    TEST_F(CardGame4ViewPlayTest, ThrowAnimatorsGoHomeAndTheShownSlotsMovesByItsOffset)
    {
        play->shownSeat = 3;
        // Both cues are marked as done to show that placing the animators clears them; a cue still
        // marked done would not fire in the next throw.
        play->throwCue1Done = play->throwCue2Done = true;
        play->PlaceThrowAnimators();
        EXPECT_FALSE(play->throwCue1Done);
        EXPECT_FALSE(play->throwCue2Done);
        const Vector3 moved = play->throwAnimators->at(3)->get_transform()->get_localPosition();
        // The shown slot is moved from its home, not from where it last stood: x is 3 - 12.46 =
        // -9.46 and z is 2 + 6.72 = 8.72. Slot 1 stays at its own home.
        EXPECT_NEAR(3.0f - 12.46f, moved.x, 1e-4f);
        EXPECT_NEAR(2.0f + 6.72f, moved.z, 1e-4f);
        const Vector3 home = play->throwAnimators->at(1)->get_transform()->get_localPosition();
        EXPECT_FLOAT_EQ(1.0f, home.x);
    }

    TEST_F(CardGame4ViewPlayTest, SeatEffectsPlayOnTheirSlotAndNeedTheFirstAnimator)
    {
        // The seat argument counts from 1 and the animators from 0, so seat 2 uses animator 1.
        play->PlaySeatEffect(2, 3);
        EXPECT_TRUE(play->seatEffectAnimators->at(1)->get_enabled());
        ASSERT_EQ(1u, play->sounds.size());
        play->DisableSeatEffects();
        for (int32_t i = 0; i < 5; ++i)
            EXPECT_FALSE(play->seatEffectAnimators->at(i)->get_enabled()) << i;
        // A null first animator makes the whole set count as missing. Seat 2's animator still
        // exists, yet it is not enabled and no second sound is added.
        play->seatEffectAnimators->at(0) = nullptr;
        EXPECT_TRUE(play->get_SeatEffectsMissing());
        play->PlaySeatEffect(2, 3);
        EXPECT_FALSE(play->seatEffectAnimators->at(1)->get_enabled());
        EXPECT_EQ(1u, play->sounds.size());
    }

    TEST_F(CardGame4ViewPlayTest, DelayedActionsWaitTheirTimeAndRunOnce)
    {
        for (const CardGame4View::Objects& effects : { play->handEffects1, play->handEffects2, play->handEffects3, play->handEffects4 })
            effects->at(4)->SetActive(true);
        // The routine is stepped by hand, so no real time passes. The first step yields the wait
        // and leaves the effects showing, the second hides slot 4 in all four kinds and ends, and
        // a third finds nothing more to do.
        Ref<System::Collections::IEnumerator> routine = play->DelayedAction(CardGame4View::kHideHandEffects, 4, 2.0f);
        EXPECT_TRUE(routine->MoveNext());
        ASSERT_NE(nullptr, As<MorvaEngine::WaitForSeconds>(routine->get_Current()).Get());
        EXPECT_TRUE(Active(play->handEffects4->at(4)));
        EXPECT_FALSE(routine->MoveNext());
        for (const CardGame4View::Objects& effects : { play->handEffects1, play->handEffects2, play->handEffects3, play->handEffects4 })
            EXPECT_FALSE(Active(effects->at(4)));
        EXPECT_FALSE(routine->MoveNext());
        // The seat list shows again only outside the waiting phase; kinds 2 and 3 do nothing.
        play->seatList = AddScript<game::ItemList>("seat list");
        play->seatList->items = Array<Ref<game::SeatView>>::New(1);
        play->seatList->items->at(0) = AddScript<game::SeatView>("seat");
        play->seatList->items->at(0)->objects = Parts("seat item", 1);
        // The waiting phase must come first. The seat item is still hidden then and has to stay
        // so; after the playing phase has shown it, that could no longer be seen.
        for (uint8_t phase : { (uint8_t)CardGame4Rules::kWaiting, (uint8_t)CardGame4Rules::kPlaying })
        {
            rules->state.phase = phase;
            for (int32_t kind : { 2, 3, (int32_t)CardGame4View::kShowSeatItems })
                play->RunDelayedAction(kind, 0);
            EXPECT_EQ(phase != CardGame4Rules::kWaiting, Active(play->seatList->items->at(0)->objects->at(0))) << (int)phase;
        }
        Ref<System::Collections::IEnumerator> disposed = play->DelayedAction(CardGame4View::kHideHandEffects, 0, 1.0f);
        Cast<game::cardgame4::CardGame4Routine>(disposed)->Dispose();
        EXPECT_FALSE(disposed->MoveNext() && disposed->MoveNext());
    }
}

QUORAX_REGISTER(card_game4_view_play_tests::PlayView, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }
