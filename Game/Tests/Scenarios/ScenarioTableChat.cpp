// The table chat panel end to end in the headless player against the loopback game server:
// the quick phrases fill the panel's list on the engine's rect transforms; a tap on phrase 7
// (its item's click, forwarded by the panel's screen as the table view forwards it) reaches
// the table as the chat frame; a second tap inside the cool-down is refused with its notice
// and sends nothing, a tap after 501 ticks goes through again; a chat line the server sends
// shows in the panel's scrolling text list.
#include <string>
#include <vector>

#include "Game/Session/GameBase.h"
#include "Game/Common/ListView.h"
#include "Game/Common/TableHelpers.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Game/Session/SocketClient.h"
#include "Game/Tests/Scenarios/GameScenarioSupport.h"
#include "Game/UI/DialogTexts.h"
#include "Game/Common/PanelBase.h"
#include "Game/UI/ScrollingTextList.h"
#include "Game/UI/TableChatPanel.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/UI/Layout/LayoutElement.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"
#include "Tools/LoopbackGameServer/LoopbackGameServer.h"

using quorax::Ref;
using MorvaEngine::Vector2;
using scenario::Frame;
using scenario::Utf8;
using GameObjectRef = Ref<MorvaEngine::GameObject>;
namespace texts = game::dialog_texts;

namespace chat_scenario
{
    constexpr int32_t kGameId = 12;
    constexpr int32_t kChatId = kGameId * 10000 + 5030;

    // The coroutine runner of the shared code, on the scene's root "Root".
    class Driver : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Driver, "", "ScenarioChatDriver", MorvaEngine::ManagedBehaviour)
    };

    // The panel's screen: a tap goes to the chat panel, as the table view forwards it.
    class ChatScreen : public game::ScreenBase
    {
        QUORAX_CLASS(ChatScreen, "", "ScenarioChatScreen", game::ScreenBase)

    public:
        ChatScreen() {}
        void ClickHookA(Sender sender, Text) override
        {
            Ref<game::UiItem> item = quorax::As<game::UiItem>(sender);
            if (item.Get() != nullptr && chat.Get() != nullptr)
                chat->OnItemClick(item);
        }
        Ref<game::TableChatPanel> chat;
    };
}

