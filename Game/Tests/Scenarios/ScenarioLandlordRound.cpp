// The landlord table, one whole wild round in the headless player (one frame = 1/30 s on the
// virtual clock) against the loopback game server playing the kept table script
// (Game/Games/Landlord/Tests/Fixtures/round.tablescript):
//   - the table is the client's own content: its scene "10003" (the hall's entry 3 + 10000)
//     is loaded next to level 0; its controller wakes and attaches the view, whose Awake
//     makes its router the current game and whose Start binds it as the table;
//   - the client connects; with no table view the router hands every table text to the bound
//     router, which dispatches it to the view;
//   - the deal with the +30 prompt (its value button after the three-second delay), the +10
//     prompt's bid, the naming of the client as the landlord with the bottoms and the wild
//     six, the answer; the lead by hint and play, a wild reading picked in the chooser, a pass
//     and the last card by hint and play; the server's result 0 ends the round: the result
//     panel's rows, the banner and the restart entries;
//   - then a four-seat table of the wild variant on the same scene (deal4.tablescript): the
//     deal with the +30 prompt, all four seat plates (the opposite seat at position 3) and the
//     eight bottom cards;
//   - every click is the scene's own item under its path (the prompts' buttons by their click
//     keys); every 5004 the client sends is the script's expected action byte for byte, and
//     none is off the script.
// The run fails on an error log line it does not expect; any wait fails past its frame budget.
// With MORVA_LANDLORD_PICTURES set to a folder the run also writes what the table shows there:
// the deal's prompt, the bid prompt, the chooser, the result panel and the four-seat deal
// (deal.png, bid.png, chooser.png, result.png, deal4.png), to look at; they are not compared.
// The table has no effect sequencer: a play lands in the centre row (the path animation's
// animator calls are not bound in the player yet).
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Classes/ShellEngine/FrameScreenshots.h"

#include "Game/Common/CardView.h"
#include "Game/Session/GameBase.h"
#include "Game/Common/GameImage.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/Panels/EffectPanel.h"
#include "Game/Common/UiItem.h"
#include "Game/Games/Landlord/CardImageRow.h"
#include "Game/Games/Landlord/LandlordResultPanel.h"
#include "Game/Games/Landlord/LandlordRules.h"
#include "Game/Games/Landlord/WildCardController.h"
#include "Game/Games/Landlord/WildCardRouter.h"
#include "Game/Games/Landlord/WildCardTableView.h"
#include "Game/Games/Landlord/WildComboPanel.h"
#include "Game/Games/Landlord/WildLandlordRules.h"
#include "Game/Lobby/PlatformBridge.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/UI/SeatPanel.h"
#include "Game/Session/MessageRouter.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SocketClient.h"
#include "Game/Tests/Scenarios/GameScenarioSupport.h"
#include "Game/Tests/Scenarios/HallScene.h"
#include "Game/UI/ResultRowItem.h"
#include "Game/UI/ScrollingTextList.h"
#include "Game/UI/TablePanel.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Scenes/SceneManager.h"
#include "Managed/UI/UICommon.h"
#include "Managed/UI/Widgets/Selectable.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Runtime/UI/Canvas/Canvas.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"
#include "Tools/LoopbackGameServer/LoopbackGameServer.h"
#include "Tools/LoopbackGameServer/TableScript.h"

using quorax::Array;
using quorax::Ref;
using scenario::Utf8;
using GameObjectRef = Ref<MorvaEngine::GameObject>;

namespace
{
    using game::landlord::WildCardController;
    using game::landlord::WildCardTableView;
    using MorvaEngine::Vector3;

