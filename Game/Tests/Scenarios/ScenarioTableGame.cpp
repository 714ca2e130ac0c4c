// A test card game end to end in the headless player against the loopback game server: its
// view derives from the table view base and its rules from the table rules base. Table
// messages the server sends before the table binds wait in the request API's pending list and
// are replayed to the rules once the view's start binds them; the shared clicks switch the
// effects sound with its sprite and dismiss the tip into the settings file; a record sent
// with SendStruct arrives as its native bytes in Base64; a seat status view shows its player.
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Game/Tests/CallLog.h"
#include "Game/Common/GameImage.h"
#include "Game/Common/GameSound.h"
#include "Game/Requests/TableRulesBase.h"
#include "Game/Common/TimedSignalComponent.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Requests/SeatStatusView.h"
#include "Game/Requests/TableViewBase.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/SocketClient.h"
#include "Game/Tests/Scenarios/GameScenarioSupport.h"
#include "Game/Tests/StandInMembers.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"
#include "Tools/LoopbackGameServer/LoopbackGameServer.h"

using quorax::Array;
using quorax::Ref;
using scenario::Frame;
using GameObjectRef = Ref<MorvaEngine::GameObject>;

namespace table_scenario
{
    constexpr int32_t kGameId = 12;
    constexpr int32_t kEarlyCode = 5040;  // a table message of the test game

    // The rules of the test card game: keeps what is replayed to it.
    class CardRules final : public game::TableRulesBase
    {
        QUORAX_CLASS(CardRules, "", "ScenarioCardRules", game::TableRulesBase)

    public:
        void HandleQueuedMessage(Ref<game::ReceivedMessage> message) override { replayed.push_back(scenario::Utf8(message->Body)); }
        std::vector<std::string> replayed;

    protected:
        void Finalize() override
        {
            game_test::EndMembers(replayed);
            game::TableRulesBase::Finalize();
        }
    };

    // The view of the test card game: its start registers the view, makes the rules current
    // and binds them as the table, which takes over the messages that came early.
    class CardView final : public game::TableViewBase
    {
        QUORAX_CLASS(CardView, "", "ScenarioCardView", game::TableViewBase)

    public:
        void Start()
        {
            InitView();
            rules = quorax::New<CardRules>();
            game::TableRulesBase::SetCurrent(rules);
            rules->BindTable(rules);
            rules->ReplayQueued();
        }
        void OnDestroy() { ReleaseView(); }
        Ref<CardRules> rules;
    };

    struct SeatRecord
    {
        QUORAX_STRUCT(SeatRecord, "", "ScenarioSeatRecord")
        int32_t seat;
        int32_t amount;
    };

    class Driver : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Driver, "", "ScenarioTableDriver", MorvaEngine::ManagedBehaviour)
    };
}