QUORAX_REGISTER(chat_scenario::Driver, "ScenarioScripts.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(chat_scenario::ChatScreen, "ScenarioScripts.dll")
{
    QUORAX_FIELD(chat);
    QUORAX_CONSTRUCTOR();
}

namespace
{
    using namespace chat_scenario;
    using game_scenario::Pump;
    using game_scenario::RectObject;

    Ref<System::String> Str(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }

    DataFolderOptions ScenarioOptions()
    {
        DataFolderOptions options;
        for (const char* name : { "ScenarioChatDriver", "ScenarioChatScreen" })
            options.m_Scripts.push_back(DataFolderScript{ name, "", "ScenarioScripts.dll", 0 });
        for (const char* name : { "UiItem", "PanelBase", "ListView", "ListItemView", "VoiceButton" })
            options.m_Scripts.push_back(DataFolderScript{ name, "", game::kGameImage, 0 });
        for (const char* name : { "TableChatPanel", "ScrollingTextList", "TextListItem" })
            options.m_Scripts.push_back(DataFolderScript{ name, "", game::kBaseUiImage, 0 });
        options.m_Scripts.push_back(DataFolderScript{ "ParamNode", "", game::kEffectParamImage, 0 });
        for (const char* name : { "Text", "LayoutElement" })
            options.m_Scripts.push_back(DataFolderScript{ name, "MorvaEngine.UI", MorvaEngine::UI::kUiImage, 0 });
        DataFolderScriptComponent root;
        root.gameObject = "Root";
        root.script = 0;
        options.m_ScriptComponents.push_back(root);
        return options;
    }

    // The phrase list: every phrase fits (30 lines of 30 in 1000); its item "chat_phrase".
    Ref<game::ListView> PhraseList(Ref<MorvaEngine::Transform> parent)
    {
        GameObjectRef listObject = RectObject("Phrases", parent, Vector2(0, 0));
        Ref<game::ListView> list = listObject->AddComponent<game::ListView>();
        list->axis = 1;
        list->viewport = RectObject("Viewport", listObject->get_transform(), Vector2(200, 1000));
        list->content = RectObject("Content", list->viewport->get_transform(), Vector2(200, 1000));
        list->itemTemplate = RectObject("Template", listObject->get_transform(), Vector2(200, 30));
        RectObject(texts::kTableClickNames[0], list->itemTemplate->get_transform(), Vector2(200, 30))->AddComponent<game::UiItem>();
        list->itemTemplate->SetActive(false);
        list->itemComponentType = QUORAX_STR("ListItemView");
        return list;
    }

    // The chat log: items of a layout element and a second text (inactive: the player's
    // graphics cannot be enabled yet); the prefab stays out of the scene's work.
    Ref<game::ScrollingTextList> ChatLog(Ref<MorvaEngine::Transform> parent)
    {
        GameObjectRef listObject = RectObject("ChatLog", parent, Vector2(300, 200));
        Ref<game::ScrollingTextList> log = listObject->AddComponent<game::ScrollingTextList>();
        log->Content = quorax::Cast<MorvaEngine::RectTransform>(RectObject("LogContent", listObject->get_transform(), Vector2(300, 200))->get_transform());
        log->MaxItems = 10;
        GameObjectRef prefab = RectObject("LogItem", nullptr, Vector2(300, 20));
        prefab->SetActive(false);
        Ref<game::TextListItem> item = prefab->AddComponent<game::TextListItem>();
        prefab->AddComponent<MorvaEngine::UI::LayoutElement>()->set_preferredHeight(20.0f);
        GameObjectRef text = RectObject("Line", prefab->get_transform(), Vector2(300, 20));
        item->SecondText = text->AddComponent<MorvaEngine::UI::Text>();
        item->SecondTextRect = quorax::Cast<MorvaEngine::RectTransform>(text->get_transform());
        log->ItemPrefab = prefab;
        return log;
    }

    // The visible phrase view showing key, its chat item.
    Ref<game::UiItem> PhraseItem(Ref<game::ListView> list, const char* key)
    {
        Ref<MorvaEngine::Transform> view = list->FindByData(Str(key));
        if (view.Get() == nullptr)
            return nullptr;
        Ref<MorvaEngine::Transform> child = view->Find(Str(texts::kTableClickNames[0]));
        return child.Get() != nullptr ? child->GetComponent<game::UiItem>() : nullptr;
    }

    std::vector<std::string> ChatBodies(const loopback::LoopbackGameServer& server)
    {
        std::vector<std::string> out;
        for (const loopback::Frame& f : server.Frames())
            if (f.msgId == kChatId)
            {
                Ref<game::ReqG5030> body = game::PackUtil::FromJson<game::ReqG5030>(Str(f.body));
                out.push_back(body.Get() == nullptr ? "<unreadable>" : std::to_string(body->Int1) + ":" + Utf8(quorax::As<System::String>(body->Ref1)));
            }
        return out;
    }

    std::string ChatFrame(const std::string& text, int kind, int sender)
    {
        return text + texts::kChatS1 + std::to_string(kind) + texts::kChatS2 + std::to_string(sender) + texts::kChatS3;
    }

    void Play(const std::string& bundle, int argc, char** argv)
    {
        scenario::StartPlayer(bundle, argc, argv);
        GameObject* root = scenario::FindGameObject("Root");
        CHECK(root != nullptr);
        if (root == nullptr)
            return;
        game::BaseFun::coroutineRunner = quorax::As<MorvaEngine::ManagedBehaviour>(
            Ref<System::Object>::FromObject(reinterpret_cast<QuoraxObject*>(root->QueryComponent<ManagedBehaviour>()->GetInstance())));
        CHECK(game::BaseFun::coroutineRunner.Get() != nullptr);

        // The table: another player's line comes back for every chat frame the server gets.
        const std::string incoming = "Good luck!";
        loopback::ServerOptions serverOptions;
        serverOptions.maxSeconds = 60;
        loopback::LoopbackGameServer server(serverOptions);
        server.AddScript(loopback::Script::OnMessage(kChatId, { loopback::Step::Send({ kChatId, ChatFrame(incoming, 0, 2) }) }));
        CHECK(server.Start());
        game_scenario::UseLoopbackGameServer(server.Port(), kGameId);
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        api->myPlayer = quorax::New<game::PlayerInfo>();
        api->myPlayer->UserId = 90;
        api->myPlayer->PlayerId = 90;
        api->myPlayer->Place = 3;
        api->players = quorax::New<game::RequestApi::PlayerList>();
        api->players->Add(api->myPlayer);

        // The panel under its screen; the chat panel starts with the engine's next frame.
        GameObjectRef panelObject = RectObject("ChatPanel", nullptr, Vector2(960, 600));
        Ref<game::PanelBase> panel = panelObject->AddComponent<game::PanelBase>();
        Ref<ChatScreen> screen = RectObject("Screen", nullptr, Vector2(0, 0))->AddComponent<ChatScreen>();
        panel->Screen = screen;
        panel->Record = quorax::New<game::PanelRecord>(QUORAX_STR("ChatPanel*ChatPanel"));
        Ref<game::TableChatPanel> chat = panelObject->AddComponent<game::TableChatPanel>();
        screen->chat = chat;
        chat->voiceButton = panelObject->AddComponent<game::VoiceButton>();
        chat->phrasePanel = RectObject("PhrasePanel", panelObject->get_transform(), Vector2(200, 1000));
        chat->phraseList = PhraseList(chat->phrasePanel->get_transform());
        chat->chatLog = ChatLog(panelObject->get_transform());
        Frame();
        // The phrase list started while shown: a list filled before its start has no viewport.
        chat->phrasePanel->SetActive(false);
        CHECK(chat->phrases->get_Count() == 30);
        CHECK(chat->voiceButton->keyEnabled);

        // The table's chat lines go to the log, as the table view hands them on.
        Ref<game::SocketClient> client = game::SocketClient::get_Instance();
        client->BinaryFrames = true;
        client->add_MessageReceived(game::SocketClient::MessageHandler::Create([chat](Ref<game::MsgHead> header, Ref<System::String> body) {
            if (header->MsgId != kChatId || body.Get() == nullptr)
                return;
            const int32_t end = body->IndexOf(Str(texts::kChatS1));
            chat->ShowMessage(end >= 0 ? body->Substring(0, end) : body);
        }));
        client->Connect();
        CHECK(client->get_IsConnected());

        // The phrases button opens the list and fills it with the phrase keys.
        GameObjectRef phrasesButton = RectObject(texts::kTableClickNames[3], panelObject->get_transform(), Vector2(50, 50));
        Ref<game::UiItem> openPhrases = phrasesButton->AddComponent<game::UiItem>();
        Frame();
        openPhrases->OnChannel1(QUORAX_STR(""));
        CHECK(chat->phrasePanel->get_activeSelf());
        CHECK(Pump([&] { return PhraseItem(chat->phraseList, "9").Get() != nullptr; }));
        CHECK(chat->phraseList->items->get_Count() == 30);

        // A tap on phrase 7: its key with kind 2 from the player's seat, in one table frame.
        game::NoticeService::get_ShownTexts()->Clear();
        Ref<game::UiItem> seven = PhraseItem(chat->phraseList, "7");
        CHECK(seven.Get() != nullptr && seven->ownerPanel.Get() == panel.Get());
        if (seven.Get() == nullptr)
            return;
        seven->OnChannel1(QUORAX_STR(""));
        const std::string seat = std::to_string(game::SeatUtil::ScaleForMode(3));
        const std::string sent = "2:" + ChatFrame("7", 2, std::stoi(seat));
        CHECK(Pump([&] { return ChatBodies(server).size() == 1; }));
        scenario::Print("chat frames at the table", ChatBodies(server));
        CHECK((ChatBodies(server) == std::vector<std::string>{ sent }));
        CHECK(!chat->phrasePanel->get_activeSelf());
        // The other player's line shows in the chat log.
        CHECK(Pump([&] { return chat->chatLog->get_Count() == 1; }));
        CHECK(chat->chatLog->get_Count() == 1 && Utf8(chat->chatLog->GetRecord(0)->secondText) == incoming);
        Ref<game::TextListItem> line = chat->chatLog->Content->GetComponentInChildren<game::TextListItem>(true);
        CHECK(line.Get() != nullptr && Utf8(line->SecondText->get_text()) == incoming);

        // Inside the cool-down a second tap is refused with its notice and nothing is sent.
        chat->phrasePanel->SetActive(true);
        Ref<game::UiItem> eight = PhraseItem(chat->phraseList, "8");
        CHECK(eight.Get() != nullptr);
        if (eight.Get() == nullptr)
            return;
        eight->OnChannel1(QUORAX_STR(""));
        CHECK(game::NoticeService::get_ShownTexts()->get_Count() == 1 &&
              Utf8(game::NoticeService::get_ShownTexts()->get_Item(0)) == texts::kChatNotices[2]);
        server.WaitForFrames(server.Frames().size() + 1, 300);  // time for a frame to come (a heartbeat may)
        CHECK(ChatBodies(server).size() == 1);

        // 501 ticks later a tap goes through again.
        for (int i = 0; i < 501; ++i)
            chat->TickCooldown();
        chat->phrasePanel->SetActive(true);
        Ref<game::UiItem> nine = PhraseItem(chat->phraseList, "9");
        CHECK(nine.Get() != nullptr);
        if (nine.Get() != nullptr)
            nine->OnChannel1(QUORAX_STR(""));
        CHECK(Pump([&] { return ChatBodies(server).size() == 2; }));
        CHECK(ChatBodies(server).size() == 2 && ChatBodies(server)[1] == "2:" + ChatFrame("9", 2, std::stoi(seat)));
        CHECK(Pump([&] { return chat->chatLog->get_Count() == 2; }));

        client->Close(false);
        Frame();
        MorvaEngine::Object::Destroy(panelObject);
        Frame();
        game::BaseFun::coroutineRunner = nullptr;
    }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv, { "morva_game_table_chat", &ScenarioOptions, &Play, "table chat scenario passed" });
}
