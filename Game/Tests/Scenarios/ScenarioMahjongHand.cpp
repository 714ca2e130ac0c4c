// The 136-tile table, one hand in the headless player (one frame = 1/30 s on the virtual clock)
// against the loopback game server playing the kept table script
// (Game/Games/MahjongVariants/Tests/Fixtures/hand.tablescript, its generator
// Game/Games/MahjongVariants/Tests/Support/MahjongHandScript.h):
//   - the table is the client's own content: variant B's scene "10042" (the hall's entry 42 +
//     10000; its table, view controller and tally view, seat plates, action panel, hub and
//     board) is loaded next to level 0: Awake registers the variant's game object, Start
//     installs its record handler;
//   - the client connects; with no table view and no card-table game the router hands every
//     table text to the variant's game object, which passes the record to the table;
//   - the configuration, the deal and seat 3's discard offer the sequence: claimed through the
//     scene's action panel button and confirmed in its box; seat 2's discard offers the win:
//     claimed; the result comes back and the scene's result panel shows its row;
//   - the tallies on the scene's tally view: a stored block's card and piece reveal, the own
//     seat's total counting up to its target; the kind sweep in its notice mode revealing the
//     heavy kind (card, overlay, board markers) and ending with its found notice;
//   - the continue countdown ends and tells the table to continue once;
//   - every 5004 the client sends is the script's expected command byte for byte.
// The run fails on an error log line it does not expect; any wait fails past its frame budget.
#include <string>
#include <vector>

#include "Game/Common/AppMain.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/MessageBoxArgs.h"
#include "Game/Common/SmallHelpers.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/ResumeState.h"
#include "Game/Games/Common/Mahjong/TileBoard.h"
#include "Game/Games/Common/Mahjong/SeatPlayer.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Games/Common/Mahjong/TableController.h"
#include "Game/Games/Common/Mahjong/TableHelpers.h"
#include "Game/Games/Common/Mahjong/TableUiHub.h"
#include "Game/Common/ItemBinders.h"
#include "Game/Games/Common/Mahjong/ActionPanel.h"
#include "Game/Games/Common/Mahjong/CentreBoard.h"
#include "Game/Games/Common/Mahjong/PieceReveal.h"
#include "Game/Games/Common/Mahjong/ResultArea.h"
#include "Game/Games/Common/Mahjong/ResultPanel.h"
#include "Game/Games/Common/Mahjong/TileTally.h"
#include "Game/Games/MahjongVariants/Tests/Support/MahjongHandScript.h"
#include "Game/Games/MahjongVariants/VariantTables.h"
#include "Game/Games/Common/Mahjong/MahjongGame.h"
#include "Game/Lobby/PlatformBridge.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Common/TextLabel.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Requests/TableSettings.h"
#include "Game/Games/Common/Mahjong/TileSeatBoard.h"
#include "Game/Session/MessageRouter.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SocketClient.h"
#include "Game/Tests/Scenarios/GameScenarioSupport.h"
#include "Game/Tests/Scenarios/HallScene.h"
#include "Game/Common/MahjongRoundState.h"
#include "Game/Common/PanelRegistry.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Scenes/SceneManager.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"
#include "Tools/LoopbackGameServer/LoopbackGameServer.h"
#include "Tools/LoopbackGameServer/TableScript.h"

using quorax::Array;
using quorax::Ref;
using GameObjectRef = Ref<MorvaEngine::GameObject>;
using scenario::Utf8;

