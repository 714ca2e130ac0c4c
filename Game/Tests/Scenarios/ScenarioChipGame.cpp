// The chip-betting table, one round of each variant in the headless player (one frame = 1/30 s
// on the virtual clock) against the loopback game server playing the kept table scripts
// (Game/Games/ChipGame/Tests/Fixtures/round-a.tablescript and round-b.tablescript, their
// generator Game/Games/ChipGame/Tests/Support/ChipRoundScripts.h):
//   - the tables are the client's own content: the scenes "10010" (variant A) and "10101"
//     (variant B), each loaded next to level 0 as the screen loader loads it; as it wakes the
//     view makes its rules and hands them the scene's objects; the scene's flights stand
//     still, so the run lands each started flight's card on its slot (the scene's motion);
//   - three players, the user at seat 1; the client asks for the table (base + 5007) to step
//     the round, and the server answers with the script's next record;
//   - variant A: the waiting table, the ante's chips, the deal to three seats, the user's turn
//     with its look, stake, compare and fold clicks on the scene's own buttons (each raised as
//     its button raises it, handed to the view by the game's event hub, sent as its record),
//     seat 2's stake, seat 2's comparison (its scene, the banner at 3, the table again at 0),
//     the settlement won by the user (its effect for 3 ticks), the shown hand and the waiting
//     table; two chats (one sent, the second within the cooldown; the scene has no chat
//     field, the run gives the view one) and a phrase after the cooldown;
//   - variant B, four-card order from the room's option text: four cards and the own bid's
//     panel, the bids and the banker's mark, staking with wait marks, the fifth card and the
//     open button, the opening with the hand types' effects and the cards on the scene's
//     grouped or plain places, the result lines with the banker's multiple; the own bid and
//     stake by the scene's buttons, sent as their records;
//   - every own record reaches the server as the bytes its layout gives (written here field by
//     field, little-endian), Base64 in a table text (base + 5004).
// The run fails on an error log line it does not expect; any wait fails past its frame budget.
// The animator's internal calls are stand-ins (not bound in the player yet).
#include <memory>
#include <string>
#include <vector>

#include "Game/Common/CardMesh.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/UiItem.h"
#include "Game/Games/ChipGame/ChipGameRules.h"
#include "Game/Games/ChipGame/ChipGameRulesB.h"
#include "Game/Games/ChipGame/ChipGameTexts.h"
#include "Game/Games/ChipGame/ChipGameView.h"
#include "Game/Games/ChipGame/ChipGameViewB.h"
#include "Game/Games/ChipGame/ChipTableParts.h"
#include "Game/Games/ChipGame/Tests/Support/ChipRoundScripts.h"
#include "Game/Lobby/PlatformBridge.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/MessageRouter.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomRules.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SocketClient.h"
#include "Game/Tests/Scenarios/GameScenarioSupport.h"
#include "Game/Tests/Scenarios/HallScene.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Scenes/SceneManager.h"
#include "Managed/UI/UICommon.h"
#include "Managed/UI/Widgets/Button.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Text.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"
#include "Tools/LoopbackGameServer/LoopbackGameServer.h"
#include "Tools/LoopbackGameServer/TableScript.h"

using quorax::Array;
using quorax::Ref;
using GameObjectRef = Ref<MorvaEngine::GameObject>;

namespace
{
    namespace round = chip_round_scripts;
    namespace texts = game::chipgame::texts;
    using game::CardMesh;
    using game::chipgame::ChipGameRules;
    using game::chipgame::ChipGameRulesB;
    using game::chipgame::ChipGameView;
    using game::chipgame::ChipGameViewB;
    using MeshRow = Ref<Array<Ref<CardMesh>>>;
    using Objects = Ref<Array<GameObjectRef>>;

    constexpr int32_t kChipTableState = 4;  // the router hands table texts over in this player state
    constexpr const char* kSceneA = "10010";  // hall entry 10 + 10000
    constexpr const char* kSceneB = "10101";  // hall entry 101 + 10000
    // The option text of the four-card order: mode 1, optionB2 0, optionB3 3 at 51-53.
    constexpr const char* kRuleDigits = "103000";