    constexpr double kLandlordFrame = 1.0 / 30.0;
    constexpr int kLandlordFrameBudget = 30 * 30;  // thirty seconds of play for any one wait
    constexpr int32_t kLandlordGameId = 12;
    constexpr int32_t kLandlordTableText = kLandlordGameId * 10000 + 5004;
    constexpr int32_t kLandlordTableState = 4;  // the router hands table texts over in this player state
    constexpr int32_t kLandlordSeats = 3;
    constexpr int32_t kLandlordMySeat = 0;
    constexpr const char* kLandlordScene = "10003";  // hall entry 3 + 10000
    constexpr int32_t kLandlordMostSeats = 4;
    constexpr int32_t kLandlordRowCards = 20;
    constexpr int32_t kLandlordPrompts = 6;
    constexpr int32_t kLandlordEffects = 7;
    constexpr int32_t kLandlordCallPictures = 8;
    constexpr int32_t kLandlordFaces = 54;
    constexpr const char* kLandlordOptions = "0001";  // character 3: the wild variant, three players
    constexpr int32_t kLandlordRounds = 8;            // the room goes on: no room-end timer
    constexpr const char* kLandlordFixture = "round.tablescript";
    constexpr const char* kLandlordFourFixture = "deal4.tablescript";
    constexpr const char* kLandlordFourOptions = "0011";  // character 2: four players; 3: wild
    constexpr int32_t kLandlordFourHand = 2;
    constexpr int32_t kLandlordChosenRow = 1;   // three nines and a six
    constexpr int32_t kLandlordFourWeight = 3;

    // The error lines this run makes on purpose: the landed session code logs the
    // connection's close at the end as errors.
    constexpr const char* kLandlordExpectedErrors[] = { "Closing the game connection; lost: False", "GameRoot: disconnected, state " };

    std::vector<std::string>& LandlordErrorLines()
    {
        static std::vector<std::string> lines;
        return lines;
    }

    Ref<System::String> LandlordText(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }

    DataFolderOptions LandlordOptions()
    {
        DataFolderOptions options = game_scenario::TableFolder({
            { "", game::kGameImage, { "SessionController", "UiItem", "CardMesh", "MeshUVGrid", "ClickCardView", "CardView", "SeatStatusView", "SeatPanel", "GameImage", "OutcomeIndicator", "EffectPanel", "SeatResultBadge", "ResultRowItem", "LandlordResultPanel", "CardImageRow", "WildComboPanel", "TablePanel", "ControllerBase", "WildCardController", "ScreenBase", "CardViewBase", "WildCardTableView" } },
            { "", game::kBaseUiImage, { "TipBubble", "TableChatPanel" } },
            { "MorvaEngine.UI", MorvaEngine::UI::kUiImage, { "Text", "Image", "Selectable" } }
        });
        // The client's content: the table is its scene "10003", loaded by the run.
        options.contentFolder = DefaultContentFolder();
        options.contentFirstScene = false;
        return options;
    }

    bool LandlordExpected(const std::string& line) { return game_scenario::HoldsAny(line, kLandlordExpectedErrors); }

    // Frames of 1/30 s with the socket client's main-thread work until done; false past the
    // frame budget.
    template<class F>
    bool LandlordUntil(F done)
    {
        return game_scenario::PumpFrames(done, kLandlordFrame, kLandlordFrameBudget);
    }

    size_t LandlordSent(const loopback::LoopbackGameServer& server)
    {
        size_t n = 0;
        for (const loopback::Frame& f : server.Frames())
            n += f.msgId == kLandlordTableText ? 1 : 0;
        return n;
    }

    // [SECTION] Pictures on request
    // The player has no back buffer (a surfaceless context): for pictures the table's camera
    // draws into a target and the scene's canvases draw through it, the felt behind the cards
    // and every other canvas in front of them, in their own order.
    constexpr const char* kLandlordPicturesVariable = "MORVA_LANDLORD_PICTURES";
    constexpr int kLandlordScreenWidth = 1280, kLandlordScreenHeight = 720;
    constexpr const char* kLandlordCameraPath = "TableCamera";
    constexpr const char* kLandlordFeltCanvas = "Felt";
    constexpr int kLandlordCameraCanvases = 1;   // a canvas's render mode: through a camera
    constexpr float kLandlordFeltDistance = 150.0f;   // behind the cards (they stand 100 to 120 off the camera)
    constexpr float kLandlordCanvasDistance = 50.0f;  // in front of them

