// Card game 2's table against the loopback game server: a whole hand played by the server from
// the kept table script (Tests/Fixtures/hand.tablescript, written by
// Tests/Support/CardGame2HandScript.h; MORVA_WRITE_FIXTURES=1 writes it again). Its records reach
// the rules through the router and the view; the driver plays by picks and clicks (a lead, a
// beat, a pass, a call, auto-play on and off, two chats and a phrase); every 5004 the client
// sends is the script's record byte for byte, and the chat and phrase arrive as table requests.
#include "Game/Games/CardGame2/Tests/Support/CardGame2Scene.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "Game/Common/GameRoot.h"
#include "Game/Games/CardGame2/Tests/Support/CardGame2HandScript.h"
#include "Game/Session/MessageRouter.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Game/Session/SocketClient.h"
#include "Game/Session/Tests/Support/LoopbackConnection.h"
#include "Game/Session/Tests/Support/LoopbackPump.h"
#include "Game/Session/SeatViewGroup.h"
#include "Game/Session/SeatView.h"
#include "Managed/UI/Widgets/Button.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Tools/LoopbackGameServer/LoopbackGameServer.h"
#include "Tools/LoopbackGameServer/TableScript.h"

namespace card_game2_loopback_tests
{
using namespace card_game2_scene;
namespace hand = card_game2_hand_script;
namespace texts = game::cardgame2::texts;

namespace
{
    constexpr int32_t kTableState = 4;  // the router hands table texts over in this player state
    constexpr int32_t kTableText = hand::kTableText, kTableRequest = hand::kGameId * 10000 + 5030;

    std::vector<uint8_t> Decoded(const std::string& base64)
    {
        Ref<Array<uint8_t>> bytes = System::Convert::FromBase64String(Str(base64.c_str()));
        return std::vector<uint8_t>(bytes->data(), bytes->data() + bytes->get_Length());
    }

    class CardGame2LoopbackTest : public CardGame2Scene
    {
    protected:
        void SetUp() override
        {
            CardGame2Scene::SetUp();
            // The real send path: the game's rules object, not the keeping one.
            CardGame2Rules::SetCurrent(nullptr);
            game::GameBase::registrationCount = 0;
            game::GameBase::current = nullptr;
            real = New<CardGame2Rules>();
            real->ResetRecords();
            CardGame2Rules::SetCurrent(real);
            if (!MorvaEngine::Object::op_Implicit(game::GameRoot::get_Instance()))  // none, or one an earlier test destroyed
                AddScript<game::GameRoot>("Root")->Awake();
            root = game::GameRoot::get_Instance();
            connection = std::make_unique<game_test::LoopbackConnection>(root);
            api->sessionText = nullptr;
            api->gameId = hand::kGameId;
            ASSERT_TRUE(loopback::ReadTableScriptFile(FixturePath(), &script, &error)) << error;
        }
        void TearDown() override
        {
            connection.reset();
            root = nullptr;
            api->sessionText = nullptr;
            api->gameId = 0;
            real = nullptr;
            CardGame2Scene::TearDown();
        }
        bool Connect()
        {
            std::vector<loopback::Script> scripts = loopback::TableEntryScripts(0, "s-2");
            scripts.insert(scripts.end(), script.scripts.begin(), script.scripts.end());
            return connection->Connect(scripts);
        }
        std::vector<loopback::Frame> FramesOf(int32_t msgId, size_t count) { return connection->FramesOf(msgId, count, 3000); }
        template<class F>
        bool Pump(F done)
        {
            return game_test::PumpUntil(root, connection->client, 5000, done);
        }
        Ref<game::UiItem> Item(const char* action, const char* state = game::TableViewBase::kStateText0)
        {
            Ref<game::UiItem> item = AddScript<game::UiItem>("Item");
            item->actionName = Str(action);
            item->stateText = Str(state);
            return item;
        }
        void Click(const Ref<game::UiItem>& item) { view->OnClick(item, nullptr); }
        Ref<HandCard> MyCard(int32_t code)
        {
            for (int32_t i = 0; i < real->myHandCards->get_Length(); ++i)
                if (real->myHandCards->at(i)->cardId == code)
                    return real->myHandCards->at(i);
            return nullptr;
        }
        // The table scene as the view's start finds it, the view as the table view.
        void StartTable()
        {
            view->SetUp();
            view->BindRules();
            AddSeatViews();
            real->openHandMarks = Array<ObjectRef>::New(4);
            for (int32_t i = 0; i < 4; ++i)
                real->openHandMarks->at(i) = Hidden("OpenMark");
            real->playButton = Shown("Play");
            real->passButton = Shown("Pass");
            view->playButton = AddScript<MorvaEngine::UI::Button>("PlayButton");
            view->resultObjectA = Hidden("ResultA");
            view->resultObjectB = Hidden("ResultB");
            view->chatInput = Engine().CreateGameObject("ChatInput");
            field = AddScriptTo<MorvaEngine::UI::InputField>(view->chatInput);
            view->chatPanel = Hidden("ChatPanel");
            view->InitPanels();
        }

