// Card table game 4's hand analysis and its soak:
//   - BM_CardGame4AnalyseHand: an 80-card hand of seat 1 from the 325-card table analysed into
//     its groups (copied, sorted, grouped with the card texts, the row ordered by strength);
//   - BM_CardGame4SortAndGroup: the yardstick, the same copy, std::sort of the 80 cards by
//     rank and one pass that counts the groups.
//   - BM_CardGame4RoundSoak: 200 rounds of the loopback round's records (its generator,
//     Game/Games/CardGame4/Tests/Support/ClimbingRoundScript.h) through the rules and a bound
//     view in the top view (plays laid out at once), with the client's play, pass and
//     automatic play and the countdown's end; the counter heap_growth_bytes is the managed
//     heap's growth from round 20 to round 200 (after a full collection each time).
//   - BM_CardGame4ChatSoak: 2000 chat lines added to the view's chat list; heap_growth_bytes
//     from line 200 to line 2000 (the list itself grows by design).
// Aim: no heap growth over the rounds; over the chat lines only the list's own. The round's
// tweens are stopped and the fake engine's destroyed objects forgotten after each round, as
// frames would.
// The engine side is the fake engine's scene (see CardGame2Benchmarks.cpp).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>

#include "Benchmarks/GameTables/TableBenchSupport.h"
#include "Game/Common/CardMesh.h"
#include "Game/Session/ItemList.h"
#include "Game/Common/ListView.h"
#include "Game/Common/MeshUVGrid.h"
#include "Game/Session/SeatView.h"
#include "Game/Common/Tween.h"
#include "Game/Games/CardGame4/CardGame4HandCard.h"
#include "Game/Games/CardGame4/CardGame4Rules.h"
#include "Game/Games/CardGame4/CardGame4View.h"
#include "Game/Games/CardGame4/Tests/Support/ClimbingRoundScript.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Common/TextLabel.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SeatViewGroup.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Platform/Quorax/QuoraxApi.h"

using namespace quorax;

namespace
{
    using game::CardGame4Card;
    using game::cardgame4::CardGame4Rules;
    constexpr int32_t kClimbHand = 80;

    // The same 80 cards of seat 1 every run: ranks by face, jokers 16 and 17.
    Ref<CardGame4Rules> MakeClimbRules()
    {
        Ref<CardGame4Rules> rules = New<CardGame4Rules>();
        std::mt19937 random(4);
        std::array<int32_t, 325> ids;
        for (int32_t i = 0; i < 325; ++i)
            ids[i] = i + 1;
        std::shuffle(ids.begin(), ids.end(), random);
        for (int32_t i = 0; i < 325; ++i)
            rules->deck.cards->at(i) = CardGame4Card{ i + 1, 0, 0, 0, 0, 0, CardGame4Rules::kPlayedEarlier, 0 };
        for (int32_t k = 0; k < kClimbHand; ++k)
        {
            const int32_t id = ids[k], face = CardGame4Rules::FaceNumber(id);
            const uint8_t rank = (uint8_t)(face >= 53 ? face - 37 : (face - 1) % 13 + 3);
            rules->deck.cards->at(id - 1) = CardGame4Card{ id, 0, 0, 0, rank, 1, CardGame4Rules::kInHand, 0 };
        }
        return rules;
    }

    void BM_CardGame4AnalyseHand(benchmark::State& state)
    {
        Ref<CardGame4Rules> rules = MakeClimbRules();
        for (auto _ : state)
        {
            rules->AnalyseHand(1, true);
            benchmark::DoNotOptimize(rules->GroupAt(1, 0).count);
        }
    }

    void BM_CardGame4SortAndGroup(benchmark::State& state)
    {
        Ref<CardGame4Rules> rules = MakeClimbRules();
        std::array<CardGame4Card, kClimbHand> hand;
        for (auto _ : state)
        {
            int32_t n = 0;
            for (int32_t i = 0; i < rules->deck.cards->get_Length(); ++i)
                if (const CardGame4Card& c = rules->deck.cards->at(i); c.seat == 1 && c.state == CardGame4Rules::kInHand)
                    hand[n++] = c;
            std::sort(hand.begin(), hand.begin() + n, [](const CardGame4Card& a, const CardGame4Card& b) { return a.rank > b.rank; });
            int32_t groups = 0;
            for (int32_t i = 0; i < n; ++i)
                groups += i == 0 || hand[i].rank != hand[i - 1].rank ? 1 : 0;
            benchmark::DoNotOptimize(groups);
        }
    }
}