    const char* LandlordPicturesFolder()
    {
        const char* folder = getenv(kLandlordPicturesVariable);
        return folder != nullptr && *folder != '\0' ? folder : nullptr;
    }

    template<class Native, class Managed>
    Native* LandlordNative(Ref<Managed> object)
    {
        return static_cast<Native*>(GetCachedNativePointer(reinterpret_cast<ScriptingObjectPtr>(object.GetObject())));
    }

    RenderTexture*& LandlordTarget()
    {
        static RenderTexture* target = nullptr;
        return target;
    }

    // Once the scene is there, when pictures are asked.
    void StartLandlordPictures(const GameObjectRef& root)
    {
        if (LandlordPicturesFolder() == nullptr)
            return;
        std::error_code failed;
        std::filesystem::create_directories(LandlordPicturesFolder(), failed);
        CHECK(!failed);
        GameObjectRef cameraObject = game_scenario::FindPath(std::string(kLandlordScene) + "/" + kLandlordCameraPath);
        ::Camera* camera = cameraObject.Get() != nullptr ? LandlordNative<::GameObject>(cameraObject)->QueryComponent<::Camera>() : nullptr;
        CHECK(camera != nullptr);
        if (camera == nullptr)
            return;
        RenderTexture* target = MORVA_NEW(RenderTexture, kMemTexture)(kMemTexture, kCreateObjectDefault);
        target->AssignNewInstanceID();
        target->SetWidth(kLandlordScreenWidth);
        target->SetHeight(kLandlordScreenHeight);
        target->AwakeAfterLoad(0);
        camera->SetTargetTexture(target);
        LandlordTarget() = target;
        Ref<MorvaEngine::Transform> top = root->get_transform();
        for (int i = 0; i < top->get_childCount(); ++i)
        {
            GameObjectRef child = top->GetChild(i)->get_gameObject();
            UI::Canvas* canvas = LandlordNative<::GameObject>(child)->QueryComponent<UI::Canvas>();
            if (canvas == nullptr)
                continue;
            canvas->SetRenderMode(kLandlordCameraCanvases);
            canvas->SetCamera(camera);
            canvas->SetPlaneDistance(Utf8(child->get_name()) == kLandlordFeltCanvas ? kLandlordFeltDistance : kLandlordCanvasDistance);
            // Taken up again with its new mode.
            const bool active = child->get_activeSelf();
            child->SetActive(false);
            child->SetActive(active);
        }
    }

    void StopLandlordPictures(const GameObjectRef& root)
    {
        if (LandlordTarget() == nullptr)
            return;
        GameObjectRef cameraObject = game_scenario::FindPath(std::string(kLandlordScene) + "/" + kLandlordCameraPath);
        if (cameraObject.Get() != nullptr)
            LandlordNative<::GameObject>(cameraObject)->QueryComponent<::Camera>()->SetTargetTexture(nullptr);
        (void)root;
        DestroyObjectImmediate(LandlordTarget());
        LandlordTarget() = nullptr;
    }

    // The next frame as <name>.png in the pictures folder, when pictures are asked.
    void LandlordPicture(const char* name)
    {
        if (LandlordTarget() == nullptr)
            return;
        scenario::Frame(kLandlordFrame);
        std::vector<uint8_t> rgba((size_t)kLandlordScreenWidth * kLandlordScreenHeight * 4);
        ImageView view(kLandlordScreenWidth, kLandlordScreenHeight, kLandlordScreenWidth * 4, kTexFormatRGBA32, rgba.data());
        RenderTexture::SetActive(LandlordTarget());
        const bool read = GetGraphicsDevice().ReadbackImage(view, 0, 0, kLandlordScreenWidth, kLandlordScreenHeight, 0, 0);
        RenderTexture::SetActive(nullptr);
        CHECK(read);
        const std::string path = std::string(LandlordPicturesFolder()) + "/" + name + ".png";
        core::string reason;
        const bool written = WritePictureFile(path.c_str(), rgba.data(), kLandlordScreenWidth, kLandlordScreenHeight, &reason);
        CHECK(written);
        if (!written)
            scenario::Print("picture not written", { path, reason.c_str() });
    }

