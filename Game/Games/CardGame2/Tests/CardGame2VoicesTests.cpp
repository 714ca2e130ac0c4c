// Card table game 2's play voices (the clip names asked of the sound player) and the
// end-of-round display: the next round or the result with its clip, team animations and
// result objects.
#include "Game/Games/CardGame2/Tests/Support/CardGame2Scene.h"

#include <string>
#include <vector>

namespace card_game2_voices_tests
{
using namespace card_game2_scene;
namespace texts = game::cardgame2::texts;

namespace
{
    // The recorder files calls under the full signature, so this text has to match it exactly;
    // otherwise PlayedStates finds no calls and returns an empty list.
    constexpr const char* kAnimPlay = "MorvaEngine.Animator::Play(System.Int32,System.Int32,System.Single)";
    constexpr const char* kRandomInt = "MorvaEngine.Random::RandomRangeInt(System.Int32,System.Int32)";
    // Given to every player as Attr5, so the number in an expected clip name is 3 whichever seat
    // plays.
    constexpr int32_t kVoiceKind = 3;
    // A set other than the marked one. With it three cards ask for one fixed clip, and no random
    // variant is expected.
    constexpr const char* kPlainVoices = "vs";
    const std::string S(1, (char)CardGame2Rules::kSeparator);  // the list separator

    // Drives PlayPlayVoice on a table where the current play, the voice set and the cards left are
    // all set by hand. Expected names are built from Head plus the part that depends on the play.
    class CardGame2VoicesTest : public CardGame2Scene
    {
    protected:
        void SetUp() override
        {
            CardGame2Scene::SetUp();
            view->SetUp();
            view->BindRules();
            for (int32_t i = 0; i < api->players->get_Count(); ++i)
                api->players->get_Item(i)->Attr5 = kVoiceKind;
            counting->set_VoiceSet(Str(kPlainVoices));
            counting->ComputeNeighbourSeats();
            // With 20 cards left the plays ask for their ordinary clips. The cards-left clip is
            // expected further down at 11 and at 3, so a test that wants it lowers its own seat's
            // count.
            for (int32_t s = 0; s < 4; ++s)
                counting->state.cardsLeft->at(s) = 20;
        }
        // The play of `seat`: count cards of `rank`, a card text unless it is a pass.
        void Play(int32_t seat, int32_t count, int32_t rank)
        {
            // A reference to the play's own array, so the bytes written below land in the state
            // itself.
            CardGame2Rules::Bytes& text = counting->state.currentPlay.cardText;
            // The array is reused from play to play. Without clearing it, a pass after a real play
            // would still carry the old card text.
            for (int32_t i = 0; i < text->get_Length(); ++i)
                text->at(i) = 0;
            // The byte only makes the text non-empty. The rank is set separately below: Play(1, 3,
            // 5) also writes '9' while its rank is 5.
            if (count > 0)
                text->at(0) = '9';
            counting->state.currentPlay.seat = seat;
            counting->state.currentPlay.cardCount = count;
            counting->state.currentPlay.rank = rank;
        }
        // Clears the log first, so the result holds just the clips of this one call. The lines
        // stay afterwards, which lets a test still look for other messages with LinesWith.
        std::vector<std::string> VoiceClips()
        {
            s_Lines.clear();
            counting->PlayPlayVoice();
            return Clips();
        }
        // The shared start of a clip name: the prefix, the voice set, the separator and the
        // player's kind, so the default ends in "vs", the separator and "3".
        static std::string Head(const char* voices = kPlainVoices)
        {
            return std::string(texts::kPlayClipPrefix) + voices + S + std::to_string(kVoiceKind);
        }
        Ref<Array<ObjectRef>> Objects(const char* name)
        {
            Ref<Array<ObjectRef>> objects = Array<ObjectRef>::New(4);
            for (int32_t i = 0; i < 4; ++i)
                objects->at(i) = Hidden(name);
            return objects;
        }
    };

