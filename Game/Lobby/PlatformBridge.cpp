#include "Game/Lobby/PlatformBridge.h"
#include "Game/Common/AppMain.h"
#include "Game/UI/RequestPanels.h"
#include "Game/Common/Services/SmallShared.h"

#include <math.h>

#include <string>

#include "Game/Common/GameRoot.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/LobbyTexts.h"
#include "Game/Common/Services/DialogService.h"
#include "Game/Lobby/VersionedFileCache.h"
#include "Game/Common/WaitingDisplay.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/UI/PictureCatalog.h"
#include "Game/UI/EntryStore.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Lobby/Club/ClubService.h"
#include "Game/UI/LobbyState.h"
#include "Game/Common/NativeText.h"
#include "Game/Requests/PlatformNatives.h"
#include "Game/Lobby/SavedLogin.h"
#include "Game/Requests/ChannelConfig.h"
#include "Game/Requests/ClientInfo.h"
#include "Game/Requests/HttpApi.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Game/Session/SocketClient.h"
#include "Game/UI/ResourceService.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Core/Screen.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Networking/WWW.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Encoding.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;
    using StringRef = Ref<String>;
    namespace texts = lobby_texts;

    namespace
    {
        constexpr char16_t kProvinceSuffix = u'\u7701';
        constexpr char16_t kCitySuffix = u'\u5E02';
        constexpr int32_t kLocationParts = 9;

        StringRef BridgeText(const char* text) { return StringRef(QuoraxStringNew(text)); }
        bool BridgeEmpty(const StringRef& text) { return text.Get() == nullptr || text->get_Length() == 0; }

        Ref<Array<StringRef>> SplitOn(const StringRef& text, const char* separator)
        {
            Ref<Array<StringRef>> separators = Array<StringRef>::New(1);
            separators->at(0) = BridgeText(separator);
            return text->Split(separators, System::StringSplitOptions::None);
        }

        const PlatformNatives& Natives() { return GetPlatformNatives(); }

        void ShowBox(const char* boxId, StringRef text, int32_t mode, int32_t countdown)
        {
            GameUtil::ShowMessageBox(BridgeText(boxId), BridgeText(texts::kBoxTitle), text, mode, countdown, nullptr);
        }

        Ref<MorvaEngine::Behaviour> RootBlocker()
        {
            Ref<GameRoot> root = GameRoot::get_Instance();
            return MorvaEngine::Object::op_Implicit(root) ? root->busyIndicator : Ref<MorvaEngine::Behaviour>();
        }

        void SetBlocker(bool enabled)
        {
            Ref<MorvaEngine::Behaviour> blocker = RootBlocker();
            if (MorvaEngine::Object::op_Implicit(blocker))
                blocker->set_enabled(enabled);
        }

        bool SameText(const StringRef& a, const StringRef& b) { return String::op_Equality(a, b); }

        Ref<MsgHead> ConfigRequest(int32_t key)
        {
            Ref<MsgHead> header = New<MsgHead>(texts::kConfigId);
            header->Args = Array<int32_t>::New(1);
            header->Args->at(0) = SavedLogin::get_MarkerExists() ? key + texts::kTestModeKeyOffset : key;
            return header;
        }
    }

    // [SECTION] Construction
    PlatformBridge::PlatformBridge()
    {
        if (s_EntryCallback.Get() == nullptr)
            s_EntryCallback = PackageDoneCallback::Bind<&PlatformBridge::OnPackageDone>();
        entryCallback = s_EntryCallback;
        fixedTextA = BridgeText(texts::kFixedTextA);
        fixedTextB = BridgeText(texts::kFixedTextB);
        markedIds = String::Empty();
        identifierText = String::Empty();
        entryResult = -1;
        entryExtra = -1;
        location = New<LocationInfo>();
        location->Kind = 2;
        location->DeviceId = String::Empty();
        location->TextE = String::Empty();
        location->TextF = String::Empty();
        location->TextG = String::Empty();
        location->TextH = String::Empty();
        locationTolerance = kLocationTolerance;
    }

    Ref<PlatformBridge> PlatformBridge::get_Instance()
    {
        if (Instance.Get() == nullptr)
            Instance = New<PlatformBridge>();
        return Instance;
    }

    StringRef PlatformBridge::get_ShareLink() { return BridgeText(OnPlatform(texts::kShareLink).c_str()); }

    void PlatformBridge::add_ShareResult(Ref<ShareHandler> handler) { ShareResult.Add(handler); }
    void PlatformBridge::remove_ShareResult(Ref<ShareHandler> handler) { ShareResult.Remove(handler); }
    void PlatformBridge::add_CityChanged(Ref<CityHandler> handler) { CityChanged.Add(handler); }
    void PlatformBridge::remove_CityChanged(Ref<CityHandler> handler) { CityChanged.Remove(handler); }
    void PlatformBridge::add_FirstEvent(Ref<System::Action<>> handler) { FirstEvent.Add(handler); }
    void PlatformBridge::remove_FirstEvent(Ref<System::Action<>> handler) { FirstEvent.Remove(handler); }
    void PlatformBridge::add_TableBound(Ref<System::Action<>> handler) { TableBound.Add(handler); }
    void PlatformBridge::remove_TableBound(Ref<System::Action<>> handler) { TableBound.Remove(handler); }

    // [SECTION] Engine messages
    void PlatformBridge::Awake()
    {
        LaunchCallbacks::OnPackageDone = entryCallback;
        connectState = 0;
        Instance = Ref<PlatformBridge>(this);
        LobbyMain::Register();
        BridgeHelper::Instance = New<BridgeHelper>(get_gameObject());
        if (MorvaEngine::Object::op_Implicit(rootLink))
            DialogService::set_Instance(New<DialogService>(rootLink->get_gameObject()));
        else
            LevelLog::Error(QUORAX_STR("Platform bridge: no root link for the dialog service."));
    }

    void PlatformBridge::Start()
    {
        LevelLog::Info(String::Concat(QUORAX_STR("Client version "), ClientInfo::get_VersionText()));
        locationStamp = System::DateTime::get_UtcNow();
        StartCoroutine(FetchPublicAddress());
        signInNotice = false;
        Ref<HttpApi> http = HttpApi::get_Instance();
        if (SameText(BaseFun::ModeText(), BridgeText(BaseFun::kModeTextHost)))
            http->Send(ConfigRequest(texts::kVersionKey), Ref<System::Object>(),
                       HttpApi::ReplyCallback::Bind<&PlatformBridge::OnVersionReply>(Ref<PlatformBridge>(this)), true);
        Ref<PictureCatalog> pictures = PictureCatalog::get_Instance();
        http->Send(ConfigRequest(texts::kPictureIndexKey), Ref<System::Object>(),
                   HttpApi::ReplyCallback::Bind<&PictureCatalog::OnIndexReply>(pictures), true);
        LevelLog::Info(String::Format(QUORAX_STR("Client values {0} {1}"), Box(clientValueA), Box(clientValueB)));
        if (MorvaEngine::Object::op_Implicit(rootLink))
            rootLink->get_gameObject()->set_name(RequestApi::get_Instance()->GetSceneName(0));
        StartConnectionCheck();
    }

    void PlatformBridge::Update()
    {
        if (signInFailure >= 0)
            return;
        signInFailure = 0;
        ShowBox(texts::kSignInFailureBox, BridgeText(texts::kSignInFailureText), 1, 0);
    }

    // [SECTION] Natives
    void PlatformBridge::WxLogin()
    {
        if (Natives().wxLogin != nullptr)
            Natives().wxLogin();
    }

    void PlatformBridge::SecondLogin(bool)
    {
        if (Natives().secondLogin != nullptr)
            Natives().secondLogin();
    }

    bool PlatformBridge::WxIsInstalled() { return Natives().wxIsInstalled != nullptr && Natives().wxIsInstalled() != 0; }
    bool PlatformBridge::IsAvailable() { return Natives().isAvailable != nullptr && Natives().isAvailable() != 0; }

    void PlatformBridge::WxShare(int32_t kind, StringRef title, StringRef description, StringRef link, int32_t scene, StringRef tag)
    {
        if (Natives().wxShare != nullptr)
        {
            const NativeText kindText(System::ToString(kind)), titleText(title), descriptionText(description), linkText(link),
                sceneText(System::ToString(scene)), tagText(tag);
            Natives().wxShare(kindText.get(), titleText.get(), descriptionText.get(), linkText.get(), sceneText.get(), tagText.get());
        }
        LevelLog::Info(QUORAX_STR("Share handed to the messaging app."));
    }

    StringRef PlatformBridge::ResolveHost(StringRef host, StringRef port)
    {
        if (Natives().resolveHostAddress == nullptr)
            return StringRef();
        const NativeText hostText(host), portText(port);
        char* answer = Natives().resolveHostAddress(hostText.get(), portText.get());
        if (answer == nullptr)
            return StringRef();
        StringRef text(QuoraxStringNew(answer));
        if (Natives().freeText != nullptr)
            Natives().freeText(answer);
        return text;
    }

    void PlatformBridge::GetHostAddress(StringRef host, StringRef port, StringRef& address, int32_t& family)
    {
        family = kFamilyIpv4;
        address = host;
        try
        {
            const StringRef answer = ResolveHost(host, port);
            LevelLog::Error(String::Concat(QUORAX_STR("Host address: "), answer));
            if (BridgeEmpty(answer))
                return;
            Ref<Array<StringRef>> parts = SplitOn(answer, texts::kHostMarker);
            if (parts->get_Length() < 2)
                return;
            if (SameText(parts->at(1), BridgeText(texts::kIpv6Marker)))
            {
                address = parts->at(0);
                family = kFamilyIpv6;
                LevelLog::Info(QUORAX_STR("Host address family: InterNetworkV6"));
            }
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            LevelLog::Error(String::Concat(QUORAX_STR("Host address failed: "), w.Exception()->get_Message()));
        }
    }

    void PlatformBridge::ExitProcess()
    {
        if (Natives().exitProcess != nullptr)
            Natives().exitProcess(texts::kExitFirst, texts::kExitSecond, "");
    }

    void PlatformBridge::Quit()
    {
        if (Natives().requestQuit != nullptr)
            Natives().requestQuit();
    }

    void PlatformBridge::ExitProcessKind1()
    {
        if (Natives().exitProcess != nullptr)
            Natives().exitProcess(texts::kExitFirstKind1, texts::kExitSecond, "");
    }

    void PlatformBridge::ExitProcessKind2()
    {
        if (Natives().exitProcess != nullptr)
            Natives().exitProcess(texts::kExitFirst, texts::kExitSecond, "");
    }

    // [SECTION] Native messages
    void PlatformBridge::wx_login_state(StringRef text)
    {
        const int32_t length = text.Get() != nullptr ? text->get_Length() : 0;
        LevelLog::Info(String::Concat(QUORAX_STR("Sign-in answer of "), System::ToString(length), QUORAX_STR(" characters")));
        if (text.Get() == nullptr || SplitOn(text, texts::kSignInSeparator)->get_Length() < 2)
        {
            // The one box comes from Update.
            signInFailure = kSignInFailure;
            return;
        }
        SavedLogin::get_Instance()->OnSignInResult(texts::kWxSignIn, text);
    }

    void PlatformBridge::OnSecondLoginResult(StringRef text)
    {
        const int32_t length = text.Get() != nullptr ? text->get_Length() : 0;
        LevelLog::Info(String::Concat(QUORAX_STR("Second sign-in answer of "), System::ToString(length), QUORAX_STR(" characters")));
        if (text.Get() == nullptr || SplitOn(text, texts::kSignInSeparator)->get_Length() < 2)
        {
            signInFailure = kSignInFailure;
            return;
        }
        SavedLogin::get_Instance()->OnSignInResult(texts::kSecondSignIn, text);
    }

    void PlatformBridge::wx_share_state(StringRef text)
    {
        const int32_t length = text.Get() != nullptr ? text->get_Length() : 0;
        LevelLog::Info(String::Concat(QUORAX_STR("Share answer ("), System::ToString(length), QUORAX_STR("): "), text));
        if (BridgeEmpty(text))
            return;
        Ref<Array<StringRef>> parts = text->Split(u',');
        if (parts->get_Length() < 2)
            return;
        const StringRef tag = parts->at(0);
        int32_t code = 0;
        if (System::TryParse<int32_t>(parts->at(1), code))
            code = code == 0 ? 1 : code;
        else
            code = 0;
        ShareRewardPanel::OnShareResult(ShareRewardPanel::get_Current(), tag, code);
        if (!ShareResult)
            return;
        Ref<Array<Ref<System::Object>>> line = Array<Ref<System::Object>>::New(4);
        line->at(0) = QUORAX_STR("Share result ");
        line->at(1) = tag;
        line->at(2) = QUORAX_STR(": ");
        line->at(3) = System::ToString(code);
        LevelLog::Error(String::Concat(line));
        ShareResult.Invoke(tag, code);
    }

    bool PlatformBridge::IsBlank(StringRef text)
    {
        if (BridgeEmpty(text))
            return true;
        return SameText(text->ToLowerInvariant(), BridgeText(texts::kNullMarker));
    }

    void PlatformBridge::get_hardware_info_callback(StringRef text)
    {
        if (text.Get() == nullptr)
            return;
        Ref<Array<StringRef>> parts = SplitOn(text, texts::kLocationSeparator);
        if (parts->get_Length() < kLocationParts)
            return;
        if (IsBlank(parts->at(5)) || IsBlank(parts->at(7)))
            return;
        double latitude = 0, longitude = 0;
        if (!System::TryParse<double>(parts->at(0), latitude))
            latitude = -1.0;
        if (!System::TryParse<double>(parts->at(1), longitude))
            longitude = -1.0;
        location->X = latitude;
        location->Y = longitude;
        location->TextA = parts->at(2);
        location->TextB = parts->at(3);
        if (BridgeEmpty(location->DeviceId))
            location->DeviceId = MorvaEngine::SystemInfo::get_deviceUniqueIdentifier();
        location->TextD = publicAddress;
        location->TextE = parts->at(4);
        location->TextF = parts->at(5);
        location->TextG = parts->at(6);
        location->TextH = parts->at(7);
        const StringRef province = location->TextE;
        if (province.Get() != nullptr && province->get_Length() > 0)
        {
            const char16_t last = province->get_Chars(province->get_Length() - 1);
            if (last == kProvinceSuffix || last == kCitySuffix)
                provinceName = province->Substring(0, province->get_Length() - 1);
        }
        const StringRef city = location->TextF;
        if (city->get_Length() > 0 && city->get_Chars(city->get_Length() - 1) == kCitySuffix)
        {
            const StringRef name = city->Substring(0, city->get_Length() - 1);
            LevelLog::Info(String::Format(QUORAX_STR("City of {0} characters (was {1})"), Box(name->get_Length()),
                                          Box(cityName.Get() != nullptr ? cityName->get_Length() : -1)));
            if (!SameText(name, cityName))
            {
                cityName = name;
                if (CityChanged && name->get_Length() > 0)
                    CityChanged.Invoke(provinceName, cityName);
            }
        }
        if (IsSameLocation(lastLocationJson, location))
            return;
        RequestApi::get_Instance()->SendLocation(texts::kLocationReason);
        lastLocationJson = PackUtil::ToJson(location);
    }

    bool PlatformBridge::IsSameLocation(StringRef json, Ref<LocationInfo> record)
    {
        if (json.Get() == nullptr)
            return false;
        Ref<LocationInfo> last = PackUtil::FromJson<LocationInfo>(json);
        if (last.Get() == nullptr)
            return false;
        if (!SameText(last->TextH, record->TextH) || !SameText(last->TextF, record->TextF) || !SameText(last->TextG, record->TextG) ||
            !SameText(last->TextD, record->TextD) || last->ValueB != record->ValueB || !SameText(last->DeviceId, record->DeviceId) ||
            last->Kind != record->Kind || !SameText(last->TextE, record->TextE) || !SameText(last->TextB, record->TextB) ||
            !SameText(last->TextA, record->TextA) || last->ValueA != record->ValueA)
            return false;
        return fabs(last->X - record->X) <= locationTolerance && fabs(last->Y - record->Y) <= locationTolerance;
    }

    void PlatformBridge::OnIdentifierText(StringRef text)
    {
        const int32_t length = text.Get() != nullptr ? text->get_Length() : 0;
        LevelLog::Info(String::Concat(QUORAX_STR("Identifier text of "), System::ToString(length), QUORAX_STR(" characters")));
        if (text.Get() == nullptr)
            return;
        const StringRef plain = text->Replace(BridgeText(texts::kIdentifierFiller), StringRef());
        // Framed by one character each side: anything shorter holds no identifier.
        identifierText = plain->get_Length() >= 2 ? plain->Substring(1, plain->get_Length() - 2) : String::Empty();
        LevelLog::Info(String::Concat(QUORAX_STR("Identifier of "), System::ToString(identifierText->get_Length()), QUORAX_STR(" characters")));
    }

    void PlatformBridge::LogInfo(StringRef text) { LevelLog::Info(text); }
    void PlatformBridge::LogError(StringRef text) { LevelLog::Error(String::Concat(QUORAX_STR("Platform: "), text)); }
    void PlatformBridge::OnListEntryText(StringRef text) { EntryStore::AddFromText(text); }

    // [SECTION] Connection watch and marks
    void PlatformBridge::StartConnectionCheck() { InvokeRepeating(BridgeText(kCheckMethod), kFirstCheckSeconds, kCheckSeconds); }

    void PlatformBridge::StopConnectionCheck()
    {
        SaveMarks();
        CancelInvoke(BridgeText(kCheckMethod));
    }

    void PlatformBridge::CheckConnection()
    {
        Ref<RequestApi> api = RequestApi::get_Instance();
        Ref<SocketClient> client = SocketClient::get_Instance();
        const int32_t scene = api->get_SceneIndex();
        if (scene == 1)
            client->LastActivity = System::DateTime::get_Now();
        if (joinCooldown > 0)
            joinCooldown -= 1;
        if (scene >= 2 && client->IsIdle())
        {
            connectState = 0;
            api->ChangeScene(1, -1);
            ShowDelayedMessage(BridgeText(texts::kConnectionLostText));
        }
    }

    StringRef PlatformBridge::MarksPath() { return String::Concat(MorvaEngine::Application::get_persistentDataPath(), BridgeText(texts::kMarksFile)); }

    void PlatformBridge::SaveMarks()
    {
        if (!BridgeEmpty(markedIds))
            BaseFun::WriteFile(MarksPath(), markedIds);
    }

    bool PlatformBridge::IsUnmarked(int32_t id)
    {
        if (markedIds.Get() != nullptr && markedIds->get_Length() == 0)
        {
            Ref<LoadResult> file = BaseFun::ReadFile(MarksPath(), 1);
            markedIds = file.Get() != nullptr && file->text.Get() != nullptr ? file->text : String::Empty();
        }
        if (BridgeEmpty(markedIds))
            return true;
        return !markedIds->Contains(System::ToString(id));
    }

    // [SECTION] Game entry and the game-server login
    void PlatformBridge::EnterGame(StringRef gameIdText, Ref<ClubTableRecord> clubTable)
    {
        Ref<RequestApi> api = RequestApi::get_Instance();
        api->Connect();
        pendingClubEntry = clubTable;
        int32_t id = 0;
        Ref<GameEntry> entry;
        if (System::TryParse<int32_t>(gameIdText, id))
            entry = api->FindGameEntry(id);
        if (entry.Get() == nullptr)
        {
            ShowBox(texts::kNoEntryBox, BridgeText(texts::kNoEntryText), -1, 1);
            return;
        }
        api->SelectGameEntry(entry);
        Ref<AddressRotation> servers = AddressRotation::get_Instance();
        servers->position = 0;
        BundleManager::serverAddress = servers->NextAddress(gameIdText);
        SetBlocker(false);
        LevelLog::Info(String::Concat(QUORAX_STR("Opening game "), gameIdText));
        entryResult = ResourceService::OpenPackage(gameIdText);
        if (entryResult == kNoPackageParts)
        {
            SetBlocker(true);
            ShowBox(texts::kNoEntryBox, BridgeText(texts::kEntryFailedText), -1, 1);
        }
    }

    void PlatformBridge::JoinRoom(StringRef numberText, Ref<System::Action<>> done)
    {
        EnterGame(numberText, nullptr);
        if (done.Get() != nullptr)
            done->Invoke();
    }

    void PlatformBridge::RetryGameEntry(StringRef gameIdText)
    {
        LevelLog::Info(String::Concat(QUORAX_STR("Retrying game "), gameIdText));
        const StringRef address = AddressRotation::get_Instance()->NextAddress(gameIdText);
        if (BridgeEmpty(address))
            return;
        BundleManager::serverAddress = address;
        entryResult = ResourceService::OpenPackage(gameIdText);
    }

    void PlatformBridge::AbortGameEntry()
    {
        LevelLog::Error(QUORAX_STR("The game entry is given up."));
        BundleManager::stopFlag = true;
        WaitingDisplay::SetShown(false);
    }

    void PlatformBridge::OnPackageDone(StringRef packageName)
    {
        Ref<GameRoot> root = GameRoot::get_Instance();
        if (!MorvaEngine::Object::op_Implicit(root))
        {
            LevelLog::Error(QUORAX_STR("A game package is done without a root."));
            return;
        }
        root->RunOnMainThread(System::Action<>::Create([packageName] { PlatformBridge::get_Instance()->ConnectAndLogin(packageName); }));
    }

    void PlatformBridge::ConnectAndLogin(StringRef text)
    {
        SetBlocker(true);
        LevelLog::Info(String::Concat(QUORAX_STR("Game login for "), text));
        if (SameText(text, BridgeText(texts::kLoginStopText)))
            return;
        if (pendingClubEntry.Get() != nullptr)
        {
            ClubService::SendLogin(pendingClubEntry);
            return;
        }
        Ref<SocketClient> client = SocketClient::get_Instance();
        const bool connected = client->get_IsConnected();
        if (connected && client->PendingCallback.Get() == nullptr)
        {
            LevelLog::Info(QUORAX_STR("Game login on the open connection."));
            RequestApi::get_Instance()->SendGameLogin();
            return;
        }
        // An open connection whose session is not accepted yet has its own follow-up waiting:
        // the login takes its place, so two entries (a package done, the hall's own) log in once.
        client->PendingCallback = System::Action<>::Create([] { RequestApi::get_Instance()->SendGameLogin(); });
        if (connected)
        {
            LevelLog::Info(QUORAX_STR("Game login once the session is accepted."));
            return;
        }
        LevelLog::Info(QUORAX_STR("Game login once connected."));
        client->Connect();
    }

    void PlatformBridge::OnVersionReply(Ref<PackHead> header, StringRef text)
    {
        if (header.Get() == nullptr || text.Get() == nullptr || SameText(text, BridgeText(HttpApi::kFailureText)))
            return;
        int32_t number = 0;
        if (!System::TryParse<int32_t>(text, number))
            return;
        Ref<Array<Ref<System::Object>>> line = Array<Ref<System::Object>>::New(4);
        line->at(0) = QUORAX_STR("Client number ");
        line->at(1) = System::ToString(texts::kClientNumber);
        line->at(2) = QUORAX_STR(", server's ");
        line->at(3) = System::ToString(number);
        LevelLog::Info(String::Concat(line));
        if (number > 0 && number != texts::kClientNumber)
        {
            signInNotice = true;
            if (Ref<VersionedFileCache> cache = VersionedFileCache::get_Instance(); cache.Get() != nullptr)
                cache->updateReady = true;
        }
    }

    void PlatformBridge::RefreshLocation()
    {
        const System::DateTime now = System::DateTime::get_UtcNow();
        if (fabs((now - locationStamp).get_TotalMilliseconds()) > kAddressRefreshMilliseconds)
        {
            locationStamp = now;
            StartCoroutine(FetchPublicAddress());
        }
        if (locationEnabled && Natives().startLocation != nullptr)
            Natives().startLocation();
    }

    void PlatformBridge::ShowDelayedMessage(StringRef text) { StartCoroutine(DelayedMessage(text)); }

    void PlatformBridge::ShowNotice(StringRef text)
    {
        if (!BridgeEmpty(text))
            NoticeService::get_Instance()->Show(text);
    }

    void PlatformBridge::OnResultText(StringRef text)
    {
        if (!SameText(text, BridgeText(texts::kResultSuccessText)))
        {
            NoticeService::get_Instance()->Show(BridgeText(texts::kResultFailureNotice));
            return;
        }
        NoticeService::get_Instance()->Show(BridgeText(texts::kResultSuccessNotice));
        HttpApi::get_Instance()->Send(New<MsgHead>(texts::kResultReportId), Ref<System::Object>(), Ref<HttpApi::ReplyCallback>(), false);
    }

    // [SECTION] Coroutines
    PlatformBridge::Routine PlatformBridge::FetchPublicAddress()
    {
        // A platform named by the settings answers the address itself.
        const std::string platform = PlatformHost();
        const StringRef url = publicAddressUrl.Get() != nullptr ? publicAddressUrl
                              : platform.empty()                ? BridgeText(texts::kPublicAddressUrl)
                                                                : BridgeText(("https://" + platform + kPublicAddressPath).c_str());
        Ref<MorvaEngine::WWW> request = New<MorvaEngine::WWW>(url);
        while (!request->get_isDone())
            co_yield Ref<System::Object>();
        const StringRef error = request->get_error();
        if (!BridgeEmpty(error))
        {
            LevelLog::Error(String::Concat(QUORAX_STR("Public address: "), error));
            co_return;
        }
        Ref<Array<uint8_t>> bytes = request->get_bytes();
        publicAddress = bytes.Get() != nullptr ? BaseFun::GetTextEncoding()->GetString(bytes) : String::Empty();
    }

    PlatformBridge::Routine PlatformBridge::DelayedMessage(StringRef text)
    {
        co_yield New<MorvaEngine::WaitForSeconds>(kDelayedMessageSeconds);
        ShowBox(texts::kNoEntryBox, text, -1, 1);
    }
}