    // The error lines this run makes on purpose: no sprites, sound clips or card pictures of
    // the game's own names in the content; the landed session code logs the player's level
    // index and the connection's close at the end.
    constexpr const char* kChipExpectedErrors[] = { "TableViewBase: no seat group",
                                                    "Seat group: there are no seat views.",
                                                    "AssetLoader: no asset",
                                                    "GameSound: no sound clip",
                                                    "The player's level index is not valid: ",
                                                    "Closing the game connection; lost: False",
                                                    "GameRoot: disconnected, state " };

    DataFolderOptions ChipOptions()
    {
        DataFolderOptions options = game_scenario::TableFolder({
            { "", game::kGameImage, { "SessionController", "UiItem", "CardMesh", "MeshUVGrid", "ChipCardFlight", "ChipGameView", "ChipGameViewB", "ChipToken", "PlayerSeatView" } },
            { "MorvaEngine.UI", MorvaEngine::UI::kUiImage, { "Text", "Image", "Selectable", "InputField" } }
        });
        // The build makes the views, whose constructors ask for hashes.
        game_scenario::InstallAnimatorStandIns();
        // The client's content: the tables are its scenes, loaded by the run.
        options.contentFolder = DefaultContentFolder();
        options.contentFirstScene = false;
        return options;
    }

    // [SECTION] The table scene of either variant
    struct ChipGameScene
    {
        GameObjectRef root;
        Objects flights;

        // The scene's motion: every started flight lands its card on its slot.
        void LandFlights()
        {
            for (int32_t i = 0; flights.Get() != nullptr && i < flights->get_Length(); ++i)
            {
                Ref<game::chipgame::ChipCardFlight> f = flights->at(i)->GetComponent<game::chipgame::ChipCardFlight>();
                if (f.Get() == nullptr || !f->started)
                    continue;
                f->started = false;
                ChipGameRules::ShowCard(f->cardText, f->targetMesh);
                flights->at(i)->SetActive(false);
            }
        }
    };

    ChipGameScene& TheChipScene()
    {
        static ChipGameScene scene;  // static storage is a root for the collector
        return scene;
    }

    template<class F>
    bool UntilLanded(F done)
    {
        return game_scenario::Until([&] {
            TheChipScene().LandFlights();
            return done();
        });
    }

    // False for an object destroyed with its scene (a wait then fails instead of throwing).
    bool Shown(const GameObjectRef& go) { return MorvaEngine::Object::op_Implicit(go) && go->get_activeSelf(); }
    bool ShownPart(const Ref<MorvaEngine::Component>& c) { return MorvaEngine::Object::op_Implicit(c) && c->get_gameObject()->get_activeSelf(); }
    // A card on the place a scene object marks (both under the table's card root).
    bool SamePlace(const Ref<CardMesh>& card, const GameObjectRef& place)
    {
        const MorvaEngine::Vector3 a = card->get_transform()->get_localPosition(), b = place->get_transform()->get_localPosition();
        return a.x == b.x && a.y == b.y;
    }
    bool CardsShown(const MeshRow& row, int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
            if (!row->at(i)->get_gameObject()->get_activeSelf())
                return false;
        return true;
    }

    size_t Sent(const loopback::LoopbackGameServer& server, int32_t id)
    {
        size_t n = 0;
        for (const loopback::Frame& f : server.Frames())
            n += f.msgId == id ? 1 : 0;
        return n;
    }

    // The bodies of what the client sent of that id, in order.
    std::vector<std::string> Bodies(const loopback::LoopbackGameServer& server, int32_t id)
    {
        std::vector<std::string> out;
        for (const loopback::Frame& f : server.Frames())
            if (f.msgId == id)
                out.push_back(f.body);
        return out;
    }