    // One and two cards name their rank, while larger plays choose by count alone: 4 and 6 cards
    // share a clip, 7 and 12 the next. Ranks 18 and 19 speak as 16 and 17 with the other ending,
    // and a pair of rank 17 is silent.
    TEST_F(CardGame2VoicesTest, EachPlayNamesItsClip)
    {
        const std::string h = Head();
        const std::string x = texts::kPlayClipEndX, y = texts::kPlayClipEndY, m = texts::kPlayClipMiddle;
        struct Case
        {
            int32_t count, rank;
            // An empty list means that the play must ask for no clip at all.
            std::vector<std::string> clips;
        } cases[] = {
            { 1, 9, { h + S + "1" + m + "9" + x } },
            { 2, 15, { h + S + "2" + m + "15" + x } },
            { 2, 16, { h + S + "2" + m + "15" + x } },  // the 2s speak as 15
            { 2, 17, {} },
            { 1, 18, { h + S + "16" + y } },
            { 2, 19, { h + S + "17" + y } },
            { 0, 9, { h + texts::kPlayClipPass } },
            { 3, 5, { h + texts::kPlayClipThreeB } },
            { 4, 5, { h + texts::kPlayClipFour } },
            { 6, 5, { h + texts::kPlayClipFour } },
            { 7, 5, { h + texts::kPlayClipLong } },
            { 12, 5, { h + texts::kPlayClipLong } },
            { 1, 20, {} },  // no rank above 19 speaks
        };
        for (const Case& c : cases)
        {
            Play(1, c.count, c.rank);
            EXPECT_EQ(VoiceClips(), c.clips) << c.count << " of " << c.rank;
        }
    }

    TEST_F(CardGame2VoicesTest, CardsLeftIsAnnouncedOncePerPositionAndNotForAPass)
    {
        const std::string h = Head();
        // Index 1 is seat 2. The pass that follows must neither announce the 5 cards nor use up
        // the announcement, as the play with 11 left still gets it.
        counting->state.cardsLeft->at(1) = 5;
        Play(2, 0, 0);
        EXPECT_EQ(VoiceClips(), std::vector<std::string>{ h + texts::kPlayClipPass });

        counting->state.cardsLeft->at(1) = 11;
        Play(2, 1, 9);
        // The list has a single entry, so the cards-left clip replaces the clip for one 9 and is
        // not added to it.
        EXPECT_EQ(VoiceClips(), std::vector<std::string>{ h + texts::kPlayClipLeft + "11" + texts::kPlayClipEndX });
        // View positions count from 1 and the array from 0, hence the minus 1.
        EXPECT_EQ(counting->cardsLeftAnnounced->at(counting->ViewPosition(2) - 1), 1);

        // The count is lower still, but this position's mark is already set, so the ordinary clip
        // returns.
        counting->state.cardsLeft->at(1) = 10;
        Play(2, 1, 9);
        EXPECT_EQ(VoiceClips(), std::vector<std::string>{ h + S + "1" + texts::kPlayClipMiddle + "9" + texts::kPlayClipEndX });

        counting->state.cardsLeft->at(2) = 3;  // another position still has its own
        Play(3, 1, 9);
        EXPECT_EQ(VoiceClips(), std::vector<std::string>{ h + texts::kPlayClipLeft + "3" + texts::kPlayClipEndX });
    }

    TEST_F(CardGame2VoicesTest, ThreeCardsInTheFirstVoiceSetPlayTheDrawnOfFourVariants)
    {
        counting->set_VoiceSet(Str(texts::kVoiceSetMarked));
        for (int32_t r = 0; r < 4; ++r)
        {
            // Drops the call recorded for the previous variant; otherwise the count of exactly one
            // draw below would fail from the second pass on.
            fake_engine::Recorder().Reset();
            fake_engine::Recorder().SetResult(kRandomInt, r);
            Play(1, 3, 5);
            EXPECT_EQ(VoiceClips(), std::vector<std::string>{ Head(texts::kVoiceSetMarked) + texts::kPlayClipThreeA + std::to_string(r) + texts::kPlayClipEndY });
            ASSERT_EQ(fake_engine::Recorder().Count(kRandomInt), 1u);
            // The drawn number is scripted, so the clip name can't show which range was asked for.
            // The arguments have to be checked on their own.
            EXPECT_EQ(fake_engine::Recorder().Last(kRandomInt)->args, "0, 4");  // 0..3
        }
    }

    TEST_F(CardGame2VoicesTest, APlayWithoutAPlayerRecordIsLoggedAndSilent)
    {
        Ref<game::RequestApi::PlayerList> one = New<game::RequestApi::PlayerList>();
        // The list now holds only my record, for seat 1, so the play of seat 3 finds no player.
        one->Add(api->myPlayer);
        api->players = one;
        Play(3, 1, 9);
        EXPECT_TRUE(VoiceClips().empty());
        EXPECT_EQ(LinesWith(texts::kNoVoicePlayer), 1);
    }