        static std::string FixturePath() { return std::string(CARDGAME2_FIXTURE_DIR) + "/" + hand::kFile; }

        Ref<game::GameRoot> root;
        std::unique_ptr<game_test::LoopbackConnection> connection;
        loopback::TableScript script;
        std::string error;
        Ref<MorvaEngine::UI::InputField> field;
        static inline Ref<CardGame2Rules> real;
    };

    TEST_F(CardGame2LoopbackTest, TheKeptHandScriptIsTheGenerators)
    {
        const std::string generated = hand::ScriptText();
        ASSERT_FALSE(generated.empty());
        if (const char* write = std::getenv("MORVA_WRITE_FIXTURES"); write != nullptr && std::string(write) == "1")
            std::ofstream(FixturePath(), std::ios::binary) << generated;
        std::ifstream in(FixturePath(), std::ios::binary);
        std::stringstream kept;
        kept << in.rdbuf();
        EXPECT_EQ(kept.str(), generated) << hand::kFile << " is out of date";
        EXPECT_EQ(script.scripts.size(), 5u);
        EXPECT_EQ(script.expected.size(), 6u);
    }

    // The deal and the lead a server sends with the seat list arrive before the scene loads: they
    // wait in the request queue and the table's start hands them over in order.
    TEST_F(CardGame2LoopbackTest, ADealQueuedBeforeTheSceneIsHandedToTheTableAtItsStart)
    {
        api->myPlayer = api->players->get_Item(hand::kMySeat - 1);
        api->myPlayer->State = kTableState;
        for (const hand::CardGame2FullStateRecord& record : { hand::Deal(), hand::MyLead() })
            api->pendingMessages->Add(New<game::ReceivedMessage>(nullptr, Str(hand::Wire(record).c_str())));
        StartTable();
        EXPECT_EQ(api->pendingMessages->get_Count(), 0);
        EXPECT_EQ(real->state.phase, CardGame2Rules::kPlayPhase);
        EXPECT_EQ(real->state.turnSeat, hand::kMySeat);
        EXPECT_EQ(real->state.cardsLeft->at(0), hand::kHand);
        EXPECT_NE(MyCard(1).Get(), nullptr);
    }

