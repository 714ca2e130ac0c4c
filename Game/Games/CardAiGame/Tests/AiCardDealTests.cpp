// A whole deal of the AI card table against the loopback game server playing the kept table
// script (Tests/Fixtures/deal.tablescript, written by Tests/Support/AiCardDealScript.h;
// MORVA_WRITE_FIXTURES=1 writes it again): the records that come before the table is bound
// wait for the view's start, the rest reach the rules through the router and the view; the
// driver bids, chooses, plays a card and passes through the view's clicks; every 5004 the
// client sends is the script's expected record byte for byte; the result, the match's end and
// the close countdown run on the rules' tick.
#include <memory>
#include <string>

#include "Game/Common/GameRoot.h"
#include "Game/Common/UiItem.h"
#include "Game/Games/CardAiGame/AiCardTexts.h"
#include "Game/Games/CardAiGame/Tests/AiCardTableRig.h"
#include "Game/Games/CardAiGame/Tests/Support/AiCardDealScript.h"
#include "Game/Session/MessageRouter.h"
#include "Game/Session/SocketClient.h"
#include "Game/Session/Tests/Support/LoopbackPump.h"
#include "Game/Session/Tests/Support/LoopbackServers.h"
#include "Platform/ClassLibrary/Threading/ThreadPool.h"
#include "Tools/LoopbackGameServer/LoopbackGameServer.h"
#include "Tools/LoopbackGameServer/TableScript.h"

namespace ai_card_deal_tests
{
    using namespace ai_card_rig;
    namespace deal = ai_card_deal_script;
    using quorax_test::Utf8;

    constexpr int32_t kDealTableState = 4;  // the router hands table texts over in this player state

    class AiCardDealTest : public AiCardTableTest
    {
    protected:
        void SetUp() override
        {
            AiCardTableTest::SetUp();
            AiCardGameRules::SetCurrent(rules);
            rules->sendsToServer = true;
            rules->refreshedRate = 1;
            Bind();
            if (game::GameRoot::get_Instance().Get() == nullptr)
                AddScript<game::GameRoot>("Root")->Awake();
            root = game::GameRoot::get_Instance();
            client = game::SocketClient::get_Instance();
            client->Close(false);
            game_test::DrainRoot(root);
            client->BinaryFrames = true;
            api = game::RequestApi::get_Instance();
            api->sessionText = nullptr;
            api->gameId = deal::kGameId;
            api->tableView = nullptr;
            api->pendingMessages->Clear();
            loopback::ServerOptions options;
            options.maxSeconds = 60;
            server = std::make_unique<loopback::LoopbackGameServer>(options);
            server->AddScripts(loopback::TableEntryScripts(0, "s-7"));
            ASSERT_TRUE(loopback::ReadTableScriptFile(FixturePath(), &script, &error)) << error;
            server->AddScripts(script.scripts);
            ASSERT_TRUE(server->Start());
            game_test::UseLoopbackServers(server->Port(), 1);
        }
        void TearDown() override
        {
            client->Close(false);
            game_test::DrainRoot(root);
            api->servers = nullptr;
            api->currentServer = nullptr;
            api->serverIndex = -1;
            api->sessionText = nullptr;
            api->gameId = 0;
            api->pendingMessages->Clear();
            server.reset();
            // The connection's receives ran on the pool: let them end before the process does.
            System::Threading::ThreadPool::Shutdown();
            client = nullptr;
            root = nullptr;
            api = nullptr;
            AiCardGameRules::SetCurrent(nullptr);
            AiCardTableTest::TearDown();
        }
        static std::string FixturePath() { return std::string(AI_CARD_FIXTURE_DIR) + "/" + deal::kFile; }
        size_t Sent(int32_t msgId)
        {
            size_t n = 0;
            for (const loopback::Frame& f : server->Frames())
                n += f.msgId == msgId ? 1 : 0;
            return n;
        }
        template<class F>
        bool Pump(F done)
        {
            return game_test::PumpUntil(root, client, 5000, done);
        }
        Ref<game::UiItem> Click(const char* name, const char* state = "0")
        {
            Ref<game::UiItem> item = AddScriptTo<game::UiItem>(Part(name));
            item->actionName = S(name);
            item->stateText = S(state);
            view->OnClick(item, nullptr);
            return item;
        }

        std::unique_ptr<loopback::LoopbackGameServer> server;
        loopback::TableScript script;
        std::string error;
        static inline Ref<game::GameRoot> root;
        static inline Ref<game::SocketClient> client;
        static inline Ref<game::RequestApi> api;
    };

    TEST_F(AiCardDealTest, TheKeptDealScriptIsTheGenerators)
    {
        const std::string generated = deal::ScriptText();
        ASSERT_FALSE(generated.empty());
        EXPECT_EQ(game_test::KeptFixture(FixturePath(), generated), generated) << "deal.tablescript is out of date";
        EXPECT_EQ(script.scripts.size(), 6u);
        EXPECT_EQ(script.expected.size(), 5u);
    }