    // Starts with the table's parts visible and the two result objects hidden, so that a check
    // after ShowRoundEnd sees a real change in either direction.
    class CardGame2RoundEndTest : public CardGame2VoicesTest
    {
    protected:
        void SetUp() override
        {
            CardGame2VoicesTest::SetUp();
            counting->openHandMarks = Objects("OpenMark");
            counting->cardsLeftLabels = Array<Ref<MorvaEngine::Component>>::New(4);
            for (int32_t i = 0; i < 4; ++i)
                counting->cardsLeftLabels->at(i) = Shown("LeftLabel");
            view->cardsLeftBacks = Objects("LeftBack");
            view->seatResultAnimObjects = Array<ObjectRef>::New(4);
            for (int32_t i = 0; i < 4; ++i)
            {
                // Objects creates them inactive. They are switched on here so that finding them
                // hidden later proves something.
                view->cardsLeftBacks->at(i)->SetActive(true);
                view->seatResultAnimObjects->at(i) = Engine().CreateGameObject("ResultAnim");
                // The seat animations are observed through Animator::Play, so each object needs an
                // animator of its own.
                Engine().AddComponent(view->seatResultAnimObjects->at(i), ClassOf<MorvaEngine::Animator>());
            }
            counting->hintLabel1 = Shown("Hint1");
            counting->hintLabel2 = Shown("Hint2");
            view->callPanel1 = Engine().CreateGameObject("Call1");
            view->callPanel2 = Engine().CreateGameObject("Call2");
            view->resultObjectA = Hidden("ResultA");
            view->resultObjectB = Hidden("ResultB");
            // New objects start active. This one tells whether the next round began: it is off
            // after a round start and still on after the game's end.
            view->takeBackObject = Engine().CreateGameObject("TakeBack");
            // One visible slot stands for its whole row, and ExpectTableHidden looks at the same
            // index 3.
            for (const HandCards* row : { &counting->myHandCards, &counting->partnerHandCards, &counting->prevSeatHandCards, &counting->nextSeatHandCards })
                (*row)->at(3)->get_gameObject()->SetActive(true);
            counting->state.phase = 3;
            session->set_IsSeated(true);
            // Comes last so that calls made during the set-up don't count among those of the test.
            fake_engine::Recorder().Reset();
        }
        void ExpectTableHidden()
        {
            for (const HandCards* row : { &counting->myHandCards, &counting->partnerHandCards, &counting->prevSeatHandCards, &counting->nextSeatHandCards })
                EXPECT_FALSE((*row)->at(3)->get_gameObject()->get_activeSelf());
            for (int32_t j = 0; j < 4; ++j)
            {
                EXPECT_FALSE(Active(counting->cardsLeftLabels->at(j))) << j;
                EXPECT_FALSE(view->cardsLeftBacks->at(j)->get_activeSelf()) << j;
            }
            EXPECT_FALSE(Active(counting->hintLabel1));
            EXPECT_FALSE(Active(counting->hintLabel2));
            EXPECT_FALSE(view->callPanel1->get_activeSelf());
            EXPECT_FALSE(view->callPanel2->get_activeSelf());
        }
        // The hashes of the animation states played, in order.
        static std::vector<std::string> PlayedStates()
        {
            std::vector<std::string> out;
            for (const auto& call : fake_engine::Recorder().Of(kAnimPlay))
            {
                // The comma before the hash and the ", -1, 0" after it make the whole number
                // match, not the tail of a longer one. Calls for other states are skipped.
                for (const char* name : { texts::kWonState, texts::kLostState })
                    if (call.args.find(", " + std::to_string(MorvaEngine::Animator::StringToHash(Str(name))) + ", -1, 0") != std::string::npos)
                        out.push_back(name);
            }
            return out;
        }
    };

