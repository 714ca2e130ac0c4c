// The match panel end to end in the headless player against the HTTP test server's frame
// gate, on the host's virtual clock:
//   - the panel's prefab "MatchPanel" lies in the data folder's resources; the lobby's
//     EnsureCreated loads it through the asset loader's resource path, places the clone
//     under the root's UI root hidden, and ShowPanel opens it on the schedule tab (no live
//     ranking yet);
//   - the server answers the matches (one match with a slot open by the clock), the server
//     time and the live ranking of the selected match with the user at index 4: the watcher
//     opens the match, selecting it brings the ranking, shown on tab 0 with "5" bound as the
//     user's place;
//   - a tap on the tab-1 item switches to the last ranking, a tap on the close item hides
//     the panel's root;
//   - what the gate saw, and every reply handled on the main thread.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "Classes/ShellEngine/ShellWebRequests.h"
#include "Game/Common/AssetLoader.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/ItemPanelBase.h"
#include "Game/Common/ListView.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/HttpApi.h"
#include "Game/Requests/MallScreen.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Requests/Tests/Support/GateRequests.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Tests/Scenarios/GameScenarioSupport.h"
#include "Game/UI/MatchPanel.h"
#include "Game/UI/MatchTexts.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/UI/EventSystems/EventData.h"
#include "Managed/UI/UICommon.h"
#include "Managed/UI/Widgets/Button.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Managed/UI/Widgets/ToggleGroup.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/DateTime.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"
#include "Tools/HttpTestServer/HttpTestServer.h"

using quorax::Ref;
using game::MatchPanel;
using scenario::Frame;
using scenario::Utf8;
using GameObjectRef = Ref<MorvaEngine::GameObject>;
namespace texts = game::match_texts;