    TEST_F(AiCardDealTest, OneDealPlayedAgainstTheServersTableScript)
    {
        api->myPlayer->State = kDealTableState;
        api->myPlayer->Experience = 1;
        game::MessageRouter::Install();
        client->Connect();
        ASSERT_TRUE(client->get_IsConnected());

        // The waiting record and the bidding's start come before the table is bound: queued.
        ASSERT_TRUE(Pump([&] { return api->pendingMessages->get_Count() == 2; }));
        EXPECT_EQ(rules->state.header.phase, 0);
        view->Start();
        ASSERT_EQ(api->tableView.Get(), static_cast<game::TableViewBase*>(view.Get()));
        EXPECT_EQ(api->pendingMessages->get_Count(), 0);
        ASSERT_EQ(rules->state.header.phase, deal::kBidding);  // replayed: the bidding, my turn
        EXPECT_EQ(rules->state.header.turnSeat, deal::kMySeat);
        EXPECT_TRUE(Active(rules->bidButtons->at(deal::kBid)));

        Click("ai_bid", "3");
        ASSERT_TRUE(Pump([&] { return rules->state.header.phase == deal::kChoice; }));
        EXPECT_TRUE(Active(rules->choiceButtonYes));

        int32_t dropped = 0;
        Click("ai_yes");
        ASSERT_TRUE(Pump([&] { return rules->state.header.phase == deal::kPlaying; }));
        // The server's quick phrase with a voice part that is no number plays nothing.
        ASSERT_TRUE(Pump([&] {
            dropped = 0;
            for (const std::string& line : Calls().infos)
                dropped += line.find(game::aicard::texts::kPhraseDropped) != std::string::npos ? 1 : 0;
            return dropped == 1;
        }));
        for (const std::string& sound : Calls().sounds)
            EXPECT_EQ(sound.find("phrase"), std::string::npos) << sound;
        EXPECT_TRUE(Active(rules->playButton));

        // A touch on my 1 (the card's click marks it, the picker's press and release on it
        // raise it); the play key sends it.
        Ref<game::CardItem> one;
        for (int32_t i = 0; i < rules->handItems->get_Length(); ++i)
            if (Active(ComponentRef(rules->handItems->at(i))) && rules->handItems->at(i)->Value == deal::kMyCard)
                one = rules->handItems->at(i);
        ASSERT_NE(one.Get(), nullptr);
        Ref<game::UiItem> face = AddScriptTo<game::UiItem>(one->get_gameObject());
        face->actionName = S("card");
        face->parameters = Array<Ref<System::String>>::New(1);
        face->parameters->at(0) = S(game::aicard::view_texts::kHandCardTag);
        view->OnClick(face, nullptr);
        EXPECT_EQ(one->Touched, 1);
        picker->DragStart = one->Index;
        picker->EndAt(false, one->Index);
        ASSERT_TRUE(one->get_IsRaised());
        Click("ai_play");
        ASSERT_TRUE(Pump([&] { return rules->state.header.play.seat == 3 && rules->state.header.turnSeat == deal::kMySeat; }));
        EXPECT_EQ(Utf8(rules->state.header.lead.cards).substr(1), "17");
        EXPECT_TRUE(Active(rules->passButton));

        Click("ai_pass");
        ASSERT_TRUE(Pump([&] { return rules->state.header.phase == deal::kResult; }));
        ASSERT_TRUE(Pump([&] { return Sent(deal::kTableText) == deal::kPassSent; }));
        EXPECT_EQ(rules->roundScores->at(0), deal::kScores[0]);
        EXPECT_EQ(rules->roundScores->at(1), deal::kScores[1]);

        // The result shows on the second tick, the match ends three ticks later, and the close
        // countdown runs out into the next deal.
        Calls().view.clear();
        for (int32_t tick = 0; tick < 2 + 1 + 3 + AiCardGameRules::kCloseCountdown + 2; ++tick)
            rules->Tick();
        EXPECT_EQ(CallCount("ShowResultBanner(false, true, false)"), 1);  // the landlord, me, lost
        EXPECT_EQ(CallCount("StartCountdown()"), 1);
        EXPECT_TRUE(rules->matchOver);
        EXPECT_GE(CallCount("ContinueGame()"), 1);

        // The table view's own close operation (the rig only notes the call): the deal-end
        // display closes, the deal is reset, the table is asked for the next deal, which
        // starts with the bidding on my turn again.
        rules->readyPanel->SetActive(true);  // the deal end's ready panel, as the view shows it
        view->AiCardGameView::ContinueGame();
        EXPECT_FALSE(rules->matchOver);
        EXPECT_FALSE(rules->readyPanel->get_activeSelf());
        EXPECT_EQ(rules->state.header.phase, 0);
        ASSERT_TRUE(Pump([&] { return Sent(deal::kTableQuery) == 1; }));
        ASSERT_TRUE(Pump([&] { return rules->state.header.phase == deal::kBidding && rules->state.header.turnSeat == deal::kMySeat; }));
        EXPECT_TRUE(Active(rules->bidButtons->at(deal::kBid)));
        view->AiCardGameView::ContinueGame();  // a second close asks nothing more
        Click("ai_bid", "3");
        ASSERT_TRUE(Pump([&] { return Sent(deal::kTableText) == script.expected.size(); }));
        EXPECT_EQ(Sent(deal::kTableQuery), 1);

        const std::vector<std::string> off = loopback::CheckExpected(script, server->Frames());
        EXPECT_TRUE(off.empty()) << (off.empty() ? std::string() : off[0]);
        EXPECT_EQ(Sent(deal::kTableText), script.expected.size());
        for (const std::string& line : Calls().errors)
            EXPECT_EQ(line.find(game::aicard::texts::kPhaseErrorHead), std::string::npos) << line;
    }
}