    // The records the client sent in its table texts, decoded.
    std::vector<std::vector<uint8_t>> SentRecords(const loopback::LoopbackGameServer& server)
    {
        std::vector<std::vector<uint8_t>> out;
        for (const std::string& body : Bodies(server, round::kTableText))
        {
            Ref<Array<uint8_t>> bytes = System::Convert::FromBase64String(game_scenario::Text(body));
            out.emplace_back(bytes->data(), bytes->data() + bytes->get_Length());
        }
        return out;
    }

    // Little-endian int32 fields, one after another: a record as its layout writes it.
    std::vector<uint8_t> IntRecord(std::initializer_list<int32_t> values)
    {
        std::vector<uint8_t> out;
        for (int32_t v : values)
            for (int k = 0; k < 4; ++k)
                out.push_back((uint8_t)(((uint32_t)v >> (8 * k)) & 0xFF));
        return out;
    }

    // A click on an item of that action name with its first argument, handed to the view
    // directly (the scene has no chat items).
    Ref<game::UiItem> ClickItem(const char* name, const char* arg = nullptr)
    {
        Ref<game::UiItem> item = game_scenario::NamedObject(name, nullptr, true)->AddComponent<game::UiItem>();
        item->stateText = game_scenario::Text(game::TableViewBase::kStateText0);
        item->actionName = game_scenario::Text(name);
        if (arg != nullptr)
        {
            item->parameters = Array<Ref<System::String>>::New(1);
            item->parameters->at(0) = game_scenario::Text(arg);
        }
        return item;
    }

    // A click on the scene's item at that path below its buttons, as its button raises it (the
    // game's event hub hands it to the view); false when the scene has no such item.
    bool SceneClick(const std::string& path)
    {
        GameObjectRef go = TheChipScene().root.Get() != nullptr ? game_scenario::FindPath(scenario::Utf8(TheChipScene().root->get_name()) + "/Buttons/" + path) : GameObjectRef();
        Ref<game::UiItem> item = go.Get() != nullptr ? go->GetComponent<game::UiItem>() : Ref<game::UiItem>();
        if (item.Get() == nullptr)
        {
            scenario::Print("no clickable item", { path });
            return false;
        }
        item->OnChannel1(nullptr);
        return true;
    }

    // Three players, the user at seat 1 (Place 0) in the table state.
    void SeatPlayers()
    {
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        api->players = quorax::New<game::RequestApi::PlayerList>();
        for (int32_t i = 0; i < round::kSeats; ++i)
        {
            Ref<game::PlayerInfo> p = quorax::New<game::PlayerInfo>();
            p->Place = i;
            p->UserId = 300 + i;
            p->State = kChipTableState;
            p->Experience = 1;
            p->Nickname = game_scenario::Text("player" + std::to_string(i + 1));
            api->players->Add(p);
        }
        api->myPlayer = api->players->get_Item(0);
        api->roomMode = 0;
    }

    struct Session
    {
        loopback::TableScript script;
        std::unique_ptr<loopback::LoopbackGameServer> server;
    };

    bool StartServer(Session& s, const char* file)
    {
        std::string error;
        if (!loopback::ReadTableScriptFile(std::string(CHIPGAME_FIXTURE_DIR) + "/" + file, &s.script, &error))
        {
            scenario::Print("table script", { error });
            return false;
        }
        loopback::ServerOptions options;
        options.maxSeconds = 120;
        s.server = std::make_unique<loopback::LoopbackGameServer>(options);
        s.server->AddScripts(loopback::TableEntryScripts(round::kGameId, "s-chip"));
        s.server->AddScripts(s.script.scripts);
        if (!s.server->Start())
            return false;
        game_scenario::UseLoopbackGameServer(s.server->Port(), round::kGameId);
        return true;
    }

