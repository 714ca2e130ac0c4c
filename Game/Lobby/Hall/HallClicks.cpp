// HallScreen: the click path (the menu, the item panel, the sub-panels, the base, the badge
// group, the 45 actions by binding name, the guide's step), the hall's small HTTP requests
// and the game entry's use count.
#include "Game/Lobby/Hall/HallScreen.h"
#include "Game/Common/GameText.h"

#include "Game/Common/ConfigTable.h"
#include "Game/Common/GameSound.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/ListEntryRecord.h"
#include "Game/Common/ListView.h"
#include "Game/Common/LobbyTexts.h"
#include "Game/Lobby/RoomTiers.h"
#include "Game/Common/Services/GuideHooks.h"
#include "Game/UI/RecordPanel.h"
#include "Game/Common/SettingsMenu.h"
#include "Game/Common/UiItem.h"
#include "Game/Requests/VariantChoice.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/UI/StatusPanel.h"
#include "Game/Lobby/Hall/HallController.h"
#include "Game/Lobby/PlatformBridge.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/ClientConfig.h"
#include "Game/Requests/HttpApi.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Requests/RoomOrderStore.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SocketClient.h"
#include "Game/Lobby/LobbyPanels.h"
#include "Game/UI/MailBoxPanel.h"
#include "Game/Requests/UiShared.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Text.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;
    using MorvaEngine::Object;
    using StringRef = HallScreen::StringRef;
    namespace hall = lobby_texts::hall;

    namespace hall_clicks
    {
        // The actions by number, as their binding names stand in hall::kActionNames.
        enum Action : int32_t
        {
            // The values are indexes into hall::kActionNames: kMail is 3, so its binding name must
            // stand at index 3. An action inserted in the middle shifts the later ones and needs
            // its name at the same place in that table.
            kCloseRecord, kCloseStatus, kStatus, kMail, kCloseMail, kPanel0, kPanel2, kClosePanel2, kPanel3,
            kSound, kNotices, kPanel4, kHidePanel4, kSpecial, kHideSpecial, kFormA, kFormB, kGames,
            kGameEntry, kChannelGame, kChannelRoom, kLevel, kHideChooser, kLevelRow, kIdle, kCloseGames,
            kTableSeat, kListMode0, kListMode1, kUnnamed, kReconnect, kPanel1, kShowInfo, kHideInfo,
            kShowItems, kHideItems, kShowRecords, kHideRecords, kRecordDates, kRecordDetails, kRecordDate,
            kHideJoin, kJoin, kSendCode, kSubmitCode, kPrivateRoom,
        };
        // Checks the count only (kPrivateRoom is 45, so 46 names); two swapped names would still
        // compile.
        static_assert(kPrivateRoom + 1 == hall::kActionCount);
        constexpr int32_t kUserQuery = 0;
        constexpr int32_t kRecordsQuery = 1;
        constexpr int32_t kFreeState = 0;
        constexpr int32_t kWaitingState = 100;
        // Indexes into the controller's soundToggles: music comes first, effects second.
        constexpr int32_t kEffectsToggleIndex = 1;
        constexpr int32_t kMusicToggleIndex = 0;

        // Uses the engine's object test rather than a plain pointer test, so panels and controls
        // go through it while data objects are compared with nullptr.
        bool Alive(const Ref<Object>& object) { return Object::op_Implicit(object); }

        // Gives a null text when the item has no name parts, so callers must accept null.
        StringRef FirstPart(const Ref<UiItem>& item)
        {
            Ref<Array<StringRef>> parts = item->get_NameParts();
            return parts.Get() != nullptr && parts->get_Length() > 0 ? parts->at(0) : StringRef();
        }

        // Only switches the object; unlike Show, it does not call the panel's own Show. A missing
        // panel is passed over silently.
        void SetActive(const Ref<PanelBase>& panel, bool on)
        {
            if (Alive(panel))
                panel->get_gameObject()->SetActive(on);
        }

        void Show(const Ref<PanelBase>& panel)
        {
            if (!Alive(panel))
                return;
            // The object is activated before the panel's Show runs on it.
            panel->get_gameObject()->SetActive(true);
            panel->Show();
        }

        void Close(const Ref<PanelBase>& panel)
        {
            if (Alive(panel))
                panel->Close();
        }

        int32_t PlayerId() { return RequestApi::get_Instance()->get_MyPlayer()->UserId; }

        // Keeps the order of the list: Ints({ 5, 7 }) gives an array of length 2 with 5 at 0 and 7
        // at 1. The order matters, as the arguments of a request are told apart by position.
        Ref<Array<int32_t>> Ints(std::initializer_list<int32_t> values)
        {
            Ref<Array<int32_t>> out = Array<int32_t>::New((int32_t)values.size());
            int32_t i = 0;
            for (int32_t v : values)
                out->at(i++) = v;
            return out;
        }

        // The position carries the meaning here too: CodeRequest puts the user code at 0, the form
        // text at 1 and the closing text at 2.
        Ref<Array<StringRef>> Texts(StringRef a, StringRef b, StringRef c)
        {
            Ref<Array<StringRef>> out = Array<StringRef>::New(3);
            out->at(0) = a;
            out->at(1) = b;
            out->at(2) = c;
            return out;
        }

        void Post(Ref<PackHead> header, Ref<System::Object> body) { HttpApi::get_Instance()->Send(header, body, nullptr, true); }

        // The form's two code requests carry the account number, the player id and a number,
        // then the user code and the form text.
        Ref<MsgHead> CodeRequest(int32_t id, int32_t number, StringRef text, StringRef last)
        {
            Ref<RequestApi> api = RequestApi::get_Instance();
            Ref<MsgHead> header = New<MsgHead>(id);
            header->Args = Ints({ api->externalKind, PlayerId(), number });
            header->Texts = Texts(api->get_UserCode(), text, last);
            return header;
        }

        // The argument is an index into kFormErrorTexts. SendFormRequest uses 0 for an empty first
        // field and 1 for the player's own code.
        void FormError(int32_t which)
        {
            GameUtil::ShowMessageBox(game::Text(hall::kFormErrorBox), game::Text(hall::kFormErrorTitle), game::Text(hall::kFormErrorTexts[which]), 1, 0,
                                     nullptr);
        }
    }


    // [SECTION] The click path
    void HallScreen::ClickHookA(Sender sender, Text argument)
    {
        using namespace hall_clicks;
        // A sender that is not a UiItem gives null and the click is dropped. OnClick's answer is
        // not used here.
        if (Ref<UiItem> item = As<UiItem>(sender); item.Get() != nullptr)
            OnClick(item, argument);
    }

    // Offers the click to one handler after another and returns true once it is taken. The
    // settings menu, the item panel and the sub-panels come first, and a click they take ends
    // here, so it neither runs a hall action nor moves the guide on. The item must not be null.
    bool HallScreen::OnClick(Ref<UiItem> item, Ref<System::Object> data)
    {
        using namespace hall_clicks;
        Ref<HallController> controller = get_Controller();
        Ref<SettingsMenu> menu = controller->settingsMenu;
        if (Alive(menu) && menu->OnClick(item, nullptr))
        {
            // Its items show the state the click changed (the sound switch, the option).
            if (Alive(menu))
                controller->RefreshItems(menu->get_gameObject());
            return true;
        }
        Ref<ItemPanel> itemPanel = controller->itemPanel;
        if (Alive(itemPanel) && itemPanel->HandleClick(item))
            return true;
        // The count is read again on each round, since a panel's ClickItem can run code that
        // changes the list.
        for (int32_t i = 0; i < panels->get_Count(); ++i)
        {
            Ref<PanelBase> panel = panels->get_Item(i);
            if (Alive(panel) && panel->ClickItem(item, data))
                return true;
        }
        // The base's commands share one binding name with the hall's own actions
        // ("btnRecords": the base switches scenes, the hall shows its records panel): the
        // hall's own control takes its own action.
        int32_t action = -1;
        // The name is tested for null first, because a dictionary lookup with a null key throws.
        // For an unknown name the base gets its turn in the next test.
        const bool ownAction = item->actionName.Get() != nullptr && ActionNames()->TryGetValue(item->actionName, action);
        if (!ownAction && OnItemClick(item))
            return true;
        // From here on the steps add up instead of excluding each other: one click can clear a
        // badge, run an action and advance the guide.
        bool taken = false;
        const StringRef first = FirstPart(item);
        // Items of the badge group carry their badge key as the first name part; without that part
        // there is nothing to clear.
        if (String::op_Equality(item->noteText, game::Text(hall::kBadgeGroup)) && !String::IsNullOrEmpty(first))
        {
            // The master badge is not simply cleared: its state is worked out from the notices.
            if (String::op_Equality(first, game::Text(hall::kMasterBadgeKey)))
                UpdateMasterBadge(first);
            else
            {
                TypeInit<UiShared>();
                UiShared::sharedSettings->SetValue(first, game::Text(hall::kOffText));
                // The new value has to reach the file before ApplyBadges, which loads that file
                // again.
                SaveBadges(first);
                ApplyBadges();
            }
            taken = true;
        }
        if (ownAction)
        {
            RunAction(action, item);
            taken = true;
        }
        // The guide moves on for a click that came this far even if nobody took it, and it does
        // not change the result: taken stays as it was.
        if (guideActive)
        {
            Ref<GuideHooks> guide = controller->guide;
            if (Alive(guide))
            {
                // The first such click starts the guide, later ones step it. With three clicks the
                // calls are Start, Step, Step.
                if (hintShown)
                    guide->Step();
                else
                    guide->Start();
            }
            hintShown = true;
            if (String::op_Equality(first, game::Text(hall::kGuideFinishName)))
            {
                // The done mark is saved as on, so the next LoadGuideFile returns false. The
                // closing click has already caused a Start or Step above before Finish is called.
                guideTable->SetValue(game::Text(hall::kGuideDoneKey), game::Text(hall::kOnText));
                guideTable->Save(GetGuideFilePath());
                guideActive = false;
                if (Alive(guide))
                    guide->Finish();
            }
        }
        return taken;
    }

    // Built on the first call and kept in actionNames afterwards.
    Ref<HallScreen::NameTable> HallScreen::ActionNames()
    {
        if (actionNames.Get() == nullptr)
        {
            Ref<NameTable> names = New<NameTable>(hall::kActionCount);
            for (int32_t i = 0; i < hall::kActionCount; ++i)
                if (hall::kActionNames[i] != nullptr)
                    names->set_Item(game::Text(hall::kActionNames[i]), i);
            actionNames = names;
        }
        return actionNames;
    }

    // Carries out one hall action for the clicked item. Cases that need data of a certain type
    // convert it with As and do nothing when the item carries something else.
    void HallScreen::RunAction(int32_t action, Ref<UiItem> item)
    {
        using namespace hall_clicks;
        Ref<HallController> controller = get_Controller();
        Ref<RequestApi> api = RequestApi::get_Instance();
        Ref<System::Object> data = item->GetData();
        switch (action)
        {
            case kCloseRecord:
                Close(PanelAt(6));
                // Closing panel 6 leads on to panel 7 when the daily information was not shown
                // today. OnDailyInfo opens panel 6 only when that information is disabled.
                if (!DailyInfoHolder::get_Instance()->ShownToday())
                    SetActive(PanelAt(7), true);
                break;
            case kCloseStatus: Close(PanelAt(5)); break;
            case kStatus:
            {
                // The request goes out first, and the panel opens on what is already known without
                // waiting for the reply.
                SendUserQuery(kUserQuery);
                Ref<StatusPanel> status = get_Panel5();
                SetActive(status, true);
                if (Alive(status))
                    status->ShowStatus();
                break;
            }
            case kMail:
                // The mail box opens on the count it has and asks for the current one.
                Show(PanelAt(9));
                MailBoxPanel::RequestUnreadCount();
                break;
            case kCloseMail: Close(PanelAt(9)); break;
            case kPanel0: Show(get_Panel0()); break;
            case kPanel2: SetActive(get_Panel2(), true); break;
            case kClosePanel2: Close(get_Panel2()); break;
            case kPanel3: Show(get_Panel3()); break;
            case kSound:
            {
                Ref<GameSound> sound = GameSound::get_Instance();
                // The toggles show the muted state, so a toggle that is on means silence.
                controller->soundToggles->at(kEffectsToggleIndex)->set_isOn(sound->get_EffectsMuted());
                controller->soundToggles->at(kMusicToggleIndex)->set_isOn(sound->get_MusicMuted());
                break;
            }
            case kNotices: SetActive(PanelAt(7), true); break;
            case kPanel4: Show(get_Panel4()); break;
            case kHidePanel4: SetActive(get_Panel4(), false); break;
            case kSpecial:
            {
                // Only two states have an effect: kFreeState shows a message box, kWaitingState
                // opens the special panel. Any other value leaves the click without a visible
                // result.
                const int32_t state = api->get_MyPlayer()->Kind;
                if (state == kFreeState)
                    GameUi::ShowMessageBox(game::Text(hall::kStatusBoxId), game::Text(hall::kStatusBoxTitle), game::Text(hall::kStatusBoxText), -1, 2,
                                           Array<Ref<System::Object>>::New(0));
                else if (state == kWaitingState)
                {
                    controller->specialPanel->SetActive(true);
                    // Moved to the end of its siblings so that it is drawn over them.
                    controller->specialPanel->get_transform()->SetAsLastSibling();
                }
                break;
            }
            case kHideSpecial: controller->specialPanel->SetActive(false); break;
            case kFormA: SendFormRequest(0); break;
            case kFormB: SendFormRequest(1); break;
            case kGames: OpenPanel8(); break;
            case kGameEntry:
                if (Ref<game::RoomEntry> entry = As<game::RoomEntry>(data); entry.Get() != nullptr)
                    EnterGameEntry(entry);
                break;
            case kChannelGame:
            case kChannelRoom:
            {
                MorvaEngine::Debug::Log(game::Text(hall::kChannelGameLog));
                // kChannelGame shows list 0 and kChannelRoom list 1; the rest of the case is the
                // same for both.
                ShowGameList(action == kChannelGame ? 0 : 1, false);
                // The check and the entry use two different lookups by the same channel id. If the
                // second finds nothing, EnterGameEntry returns on the null entry.
                if (api->FindGameEntry(ClientConfig::channelId).Get() != nullptr)
                    EnterGameEntry(api->FindRoomById(ClientConfig::channelId));
                break;
            }
            case kLevel:
                if (Ref<VariantEntry> variant = As<VariantEntry>(data); variant.Get() != nullptr)
                {
                    // Comes before the join so that the chosen variant is set when JoinRoom runs.
                    api->FollowTableEntry(variant->variantId);
                    // The last argument is the index of a list entry in kTableSeat; no entry is
                    // chosen here, so -1 is passed.
                    api->JoinRoom(variant->levelIndex, variant->variantId, -1);
                }
                break;
            case kHideChooser: controller->variantChooser->SetActive(false); break;
            case kLevelRow:
                if (Ref<tiers::RoomTier> row = As<tiers::RoomTier>(data); row.Get() != nullptr)
                {
                    MorvaEngine::Debug::Log(game::Text(hall::kLevelRowClickLog));
                    EnterLevelRow(row);
                }
                break;
            case kIdle: break;
            case kCloseGames:
                Close(PanelAt(8));
                // Takes back the 0 that OpenPanel8 set; without it the faded group would stay
                // invisible.
                controller->fadeGroup->set_alpha(1.0f);
                // The order is rebuilt before the list is shown, so the list is drawn from the new
                // order. kHideItems does the same.
                RoomOrderStore::get_Instance()->Rebuild();
                ShowGameList(RoomOrderStore::get_Mode(), false);
                break;
            case kTableSeat:
            {
                // A seat click needs an item inside a list with an entry, and data on the item; if
                // one is missing, the click does nothing.
                Ref<ListEntry> entry = Alive(item->listItem) ? item->listItem->entry : Ref<ListEntry>();
                if (data.Get() == nullptr || entry.Get() == nullptr)
                    break;
                if (api->currentRoom.Get() == nullptr)
                {
                    LevelLog::Error(game::Text(hall::kNoTableLog));
                    break;
                }
                // The id is taken over from the current room before the join, which gets only the
                // seat's index and zeros.
                api->currentRoomKind = api->currentRoom->Id;
                api->JoinRoom(0, 0, entry->index);
                break;
            }
            case kListMode0: ShowGameList(0, false); break;
            case kListMode1: ShowGameList(1, false); break;
            case kReconnect:
                // The old connection is closed before a new one is opened.
                SocketClient::get_Instance()->Close(false);
                ConnectServer();
                break;
            case kPanel1: Show(get_Panel1()); break;
            case kShowInfo: controller->infoPanel->SetActive(true); break;
            case kHideInfo: controller->infoPanel->SetActive(false); break;
            case kShowItems: controller->itemPanel->get_gameObject()->SetActive(true); break;
            case kHideItems:
                RoomOrderStore::get_Instance()->Rebuild();
                // Read after Rebuild, so the label shows the city of the rebuilt store.
                controller->locationLabel->set_text(RoomOrderStore::get_Instance()->GetRegionPair().City);
                ShowGameList(RoomOrderStore::get_Mode(), false);
                controller->itemPanel->get_gameObject()->SetActive(false);
                break;
            case kShowRecords:
                controller->recordsPanel->get_gameObject()->SetActive(true);
                // Filled after the panel is active; the first toggle is then selected so that the
                // panel opens on its first tab.
                ShowDailyRecords();
                controller->recordsPanel->toggles->at(0)->set_isOn(true);
                break;
            case kHideRecords: controller->recordsPanel->get_gameObject()->SetActive(false); break;
            case kRecordDates:
                // Dates and details exclude each other: this case refreshes the records and shows
                // the dates, the next one swaps the two objects.
                ShowDailyRecords();
                controller->recordsPanel->detailObject->SetActive(false);
                controller->recordsPanel->dateObject->SetActive(true);
                break;
            case kRecordDetails:
                controller->recordsPanel->dateObject->SetActive(false);
                controller->recordsPanel->detailObject->SetActive(true);
                break;
            case kRecordDate:
                // The date travels as the item's data and is handed on as text.
                if (data.Get() != nullptr)
                    ShowRecordsOfDate(data->ToString());
                break;
            case kHideJoin: controller->joinForm->get_gameObject()->SetActive(false); break;
            case kJoin:
                // switch0 blocks the action entirely. switch1 only decides whether the form opens;
                // the user query is sent either way.
                if (switch0)
                    break;
                SendUserQuery(kUserQuery);
                if (switch1)
                {
                    controller->joinForm->get_gameObject()->SetActive(true);
                    // Both refreshes follow the activation, so the form is already active when
                    // they fill it.
                    RefreshJoinFormIcons();
                    RefreshJoinForm();
                }
                break;
            case kSendCode:
            {
                if (switch2)
                    break;
                const StringRef text = GetFormText();
                // A null text from GetFormText stands for an empty form, so nothing is sent and
                // the player gets a message.
                if (text.Get() == nullptr)
                {
                    ShowHallMessage(hall::kEmptyFormMessage);
                    break;
                }
                // Same message layout as kSubmitCode, but with the fixed number 1 and a fixed
                // closing text in place of the typed number and the external name.
                Post(CodeRequest(hall::kCodeRequestId, 1, text, game::Text(hall::kCodeRequestText)), nullptr);
                MorvaEngine::Debug::Log(String::Concat(game::Text(hall::kCodeSentLog), text));
                break;
            }
            case kSubmitCode:
            {
                const StringRef text = GetFormText();
                const int32_t number = GetFormNumber();
                // The checks run in order, so an empty text hides a bad number and only one
                // message appears. Both limits are inclusive: kCodeMin and kCodeMax themselves are
                // accepted.
                if (text.Get() == nullptr)
                    ShowHallMessage(hall::kEmptyFormMessage);
                else if (number < hall::kCodeMin || number > hall::kCodeMax)
                    ShowHallMessage(hall::kBadNumberMessage);
                else
                {
                    Post(CodeRequest(hall::kClubFormId, number, text, api->get_ExternalName()), nullptr);
                    Ref<Array<StringRef>> parts = Array<StringRef>::New(4);
                    parts->at(0) = game::Text(hall::kCodeSubmitLog);
                    parts->at(1) = text;
                    parts->at(2) = game::Text(hall::kCodeSubmitSeparator);
                    parts->at(3) = System::ToString(number);
                    MorvaEngine::Debug::Log(String::Concat(parts));
                }
                break;
            }
            case kPrivateRoom:
            {
                // The room screen of the game entered: lookup by number, or the room the user is in.
                SessionController::EnsureCreated();
                // Fetched only after EnsureCreated, which is there to fill it; it can still be
                // missing, so it is tested before use.
                Ref<SessionController> session = SessionController::Instance;
                if (!Alive(session))
                {
                    LevelLog::Error(game::Text(hall::kNoRoomScreenLog));
                    break;
                }
                session->Show(Array<Ref<System::Object>>::New(0));
                break;
            }
            // kUnnamed has no case of its own and ends here without effect.
            default: break;
        }
    }

    // [SECTION] The hall's requests
    void HallScreen::SendUserQuery(int32_t kind)
    {
        using namespace hall_clicks;
        Ref<MsgHead> header;
        if (kind == kUserQuery)
        {
            header = New<MsgHead>(hall::kUserQueryId);
            header->Args = Ints({ PlayerId() });
        }
        else if (kind == kRecordsQuery)
        {
            header = New<MsgHead>(hall::kDailyRecordsId);
            header->Args = Ints({ 1, recordPageSize });
        }
        else
            return;
        Post(header, nullptr);
    }

    // Sends the two-field form; kind is 0 for kFormA and 1 for kFormB and travels as the only
    // argument. The first field must be filled and must differ from the player's own code,
    // otherwise a box is shown and nothing is sent.
    void HallScreen::SendFormRequest(int32_t kind)
    {
        using namespace hall_clicks;
        Ref<HallController> controller = get_Controller();
        Ref<RequestApi> api = RequestApi::get_Instance();
        const StringRef first = controller->formInputA->get_text();
        if (String::IsNullOrEmpty(first))
        {
            FormError(0);
            return;
        }
        if (String::op_Equality(first, api->get_UserCode()))
        {
            FormError(1);
            return;
        }
        Ref<PackHead> header = New<PackHead>();
        header->MsgId = hall::kFormRequestId;
        header->Args = Ints({ kind });
        const StringRef client = api->get_ClientText();
        // Without a client text the method ends silently: there is no box, and the header made
        // above is dropped.
        if (String::IsNullOrEmpty(client))
            return;
        Ref<HallFormRecord> record = New<HallFormRecord>();
        record->Text1 = first;
        // The second field is optional and goes out as it stands, even when empty.
        record->Text2 = controller->formInputB->get_text();
        record->Int1 = PlayerId();
        record->Text3 = client;
        Post(header, record);
    }

    void HallScreen::OpenPanel8()
    {
        using namespace hall_clicks;
        // Hides the faded group while the panel covers it; kCloseGames brings it back to 1.
        get_Controller()->fadeGroup->set_alpha(0.0f);
        Ref<PanelBase> games = PanelAt(8);
        if (!Alive(games))
        {
            LevelLog::Error(String::Concat(game::Text(hall::kNoPanelLog), System::ToString(8)));
            return;
        }
        // Activated first, so that Refresh works on an active panel.
        games->get_gameObject()->SetActive(true);
        games->Refresh();
    }

    // Counts one more use of the entry and then enters the game. The stored text is one leading
    // character followed by the count: "a12" is read as 12 and stored as "a13".
    void HallScreen::EnterGameEntry(Ref<game::RoomEntry> entry)
    {
        using namespace hall_clicks;
        if (entry.Get() == nullptr)
            return;
        Ref<RoomOrderStore> store = RoomOrderStore::get_Instance();
        const StringRef code = store->GetEntryText(entry, RequestApi::get_Instance()->GetRegionGameIds());
        int32_t number = 0;
        // The first character is skipped before parsing. When the rest is not a number, as in "a"
        // or "ax", the count starts at 0 and "a1" is stored.
        if (code.Get() != nullptr && code->get_Length() > 0 && !System::TryParse<int32_t>(code->Substring(1), number))
            number = 0;
        Ref<Array<StringRef>> parts = Array<StringRef>::New(4);
        parts->at(0) = game::Text(hall::kEntryLog);
        parts->at(1) = System::ToString(entry->Id);
        parts->at(2) = game::Text(hall::kEntrySeparator);
        // The log shows the count before this use, as the increase comes below.
        parts->at(3) = System::ToString(number);
        MorvaEngine::Debug::Log(String::Concat(parts));
        // An entry without a text has no leading character to keep, so nothing is counted, but the
        // game is entered all the same.
        if (code.Get() != nullptr && code->get_Length() > 0)
        {
            RoomOrderStore::SetEntryText(String::Concat(code->Substring(0, 1), System::ToString(number + 1)), entry);
            // Saved before the game is entered, so the use is recorded even if the hall is left by
            // that call.
            RoomOrderStore::Save();
        }
        PlatformBridge::get_Instance()->EnterGame(System::ToString(entry->Id), nullptr);
    }
}