QUORAX_REGISTER(table_scenario::CardRules, "ScenarioScripts.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(table_scenario::CardView, "ScenarioScripts.dll")
{
    QUORAX_FIELD(rules);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Start);
    QUORAX_METHOD(OnDestroy);
}
QUORAX_REGISTER(table_scenario::SeatRecord, "ScenarioScripts.dll")
{
    QUORAX_FIELD(seat);
    QUORAX_FIELD(amount);
}
QUORAX_REGISTER(table_scenario::Driver, "ScenarioScripts.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    using namespace table_scenario;
    using game_scenario::Pump;

    Ref<System::String> Str(const char* text) { return Ref<System::String>(QuoraxStringNew(text)); }

    DataFolderOptions ScenarioOptions()
    {
        DataFolderOptions options;
        for (const char* name : { "ScenarioTableDriver", "ScenarioCardView" })
            options.m_Scripts.push_back(DataFolderScript{name, "", "ScenarioScripts.dll", 0});
        for (const char* name : { "TipComponent", "TimedSignalComponent", "UiItem", "SeatStatusView", "GameImage" })
            options.m_Scripts.push_back(DataFolderScript{name, "", game::kGameImage, 0});
        for (const char* name : { "Image", "Text" })
            options.m_Scripts.push_back(DataFolderScript{name, "MorvaEngine.UI", MorvaEngine::UI::kUiImage, 0});
        DataFolderScriptComponent root;
        root.gameObject = "Root";
        root.script = 0;
        options.m_ScriptComponents.push_back(root);
        return options;
    }

    // The animation area's internal calls are not bound in the player yet; the view's
    // constructor asks for one parameter id, any stable number does here.
    int32_t StandInStringToHash(QuoraxObject* name)
    {
        uint32_t hash = 2166136261u;
        for (char c : name != nullptr ? scenario::Utf8(Ref<System::String>::FromObject(name)) : std::string())
            hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
        return static_cast<int32_t>(hash);
    }

    GameObjectRef NewObject(const char* name, GameObjectRef parent = nullptr)
    {
        GameObjectRef go = quorax::New<MorvaEngine::GameObject>(Str(name));
        if (parent.Get() != nullptr)
            go->get_transform()->SetParent(parent->get_transform(), false);
        return go;
    }

    // The sprite names the bundle loads asked for; the player cannot make sprites yet, so
    // every load misses and the item keeps no sprite.
    std::vector<std::string> s_SpriteLoads;
    // Whether an asset load so far names it (the loader sees the resolved names).
    bool Loaded(const std::string& name)
    {
        for (const std::string& load : s_SpriteLoads)
            if (load.size() >= name.size() && load.compare(load.size() - name.size(), name.size(), name) == 0)
                return true;
        return false;
    }

    Ref<game::UiItem> Item(const char* key, const char* parameter)
    {
        // Inactive: the player's graphics cannot be enabled yet (no white texture is bound).
        GameObjectRef go = NewObject(key != nullptr ? key : "Item");
        go->SetActive(false);
        Ref<game::UiItem> item = go->AddComponent<game::UiItem>();
        item->image = go->AddComponent<MorvaEngine::UI::Image>();
        item->actionName = key != nullptr ? Str(key) : Ref<System::String>();
        if (parameter != nullptr)
        {
            item->parameters = Array<Ref<System::String>>::New(1);
            item->parameters->at(0) = Str(parameter);
        }
        return item;
    }

    std::string FileText(const std::string& path)
    {
        std::ifstream in(path);
        if (!in)
            return "<missing>";
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    void Play(const std::string& bundle, int argc, char** argv)
    {
        const std::string documents = bundle.substr(0, bundle.rfind('/')) + "/Documents";
        setenv("MORVA_DOCUMENTS_PATH", documents.c_str(), 1);
        scenario::StartPlayer(bundle, argc, argv);
        QuoraxAddInternalCall("MorvaEngine.Animator::StringToHash(System.String)", reinterpret_cast<const void*>(&StandInStringToHash));
        Frame();

        // The server greets with two table messages before any table exists.
        loopback::ServerOptions serverOptions;
        serverOptions.maxSeconds = 60;
        loopback::LoopbackGameServer server(serverOptions);
        const int32_t early = kGameId * 10000 + kEarlyCode;
        server.AddScript(loopback::Script::OnAccept({ loopback::Step::SendAll({ { early, "t1" }, { early, "t2" } }) }));
        CHECK(server.Start());
        game_scenario::UseLoopbackGameServer(server.Port(), kGameId);
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        api->myPlayer = quorax::New<game::PlayerInfo>();
        api->myPlayer->UserId = 90;
        Ref<game::SocketClient> client = game::SocketClient::get_Instance();
        client->BinaryFrames = true;
        // What the table-message routing does while no table is bound.
        client->add_MessageReceived(game::SocketClient::MessageHandler::Create([api](Ref<game::MsgHead> header, Ref<System::String> body) {
            if (header->MsgId % 10000 == kEarlyCode && api->get_CurrentTable().Get() == nullptr)
                api->pendingMessages->Add(quorax::New<game::ReceivedMessage>(header, body));
        }));
        client->Connect();
        CHECK(client->get_IsConnected());
        CHECK(Pump([&] { return api->pendingMessages->get_Count() == 2; }));

        // The table: the view with its tip host, started by the engine.
        game::BundleManager::resourceLoader = game::ResourceLoader::Create(
            [](int32_t, Ref<System::String> name, Ref<System::String>, Ref<System::String>) {
                s_SpriteLoads.push_back(scenario::Utf8(name));
                return Ref<MorvaEngine::Object>();
            });
        GameObjectRef table = NewObject("Table");
        table->SetActive(false);
        Ref<CardView> view = table->AddComponent<CardView>();
        view->tipHost = NewObject("TipHost", table);
        GameObjectRef tip = NewObject("Tip", view->tipHost);
        Ref<game::TipComponent> tips = view->tipHost->AddComponent<game::TipComponent>();
        tips->elements = Array<GameObjectRef>::New(2);
        tips->elements->at(1) = tip;
        view->tipHost->AddComponent<game::TimedSignalComponent>();
        table->SetActive(true);
        CHECK(Pump([&] { return view->rules.Get() != nullptr; }));
        Ref<CardRules> rules = view->rules;
        CHECK(game::TableRulesBase::get_Current().Get() == rules.Get());
        CHECK(api->get_CurrentTable().Get() == rules.Get());
        CHECK(api->pendingMessages->get_Count() == 0);
        CHECK((rules->replayed == std::vector<std::string>{ "t1", "t2" }));
        // No settings file yet: the tip stays off, nothing is written, the handlers are in.
        CHECK(!view->tipEnabled);
        CHECK(FileText(documents + game::TableViewBase::kSettingsFile) == "<missing>");
        CHECK(game::GameBase::tableQueryCallback.Get() != nullptr && game::GameBase::finishCallback.Get() != nullptr);
        CHECK(game::TimedSignalComponent::Began.Get().Get() != nullptr && game::TimedSignalComponent::Ended.Get().Get() != nullptr);

        // The effects switch and its sprite, twice.
        Ref<game::GameSound> sound = game::GameSound::get_Instance();
        const bool mutedBefore = sound->get_EffectsMuted();
        Ref<game::UiItem> effects = Item(game::TableViewBase::kEffectsKey, nullptr);
        view->OnClick(effects, nullptr);
        CHECK(sound->get_EffectsMuted() != mutedBefore);
        const std::string muted = game::TableViewBase::kEffectsMutedSprite;
        const std::string unmuted = game::TableViewBase::kEffectsUnmutedSprite;
        // The click sound is asked for first (no clip here: the sound player logs it), then the sprite.
        CHECK(Loaded(game::TableViewBase::kClickSound) && Loaded(mutedBefore ? unmuted : muted));
        s_SpriteLoads.clear();
        view->OnClick(effects, nullptr);
        CHECK(sound->get_EffectsMuted() == mutedBefore);
        CHECK(Loaded(game::TableViewBase::kClickSound) && Loaded(mutedBefore ? muted : unmuted));

        // The tip-dismiss parameter writes the settings file and hides the tip.
        view->tipEnabled = true;
        tip->SetActive(true);
        view->OnClick(Item("unknown", game::TableViewBase::kTipDismiss), nullptr);
        CHECK(!view->tipEnabled);
        CHECK(!tip->get_activeSelf());
        const std::string settings = FileText(documents + game::TableViewBase::kSettingsFile);
        CHECK(settings.find(game::TableViewBase::kTipKey) != std::string::npos);

        // A record goes to the server as its native bytes in Base64 under the table text id.
        SeatRecord record{ 3, 500 };
        game::GameBase::SendStruct(record);
        CHECK(server.WaitForFrames(1, 5000));
        std::vector<loopback::Frame> frames = server.Frames();
        CHECK(!frames.empty() && frames.back().msgId == kGameId * 10000 + 5004);
        CHECK(!frames.empty() && frames.back().body == "AwAAAPQBAAA=");  // 03 00 00 00 f4 01 00 00

        // A seat status view of the seated player.
        Ref<game::PlayerInfo> ann = quorax::New<game::PlayerInfo>();
        ann->UserId = 91;
        ann->PlayerId = 91;
        ann->Nickname = Str("Ann");
        ann->set_Coins(2500);
        api->players = quorax::New<game::RequestApi::PlayerList>();
        api->players->Add(ann);
        GameObjectRef seat = NewObject("Seat");
        Ref<game::SeatStatusView> status = seat->AddComponent<game::SeatStatusView>();
        // The labels and the picture stay inactive, as the items above.
        GameObjectRef name = NewObject("Name", seat);
        GameObjectRef amount = NewObject("Amount", seat);
        GameObjectRef picture = NewObject("Picture", seat);
        for (const GameObjectRef& go : { name, amount, picture })
            go->SetActive(false);
        status->nameLabel = name->AddComponent<MorvaEngine::UI::Text>();
        status->amountLabel = amount->AddComponent<MorvaEngine::UI::Text>();
        status->stateMarker = NewObject("State", seat);
        status->stateFlagMarker = NewObject("StateFlag", seat);
        status->activeMarker = NewObject("Active", seat);
        status->pictureImage = picture->AddComponent<game::GameImage>();
        status->seatIndex = 0;
        status->Refresh(0);
        CHECK(scenario::Utf8(status->nameLabel->get_text()) == "Ann");
        CHECK(scenario::Utf8(status->amountLabel->get_text()) == "2500");
        CHECK(status->activeMarker->get_activeSelf());

        // Leaving: the view's destroy removes its handlers.
        MorvaEngine::Object::Destroy(table);
        Frame();
        CHECK(game::GameBase::tableQueryCallback.Get() == nullptr);
        game::BundleManager::resourceLoader = nullptr;
        client->Close(false);
        Frame();
    }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv, {"morva_game_table", &ScenarioOptions, &Play, "table game scenario passed"});
}