// The panel host of the run: a panel's scene load is left pending (the data folder has no
// panel scenes), so an opened box stays open with its payload.
class ScenarioMahjongPanelHost : public game::PanelRegistry
{
    QUORAX_CLASS(ScenarioMahjongPanelHost, "", "ScenarioMahjongPanelHost", game::PanelRegistry)

public:
    ScenarioMahjongPanelHost() {}
    void LoadPanel(StringRef, Ref<game::LoadResult>, int32_t) override {}
};
QUORAX_REGISTER(ScenarioMahjongPanelHost, "ScenarioScripts.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    namespace hand = mahjong_hand_script;
    using game::ActionPanel;
    using game_scenario::NamedObject;

    constexpr int32_t kMahjongTableState = 4;  // the router hands table texts over in this player state
    constexpr int32_t kMahjongSeats = 4;
    constexpr const char* kMahjongScene = "10042";  // hall entry 42 + 10000: variant B's table
    constexpr int32_t kMahjongStoredTotal = 30;  // rolled by 2 a step

    // The error lines this run makes on purpose: the seat plates' avatar cache logs its making
    // as an error; the landed session code logs the connection's close at the end as errors.
    constexpr const char* kMahjongExpectedErrors[] = { "AvatarCache: created", "Closing the game connection; lost: False", "GameRoot: disconnected, state " };

    // The scene's canvas scalers ask the screen's size; the headless player binds no screen, so
    // its layout size stands in.
    constexpr int32_t kMahjongScreenWidth = 1280;
    constexpr int32_t kMahjongScreenHeight = 720;
    void InstallScreenStandIns()
    {
        QuoraxAddInternalCall("MorvaEngine.Screen::get_width()", reinterpret_cast<const void*>(+[]() -> int32_t { return kMahjongScreenWidth; }));
        QuoraxAddInternalCall("MorvaEngine.Screen::get_height()", reinterpret_cast<const void*>(+[]() -> int32_t { return kMahjongScreenHeight; }));
    }

    DataFolderOptions MahjongOptions()
    {
        DataFolderOptions options;
        options.m_Scripts.push_back(DataFolderScript{ "GameRoot", "", game::kGameImage, 0 });
        for (const char* name : { "SessionController", "AppMain", "UiItem", "ScreenBase", "ControllerBase", "TableController", "MahjongTable",
                                  "VariantTableB", "TableUiHub", "ActionPanel", "SeatInfoList", "SeatInfoView", "NumberRow", "TableScene",
                                  "TileBoard", "PieceGroup", "PieceView", "PieceMover", "VariantViewController", "TallyView",
                                  "ResultArea", "ResultCard", "PieceReveal", "PieceRevealSeat", "SeatMarkerBoard", "CentreBoard",
                                  "TextLabel", "TextLabelSprites" })
            options.m_Scripts.push_back(DataFolderScript{ name, "", game::kGameImage, 0 });
        options.m_Scripts.push_back(DataFolderScript{ "ResultPanel", "Mahjong136", game::kGameImage, 0 });
        options.m_Scripts.push_back(DataFolderScript{ "Text", "MorvaEngine.UI", MorvaEngine::UI::kUiImage, 0 });
        options.m_ScriptComponents.push_back(scenario::ScriptComponent("Root", 0));
        // The client's content: the table is its scene "10042", loaded by the run.
        options.contentFolder = DefaultContentFolder();
        options.contentFirstScene = false;
        return options;
    }

    // [SECTION] The table scene
    GameObjectRef MahjongObject(const std::string& path) { return game_scenario::FindPath(std::string(kMahjongScene) + "/" + path); }

    template<class T>
    Ref<T> MahjongPart(const std::string& path)
    {
        GameObjectRef go = MahjongObject(path);
        return go.Get() != nullptr ? go->GetComponent<T>() : Ref<T>();
    }

    struct MahjongScene
    {
        GameObjectRef root;
        GameObjectRef services;  // the launch slots' holder, never woken
        Ref<game::AppMain> app;
        Ref<game::VariantTableB> table;
        Ref<ActionPanel> panel;
        Ref<game::TableScene> scene;
        Ref<game::TileBoard> board;
        Ref<game::TallyView> tally;
        Ref<game::mahjong136::ResultPanel> result;

        bool Whole() const
        {
            return table.Get() != nullptr && panel.Get() != nullptr && scene.Get() != nullptr && board.Get() != nullptr && tally.Get() != nullptr &&
                   result.Get() != nullptr;
        }

        // The content's table scene, loaded next to level 0 as the screen loader loads it: it
        // wakes in the load (the variant's game object registers) and starts on the next frame.
        // The user's seat is set between the two, as the seat list would set it.
        static MahjongScene Load()
        {
            MahjongScene s;
            s.services = NamedObject("LaunchSlots", nullptr);
            s.app = s.services->AddComponent<game::AppMain>();  // its launch slots only: it never wakes
            game::AppMain::set_Instance(s.app);
            s.app->ActionsA = Array<Ref<game::LaunchHandler>>::New(game::MahjongTable::kAppSlot + 1);
            MorvaEngine::SceneManagement::SceneManager::LoadSceneAsync(game_scenario::Text(kMahjongScene),
                                                                       MorvaEngine::SceneManagement::LoadSceneMode::Additive);
            game_scenario::Until([&] {
                s.root = game_scenario::FindPath(kMahjongScene);
                return s.root.Get() != nullptr;
            });
            if (s.root.Get() == nullptr)
                return s;
            s.table = s.root->GetComponent<game::VariantTableB>();
            s.tally = s.root->GetComponent<game::TallyView>();
            s.panel = MahjongPart<ActionPanel>("Hud/Actions");
            s.scene = MahjongPart<game::TableScene>("Scene");
            s.board = MahjongPart<game::TileBoard>("Board");
            s.result = MahjongPart<game::mahjong136::ResultPanel>("ResultLayer/Result");
            if (s.table.Get() != nullptr)
                s.table->viewSeat = s.table->mySeat = hand::kMySeat;
            return s;
        }
    };

    // The scene's objects: static storage is a root for the collector.
    MahjongScene& TheMahjongScene()
    {
        static MahjongScene scene;
        return scene;
    }

    // The kind sweep, its end marked.
    Ref<System::Collections::IEnumerator> MahjongSweep(Ref<game::VariantTableB> table, Ref<game::DoneFlag> done)
    {
        co_yield table->StartCoroutine(table->SweepKinds(0));
        done->done = true;
    }

    std::string MahjongTag(const Ref<game::TextLabel>& label) { return label->get_Tag().Get() != nullptr ? Utf8(label->get_Tag()) : ""; }

    bool MahjongShown(const Ref<ActionPanel>& panel, int32_t button) { return panel->items->at(button)->get_activeSelf(); }

    // A click on the scene's action button of that name, as its item hands it to the panel.
    bool MahjongClick(const MahjongScene& s, const char* name)
    {
        Ref<game::UiItem> item = MahjongPart<game::UiItem>(std::string("Hud/Actions/") + name);
        if (item.Get() == nullptr)
        {
            scenario::Print("no action button", { name });
            return false;
        }
        return s.panel->OnClick(item);
    }

    size_t MahjongSent(const loopback::LoopbackGameServer& server)
    {
        size_t n = 0;
        for (const loopback::Frame& f : server.Frames())
            n += f.msgId == hand::kTableText ? 1 : 0;
        return n;
    }

    // [SECTION] The hand
    void PlayMahjongHandSteps(const std::string& bundle, int argc, char** argv)
    {
        InstallScreenStandIns();
        scenario::StartPlayer(bundle, argc, argv);
        game_scenario::CaptureErrorLines();
        scenario::Frame(game_scenario::kFrame);
        CHECK(game::GameRoot::get_Instance().Get() != nullptr);

        loopback::TableScript script;
        std::string error;
        CHECK(loopback::ReadTableScriptFile(std::string(MAHJONG_FIXTURE_DIR) + "/" + hand::kFile, &script, &error));
        if (!error.empty())
            scenario::Print("table script", { error });
        loopback::ServerOptions serverOptions;
        serverOptions.maxSeconds = 120;
        loopback::LoopbackGameServer server(serverOptions);
        server.AddScripts(script.scripts);
        CHECK(server.Start());
        game_scenario::UseLoopbackGameServer(server.Port(), hand::kGameId);
        game::PlatformBridge::get_Instance()->locationStamp = System::DateTime::get_UtcNow();  // no address fetch on the way

        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        api->myPlayer = quorax::New<game::PlayerInfo>();
        api->myPlayer->State = kMahjongTableState;
        api->myPlayer->Experience = 1;
        api->pendingMessages->Clear();
        game::SeatUtil::set_wallTileCount(136);
        game::SeatUtil::set_playerCount(kMahjongSeats);
        game::ResumeState::get_Instance()->isPlayback = false;
        game::BaseFun::SeedRandom(7);
        game::PanelRegistry::Host = quorax::New<ScenarioMahjongPanelHost>();
        GameObjectRef services = NamedObject("Services", nullptr);
        game::SessionController::Instance = services->AddComponent<game::SessionController>();

        // The table's scene loads: the variant's game object registers, its record handler goes in.
        MahjongScene& s = TheMahjongScene();
        s = MahjongScene::Load();
        CHECK(s.root.Get() != nullptr && s.Whole());
        if (!s.Whole())
            return;
        // The tally view is the scene's own: its card, overlay and reveal under the tally layer.
        Ref<game::ResultArea> sceneArea = s.tally->resultArea;
        CHECK(sceneArea.Get() != nullptr && sceneArea->get_gameObject() == MahjongObject("TallyLayer/Markers"));
        CHECK(sceneArea.Get() != nullptr && sceneArea->resultCard->cardRoot->get_gameObject() == MahjongObject("TallyLayer/Card/CardRoot"));
        CHECK(sceneArea.Get() != nullptr && sceneArea->overlay == MahjongObject("TallyLayer/Overlay") && !sceneArea->overlay->get_activeSelf());
        CHECK(sceneArea.Get() != nullptr && sceneArea->pieceReveal->seats->get_Length() == kMahjongSeats);
        scenario::Frame(game_scenario::kFrame);
        Ref<game::MahjongGame> game = game::GameBase::CurrentAs<game::MahjongGame>();
        CHECK(game.Get() != nullptr && game->rawDataHandler.Get() != nullptr);
        CHECK(api->tableView.Get() == nullptr);
        if (game.Get() == nullptr)
            return;

        Ref<game::SocketClient> client = game::SocketClient::get_Instance();
        client->BinaryFrames = true;
        game::MessageRouter::Install();
        client->Connect();
        CHECK(client->get_IsConnected());

        // The configuration, the deal's dealer tile and seat 3's discard: the sequence offer.
        CHECK(game_scenario::Until([&] { return s.table->get_TileState()->get_ClaimTile() == hand::kClaimTile; }));
        CHECK(api->pendingMessages->get_Count() == 0);  // the live path reached the table
        CHECK(s.table->config.wildOptions->at(0) == 1);
        CHECK(s.board->dealerTile == hand::kDealerTile);
        CHECK(s.table->tableState == game::MahjongTable::kStateDealt);
        CHECK(game_scenario::Until([&] { return MahjongShown(s.panel, ActionPanel::kSequence); }));
        CHECK(MahjongShown(s.panel, ActionPanel::kPass));
        CHECK(!MahjongShown(s.panel, ActionPanel::kWin));

        // A wild tile in the sequence: the box asks first, nothing leaves before the answer.
        CHECK(MahjongClick(s, "action#sequence"));
        scenario::Frame(game_scenario::kFrame);
        Ref<game::PanelRecord> record = game::PanelRegistry::Find(game_scenario::Text(game::GameUi::kSecondBoxPanel));
        CHECK(record.Get() != nullptr);
        if (record.Get() == nullptr)
            return;
        Ref<game::MessageBoxArgs> box = quorax::Cast<game::MessageBoxArgs>(record->Payload);
        CHECK(box->countdown == s.board->claimSeconds && s.board->claimSeconds > 0);
        CHECK(MahjongSent(server) == 0);
        CHECK(s.panel->OnConfirmAnswer(0, box));

        // Seat 2's discard: the win offer, claimed.
        CHECK(game_scenario::Until([&] { return MahjongShown(s.panel, ActionPanel::kWin); }));
        CHECK(!MahjongShown(s.panel, ActionPanel::kSequence));
        CHECK(MahjongClick(s, "action#win"));
        CHECK(!MahjongShown(s.panel, ActionPanel::kWin));

        // The hand's result and its row in the result panel.
        CHECK(game_scenario::Until([&] { return s.table->result.winTile == hand::kWinTile; }));
        CHECK(s.table->result.winnerSeat == hand::kMySeat);
        Ref<game::mahjong136::ResultPanel> result = s.result;
        result->ownerView = s.table->view;
        s.table->seatPanels->frozen = true;
        s.table->seatPanels->frozenRate = 1;
        // The seats the script's players would fill (it sends no seat list).
        for (int32_t i = 0; i < kMahjongSeats; ++i)
        {
            Ref<game::SeatPlayer>& seat = s.table->seatPanels->seats->at(i);
            if (seat.Get() == nullptr)
                seat = quorax::New<game::SeatPlayer>();
            seat->playerId = 200 + i;
        }
        result->Show(s.table->seatPanels, nullptr, hand::kMySeat, hand::kMySeat, false, nullptr, s.table->result);
        CHECK(result->rows.Get() != nullptr && result->rows->get_Length() == 1);
        if (result->rows.Get() != nullptr && result->rows->get_Length() == 1)
        {
            Ref<game::TileRecord> row = result->rows->at(0);
            CHECK(row->codes->at(0) == hand::kWinRow);
            CHECK(row->records->at(hand::kMySeat)->amount == hand::kWinValue);
            CHECK(row->records->at(2)->amount == -hand::kWinValue);
            CHECK(result->headerCells->at(hand::kMySeat)->total == hand::kWinValue);
        }

        // The tallies on the scene's tally view, on a table whose own hand-end flows stop here
        // so the run's flows alone move it. A stored block rolls every seat's total on the
        // piece reveal: the own seat's counts up to its target step by step.
        s.table->StopAllCoroutines();
        s.table->GetHud()->StopAllCoroutines();
        s.board->StopAllCoroutines();
        Ref<game::ResultArea> area = s.tally->resultArea;
        s.table->resultPlayers = s.table->seatPanels;
        s.table->storedBlock = Array<int32_t>::New(game::TileTally::kBlockLength);
        s.table->storedBlock->at(game::TileTally::kBlockCode) = hand::kClaimTile;
        s.table->storedBlock->at(game::TileTally::kBlockTitle) = 1;
        for (int32_t r = 0; r < kMahjongSeats; ++r)
            s.table->storedBlock->at(game::TileTally::kBlockTotal + r) = r == 0 ? kMahjongStoredTotal : -kMahjongStoredTotal / 3;
        Ref<game::DoneFlag> stored = quorax::New<game::DoneFlag>();
        s.table->StartCoroutine(s.table->ShowStoredResult(stored));
        std::vector<std::string> counted;
        bool cardShown = false;
        CHECK(game_scenario::Until([&] {
            const std::string shown = MahjongTag(area->pieceReveal->seats->at(hand::kMySeat)->totalLabel);
            if (counted.empty() || counted.back() != shown)
                counted.push_back(shown);
            cardShown = cardShown || area->resultCard->cardRoot->get_gameObject()->get_activeSelf();
            return stored->done;
        }));
        CHECK(cardShown);
        CHECK(s.table->storedBlock.Get() == nullptr);
        CHECK(area->pieceReveal->TotalOf(hand::kMySeat) == kMahjongStoredTotal);
        CHECK(!counted.empty() && counted.back() == Utf8(game::SeatUtil::SignedText(kMahjongStoredTotal)));
        CHECK(counted.size() > 10);  // the count went up through the steps between
        CHECK(area->pieceReveal->TotalOf((hand::kMySeat + 1) % kMahjongSeats) == -kMahjongStoredTotal / 3);

        // The kind sweep in its notice mode: the hidden hands weigh their tile heavily, so it
        // is revealed (the card, the overlay, the board markers with the seats' totals), then
        // the found notice shows.
        s.table->roomOptions = Array<uint8_t>::New(1);
        s.table->roomOptions->at(0) = game::TallyTable::kSweepNoticeMode;
        // Without its popup the notice service logs the notice at the information level.
        bool noticed = false;
        const Ref<game::LevelLogSink> sink = game::LevelLog::sink;
        game::LevelLog::sink = game::LevelLogSink::Create([&noticed](int32_t, Ref<System::String> text) {
            noticed = noticed || (text.Get() != nullptr && Utf8(text).find(game::TallyTable::kSweepFoundText) != std::string::npos);
        });
        for (int32_t i = 0; i < kMahjongSeats; ++i)
            area->boardMarkers->at(i)->totalLabel->SetText(game_scenario::Text(""));
        Ref<game::DoneFlag> swept = quorax::New<game::DoneFlag>();
        s.table->StartCoroutine(MahjongSweep(s.table, swept));
        bool overlaid = false;
        cardShown = false;
        CHECK(game_scenario::Until([&] {
            overlaid = overlaid || area->overlay->get_activeSelf();
            cardShown = cardShown || area->resultCard->cardRoot->get_gameObject()->get_activeSelf();
            return swept->done;
        }));
        game::LevelLog::sink = sink;
        CHECK(overlaid && cardShown && noticed);
        CHECK(!area->overlay->get_activeSelf());
        for (int32_t i = 0; i < kMahjongSeats; ++i)
            CHECK(!MahjongTag(area->boardMarkers->at(i)->totalLabel).empty());

        // The continue countdown ends by itself and continues the table once.
        const int32_t continuesBefore = s.table->continueCount;
        s.table->StartCoroutine(s.panel->Countdown());
        CHECK(game_scenario::Until([&] { return !s.panel->countdownRunning; }));
        CHECK(!s.panel->countdownBox->get_activeSelf());
        for (int32_t i = 0; i < 10; ++i)
            scenario::Frame(game_scenario::kFrame);
        CHECK(s.table->continueCount == continuesBefore + 1);

        // The client's commands, byte for byte.
        CHECK(game_scenario::Until([&] { return MahjongSent(server) >= script.expected.size(); }));
        const std::vector<std::string> off = loopback::CheckExpected(script, server.Frames());
        CHECK(off.empty());
        if (!off.empty())
            scenario::Print("client commands off the script", off);
        CHECK(MahjongSent(server) == script.expected.size());

        // The table goes: the variant's game object is no longer current.
        MorvaEngine::Object::Destroy(s.root);
        MorvaEngine::Object::Destroy(s.services);
        scenario::Frame(game_scenario::kFrame);
        CHECK(game::GameBase::CurrentAs<game::MahjongGame>().Get() == nullptr);
        s = MahjongScene();
        game_scenario::EndTableRun(client, server, kMahjongExpectedErrors);
        game::AppMain::set_Instance(nullptr);
        game::PanelRegistry::Host = nullptr;
    }

    // An exception out of the hand fails the run with its text.
    void PlayMahjongHand(const std::string& bundle, int argc, char** argv)
    {
        try
        {
            PlayMahjongHandSteps(bundle, argc, argv);
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            CHECK(w.Exception().Get() == nullptr);
            scenario::Print("exception", { Utf8(w.Exception()->ToString()) });
        }
    }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv, { "morva_mahjong_hand", &MahjongOptions, &PlayMahjongHand, "136-tile hand scenario passed" });
}