namespace game
{
    namespace
    {
        // Lent to the application's start-up before it runs.
        struct PlatformBridgeAppHooks
        {
            PlatformBridgeAppHooks() { AppMain::hooks.quit = &PlatformBridge::Quit; }
        } s_PlatformBridgeAppHooks;
    }
}

QUORAX_REGISTER(game::PlatformBridge, game::kGameImage)
{
    QUORAX_FIELD(entryCallback);
    QUORAX_FIELD(ShareResult, QUORAX_PRIVATE);
    QUORAX_FIELD(rootLink);
    QUORAX_FIELD(clientValueA);
    QUORAX_FIELD(clientValueB);
    QUORAX_FIELD(connectState);
    QUORAX_FIELD(provinceName);
    QUORAX_FIELD(cityName);
    QUORAX_FIELD(fixedTextA);
    QUORAX_FIELD(fixedTextB);
    QUORAX_FIELD(bannerAddress);
    QUORAX_FIELD(bannerTexture);
    QUORAX_FIELD(joinCooldown);
    QUORAX_FIELD(publicAddress);
    QUORAX_FIELD(markedIds);
    QUORAX_FIELD(entryResult);
    QUORAX_FIELD(entryExtra);
    QUORAX_FIELD(pendingClubEntry);
    QUORAX_FIELD(signInNotice);
    QUORAX_FIELD(signInFailure);
    QUORAX_FIELD(identifierText);
    QUORAX_FIELD(signInJson);
    QUORAX_FIELD(location);
    QUORAX_FIELD(locationStamp);
    QUORAX_FIELD(lastLocationJson);
    QUORAX_FIELD(locationTolerance);
    QUORAX_FIELD(locationEnabled);
    QUORAX_FIELD(CityChanged, QUORAX_PRIVATE);
    QUORAX_FIELD(RoomStateCallback);
    QUORAX_FIELD(onTableBound);
    QUORAX_FIELD(onTableReleased);
    QUORAX_FIELD(onTableClosing);
    QUORAX_FIELD(FirstEvent, QUORAX_PRIVATE);
    QUORAX_FIELD(TableBound, QUORAX_PRIVATE);
    QUORAX_FIELD(mainPageHook);
    QUORAX_FIELD(hallPageHook);
    QUORAX_FIELD(selectedProvince);
    QUORAX_FIELD(selectedCity);
    QUORAX_FIELD(serviceObject);
    QUORAX_FIELD(Instance);
    QUORAX_FIELD(publicAddressUrl);
    QUORAX_FIELD(s_EntryCallback, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(get_location);
    QUORAX_METHOD(get_ShareLink);
    QUORAX_METHOD(Awake, QUORAX_PRIVATE);
    QUORAX_METHOD(Start, QUORAX_PRIVATE);
    QUORAX_METHOD(Update, QUORAX_PRIVATE);
    QUORAX_METHOD(WxLogin);
    QUORAX_METHOD(SecondLogin);
    QUORAX_METHOD(WxIsInstalled);
    QUORAX_METHOD(IsAvailable);
    QUORAX_METHOD(WxShare);
    QUORAX_METHOD(ResolveHost);
    QUORAX_METHOD(GetHostAddress);
    QUORAX_METHOD(GetPlatformKind);
    QUORAX_METHOD(ExitProcess);
    QUORAX_METHOD(ExitProcessKind1);
    QUORAX_METHOD(ExitProcessKind2);
    QUORAX_METHOD(Quit);
    QUORAX_METHOD(wx_login_state);
    QUORAX_METHOD(wx_share_state);
    QUORAX_METHOD(get_hardware_info_callback);
    QUORAX_METHOD(OnSecondLoginResult);
    QUORAX_METHOD(OnIdentifierText);
    QUORAX_METHOD(LogInfo);
    QUORAX_METHOD(LogError);
    QUORAX_METHOD(OnListEntryText);
    QUORAX_METHOD(IsBlank);
    QUORAX_METHOD(IsSameLocation);
    QUORAX_METHOD(StartConnectionCheck);
    QUORAX_METHOD(StopConnectionCheck);
    QUORAX_METHOD(CheckConnection);
    QUORAX_METHOD(SaveMarks);
    QUORAX_METHOD(IsUnmarked);
    QUORAX_METHOD(EnterGame);
    QUORAX_METHOD(JoinRoom);
    QUORAX_METHOD(RetryGameEntry);
    QUORAX_METHOD(AbortGameEntry);
    QUORAX_METHOD(ConnectAndLogin);
    QUORAX_METHOD(OnVersionReply);
    QUORAX_METHOD(RefreshLocation);
    QUORAX_METHOD(ShowDelayedMessage);
    QUORAX_METHOD(ShowNotice);
    QUORAX_METHOD(OnResultText);
    QUORAX_METHOD(FetchPublicAddress);
    QUORAX_METHOD(DelayedMessage);
    QUORAX_METHOD(OnPackageDone);
    QUORAX_METHOD(add_ShareResult);
    QUORAX_METHOD(remove_ShareResult);
    QUORAX_METHOD(add_CityChanged);
    QUORAX_METHOD(remove_CityChanged);
    QUORAX_METHOD(add_FirstEvent);
    QUORAX_METHOD(remove_FirstEvent);
    QUORAX_METHOD(add_TableBound);
    QUORAX_METHOD(remove_TableBound);
}