    // Loads the content's table scene next to level 0, as the screen loader loads it, and
    // gives it a frame to start; its view (null past the frame budget).
    template<class View>
    Ref<View> LoadTable(const char* sceneName)
    {
        MorvaEngine::SceneManagement::SceneManager::LoadSceneAsync(game_scenario::Text(sceneName), MorvaEngine::SceneManagement::LoadSceneMode::Additive);
        GameObjectRef root;
        CHECK(game_scenario::Until([&] {
            root = game_scenario::FindPath(sceneName);
            return root.Get() != nullptr;
        }));
        if (root.Get() == nullptr)
            return nullptr;
        scenario::Frame(game_scenario::kFrame);
        Ref<View> view = root->GetComponent<View>();
        CHECK(view.Get() != nullptr);
        ChipGameScene& scene = TheChipScene();
        scene.root = root;
        scene.flights = view.Get() != nullptr ? view->flyingCards : Objects();
        return view;
    }

    Ref<game::SocketClient> Connect()
    {
        Ref<game::SocketClient> client = game::SocketClient::get_Instance();
        client->BinaryFrames = true;
        game::MessageRouter::Install();
        client->Connect();
        CHECK(client->get_IsConnected());
        return client;
    }

    void AskTable() { game::RequestApi::get_Instance()->SendTableQuery(); }