BENCHMARK(BM_CardGame4AnalyseHand);
BENCHMARK(BM_CardGame4SortAndGroup);

namespace
{
    namespace climb_round = climbing_round_script;
    using game::cardgame4::CardGame4HandCard;
    using game::cardgame4::CardGame4View;
    constexpr int32_t kClimbSoakRounds = 200, kClimbSoakWarmRounds = 20;
    constexpr int32_t kClimbSoakLines = 2000, kClimbSoakWarmLines = 200;
    constexpr int32_t kClimbPool = 40, kClimbSlots = 15, kClimbNoAtlasLayout = 2;

    using table_bench::Hidden;
    using table_bench::Hosted;

    CardGame4View::Objects ClimbObjects(const char* name, bool labels = false)
    {
        CardGame4View::Objects row = Array<Ref<MorvaEngine::GameObject>>::New(5);
        for (int32_t i = 0; i < 5; ++i)
            row->at(i) = labels ? Hosted<game::TextLabel>(name)->get_gameObject() : Hidden(name);
        return row;
    }

    // The rules' services answer nothing; the client's records are kept for the check.
    class QuietClimbRules final : public CardGame4Rules
    {
        QUORAX_CLASS(QuietClimbRules, "", "QuietClimbRules", CardGame4Rules)

    public:
        QuietClimbRules() {}
        void SendTableText(StringRef text) override { lastSent = text; }
        void SendRecordBytes(Bytes) override {}
        void PlayVoice(StringRef) override {}
        void ApplyPlayerScore(int32_t, int32_t) override {}
        int32_t DrawNumber(int32_t from, int32_t) override { return from; }
        StringRef lastSent;
    };

    // The timed sequences and sounds stay off: the soak steps what they would start.
    class QuietClimbView final : public CardGame4View
    {
        QUORAX_CLASS(QuietClimbView, "", "QuietClimbView", CardGame4View)

    public:
        QuietClimbView() {}
        void StartDealerDraw(int32_t) override {}
        void StartCountdownLater() override {}
        void StartRulesRefreshLater() override {}
        void StartDelayedAction(int32_t, int32_t, float) override {}
        void PlayViewSound(StringRef) override {}
        void ShowTip(StringRef) override {}
    };

    struct ClimbTable
    {
        Ref<QuietClimbRules> rules;
        Ref<CardGame4View> view;
        Ref<Array<Ref<System::String>>> records;  // the round's four snapshots (a managed array: the collector sees it)
        std::vector<std::string> expected;         // what the client sends back
    };