    TEST_F(CardGame2RoundEndTest, AHandThatDoesNotEndTheGameRefreshesTotalsHidesTheTableAndStartsTheNextRound)
    {
        counting->options.optionA = 1;
        // A planted 99 tells a total that was left alone from one that was refreshed.
        for (int32_t p = 0; p < 4; ++p)
            counting->seatTotals->at(p) = 99;
        // This flag sits in the state's options, apart from the optionA set above in the object's
        // own options.
        counting->state.options.roundEnded = false;
        counting->ShowRoundEnd();

        ExpectTableHidden();
        for (int32_t p = 0; p < 4; ++p)
        {
            EXPECT_EQ(counting->seatTotals->at(p), counting->RoomMemberValue(p)) << p;
            // Stops the test on a null entry, which the next line would otherwise dereference.
            ASSERT_NE(counting->seatResults->at(p).Get(), nullptr);
            EXPECT_EQ(counting->seatResults->at(p)->roundResult, 0);
        }
        EXPECT_FALSE(view->takeBackObject->get_activeSelf());  // the round start ran
        EXPECT_TRUE(Clips().empty());
        EXPECT_FALSE(view->resultObjectA->get_activeSelf());
        EXPECT_FALSE(view->resultObjectB->get_activeSelf());
    }

    TEST_F(CardGame2RoundEndTest, TheTotalsStayWithoutOptionA)
    {
        counting->seatTotals->at(0) = 99;
        counting->state.options.roundEnded = false;
        counting->ShowRoundEnd();
        EXPECT_EQ(counting->seatTotals->at(0), 99);
    }

    // Only my seat's result is set, yet all four animations are expected, alternating between my
    // side and the other. Result 0 is a loss; 1 and 2 are wins.
    TEST_F(CardGame2RoundEndTest, TheGameEndPlaysTheResultOfMySideAndShowsTheResultObject)
    {
        struct Case
        {
            int32_t myResult;
            bool secondFlag;
            int32_t bigWin;
            const char* clip;
            std::vector<std::string> states;
            // Object A is expected in the case with flagB set and bigWin 0. In the case with
            // bigWin 1 and in the one with flagB off, object B shows instead.
            bool objectA;
        } cases[] = {
            { 0, true, 0, texts::kLostClip, { texts::kLostState, texts::kWonState, texts::kLostState, texts::kWonState }, true },
            { 2, true, 1, texts::kWonClip, { texts::kWonState, texts::kLostState, texts::kWonState, texts::kLostState }, false },
            { 1, false, 0, texts::kWonClip, { texts::kWonState, texts::kLostState, texts::kWonState, texts::kLostState }, false },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.myResult);
            // PlayedStates reads the recorder and Clips reads the log, so both are emptied or a
            // case would also see the results of the one before.
            fake_engine::Recorder().Reset();
            s_Lines.clear();
            counting->state.options.roundEnded = true;
            counting->state.options.flagB = c.secondFlag;
            counting->bigWin = c.bigWin;
            counting->state.seatResult->at(0) = c.myResult;
            // Any value but 0 would do; it makes the reset to 0 visible.
            counting->idleTicks = 5;
            counting->ShowRoundEnd();

            ExpectTableHidden();
            EXPECT_EQ(Clips(), std::vector<std::string>{ c.clip });
            EXPECT_EQ(PlayedStates(), c.states);
            EXPECT_EQ(counting->idleTicks, 0);
            EXPECT_EQ(view->resultObjectA->get_activeSelf(), c.objectA);
            EXPECT_EQ(view->resultObjectB->get_activeSelf(), !c.objectA);
            EXPECT_TRUE(view->takeBackObject->get_activeSelf());  // no next round
            ASSERT_NE(counting->seatResults->at(0).Get(), nullptr);
            EXPECT_EQ(counting->seatResults->at(0)->roundResult, c.myResult);  // settled
        }
    }

    TEST_F(CardGame2RoundEndTest, AWatcherSeesTheResultAndKeepsTheTotals)
    {
        session->set_IsSeated(false);
        counting->resultObject = Hidden("Result");
        // With optionA on, a seated user's totals would be refreshed, so only the missing seat can
        // keep the 99 in place.
        counting->options.optionA = 1;
        counting->seatTotals->at(0) = 99;
        counting->state.options.roundEnded = false;
        counting->ShowRoundEnd();
        EXPECT_EQ(counting->seatTotals->at(0), 99);  // totals are a seated user's
        EXPECT_FALSE(counting->resultObject->get_activeSelf());

        // Nothing but this flag changes between the two calls, so it alone decides whether the
        // watcher sees the result.
        counting->state.options.roundEnded = true;
        counting->ShowRoundEnd();
        EXPECT_TRUE(counting->resultObject->get_activeSelf());
        ExpectTableHidden();
    }
}
}