    // [SECTION] Variant A
    void PlayRoundA()
    {
        Session s;
        CHECK(StartServer(s, round::kFileA));
        Ref<ChipGameView> view = LoadTable<ChipGameView>(kSceneA);
        Ref<ChipGameRules> rules = ChipGameRules::get_Instance();
        CHECK(rules.Get() != nullptr && view.Get() != nullptr);
        if (rules.Get() == nullptr || view.Get() == nullptr)
            return;
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        CHECK(api->tableView.Get() == static_cast<game::TableViewBase*>(view.Get()));
        Ref<game::SocketClient> client = Connect();
        game_scenario::Frames(0.5f);

        // The waiting table, then the ante: one chip of 2 flies from each of the three seats.
        AskTable();
        CHECK(game_scenario::Until([&] { return Sent(*s.server, round::kTableQuery) == 1; }));
        game_scenario::Frames(0.5f);
        CHECK(rules->table.state.phase == ChipGameRules::kPhaseWaiting);
        CHECK(!Shown(rules->roundOverPanel));
        AskTable();
        CHECK(game_scenario::Until([&] { return rules->table.state.phase == ChipGameRules::kPhaseAnte; }));
        CHECK(rules->chipCount == round::kSeats);

        // The deal: five cards to each of the three seats, none to the empty ones.
        AskTable();
        CHECK(UntilLanded([&] { return CardsShown(rules->cardsAtPos1, 5) && CardsShown(rules->cardsAtPos2, 5) && CardsShown(rules->cardsAtPos3, 5); }));
        CHECK(!rules->cardsAtPos4->at(0)->get_gameObject()->get_activeSelf());
        CHECK(!rules->cardsAtPos5->at(0)->get_gameObject()->get_activeSelf());

        // The user's turn, and its clicks: each goes to the server as its record.
        AskTable();
        CHECK(game_scenario::Until([&] { return rules->table.state.phase == ChipGameRules::kPhaseStaking; }));
        CHECK(rules->table.state.round == 1 && rules->table.state.turnSeat == round::kMySeat);
        CHECK(!Shown(rules->lookedMarks->at(1)) && !Shown(rules->foldedMarks->at(2)));
        CHECK(ShownPart(rules->lookButton.Get() != nullptr ? rules->lookButton->get_transform() : nullptr) &&
              ShownPart(rules->foldButton.Get() != nullptr ? rules->foldButton->get_transform() : nullptr));
        CHECK(SceneClick(texts::kClickNames[3]));                                  // look
        CHECK(SceneClick(std::string("Stakes/") + texts::kClickNames[7] + "#2"));  // stake 2
        CHECK(SceneClick(texts::kClickNames[4]));                                  // compare
        CHECK(SceneClick(texts::kClickNames[5]));                                  // fold
        CHECK(game_scenario::Until([&] { return Sent(*s.server, round::kTableText) == 4; }));
        {
            constexpr int32_t me = round::kMySeat, step = 0, none = 0, choosing = 1;
            const std::vector<std::vector<uint8_t>> own = {
                IntRecord({ me }),                                                  // look: seat
                IntRecord({ me, 2, none, none, step, me }),                         // stake: seat, amount, total, round, step, next
                IntRecord({ me, none, none, none, step, choosing, none, me, none }),  // compare: choosing a target
                IntRecord({ me, me }),                                              // fold: seat, next
            };
            CHECK(SentRecords(*s.server) == own);
        }

        // Two chats: the second falls in the cooldown; a phrase after it. The scene has no chat
        // field: the run gives the view one.
        view->chatInput = game_scenario::NamedObject("ChatInput", nullptr, true);
        view->chatInput->AddComponent<MorvaEngine::UI::InputField>();
        Ref<MorvaEngine::UI::InputField> field = view->chatInput->GetComponent<MorvaEngine::UI::InputField>();
        field->set_text(game_scenario::Text("hello"));
        view->OnClick(ClickItem(texts::kClickNames[8]), nullptr);
        field->set_text(game_scenario::Text("again"));
        view->OnClick(ClickItem(texts::kClickNames[8]), nullptr);
        CHECK(game_scenario::Until([&] { return Sent(*s.server, round::kChat) == 1; }));
        game_scenario::Frames(16.0f);
        CHECK(Sent(*s.server, round::kChat) == 1);
        Ref<game::UiItem> phrase = ClickItem(texts::kClickNames[15]);
        phrase->stateText = game_scenario::Text("1");
        view->OnClick(phrase, nullptr);
        CHECK(game_scenario::Until([&] { return Sent(*s.server, round::kChat) == 2; }));
        const std::vector<std::string> chats = Bodies(*s.server, round::kChat);
        // Kind 0 (a zero member is not written) with the own name, then the phrase of kind 2.
        CHECK(chats.size() == 2u && chats[0] == R"({"Ref1":"player1: hello\n"})" && chats[1] == R"({"Int1":2,"Ref1":"1_1_player1"})");
        if (chats.size() != 2u || chats[0].find("Int1") != std::string::npos)
            scenario::Print("chats", chats);

        // Seat 2's stake of 4: one more chip, its total.
        AskTable();
        CHECK(game_scenario::Until([&] { return rules->chipCount == round::kSeats + 1; }));
        CHECK(rules->table.seats->at(1).total == round::kAnte + round::kPeerStake);

        // Seat 2's comparison with seat 3: the scene, the banner at 3, the table again at 0.
        AskTable();
        CHECK(game_scenario::Until([&] { return Shown(rules->compareScene); }));
        CHECK(rules->table.seats->at(1).compareResult == ChipGameRules::kCompareLost);
        CHECK(rules->chipCount == round::kSeats + 2);  // seat 2's comparison stake flies too
        CHECK(game_scenario::Until([&] { return Shown(rules->compareBanners->at(0)); }));
        CHECK(game_scenario::Until([&] { return !Shown(rules->compareScene); }));

        // The settlement, won by the user: its effect for three ticks.
        AskTable();
        CHECK(game_scenario::Until([&] { return rules->table.state.phase == ChipGameRules::kPhaseSettlement; }));
        CHECK(Shown(rules->settleEffect));
        CHECK(Shown(rules->seatSettleMarks->at(0)) && Shown(rules->seatSettleMarks->at(2)));
        CHECK(game_scenario::Until([&] { return !Shown(rules->settleEffect); }));

        // The shown hand, then the waiting table.
        AskTable();
        CHECK(game_scenario::Until([&] { return Shown(rules->showcasePanel); }));
        AskTable();
        CHECK(game_scenario::Until([&] { return rules->table.state.phase == ChipGameRules::kPhaseWaiting && rules->chipCount == 0; }));
        CHECK(!rules->cardsAtPos1->at(0)->get_gameObject()->get_activeSelf());

        CHECK(Sent(*s.server, round::kTableText) == 4);  // the own actions, nothing more
        MorvaEngine::Object::Destroy(TheChipScene().root);
        scenario::Frame(game_scenario::kFrame);
        CHECK(api->tableView.Get() == nullptr);
        TheChipScene() = ChipGameScene();
        client->Close(false);
        s.server->Stop();
        scenario::Frame(game_scenario::kFrame);
    }