    ClimbTable& ClimbSetup()
    {
        // Built afresh for each run of a benchmark: another table's benchmark installs a new fake
        // scene, in which this table's objects no longer live.
        static ClimbTable table;
        table = ClimbTable{};
        table_bench::InstallFakeScene();
        fake_engine::SpatialFakes::Get().Install();
        fake_engine::SettingsFakes::Get().Install();
        table_bench::InstallPositionNatives();
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        api->players = New<game::RequestApi::PlayerList>();
        for (int32_t i = 0; i < climb_round::kPlayers; ++i)
        {
            Ref<game::PlayerInfo> p = New<game::PlayerInfo>();
            p->Place = i;
            p->UserId = 100 + i;
            p->PlayerId = 100 + i;
            p->State = CardGame4Rules::kPlayingState;
            api->players->Add(p);
        }
        api->myPlayer = api->players->get_Item(0);
        game::SessionController::Instance = New<game::SessionController>();
        game::GameBase::registrationCount = 0;
        game::GameBase::current = nullptr;
        CardGame4Rules::get_Current();
        Ref<QuietClimbRules> rules = New<QuietClimbRules>();
        CardGame4Rules::SetCurrent(rules);
        Ref<CardGame4View> v = Hosted<QuietClimbView>("View");
        Ref<game::MeshUVGrid> atlas = Hosted<game::MeshUVGrid>("Atlas");
        atlas->mode = kClimbNoAtlasLayout;  // the fake's slots have no mesh to take the faces
        CardGame4View::MeshRow* slots[] = { &v->playSlotsSeat0, &v->playSlotsSeat1, &v->playSlotsSeat2, &v->playSlotsSeat3, &v->playSlotsSeat4 };
        CardGame4View::MeshRow* shown[] = { &v->shownCardsSeat0, &v->shownCardsSeat1, &v->shownCardsSeat2, &v->shownCardsSeat3, &v->shownCardsSeat4 };
        v->throwAnimators = Array<Ref<MorvaEngine::Animator>>::New(5);
        v->seatEffectObjects = ClimbObjects("SeatEffect");
        for (int32_t r = 0; r < 5; ++r)
        {
            for (CardGame4View::MeshRow* row : { slots[r], shown[r] })
            {
                *row = Array<Ref<game::CardMesh>>::New(kClimbSlots);
                for (int32_t k = 0; k < kClimbSlots; ++k)
                {
                    (*row)->at(k) = Hosted<game::CardMesh>("Slot");
                    (*row)->at(k)->atlas = atlas;
                }
            }
            v->throwAnimators->at(r) = Hosted<MorvaEngine::Animator>("Throw");
            fake_engine::FakeEngine::Get().AddComponent(v->seatEffectObjects->at(r), ClassOf<MorvaEngine::Animator>());
        }
        v->cardPool = Array<Ref<MorvaEngine::GameObject>>::New(kClimbPool);
        for (int32_t i = 0; i < kClimbPool; ++i)
            v->cardPool->at(i) = Hosted<CardGame4HandCard>("Pooled")->get_gameObject();
        v->cardsLeftLabels = ClimbObjects("CardsLeft", true);
        v->cardsLeftAlerts = ClimbObjects("Alert");
        v->readyMarks = ClimbObjects("Ready");
        v->passMarks = ClimbObjects("Pass");
        v->rankBadges = ClimbObjects("Rank", true);
        v->effectIcons = ClimbObjects("EffectIcon");
        v->seatStateMarks = ClimbObjects("StateMark");
        v->handEffects1 = ClimbObjects("Kind1");
        v->handEffects2 = ClimbObjects("Kind2");
        v->handEffects3 = ClimbObjects("Kind3");
        v->handEffects4 = ClimbObjects("Kind4");
        v->seatFrames = Array<Ref<MorvaEngine::Component>>::New(5);
        for (int32_t r = 0; r < 5; ++r)
            v->seatFrames->at(r) = Hidden("Frame")->get_transform();
        v->playButtons = Hidden("PlayButtons")->get_transform();
        v->readyPanel = Hidden("ReadyPanel");
        v->resultPanel = Hidden("ResultPanel");
        v->settlePanel = Hidden("SettlePanel");
        v->winMark = Hidden("Win");
        v->loseMark = Hidden("Lose");
        v->autoPlayOverlay = Hidden("AutoPlay");
        v->countdownLabel = Hosted<game::TextLabel>("Countdown");
        v->drawCard = Hosted<game::CardMesh>("DrawCard");
        v->drawCard->atlas = atlas;
        v->seatList = Hosted<game::ItemList>("SeatList");
        v->seatList->items = Array<Ref<game::SeatView>>::New(5);
        for (int32_t r = 0; r < 5; ++r)
        {
            v->seatList->items->at(r) = Hosted<game::SeatView>("SeatListItem");
            v->seatList->items->at(r)->objects = ClimbObjects("SeatListChild");
        }
        v->seatGroup = New<game::SeatViewGroup>();
        v->seatGroup->Views = Array<Ref<game::SeatView>>::New(5);
        for (int32_t r = 0; r < 5; ++r)
            v->seatGroup->Views->at(r) = Hosted<game::SeatView>("SeatView");
        v->stateFlag = true;  // the top view: plays are laid out at once
        v->chatList = Hosted<game::ListView>("ChatList");
        v->BindRules();
        rules->viewReady = true;
        rules->mySeatValue = climb_round::kMySeat;
        rules->myPlayerId = 100;
        const loopback::TableScript script = climb_round::Script();
        table.records = Array<Ref<System::String>>::New((int32_t)script.scripts.size());
        for (size_t i = 0; i < script.scripts.size(); ++i)
            table.records->at((int32_t)i) = Ref<System::String>(QuoraxStringNew(script.scripts[i].steps.at(0).frames.at(0).body.c_str()));
        for (const loopback::ExpectedFrame& frame : script.expected)
            table.expected.push_back(frame.body);
        table.rules = rules;
        table.view = v;
        return table;
    }