    // [SECTION] The table scene
    // The content's table scene, loaded next to level 0 as the screen loader loads it; its
    // root once it is there (null past the frame budget).
    GameObjectRef LoadLandlordScene()
    {
        MorvaEngine::SceneManagement::SceneManager::LoadSceneAsync(LandlordText(kLandlordScene), MorvaEngine::SceneManagement::LoadSceneMode::Additive);
        GameObjectRef root;
        LandlordUntil([&] {
            root = game_scenario::FindPath(kLandlordScene);
            return root.Get() != nullptr;
        });
        return root;
    }

    // The scene's objects the run keeps: static storage is a root for the collector.
    struct LandlordScene
    {
        GameObjectRef root;
        Ref<WildCardController> table;
    };
    LandlordScene& TheLandlordScene()
    {
        static LandlordScene scene;
        return scene;
    }

    bool LandlordShown(const GameObjectRef& go) { return go.Get() != nullptr && go->get_activeSelf(); }

    // A click on the scene's item at that path below the root, as its button hands it to the
    // view; false when the scene has no such item.
    bool LandlordClick(const Ref<WildCardTableView>& view, const std::string& path)
    {
        GameObjectRef go = game_scenario::FindPath(std::string(kLandlordScene) + "/" + path);
        Ref<game::UiItem> item = go.Get() != nullptr ? go->GetComponent<game::UiItem>() : Ref<game::UiItem>();
        if (item.Get() == nullptr)
        {
            scenario::Print("no clickable item", { path });
            return false;
        }
        view->OnClick(item, nullptr);
        return true;
    }

    // The weight of the first card of the play to beat; -1 when there is none.
    int32_t LandlordLastWeight(const Ref<WildCardTableView>& view)
    {
        Ref<game::PlayerHand> last = view->rules->lastPlay;
        if (last.Get() == nullptr || last->PlayedCards.Get() == nullptr || last->PlayedCards->size == 0)
            return -1;
        return game::ItemAt(last->PlayedCards, 0)->Value;
    }

    std::string LandlordRowAmount(const Ref<game::landlord::LandlordResultPanel>& result, int32_t row)
    {
        return Utf8(result->seatRows->at(row)->AmountText->get_text());
    }