    // [SECTION] Variant B
    void PlayRoundB()
    {
        Session s;
        CHECK(StartServer(s, round::kFileB));
        SeatPlayers();  // the first table's end left the user's record
        // A seated room whose option text chooses the four-card order.
        Ref<game::SessionController> session = game::SessionController::Instance;
        session->IsSeated = true;
        Ref<game::RoomInfo> room = quorax::New<game::RoomInfo>();
        room->Rules = quorax::New<game::RoomRule>();
        room->Rules->OptionText = game_scenario::Text(std::string(51, '0') + kRuleDigits);
        game::RoomSession::get_Instance()->CurrentRoom = room;

        Ref<ChipGameViewB> view = LoadTable<ChipGameViewB>(kSceneB);
        Ref<ChipGameRulesB> rules = ChipGameRulesB::get_Current();
        CHECK(rules.Get() != nullptr && view.Get() != nullptr);
        if (rules.Get() == nullptr || view.Get() == nullptr)
            return;
        CHECK(rules->optionB3 == ChipGameRulesB::kFourCardOrder);
        Ref<game::SocketClient> client = Connect();
        game_scenario::Frames(0.5f);

        AskTable();
        CHECK(game_scenario::Until([&] { return Sent(*s.server, round::kTableQuery) == 1; }));
        game_scenario::Frames(0.5f);
        CHECK(rules->table.state.phase == ChipGameRulesB::kPhaseWaiting);

        // Four cards to each seat, the own cards face up; then the own bid is asked for.
        AskTable();
        CHECK(UntilLanded([&] { return CardsShown(rules->cardsAtPos1, 4) && CardsShown(rules->cardsAtPos3, 4); }));
        CHECK(!rules->cardsAtPos1->at(4)->get_gameObject()->get_activeSelf());
        CHECK(game_scenario::Until([&] { return Shown(rules->bidPanelB3); }));
        CHECK(rules->bidPending == 1);
        CHECK(SceneClick(std::string("BidPanelB3/") + texts::kClickNamesB[1] + "#2"));  // the own bid

        // The bids, then seat 2 the banker with its bid label.
        AskTable();
        CHECK(game_scenario::Until([&] { return rules->table.state.phase == ChipGameRulesB::kFourBidding; }));
        CHECK(rules->bidPending == 0);  // the table has the own bid
        CHECK(!Shown(rules->seatWaitMarks->at(0)) && Shown(rules->seatWaitMarks->at(2)));
        CHECK(Shown(rules->timerObject));
        AskTable();
        CHECK(game_scenario::Until([&] { return rules->table.state.phase == ChipGameRulesB::kFourBanker; }));
        CHECK(Shown(rules->bankerMarks->at(1)) && ShownPart(rules->bidLabels->at(1)));
        CHECK(!Shown(rules->timerObject));

        // Staking: the own panel, seat 3 still waited for; the own stake goes to the server.
        AskTable();
        CHECK(game_scenario::Until([&] { return rules->table.state.phase == ChipGameRulesB::kFourStaking; }));
        CHECK(Shown(rules->stakePanel));
        CHECK(!Shown(rules->seatWaitMarks->at(0)) && !Shown(rules->seatWaitMarks->at(1)) && Shown(rules->seatWaitMarks->at(2)));
        CHECK(SceneClick(std::string("StakePanel/") + texts::kClickNamesB[4] + "#2"));
        CHECK(rules->stakeRecord.amount == rules->chipThresholds->at(1));
        AskTable();
        CHECK(game_scenario::Until([&] { return rules->table.state.phase == ChipGameRulesB::kFourStakingOver; }));
        CHECK(!Shown(rules->stakePanel) && !Shown(rules->seatWaitMarks->at(2)));

        // The fifth card, then the open button.
        AskTable();
        CHECK(UntilLanded([&] { return CardsShown(rules->cardsAtPos1, 5) && CardsShown(rules->cardsAtPos3, 5); }));
        CHECK(game_scenario::Until([&] { return ShownPart(rules->showButton); }));

        // The opening: the own hand (type 7) grouped with its effect; all hands shown.
        AskTable();
        CHECK(game_scenario::Until([&] { return rules->table.state.phase == ChipGameRulesB::kFourOpening; }));
        CHECK(!ShownPart(rules->showButton));
        CHECK(rules->seatResultShown->at(0) == 1);
        CHECK(SamePlace(rules->cardsAtPos1->at(0), rules->groupedSlots1->at(0)));
        CHECK(view->seatEffects.Get() != nullptr && Shown(view->seatEffects->at(0)));
        AskTable();
        CHECK(game_scenario::Until([&] { return rules->table.state.phase == ChipGameRulesB::kFourRevealed; }));
        CHECK(SamePlace(rules->cardsAtPos2->at(0), rules->plainSlots2->at(0)));  // type 0: plain
        CHECK(SamePlace(rules->cardsAtPos3->at(4), rules->groupedSlots3->at(4)));
        CHECK(!SamePlace(rules->cardsAtPos3->at(4), rules->plainSlots3->at(4)));
        CHECK(!Shown(rules->seatWaitMarks->at(2)));

        // The settlement's result lines with the banker's multiple.
        AskTable();
        CHECK(game_scenario::Until([&] { return rules->roundOver; }));
        CHECK(Shown(rules->roundOverPanel));
        CHECK(Shown(rules->seatResultMarks->at(0)) && !Shown(rules->seatResultMarks->at(1)) && Shown(rules->seatResultMarks->at(2)));
        const std::string line = std::string(texts::kResultStakeText) + std::to_string(round::kMyStake) + texts::kResultMultipleText +
                                 std::to_string(round::kBankerBid) + texts::kResultTypeText + game::NamedRulesBase::kFixedNames[round::kHandTypesB[0]];
        CHECK(scenario::Utf8(rules->seatTexts->at(0)) == line);
        CHECK(scenario::Utf8(view->resultTexts->at(0)->get_text()) == line);

        // The own bid {seat, bid, 8 zero bytes} and stake {seat, level 2's amount, 1}, byte for byte.
        CHECK(SentRecords(*s.server) == std::vector<std::vector<uint8_t>>({ IntRecord({ round::kMySeat, round::kMyBid, 0, 0 }), IntRecord({ round::kMySeat, 2, 1 }) }));
        MorvaEngine::Object::Destroy(TheChipScene().root);
        scenario::Frame(game_scenario::kFrame);
        TheChipScene() = ChipGameScene();
        client->Close(false);
        s.server->Stop();
        scenario::Frame(game_scenario::kFrame);
        game::RoomSession::get_Instance()->CurrentRoom = nullptr;
    }

    void PlayChipGame(const std::string& bundle, int argc, char** argv)
    {
        game_scenario::InstallAnimatorStandIns();
        scenario::StartPlayer(bundle, argc, argv);
        game_scenario::CaptureErrorLines();
        scenario::Frame(game_scenario::kFrame);
        CHECK(game::GameRoot::get_Instance().Get() != nullptr);
        game::PlatformBridge::get_Instance()->locationStamp = System::DateTime::get_UtcNow();
        SeatPlayers();
        GameObjectRef services = game_scenario::NamedObject("Services", nullptr);
        game::SessionController::Instance = services->AddComponent<game::SessionController>();

        try
        {
            PlayRoundA();
            PlayRoundB();
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            CHECK(w.Exception().Get() == nullptr);
            scenario::Print("exception", { scenario::Utf8(w.Exception()->ToString()) });
        }

        const std::vector<std::string> unexpected = game_scenario::Unexpected(kChipExpectedErrors);
        CHECK(unexpected.empty());
        if (!unexpected.empty())
            scenario::Print("unexpected error lines", unexpected);
        game::SessionController::Instance = nullptr;
    }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv, { "morva_chip_game", &ChipOptions, &PlayChipGame, "chip game scenario passed" });
}
