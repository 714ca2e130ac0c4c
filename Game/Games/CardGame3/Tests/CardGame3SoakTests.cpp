// The bull table over many rounds: 1000 scripted rounds (the betting snapshot, a bet batch, the
// dealing snapshot, the dealing and reveal ticks, the settlement and the end) and 3000 chat
// lines leave the managed heap where the first rounds left it; only the chat list grows.
#include <iterator>
#include <string>

#include "Game/Games/CardGame3/CardGame3View.h"
#include "Game/Games/CardGame3/Tests/CardGame3Rig.h"
#include "Game/Games/CardGame3/Tests/Support/BullRoundScript.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Platform/Quorax/QuoraxApi.h"

namespace card_game3_soak_tests
{
    using namespace card_game3_rig;
    namespace round = bull_round_script;

    // Round numbers run from 0 to 999: the first 100 let the heap settle before the first measure,
    // and the other 900 are what the comparison covers.
    constexpr int32_t kSoakRounds = 1000, kWarmRounds = 100, kChatLines = 3000;
    // Every round gets these fixed numbers of steps. They must be enough to bring the reveal
    // counter to 5, which the test asserts after the first round.
    constexpr int32_t kDealTicks = 26, kRevealTicks = 15;
    // One MiB spread over 900 rounds is about 1165 bytes a round, so a steady growth above that
    // fails the test.
    constexpr size_t kHeapSlack = 1u << 20;  // the collector's own bookkeeping between two measures

    // The fixture plays a whole round through the message and tick methods of the rules, with a
    // view attached, and measures the heap after a full collection. The same message texts serve
    // again and again, so building them adds nothing between the measures.
    class CardGame3SoakTest : public CardGame3RulesTest
    {
    protected:
        void SetUp() override
        {
            CardGame3RulesTest::SetUp();
            SeatPlayers(3, round::kMySeat);
            rules->chipPool = Array<Ref<MorvaEngine::GameObject>>::New(CardGame3Rules::kPoolSize);
            rules->chipPool2 = Array<Ref<MorvaEngine::GameObject>>::New(CardGame3Rules::kPoolSize);
            rules->dealFlyCard = Object("fly");
            Engine().AddComponent(rules->dealFlyCard, ClassOf<game::cardgame3::DealCardMover>());
            rules->resultPanel = Object("result");
            rules->resultImages = Objects("resultImage", 6);
            game::TableRulesBase::SetCurrent(rules);  // the view's steps reach the current rules
            view = AddScript<game::CardGame3View>("View");
            Attach(view);
            // The chat list is static and outlives a fixture, so a fresh one keeps earlier entries
            // out of the count of 3000.
            game::CardGame3View::chatEntries = New<System::Collections::Generic::List<StringRef>>();
            rules->get_SeatStates()->at(4).nickname = S("me");
        }
        // The round's texts in Text order. The caller keeps them on its stack: the collector
        // scans that, not the fixture.
        static Ref<Array<StringRef>> RoundTexts()
        {
            game::cardgame3::TableSnapshot betting = round::Snapshot(round::kBetting, round::kMySeat - 1);
            game::cardgame3::TableSnapshot later = round::Snapshot(round::kBetting, -1);
            game::cardgame3::TableSnapshot dealing = round::Snapshot(round::kDealing, -1);
            dealing.state.dice->at(0) = 3, dealing.state.dice->at(1) = 4;
            game::cardgame3::TableSnapshot settled = round::Snapshot(round::kSettlement, -1);
            settled.state.areaWin->at(0) = 1;
            // Seats are numbered from 1 and the array from 0, hence the -1.
            settled.seats->at(round::kMySeat - 1).counters->at(0) = 1000;
            game::cardgame3::TableSnapshot ended = round::Snapshot(round::kRoundEnd, -1);
            game::cardgame3::BetBatch batch = round::Zeroed<game::cardgame3::BetBatch>();
            batch.count = 1;
            batch.entries->at(0).seat = 1;
            batch.entries->at(0).areaAmounts->at(0) = 500;
            batch.phase = round::kBetting;
            // The order here must match the enum Text below, whose values index the array.
            const std::string texts[] = { round::Wire(betting), round::Wire(later), round::Wire(dealing), round::Wire(settled), round::Wire(ended),
                                          round::Wire(batch) };
            Ref<Array<StringRef>> all = Array<StringRef>::New((int32_t)std::size(texts));
            for (int32_t i = 0; i < all->get_Length(); ++i)
                all->at(i) = S(texts[i]);
            return all;
        }
        enum Text : int32_t { kFirst, kLater, kDealing, kSettled, kEnded, kBatch };
        void PlayRound(const Ref<Array<StringRef>>& texts, bool withFirst)
        {
            rules->OnTableMessage(texts->at(withFirst ? kFirst : kLater));
            rules->OnTableMessage(texts->at(kBatch));
            rules->OnTableMessage(texts->at(kDealing));
            // The dealing snapshot has to arrive before these steps, and the reveal ticks follow
            // once the dealing steps are done.
            for (int32_t tick = 0; tick < kDealTicks; ++tick)
                rules->DealStep();
            for (int32_t tick = 0; tick < kRevealTicks; ++tick)
                rules->TimerTick();
            rules->OnTableMessage(texts->at(kSettled));
            rules->OnTableMessage(texts->at(kEnded));
        }
        static size_t CollectedHeap()
        {
            // An object with a finalizer survives the collection that finds it dead. Waiting for
            // the finalizers and collecting again frees it, so it does not count as growth.
            QuoraxGCCollect();
            QuoraxGCWaitForPendingFinalizers();
            QuoraxGCCollect();
            return QuoraxGCGetHeapSize();
        }
        Ref<game::CardGame3View> view;
    };

    TEST_F(CardGame3SoakTest, AThousandRoundsAndThreeThousandChatLinesKeepTheHeap)
    {
        if (!quorax_test::Collects())
            GTEST_SKIP() << "the heap only grows while the collector does not collect";
        Ref<Array<StringRef>> texts = RoundTexts();
        // A failed assertion below ends the test early, since rounds that never reach the reveal
        // would make the heap comparison worthless.
        PlayRound(texts, true);
        ASSERT_EQ(round::kRoundEnd, rules->State().phase);
        ASSERT_TRUE(rules->roundFlagB);          // settled
        ASSERT_EQ(5, view->revealCounter);       // all five hands revealed
        // Round 0 has been played, so 99 more make the 100 warm rounds.
        for (int32_t r = 1; r < kWarmRounds; ++r)
            PlayRound(texts, false);
        const size_t warm = CollectedHeap();
        for (int32_t r = kWarmRounds; r < kSoakRounds; ++r)
            PlayRound(texts, false);
        const size_t played = CollectedHeap();
        // The unsigned difference is printed on failure only, when played is the larger value, so
        // it cannot wrap.
        EXPECT_LE(played, warm + kHeapSlack) << "the rounds left " << (played - warm) << " bytes";
        EXPECT_EQ(round::kRoundEnd, rules->State().phase);

        // One line adds one entry. The exact count below also shows that the rounds added none and
        // that no limit trims the list.
        for (int32_t i = 0; i < kChatLines; ++i)
            rules->ParseSeatText(S("3,1,someone"), 2);
        EXPECT_EQ(kChatLines, game::CardGame3View::chatEntries->get_Count());  // the only thing that grows
        // The static field keeps the entries alive, so the list must be replaced before the heap
        // can fall back to its size after the rounds.
        game::CardGame3View::chatEntries = New<System::Collections::Generic::List<StringRef>>();  // a new table visit
        EXPECT_LE(CollectedHeap(), played + kHeapSlack);
    }
}