    // [SECTION] The scene's references
    // What a table of either size needs of the scene: four seat plates and areas (20 cards
    // each, an anchor), the six prompts, the value buttons up to entry 7, the 20-card centre
    // row, the result panel's four rows, the seven effects with the call pictures, the chooser's
    // 54 faces and its seven built rows, and the three bottom cards the three-seat table made.
    void CheckLandlordReferences(const Ref<WildCardController>& t, const Ref<WildCardTableView>& view)
    {
        auto live = [](auto ref) { return MorvaEngine::Object::op_Implicit(ref); };
        CHECK(t->seatPanels.Get() != nullptr && t->seatPanels->get_Length() == kLandlordMostSeats);
        CHECK(t->seatAreas.Get() != nullptr && t->seatAreas->get_Length() == kLandlordMostSeats);
        for (int32_t i = 0; t->seatPanels.Get() != nullptr && i < t->seatPanels->get_Length(); ++i)
        {
            Ref<game::SeatPanel> p = t->seatPanels->at(i);
            CHECK(live(p) && live(p->nameLabel) && live(p->amountLabel) && live(p->countLabel) && live(p->pictureImage) && live(p->activeMarker) &&
                  live(p->landlordMark) && live(p->bubble));
        }
        for (int32_t i = 0; t->seatAreas.Get() != nullptr && i < t->seatAreas->get_Length(); ++i)
        {
            Ref<game::SeatArea> a = t->seatAreas->at(i);
            CHECK(a.Get() != nullptr && a->cards.Get() != nullptr && a->cards->get_Count() == kLandlordRowCards && live(a->anchor));
        }
        CHECK(t->actionButtons.Get() != nullptr && t->actionButtons->get_Length() == kLandlordPrompts);
        CHECK(t->bidButtons.Get() != nullptr && t->bidButtons->get_Length() > WildCardTableView::kFirstValueButton + WildCardTableView::kValueButtons - 1);
        CHECK(live(t->hintButton) && live(t->passButton) && live(t->playButton) && live(t->spinCard) && live(t->cardPrefab) && live(t->cardRoot));
        CHECK(t->centreRow.Get() != nullptr && t->centreRow->get_Count() == kLandlordRowCards);
        CHECK(live(t->resultPanel) && t->resultPanel->seatRows.Get() != nullptr && t->resultPanel->seatRows->get_Length() == kLandlordMostSeats);
        CHECK(live(t->effectPanel) && t->effectPanel->effects.Get() != nullptr && t->effectPanel->effects->get_Length() == kLandlordEffects);
        CHECK(t->effectPanel->sprites.Get() != nullptr && t->effectPanel->sprites->get_Length() == kLandlordCallPictures);
        CHECK(live(t->comboPanel) && t->comboPanel->cardSprites.Get() != nullptr && t->comboPanel->cardSprites->get_Length() == kLandlordFaces);
        CHECK(t->comboPanel->rows.Get() != nullptr && t->comboPanel->rows->get_Length() == game::landlord::WildComboPanel::kRows);
        CHECK(live(t->tablePanel) && live(t->tablePanel->panelA));
        CHECK(view->bottomCards->get_Count() == WildCardTableView::kBottomCards3);
    }

    // [SECTION] The round
    // n players at the table, I am seat 0, in a seated room of that option text.
    void SeatLandlordPlayers(int32_t n, const char* options)
    {
        if (game::SessionController::Instance.Get() == nullptr)
        {
            GameObjectRef services = game_scenario::NamedObject("Services");  // inactive: its Start wants the room screen
            game::SessionController::Instance = services->AddComponent<game::SessionController>();
        }
        game::SessionController::Instance->set_IsSeated(true);  // a table's end may have let the seat go
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        api->players = quorax::New<game::RequestApi::PlayerList>();
        for (int32_t i = 0; i < n; ++i)
        {
            Ref<game::PlayerInfo> p = quorax::New<game::PlayerInfo>();
            p->Place = i;
            p->UserId = 300 + i;
            p->PlayerId = 300 + i;
            p->AvatarKind = i + 1;
            p->Nickname = LandlordText("player" + std::to_string(i));
            api->players->Add(p);
        }
        api->myPlayer = api->players->get_Item(kLandlordMySeat);
        api->myPlayer->State = kLandlordTableState;
        api->myPlayer->Experience = 1;  // table messages are handled for a player record with experience
        Ref<game::RoomInfo> room = quorax::New<game::RoomInfo>();
        room->Rules = quorax::New<game::RoomRule>();
        room->Rules->OptionText = LandlordText(options);
        room->Rules->TotalRounds = kLandlordRounds;
        room->Members = Array<Ref<game::RoomMember>>::New(n);
        room->MemberSeats = Array<int32_t>::New(n);
        for (int32_t i = 0; i < n; ++i)
        {
            room->Members->at(i) = quorax::New<game::RoomMember>();
            room->MemberSeats->at(i) = i;
        }
        game::RoomSession::get_Instance()->CurrentRoom = room;
    }