namespace
{
    constexpr int32_t kMe = 900;
    constexpr int32_t kMatch = 31;

    Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }
    QuoraxObject* Q(ScriptingObjectPtr object) { return reinterpret_cast<QuoraxObject*>(object); }

    // [SECTION] The data folder
    enum Script
    {
        kRoot,
        kMatchPanel,
        kItemGroup,
        kUiItem,
        kListView,
        kParamNode,
        kLinkSource,
        kText,
        kToggle,
        kButton,
        kImage,
        kToggleGroup,
    };

    // The object of that name being built (the build's objects are live while it runs).
    GameObjectRef BuiltRef(const std::string& name)
    {
        GameObject* native = scenario::FindGameObject(name.c_str());
        return native != nullptr ? GameObjectRef::FromObject(Q(GetOrCreateManagedWrapper(native))) : GameObjectRef();
    }
    template<class T>
    Ref<T> BuiltComponent(const std::string& name)
    {
        GameObjectRef go = BuiltRef(name);
        return go.Get() != nullptr ? go->GetComponent<T>() : Ref<T>();
    }

    void RootFields(ScriptingObjectPtr instance, void*)
    {
        Ref<game::GameRoot>::FromObject(Q(instance))->uiRoot = BuiltRef("Canvas");
    }

    const char* const kTabs[4] = { "tab0", "tab1", "tab2", "tab3" };

    // The three items the play uses: the user's place, the tab-1 button (toggle 1 itself)
    // and the close button.
    const std::string kRankItem = texts::kBindNames[5];
    const std::string kTab1Item = texts::kClickNames[2];
    const std::string kCloseItem = texts::kClickNames[0];
    std::string ToggleName(int i) { return i == 1 ? kTab1Item : "toggle" + std::to_string(i); }

    // The panel's references, to the objects and components of its own prefab.
    void PanelFields(ScriptingObjectPtr instance, void*)
    {
        Ref<MatchPanel> panel = Ref<MatchPanel>::FromObject(Q(instance));
        panel->root = BuiltRef("MatchPanel");
        panel->groups->Add(BuiltComponent<game::ItemGroup>("MatchPanel"));
        panel->infoPopup = BuiltRef("popup");
        panel->statusText = BuiltComponent<MorvaEngine::UI::Text>("status");
        panel->tabToggles = quorax::Array<Ref<MorvaEngine::UI::Toggle>>::New(3);
        for (int i = 0; i < 3; ++i)
            panel->tabToggles->at(i) = BuiltComponent<MorvaEngine::UI::Toggle>(ToggleName(i));
        panel->listBMarkers = quorax::Array<GameObjectRef>::New(2);
        panel->listBMarkers->at(0) = BuiltRef("markerIn");
        panel->listBMarkers->at(1) = BuiltRef("markerOut");
        panel->tabs = quorax::Array<GameObjectRef>::New(4);
        for (int i = 0; i < 4; ++i)
            panel->tabs->at(i) = BuiltRef(kTabs[i]);
        panel->listAView = BuiltComponent<game::ListView>("listA");
        panel->listBView = BuiltComponent<game::ListView>("listB");
        panel->prizeView = BuiltComponent<game::ListView>("prizes");
        panel->scheduleView = BuiltComponent<game::ListView>("schedule");
        panel->listAExtra = BuiltComponent<game::ParamNode>("extraA");
        panel->listBExtra = BuiltComponent<game::ParamNode>("extraB");
        panel->linkSource = BuiltComponent<game::LinkTextSource>("links");
        panel->countdownTexts = quorax::Array<Ref<MorvaEngine::UI::Text>>::New(3);
        for (int i = 0; i < 3; ++i)
            panel->countdownTexts->at(i) = BuiltComponent<MorvaEngine::UI::Text>("count" + std::to_string(i));
        panel->avatarImage = BuiltComponent<MorvaEngine::UI::Image>("avatar");
    }

    // The tab toggles are one group on the panel's root: one tab's toggle is on at a time.
    void ToggleFields(ScriptingObjectPtr instance, void*)
    {
        Ref<MorvaEngine::UI::Toggle>::FromObject(Q(instance))->set_group(BuiltComponent<MorvaEngine::UI::ToggleGroup>("MatchPanel"));
    }

    // An item's label is the text on its own object.
    void ItemFields(ScriptingObjectPtr instance, void* name)
    {
        Ref<game::UiItem>::FromObject(Q(instance))->label = BuiltComponent<MorvaEngine::UI::Text>(static_cast<const char*>(name));
    }

    DataFolderScriptComponent Component(const std::string& gameObject, int script, DataFolderFieldSetter fields = nullptr,
                                        const void* userData = nullptr)
    {
        return scenario::ScriptComponent(gameObject.c_str(), script, fields, userData);
    }

    DataFolderResource PanelPrefab()
    {
        DataFolderResource prefab;
        prefab.path = texts::kPrefabName;
        const std::string root = "MatchPanel";
        std::vector<DataFolderRectObject>& rects = prefab.m_RectObjects;
        std::vector<DataFolderScriptComponent>& components = prefab.m_ScriptComponents;
        rects.push_back({ root.c_str(), 0, 0, 960, 540 });
        auto under = [&](const std::string& parent, const std::string& name) {
            rects.push_back({ (parent + "/" + name).c_str(), 0, 0, 100, 40 });
            return parent + "/" + name;
        };
        // A graphic's object carries the canvas renderer the graphic draws through.
        auto graphic = [&](const std::string& path, int script) {
            prefab.m_NativeComponents.push_back(DataFolderNativeComponent{ path.c_str(), "CanvasRenderer" });
            return Component(path, script);
        };
        components.push_back(Component(root, kToggleGroup));
        components.push_back(Component(under(root, "popup"), kButton));
        components.push_back(graphic(under(root, "status"), kText));
        for (int i = 0; i < 3; ++i)
            components.push_back(Component(under(root, ToggleName(i)), kToggle, &ToggleFields));
        under(root, "markerIn");
        under(root, "markerOut");
        for (const char* tab : kTabs)
            under(root, tab);
        const struct
        {
            const char* tab;
            const char* name;
            int script;
        } lists[] = { { "tab0", "listA", kListView }, { "tab0", "extraA", kParamNode }, { "tab1", "listB", kListView },
                      { "tab1", "extraB", kParamNode }, { "tab2", "prizes", kListView }, { "tab3", "schedule", kListView } };
        for (const auto& list : lists)
            components.push_back(Component(under(root + "/" + list.tab, list.name), list.script));
        for (int i = 0; i < 3; ++i)
            components.push_back(graphic(under(root, "count" + std::to_string(i)), kText));
        components.push_back(graphic(under(root, "avatar"), kImage));
        components.push_back(Component(under(root, "links"), kLinkSource));
        // The user's place is bound under tab 0's extra items.
        for (const std::string* item : { &kRankItem, &kTab1Item, &kCloseItem })
        {
            const std::string path = item == &kTab1Item ? root + "/" + kTab1Item : under(item == &kRankItem ? root + "/tab0/extraA" : root, *item);
            components.push_back(graphic(path, kText));
            components.push_back(Component(path, kUiItem, &ItemFields, item->c_str()));
        }
        components.push_back(Component(root, kItemGroup));
        components.push_back(Component(root, kMatchPanel, &PanelFields));
        return prefab;
    }

    DataFolderOptions ScenarioOptions()
    {
        DataFolderOptions options;
        options.m_Scripts.push_back(DataFolderScript{ "GameRoot", "", game::kGameImage, 0 });
        options.m_Scripts.push_back(DataFolderScript{ "MatchPanel", "", game::kBaseUiImage, 0 });
        for (const char* name : { "ItemGroup", "UiItem", "ListView" })
            options.m_Scripts.push_back(DataFolderScript{ name, "", game::kGameImage, 0 });
        options.m_Scripts.push_back(DataFolderScript{ "ParamNode", "", game::kEffectParamImage, 0 });
        options.m_Scripts.push_back(DataFolderScript{ "LinkTextSource", "", game::kGameImage, 0 });
        for (const char* name : { "Text", "Toggle", "Button", "Image", "ToggleGroup" })
            options.m_Scripts.push_back(DataFolderScript{ name, "MorvaEngine.UI", MorvaEngine::UI::kUiImage, 0 });
        options.m_ScriptComponents.push_back(Component("Root", kRoot, &RootFields));
        options.m_Resources.push_back(PanelPrefab());
        return options;
    }

    // [SECTION] The engine log while the play runs: each line with whether the main thread wrote it.
    struct LogLine
    {
        std::string text;
        bool mainThread;
    };
    std::mutex s_LogMutex;
    std::vector<LogLine> s_Log;
    void OnLog(const core::string& message, const core::string&, int, bool)
    {
        std::lock_guard<std::mutex> lock(s_LogMutex);
        s_Log.push_back(LogLine{ message.c_str(), CurrentThreadIsMainThread() });
    }
    // The lines beginning with prefix: how many, and how many of them off the main thread.
    void Logged(const std::string& prefix, int& count, int& offMain)
    {
        std::lock_guard<std::mutex> lock(s_LogMutex);
        count = offMain = 0;
        for (const LogLine& line : s_Log)
            if (line.text.rfind(prefix, 0) == 0)
            {
                ++count;
                offMain += line.mainThread ? 0 : 1;
            }
    }

    // [SECTION] The server
    std::string Two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }
    std::string TimeText(int hour, int minute, int second) { return "2000-01-01T" + Two(hour) + ":" + Two(minute) + ":" + Two(second); }

    // One match whose slot runs every day from the clock's hour for an hour (to the day's
    // last second in its last hour), so it is open now.
    std::string MatchesReply(const System::DateTime& now)
    {
        const int hour = now.get_Hour();
        const std::string end = hour < 23 ? TimeText(hour + 1, 0, 0) : TimeText(23, 59, 59);
        return std::string("[{\"") + texts::kMatchId + "\":" + std::to_string(kMatch) + ",\"" + texts::kMatchSlots + "\":[{\"" +
               texts::kSlotStart + "\":\"" + TimeText(hour, 0, 0) + "\",\"" + texts::kSlotEnd + "\":\"" + end + "\",\"" +
               texts::kSlotWeekdays + "\":\"1234567\",\"" + texts::kSlotTiers + "\":[{\"" + texts::kTierPlaceCount + "\":1,\"" +
               texts::kTierAmountA + "\":500}]}]}]";
    }

    // Five users with the player at index 4.
    std::string RankingReply()
    {
        std::string out = "[";
        const int32_t users[] = { 11, 12, 13, 14, kMe };
        for (int i = 0; i < 5; ++i)
            out += std::string(i ? "," : "") + "{\"" + texts::kRankUserId + "\":" + std::to_string(users[i]) + ",\"" + texts::kRankScore +
                   "\":" + std::to_string(1000 - 100 * i) + ",\"" + texts::kRankNickname + "\":\"u" + std::to_string(users[i]) + "\"}";
        return out + "]";
    }

    int Count(const std::vector<std::string>& sent, const std::string& request) { return (int)std::count(sent.begin(), sent.end(), request); }

    // Frames until done holds, with a moment of real time for the requests between them;
    // false after 20 s of real time.
    template<class F>
    bool Until(F done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            Frame();
            usleep(2000);
        }
        return true;
    }

    std::vector<bool> ActiveTabs(const Ref<MatchPanel>& panel)
    {
        std::vector<bool> out;
        for (int32_t i = 0; i < panel->tabs->get_Length(); ++i)
            out.push_back(panel->tabs->at(i)->get_activeSelf());
        return out;
    }

    Ref<game::UiItem> ItemNamed(const Ref<MatchPanel>& panel, const std::string& name)
    {
        Ref<quorax::Array<Ref<game::UiItem>>> items = panel->GetComponentsInChildren<game::UiItem>(true);
        for (int32_t i = 0; i < items->get_Length(); ++i)
            if (Utf8(items->at(i)->get_gameObject()->get_name()) == name)
                return items->at(i);
        return nullptr;
    }

    // [SECTION] The play
    void Play(const std::string& bundle, int argc, char** argv)
    {
        GetEngineCallbacks().logCallbacks.Register(OnLog);
        // The engine's web requests run over the shell's HTTP connections, as in the program.
        InstallShellWebInterface();
        scenario::StartPlayer(bundle, argc, argv);
        Frame();
        Ref<game::GameRoot> gameRoot = game::GameRoot::get_Instance();
        CHECK(gameRoot.Get() != nullptr && game::BaseFun::coroutineRunner.Get() == gameRoot.Get());
        if (gameRoot.Get() == nullptr)
            return;

        // The lobby's player and scene; the match is a room of the lobby's list.
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        api->myPlayer = quorax::New<game::PlayerInfo>();
        api->myPlayer->UserId = kMe;
        api->myPlayer->Nickname = S("Me");
        api->sceneIndex = 1;
        api->rooms = quorax::New<game::RequestApi::RoomEntryList>();
        Ref<game::RoomEntry> room = quorax::New<game::RoomEntry>();
        room->Id = kMatch;
        room->Name = S("Evening cup");
        api->rooms->Add(room);

        // The gate answers the three requests; HttpApi reaches it as its one good host.
        httptest::HttpTestServer server;
        server.SetGate({ game::HttpApi::kPath });
        const System::DateTime now = System::DateTime::get_Now();
        server.ScriptGate(texts::kMatchesId, { httptest::GateAnswer::Reply(texts::kMatchesId, MatchesReply(now)) });
        server.ScriptGate(texts::kServerTimeId, { httptest::GateAnswer::Reply(texts::kServerTimeId, std::string("{\"") + texts::kServerTimeNow +
                                                                                                    "\":\"2026-12-20T19:00:00\"}") });
        server.ScriptGate(texts::kRankingId, { httptest::GateAnswer::Reply(texts::kRankingId, RankingReply()) });
        CHECK(server.Start());
        game_scenario::UseWebGate(server);

        // The start-up form's set-up: the asset loader reads the build's resources.
        game::AssetLoader::Configure(false, 0, 0, S(""), true, nullptr, nullptr);
        MatchPanel::EnsureCreated();
        Ref<MatchPanel> panel = MatchPanel::get_Instance();
        CHECK(panel.Get() != nullptr);
        if (panel.Get() == nullptr)
            return;
        CHECK(Utf8(panel->get_gameObject()->get_name()) == "MatchPanel(Clone)");
        CHECK(panel->get_transform()->get_parent().Get() == gameRoot->uiRoot->get_transform().Get());
        CHECK(!panel->root->get_activeSelf());
        MatchPanel::EnsureCreated();
        CHECK(MatchPanel::get_Instance().Get() == panel.Get());
        CHECK(gameRoot->uiRoot->get_transform()->get_childCount() == 2);  // after the built-in "Panel"

        // Shown before any ranking: the schedule tab.
        MatchPanel::ShowPanel();
        CHECK(panel->root->get_activeSelf());
        CHECK((ActiveTabs(panel) == std::vector<bool>{ false, false, false, true }));
        CHECK(Utf8(panel->statusText->get_text()) == texts::kEmptyTexts[0]);

        // Started: the server time, then the matches; the watcher opens the match.
        CHECK(Until([&] { return panel->get_OpenStates()->ContainsKey(kMatch) && panel->get_OpenStates()->get_Item(kMatch); }));
        CHECK(panel->serverTimeKnown);
        CHECK(MatchPanel::matches->get_Count() == 1);

        // The lobby selects the open match: its live ranking comes with the user fifth.
        panel->SelectMatch(kMatch);
        CHECK(Until([&] { return MatchPanel::rankListA.Get() != nullptr && MatchPanel::rankListB.Get() != nullptr; }));
        CHECK(MatchPanel::myRankA == 5);
        CHECK((ActiveTabs(panel) == std::vector<bool>{ true, false, false, false }));
        Ref<game::UiItem> rank = ItemNamed(panel, kRankItem);
        CHECK(rank.Get() != nullptr && Utf8(rank->label->get_text()) == "5");
        CHECK(panel->listAView->items->get_Count() == 5);

        // A tap on the tab-1 item shows the last ranking: the tap clicks its toggle on (the
        // tabs' group turns tab 0's off) and raises the item's click.
        Ref<game::UiItem> tab1 = ItemNamed(panel, kTab1Item);
        CHECK(tab1.Get() != nullptr && tab1->GetComponent<MorvaEngine::UI::Toggle>().Get() == panel->tabToggles->at(1).Get());
        CHECK(panel->tabToggles->at(0)->get_isOn() && !panel->tabToggles->at(1)->get_isOn());
        Ref<MorvaEngine::EventSystems::PointerEventData> tap = quorax::New<MorvaEngine::EventSystems::PointerEventData>(nullptr);
        tap->set_button(MorvaEngine::EventSystems::PointerEventData::InputButton::Left);
        panel->tabToggles->at(1)->OnPointerClick(tap);
        CHECK(!panel->tabToggles->at(0)->get_isOn() && panel->tabToggles->at(1)->get_isOn());
        if (tab1.Get() != nullptr)
            tab1->OnChannel1(S(""));
        CHECK((ActiveTabs(panel) == std::vector<bool>{ false, true, false, false }));
        CHECK(panel->listBView->items->get_Count() == 5);
        CHECK(panel->listBMarkers->at(0)->get_activeSelf() && !panel->listBMarkers->at(1)->get_activeSelf());

        // A tap on the close item hides the root.
        Ref<game::UiItem> close = ItemNamed(panel, kCloseItem);
        CHECK(close.Get() != nullptr);
        if (close.Get() != nullptr)
            close->OnChannel1(S(""));
        CHECK(!panel->root->get_activeSelf());

        // What the gate saw: the server time once it was unknown, the matches, and the two
        // rankings of the selected match.
        const std::vector<std::string> sent = game_test::GateRequestArgs(server);
        scenario::Print("requests at the gate", sent);
        CHECK(Count(sent, "60035:[]") == 1);
        CHECK(Count(sent, "60032:[-1]") >= 1);
        CHECK(Count(sent, "60033:[" + std::to_string(kMatch) + ",0]") >= 1);
        CHECK(Count(sent, "60033:[" + std::to_string(kMatch) + ",1]") == 1);
        CHECK(!sent.empty() && sent[0] == "60035:[]");
        // Every reply was handled on the main thread.
        int replies = 0, offMain = 0;
        Logged(texts::kLogReply, replies, offMain);
        CHECK(replies >= 4);
        CHECK(offMain == 0);

        MorvaEngine::Object::Destroy(panel->get_gameObject());
        Frame();
        server.Stop();
        GetEngineCallbacks().logCallbacks.Unregister(OnLog);
    }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv, { "morva_match_panel", &ScenarioOptions, &Play, "match panel scenario passed" });
}