    bool ClimbSentIs(const Ref<System::String>& sent, const std::string& expected)
    {
        return sent.Get() != nullptr && quorax_test::Utf8(sent) == expected;
    }

    // One round as the client plays it; false when a record it sends is not the round's.
    bool ClimbRound(ClimbTable& t)
    {
        Ref<QuietClimbRules> rules = t.rules;
        rules->lastSent = nullptr;
        rules->OnTableMessage(t.records->at(0));
        rules->state.turnMode = 0;  // the dealer draw's end
        for (int32_t i = 0; i < rules->handCards->get_Length(); ++i)
            if (rules->handCards->at(i)->groupRank == climb_round::kFive)
                rules->handCards->at(i)->selected = 1;
        rules->PlaySelected();
        const Ref<System::String> fives = rules->lastSent;
        rules->OnTableMessage(t.records->at(1));
        rules->SendPlay(false);
        const Ref<System::String> pass = rules->lastSent;
        rules->OnTableMessage(t.records->at(2));
        rules->AutoSelect(climb_round::kMySeat);
        const Ref<System::String> nine = rules->lastSent;
        rules->OnTableMessage(t.records->at(3));
        t.view->CountdownEnd();
        table_bench::ClearNotes();
        // The round's tweens end and its destroyed objects go, as frames would end them (no frame
        // runs here; the fake engine keeps destroyed objects until told).
        game::Tween::Stop();
        fake_engine::FakeEngine::Get().ForgetDestroyed();
        return ClimbSentIs(fives, t.expected[0]) && ClimbSentIs(pass, t.expected[1]) && ClimbSentIs(nine, t.expected[2]) &&
               rules->state.phase == CardGame4Rules::kWaiting;
    }

    size_t ClimbHeapAfterCollect()
    {
        QuoraxGCCollect();
        QuoraxGCWaitForPendingFinalizers();
        QuoraxGCCollect();
        return QuoraxGCGetHeapSize();
    }

    void BM_CardGame4RoundSoak(benchmark::State& state)
    {
        ClimbTable& table = ClimbSetup();
        for (auto _ : state)
        {
            bool played = true;
            size_t warm = 0;
            for (int32_t r = 0; r < kClimbSoakRounds && played; ++r)
            {
                if (r == kClimbSoakWarmRounds)
                    warm = ClimbHeapAfterCollect();
                played = ClimbRound(table);
            }
            if (!played)
            {
                state.SkipWithError("a round went off the script");
                return;
            }
            state.counters["heap_growth_bytes"] = (double)ClimbHeapAfterCollect() - (double)warm;
        }
    }
    BENCHMARK(BM_CardGame4RoundSoak)->Iterations(1)->Unit(benchmark::kMillisecond);

    void BM_CardGame4ChatSoak(benchmark::State& state)
    {
        ClimbTable& table = ClimbSetup();
        for (auto _ : state)
        {
            CardGame4View::chatLines = New<CardGame4View::StringList>();
            size_t warm = 0;
            for (int32_t i = 0; i < kClimbSoakLines; ++i)
            {
                if (i == kClimbSoakWarmLines)
                    warm = ClimbHeapAfterCollect();
                table.view->AddChatLine(Ref<System::String>(QuoraxStringNew(("player0:line " + std::to_string(i)).c_str())));
                table_bench::ClearNotes();
                fake_engine::FakeEngine::Get().ForgetDestroyed();
            }
            state.counters["heap_growth_bytes"] = (double)ClimbHeapAfterCollect() - (double)warm;
            state.counters["lines"] = (double)CardGame4View::chatLines->get_Count();
        }
    }
    BENCHMARK(BM_CardGame4ChatSoak)->Iterations(1)->Unit(benchmark::kMillisecond);
}