    // The four-seat table on the same scene: the deal of the kept four-seat script shows the
    // own two cards, the +30 prompt, all four seat plates (the opposite one too) and the eight
    // bottom cards face down.
    void PlayFourSeatDeal()
    {
        loopback::TableScript script;
        std::string error;
        CHECK(loopback::ReadTableScriptFile(std::string(LANDLORD_FIXTURE_DIR) + "/" + kLandlordFourFixture, &script, &error));
        if (!error.empty())
            scenario::Print("table script", { error });
        loopback::ServerOptions serverOptions;
        serverOptions.maxSeconds = 120;
        loopback::LoopbackGameServer server(serverOptions);
        server.AddScripts(loopback::TableEntryScripts(0, "s-12"));
        server.AddScripts(script.scripts);
        CHECK(server.Start());
        game_scenario::UseLoopbackGameServer(server.Port(), kLandlordGameId);
        SeatLandlordPlayers(kLandlordMostSeats, kLandlordFourOptions);

        LandlordScene& scene = TheLandlordScene();
        scene.root = LoadLandlordScene();
        CHECK(scene.root.Get() != nullptr);
        if (scene.root.Get() == nullptr)
            return;
        scene.table = scene.root->GetComponent<WildCardController>();
        scenario::Frame(kLandlordFrame);

        StartLandlordPictures(scene.root);
        Ref<WildCardTableView> view = quorax::As<WildCardTableView>(scene.table->screen);
        CHECK(view.Get() != nullptr);
        if (view.Get() == nullptr)
            return;
        CHECK(view->playerCount == kLandlordMostSeats);
        CHECK(view->bottomCards->get_Count() == WildCardTableView::kBottomCards4);

        Ref<game::SocketClient> client = game::SocketClient::get_Instance();
        client->Connect();
        CHECK(client->get_IsConnected());
        Ref<WildCardController> table = scene.table;
        CHECK(LandlordUntil([&] {
            return view->handCards->get_Count() == kLandlordFourHand && LandlordShown(table->actionButtons->at(WildCardTableView::kScoreBidEntry));
        }));
        // Position 3 shows the seat opposite, 2 the one before mine.
        const int32_t seats[] = { 0, 1, 3, 2 };
        for (int32_t i = 0; i < kLandlordMostSeats; ++i)
        {
            CHECK(LandlordShown(table->seatPanels->at(i)->get_gameObject()));
            CHECK(table->seatPanels->at(i)->seat == seats[i]);
        }
        for (int32_t i = 0; i < view->bottomCards->get_Count(); ++i)
            CHECK(LandlordShown(view->bottomCards->get_Item(i)->get_gameObject()));
        LandlordPicture("deal4");

        StopLandlordPictures(scene.root);
        MorvaEngine::Object::Destroy(scene.root);
        scenario::Frame(kLandlordFrame);
        CHECK(game::landlord::WildCardRouter::get_Current().Get() == nullptr);
        scene = LandlordScene();
        client->Close(false);
        server.Stop();
        scenario::Frame(kLandlordFrame);
    }