    TEST_F(CardGame2LoopbackTest, AWholeHandPlayedAgainstTheServersTableScript)
    {
        api->myPlayer = api->players->get_Item(hand::kMySeat - 1);
        api->myPlayer->State = kTableState;
        api->myPlayer->Nickname = Str("ann");
        api->myPlayer->Attr5 = 3;
        game::MessageRouter::Install();
        StartTable();
        ASSERT_EQ(api->tableView.Get(), static_cast<game::TableViewBase*>(view.Get()));
        ASSERT_TRUE(Connect());

        // The deal, then my lead.
        ASSERT_TRUE(Pump([&] { return real->state.phase == CardGame2Rules::kPlayPhase && real->state.turnSeat == hand::kMySeat; }));
        EXPECT_EQ(real->state.cardsLeft->at(0), hand::kHand);
        ASSERT_NE(MyCard(1).Get(), nullptr);

        // My 9s lead; seat 2's 10s come back.
        view->PickMyCard(MyCard(1));
        EXPECT_EQ(MyCard(2)->selected, 1);
        EXPECT_TRUE(view->playButton->get_interactable());
        Click(Item(texts::kClickNames[23]));
        EXPECT_EQ(real->playCounter, 1);
        Click(Item(texts::kClickNames[23]));  // sent once: nothing more until the answer
        ASSERT_TRUE(Pump([&] { return real->state.lastPlay.seat == 2; }));
        EXPECT_EQ(real->playCounter, 0);

        // My queens beat them; seat 3's aces come back, and I pass.
        view->PickMyCard(MyCard(3));
        Click(Item(texts::kClickNames[23]));
        ASSERT_TRUE(Pump([&] { return real->state.lastPlay.seat == 3; }));
        Click(Item(texts::kClickNames[25]));
        ASSERT_TRUE(Pump([&] { return real->state.turnSeat == 2; }));

        // A call, chat twice (the second refused), a phrase, auto-play on and off.
        Ref<game::UiItem> call = Item(texts::kClickNames[28]);
        call->parameters = Array<Ref<System::String>>::New(1);
        call->parameters->at(0) = Str("6");
        Click(call);
        field->set_text(Str("good_game"));
        Click(Item(texts::kClickNames[4]));
        field->set_text(Str("again"));
        Click(Item(texts::kClickNames[4]));
        real->viewCooldown = 0;
        Click(Item(texts::kClickNames[11], "2"));
        Click(Item(texts::kClickNames[18]));
        Click(Item(texts::kClickNames[19]));

        // The round's end: my side won.
        s_Lines.clear();
        ASSERT_TRUE(Pump([&] { return real->state.phase == CardGame2Rules::kResultPhase; }));
        EXPECT_FALSE(Clips().empty());
        if (!Clips().empty())
            EXPECT_EQ(Clips().back(), texts::kWonClip);
        EXPECT_TRUE(view->resultObjectB->get_activeSelf());
        EXPECT_FALSE(view->resultObjectA->get_activeSelf());
        // The countdown on the tick starts the next round on its 15th.
        EXPECT_TRUE(real->countdownRunning);
        for (int32_t tick = 1; tick <= 14; ++tick)
            real->Tick();
        EXPECT_EQ(real->state.phase, CardGame2Rules::kResultPhase);
        real->Tick();
        EXPECT_EQ(real->state.phase, 0);

        // The client's records, byte for byte, and the two table requests.
        ASSERT_EQ(FramesOf(kTableRequest, 2).size(), 2u);
        const std::vector<loopback::Frame> sent = FramesOf(kTableText, script.expected.size());
        for (const std::string& line : loopback::CheckExpected(script, connection->server->Frames()))
            ADD_FAILURE() << line;
        EXPECT_EQ(sent.size(), script.expected.size());
        for (size_t i = 0; i < sent.size() && i < script.expected.size(); ++i)
            if (sent[i].body != script.expected[i].body)
            {
                const std::vector<uint8_t> got = Decoded(sent[i].body), want = Decoded(script.expected[i].body);
                for (size_t b = 0; b < got.size() && b < want.size(); ++b)
                    if (got[b] != want[b])
                        ADD_FAILURE() << "5004 #" << i + 1 << " byte " << b << ": " << (int)got[b] << " expected " << (int)want[b];
            }
        std::vector<std::string> requests;
        for (const loopback::Frame& f : FramesOf(kTableRequest, 2))
            if (Ref<game::ReqG5030> r = game::PackUtil::FromJson<game::ReqG5030>(Str(f.body.c_str())); r.Get() != nullptr)
                requests.push_back(std::to_string(r->Int1) + " " + Utf8(As<System::String>(r->Ref1)));
        EXPECT_EQ(requests, (std::vector<std::string>{ std::string("0 ann_goodgame") + texts::kChatClosing, "2 3_2_ann" }));

        view->TearDown();
        EXPECT_EQ(api->tableView.Get(), nullptr);
    }
}
}