    void PlayLandlordRound(const std::string& bundle, int argc, char** argv)
    {
        scenario::StartPlayerOnScreen(bundle, argc, argv, kLandlordScreenWidth, kLandlordScreenHeight);
        MorvaEngine::Application::add_logMessageReceived(MorvaEngine::Application::LogCallback::Create(
            [](Ref<System::String> text, Ref<System::String>, MorvaEngine::LogType type) {
                if (type == MorvaEngine::LogType::Error || type == MorvaEngine::LogType::Exception || type == MorvaEngine::LogType::Assert)
                    LandlordErrorLines().push_back(Utf8(text));
            }));
        scenario::Frame(kLandlordFrame);
        CHECK(game::GameRoot::get_Instance().Get() != nullptr);

        // The game server: the table entry's scripts, then the kept round.
        loopback::TableScript script;
        std::string error;
        CHECK(loopback::ReadTableScriptFile(std::string(LANDLORD_FIXTURE_DIR) + "/" + kLandlordFixture, &script, &error));
        if (!error.empty())
            scenario::Print("table script", { error });
        loopback::ServerOptions serverOptions;
        serverOptions.maxSeconds = 120;
        loopback::LoopbackGameServer server(serverOptions);
        server.AddScripts(loopback::TableEntryScripts(0, "s-12"));
        server.AddScripts(script.scripts);
        CHECK(server.Start());
        game_scenario::UseLoopbackGameServer(server.Port(), kLandlordGameId);
        // The public address was just fetched: the request API's periodic refresh starts no fetch.
        game::PlatformBridge::get_Instance()->locationStamp = System::DateTime::get_UtcNow();

        // Three players, I am seat 0, at the table of a seated room of the wild variant.
        SeatLandlordPlayers(kLandlordSeats, kLandlordOptions);
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();

        // The table: built, woken (the view attached, its router current), started (bound).
        LandlordScene& scene = TheLandlordScene();
        scene.root = LoadLandlordScene();
        CHECK(scene.root.Get() != nullptr);
        if (scene.root.Get() == nullptr)
            return;
        scene.table = scene.root->GetComponent<WildCardController>();
        CHECK(scene.table.Get() != nullptr);
        if (scene.table.Get() == nullptr)
            return;
        scenario::Frame(kLandlordFrame);
        StartLandlordPictures(scene.root);
        Ref<WildCardTableView> view = quorax::As<WildCardTableView>(scene.table->screen);
        CHECK(view.Get() != nullptr);
        Ref<game::landlord::WildCardRouter> router = game::landlord::WildCardRouter::get_Current();
        CHECK(router.Get() != nullptr);
        if (view.Get() == nullptr || router.Get() == nullptr)
            return;
        CHECK(api->tableView.Get() == nullptr);
        CHECK(api->get_CurrentTable().Get() == static_cast<game::GameBase*>(router.Get()));
        CHECK(quorax::As<game::landlord::WildLandlordRules>(view->rules).Get() != nullptr);
        CheckLandlordReferences(scene.table, view);

        Ref<game::SocketClient> client = game::SocketClient::get_Instance();
        client->BinaryFrames = true;
        game::MessageRouter::Install();
        client->Connect();
        CHECK(client->get_IsConnected());
        Ref<WildCardController> table = scene.table;
        auto entry = [&](int32_t i) { return LandlordShown(table->actionButtons->at(i)); };

        // The deal: three cards, the +30 prompt's value entry after the delay; a value bid.
        CHECK(LandlordUntil([&] { return view->handCards->get_Count() == 3 && entry(WildCardTableView::kScoreBidEntry); }));
        CHECK(view->turnCode == kLandlordMySeat + WildCardTableView::kScoreBidPrompt);
        LandlordPicture("deal");
        CHECK(LandlordClick(view, "Buttons/Entry5/score_bid#1"));
        // The others' calls and the +10 prompt; a bid of 2 names me the landlord.
        CHECK(LandlordUntil([&] { return entry(WildCardTableView::kBidEntry); }));
        LandlordPicture("bid");
        CHECK(LandlordClick(view, "Buttons/Entry1/bid#2"));
        CHECK(LandlordUntil([&] { return entry(WildCardTableView::kAnswerEntry); }));
        CHECK(view->handCards->get_Count() == 6);
        CHECK(view->rules->wildWeight == 5);
        CHECK(view->rules->landlord.Get() != nullptr && view->rules->landlord->Seat == kLandlordMySeat);
        CHECK(LandlordShown(table->seatPanels->at(0)->landlordMark));
        CHECK(LandlordClick(view, "Buttons/Entry4/answer#1"));

        // My lead: the hint raises the lowest card, the play key sends it.
        CHECK(LandlordUntil([&] { return view->turnCode == kLandlordMySeat && entry(WildCardTableView::kPlayEntry); }));
        CHECK(LandlordClick(view, "Buttons/Entry2/hint"));
        CHECK(LandlordClick(view, "Buttons/Entry2/play"));
        // Both others pass: my lead again, the two nines and the two wild sixes raised; two
        // readings open the chooser, which sends the one picked.
        CHECK(LandlordUntil([&] { return LandlordSent(server) == 4 && view->turnCode == kLandlordMySeat && view->handCards->get_Count() == 5; }));
        for (int32_t i = 0; i < view->handCards->get_Count(); ++i)
            if (view->handCards->get_Item(i)->info->Value != game::landlord::kAceWeight)
                view->handCards->get_Item(i)->ToggleRaised();
        CHECK(LandlordClick(view, "Buttons/Entry2/play"));
        CHECK(LandlordShown(table->comboPanel->panelObject));
        LandlordPicture("chooser");
        CHECK(LandlordSent(server) == 4);
        view->OnClick(table->comboPanel->rows->at(kLandlordChosenRow)->chooserItem, nullptr);
        CHECK(!LandlordShown(table->comboPanel->panelObject));
        // Seat 1's two beats the ace: a pass.
        CHECK(LandlordUntil([&] { return view->turnCode == kLandlordMySeat && LandlordLastWeight(view) == game::landlord::kTwoWeight; }));
        CHECK(LandlordClick(view, "Buttons/Entry2/pass"));
        // Seat 1's four: the ace by hint and play, my last card.
        CHECK(LandlordUntil([&] { return view->turnCode == kLandlordMySeat && LandlordLastWeight(view) == kLandlordFourWeight; }));
        CHECK(LandlordClick(view, "Buttons/Entry2/hint"));
        CHECK(LandlordClick(view, "Buttons/Entry2/play"));

        // The settlement: the result panel after 1.5 s, the landlord's row first (3 for each
        // farmer), the win banner and the result effect, then the restart entries.
        Ref<game::landlord::LandlordResultPanel> result = table->resultPanel;
        CHECK(LandlordUntil([&] { return LandlordShown(result->get_gameObject()); }));
        const std::vector<std::string> rows = { LandlordRowAmount(result, 0), LandlordRowAmount(result, 1), LandlordRowAmount(result, 2) };
        CHECK((rows == std::vector<std::string>{ "+6", "-3", "-3" }));
        if (rows != std::vector<std::string>{ "+6", "-3", "-3" })
            scenario::Print("result rows", rows);
        CHECK(LandlordShown(result->winObject) && !LandlordShown(result->loseObject));
        LandlordPicture("result");
        CHECK(view->handCards->get_Count() == 0);
        CHECK(LandlordShown(table->effectPanel->effects->at(game::EffectPanel::kResultEffect)));
        CHECK(LandlordUntil([&] { return entry(WildCardTableView::kRestartEntry) && entry(WildCardTableView::kRestartInfoEntry); }));
        CHECK(!LandlordShown(table->effectPanel->effects->at(game::EffectPanel::kResultEffect)));

        // The client's actions, byte for byte, and none off the script.
        const std::vector<std::string> off = loopback::CheckExpected(script, server.Frames());
        CHECK(off.empty());
        CHECK(LandlordSent(server) == script.expected.size());
        if (!off.empty() || LandlordSent(server) != script.expected.size())
        {
            std::vector<std::string> sent;
            for (const loopback::Frame& f : server.Frames())
                if (f.msgId == kLandlordTableText)
                    sent.push_back(f.body);
            scenario::Print("client actions off the script", off);
            scenario::Print("client actions", sent);
        }

        // The table goes: the router is no longer current.
        StopLandlordPictures(scene.root);
        MorvaEngine::Object::Destroy(scene.root);
        scenario::Frame(kLandlordFrame);
        CHECK(game::landlord::WildCardRouter::get_Current().Get() == nullptr);
        scene = LandlordScene();
        client->Close(false);
        server.Stop();
        scenario::Frame(kLandlordFrame);

        PlayFourSeatDeal();

        std::vector<std::string> unexpected;
        for (const std::string& line : LandlordErrorLines())
            if (!LandlordExpected(line))
                unexpected.push_back(line);
        CHECK(unexpected.empty());
        if (!unexpected.empty())
            scenario::Print("unexpected error lines", unexpected);
        game::RoomSession::get_Instance()->CurrentRoom = nullptr;
        game::SessionController::Instance = nullptr;
    }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv, { "morva_landlord_round", &LandlordOptions, &PlayLandlordRound, "landlord round scenario passed" });
}
