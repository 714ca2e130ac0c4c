// ClubScreen: tabs and panels, the club's lists, the reactions to club messages and to the
// selection, the confirm boxes' results and the numbers form.
#include "Game/Lobby/Club/ClubScreen.h"

#include "Game/Common/GameUi.h"
#include "Game/Common/ListView.h"
#include "Game/Common/MessageBoxArgs.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Game/Lobby/Club/ClubController.h"
#include "Game/Lobby/Club/ClubListModel.h"
#include "Game/Lobby/Club/ClubRecords.h"
#include "Game/Lobby/Club/ClubScreenParts.h"
#include "Game/Lobby/Club/ClubService.h"
#include "Game/Lobby/Hall/HallController.h"
#include "Game/UI/ClientUi.h"
#include "Game/Lobby/PlatformBridge.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/HttpApi.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/SocketClient.h"
#include "Game/Lobby/LobbyPanels.h"
#include "Managed/Api/Math/Vector.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Slider.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Platform/ClassLibrary/Action.h"

namespace game
{
    using System::String;
    using namespace club_screen;

    namespace
    {
        Ref<ClubListModel> Model() { return ClubService::get_Instance()->clubModel; }

        // Room entries the game picker offers: playable here, enabled, in mode 0 or 2.
        bool Offered(const Ref<RoomEntry>& entry)
        {
            return entry.Get() != nullptr && entry->category != 0 && entry->kind == club::kPlayableRoomKind && (entry->state == 0 || entry->state == 2);
        }
    }

    // [SECTION] Tabs and panels
    void ClubScreen::ShowTab(int32_t index)
    {
        // Exactly one of the five panels is shown for 0 to 4, with the club list as tab 0. Any
        // other index hides them all.
        Ref<ClubController> c = get_Controller();
        SetLive(c->clubListPanel, index == 0);
        SetLive(c->tab1Panel, index == 1);
        SetLive(c->tab2Panel, index == 2);
        SetLive(c->tab3Panel, index == 3);
        SetLive(c->tab4Panel, index == 4);
    }

    void ClubScreen::ShowClubListTab()
    {
        SetLive(get_homePanel(), false);
        ShowTab(0);
        FillClubList();
    }

    void ClubScreen::ShowMemberTab()
    {
        Ref<ClubController> c = get_Controller();
        // The list is made live before FillMemberList, which skips a list that is hidden in the
        // hierarchy. That method also needs the first tab toggle to be on, otherwise the old rows
        // stay.
        SetLive(c->memberListView, true);
        SetLive(c->applyListView, false);
        SetLive(c->memberTabExtras, true);
        FillMemberList();
    }

    void ClubScreen::ShowApplyTab()
    {
        Ref<ClubController> c = get_Controller();
        SetLive(c->memberTabExtras, false);
        SetLive(c->memberListView, false);
        SetLive(c->applyListView, true);
        // Only asks for the applications. The rows are filled when the reply reaches
        // OnClubMessage, which calls FillApplyList.
        ClubService::RequestApplications(ClubService::get_Instance()->get_SelectedClubId());
    }

    void ClubScreen::ShowTablesTab()
    {
        ShowTab(2);
        Ref<ClubEntry> club = get_SelectedClub();
        // Without a club the list is emptied, so tables of an earlier club do not stay on display.
        if (club.Get() == nullptr)
        {
            ListViewUtil::Fill(get_clubTablesView(), Array<Ref<System::Object>>::New(0), nullptr, 0);
            return;
        }
        get_noticeInput()->set_text(ScreenOrEmpty(club->TextC));
        ListViewUtil::Fill(get_clubTablesView(), ListItems(club->tables), nullptr, 0);
    }

    void ClubScreen::ShowGamePicker()
    {
        SetLive(get_gamePickerPanel(), true);
        Ref<RequestApi> api = RequestApi::get_Instance();
        // The filtered list is kept between openings and rebuilt only when the game list's change
        // counter differs from the one stored with it.
        if (gameEntries.Get() == nullptr || gameEntriesVersion != api->get_GameListChanges())
        {
            gameEntries = New<EntryList>();
            // The null test sits in the loop condition, so missing rooms produce an empty list.
            // Because the version is stored below, that empty list stays until the counter moves.
            for (int32_t i = 0; api->rooms.Get() != nullptr && i < api->rooms->get_Count(); ++i)
            {
                if (Offered(api->rooms->get_Item(i)))
                    gameEntries->Add(api->rooms->get_Item(i));
            }
            gameEntriesVersion = api->get_GameListChanges();
        }
        ListViewUtil::Fill(get_gamePickerView(), ListItems(gameEntries), nullptr, 0);
    }

    // Flips the menu between open and closed, turns the arrow to match and shows the one variant
    // that fits the user's role.
    void ClubScreen::ToggleMenu()
    {
        Ref<ClubEntry> club = get_SelectedClub();
        if (club.Get() == nullptr)
        {
            LevelLog::Error(QUORAX_STR("Club menu without a selected club"));
            return;
        }
        // Flipped only after the club check, so a call without a selected club leaves the state
        // and the arrow in agreement.
        menuOpen = !menuOpen;
        get_menuArrow()->set_localEulerAngles(MorvaEngine::Vector3(0.0f, 0.0f, menuOpen ? 180.0f : 0.0f));
        // No array index equals -1, so a closed menu hides all variants in the loop below.
        int32_t variant = -1;
        if (menuOpen)
        {
            Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
            // Variant 2 needs both the owner role and a ValueE above the threshold. Otherwise the
            // role number alone decides: 0 or 1 gives variant 0, while 3 gives variant 1. A
            // missing player record also takes that second path.
            if (club->myRole == club::kOwnerRole && me.Get() != nullptr && me->ValueE > club::kGradeForOwnerMenu)
                variant = 2;
            else
                variant = club->myRole > 1 ? 1 : 0;
        }
        Ref<Array<GameObjectRef>> variants = get_menuVariants();
        for (int32_t i = 0; variants.Get() != nullptr && i < variants->get_Length(); ++i)
            SetLive(variants->at(i), i == variant);
    }

    void ClubScreen::ShowAmountPanel(bool show)
    {
        SetLive(get_amountPanel(), show);
        if (!show)
            return;
        // Starts at half the balance, so 1000 offers 500. With nothing to give, the slider starts
        // at 0.
        get_amountSlider()->set_value(get_Balance() > 0 ? 0.5f : 0.0f);
        // Called directly so that transferAmount is right even if the slider already stood at this
        // value, for example after the balance changed.
        UpdateTransferAmount();
    }

    // Treats the slider value as a share of the balance. The stored amount drops the fraction
    // while the returned product keeps it: 0.5 of a balance of 101 stores 50 and returns 50.5.
    float ClubScreen::UpdateTransferAmount()
    {
        const float product = get_amountSlider()->get_value() * (float)get_Balance();
        transferAmount = (int32_t)product;
        return product;
    }

    void ClubScreen::OnItemValueChanged(Ref<UiItem> item)
    {
        Ref<Array<StringRef>> parts = item->get_NameParts();
        // Several items may report changes here; only the one whose first name part is the amount
        // key recomputes the transfer.
        if (parts->get_Length() > 0 && String::op_Equality(parts->at(0), game::Text(club::kAmountKey)))
            UpdateTransferAmount();
    }

    void ClubScreen::RequestSelectedSlot()
    {
        // The reply comes back through OnClubMessage, which stores its slot number and calls
        // ShowSlotList.
        if (get_SelectedClub().Get() != nullptr)
            ClubService::get_Instance()->RequestSlot(selectedSlot);
    }

    void ClubScreen::ShowSlotList()
    {
        Ref<ClubEntry> club = get_SelectedClub();
        if (!IsLiveInHierarchy(get_slotListView()) || club.Get() == nullptr)
            return;
        // Slots are numbered from 1 while the array starts at 0, so slot 1 reads at(0). This check
        // keeps the index below within the array.
        if (selectedSlot < 1 || selectedSlot > ClubEntry::kSlotCount)
        {
            LevelLog::Error(String::Concat(game::Text(club::kSkippedSlot), ScreenNumber(selectedSlot)));
            return;
        }
        Ref<ClubSlotReply> slot = club->slots->at(selectedSlot - 1);
        // Three states are told apart: no reply stored for the slot shows the first hint, a reply
        // without records shows the second, and a reply with records shows neither.
        SetLive(get_slotEmptyHint(), slot.Get() == nullptr);
        SetLive(get_slotNoRecordsHint(), slot.Get() != nullptr && (slot->Records.Get() == nullptr || slot->Records->get_Count() == 0));
        ListViewUtil::Fill(get_slotListView(), slot.Get() != nullptr ? ListItems(slot->Records) : Array<Ref<System::Object>>::New(0), nullptr, 0);
    }

    // Drops the messages that are no longer to be shown, then fills the log. The entries are
    // removed from the club's own list, so they are gone for later readers too.
    void ClubScreen::ShowMessageLog()
    {
        Ref<ClubEntry> club = get_SelectedClub();
        if (club.Get() == nullptr || !IsLive(get_messageListView()))
            return;
        Ref<ClubEntry::MessageList> messages = club->messages;
        // Runs from the end because RemoveAt moves later entries down. Removing index 2 of 4
        // brings the old index 3 to 2, and that one has already been checked.
        for (int32_t i = messages->get_Count() - 1; i >= 0; --i)
        {
            if (messages->get_Item(i).Get() == nullptr || messages->get_Item(i)->State <= 0)
                messages->RemoveAt(i);
        }
        ListViewUtil::Fill(get_messageListView(), ListItems(messages), nullptr, 0);
        SetLive(get_messageEmptyHint(), messages->get_Count() == 0);
    }

    // Mode 1 needs both numbers and a selected club and goes out over the socket. Mode 0 needs
    // only number A and goes over HTTP with its own callback. Any other mode does nothing.
    void ClubScreen::SubmitNumbers(int32_t mode)
    {
        if (mode == 1)
        {
            Ref<ClubEntry> club = get_SelectedClub();
            if (club.Get() == nullptr)
                return;
            const int32_t b = ReadNumberB();
            const int32_t a = ReadNumberA();
            // A zero from either field is refused here and nothing is sent; the user gets a result
            // box instead.
            if (a == 0 || b == 0)
            {
                ShowResultBox(2, nullptr);
                return;
            }
            Ref<Req70032> body = New<Req70032>();
            body->Int1 = club->ClubId;
            // B goes into Int2 and A into Int3; swapping them would still compile, as both are
            // plain integers.
            body->Int2 = b;
            body->Int3 = a;
            SocketClient::get_Instance()->SendMessage(New<MsgHead>(club::kNumbers), body);
        }
        else if (mode == 0)
        {
            const int32_t a = ReadNumberA();
            if (a == 0)
            {
                ShowResultBox(1, nullptr);
                return;
            }
            Ref<MsgHead> header = New<MsgHead>(club::kNumberReplyId);
            header->Args = Array<int32_t>::New(1);
            header->Args->at(0) = a;
            // The callback holds its own reference to the screen for the time until the reply.
            // OnNumberReply then tests whether the engine object still exists.
            Ref<ClubScreen> self(this);
            HttpApi::get_Instance()->Send(header, nullptr,
                                          HttpApi::ReplyCallback::Create([self](Ref<PackHead> reply, StringRef) { self->OnNumberReply(reply); }), true);
        }
    }

    void ClubScreen::BackToHall() { RequestApi::get_Instance()->ChangeScene(club::kHallScene, -1); }

    void ClubScreen::LaunchClubGame(int32_t gameId, Ref<System::Object> table)
    {
        // A table argument of another type becomes null in the cast, and the game id is passed as
        // text.
        PlatformBridge::get_Instance()->EnterGame(ScreenNumber(gameId), As<ClubTableRecord>(table));
    }

    // [SECTION] Reactions
    void ClubScreen::OnClubMessage(Ref<MsgHead> header, Ref<System::Object> body)
    {
        // Picks the reaction by message id and casts the body to the type that belongs to it; a
        // body of another type is ignored, as are ids without a case. The list fills read the
        // selected club, not the body, so the club's records must already be updated when this
        // runs.
        if (header.Get() == nullptr)
            return;
        switch (header->MsgId)
        {
        case club::kCreateClub:
        {
            SetLive(get_createPanel(), false);
            ScreenNotice(club::kCreated);
            // Reads the stored instance and accepts null, after the panel is closed and the notice
            // shown.
            Ref<ClubService> service = ClubService::Instance;
            if (service.Get() == nullptr)
                return;
            service->RequestClubList();
            service->RequestCounts();
            Ref<ClubCountsReply> counts = service->clubModel.Get() != nullptr ? service->clubModel->counts : Ref<ClubCountsReply>();
            // True when no counts reply is stored or when both of its lists are missing or empty.
            // One filled list is enough to make it false.
            const bool none = counts.Get() == nullptr || ((counts->First.Get() == nullptr || counts->First->get_Count() == 0) &&
                                                          (counts->Second.Get() == nullptr || counts->Second->get_Count() == 0));
            // With no club data yet, a coroutine waits for the lists requested above.
            if (service->clubModel.Get() == nullptr || none)
                StartCoroutine(WaitForClubData());
            return;
        }
        case club::kTableCommand:
            // Speaks up only when the table was refused, with the text from the reply.
            if (Ref<ClubTableCreated> reply = As<ClubTableCreated>(body); reply.Get() != nullptr && reply->Result != club::kResultDone)
                ScreenNotice(reply->Message);
            return;
        case club::kTables: FillTableList(); return;
        case club::kMessages:
            // An empty page adds nothing, so the log is not redrawn.
            if (Ref<Req70009> page = As<Req70009>(body); page.Get() != nullptr && page->Messages.Get() != nullptr && page->Messages->get_Count() > 0)
                ShowMessageLog();
            return;
        case club::kLeave:
            // Only the removal of a member is reported here; other kinds of leave reply pass
            // without a notice.
            if (Ref<ClubLeaveReply> reply = As<ClubLeaveReply>(body); reply.Get() != nullptr && reply->Kind == club::kLeaveKindRemove)
                ScreenNotice(reply->Result == club::kResultDone ? club::kRemoved : club::kNotRemoved);
            return;
        case club::kMemberChange:
            if (Ref<ClubMemberReply> reply = As<ClubMemberReply>(body); reply.Get() != nullptr)
            {
                // Success redraws the members before the notice appears; a failure leaves the list
                // alone and shows the reply's own text.
                if (reply->Result == club::kResultDone)
                {
                    FillMemberList();
                    ScreenNotice(club::kNoticeSaved);
                }
                else
                {
                    ScreenNotice(reply->Failure);
                }
            }
            return;
        case club::kCounts: FillClubList(); return;
        case club::kMembers: FillMemberList(); return;
        case club::kApplications: FillApplyList(); return;
        case club::kApplicationHandled:
            if (Ref<ClubApplicationResult> reply = As<ClubApplicationResult>(body); reply.Get() != nullptr)
            {
                if (reply->Result == club::kResultDone)
                    ScreenNotice(club::kRemoved);
                else
                    ScreenNotice(reply->Text1);
                // Refilled after success and failure alike, so the rows match the stored
                // applications in either case.
                FillApplyList();
            }
            return;
        case club::kSlot:
            if (Ref<ClubSlotReply> reply = As<ClubSlotReply>(body); reply.Get() != nullptr)
            {
                // The slot number is taken from the reply, so ShowSlotList displays the slot that
                // was answered, even if another was selected meanwhile.
                selectedSlot = reply->Kind;
                ShowSlotList();
            }
            return;
        default: return;
        }
    }

    // Hands the club to the controller's first holder as its root value; null takes the previous
    // club away. A missing or empty holder array is accepted.
    void ClubScreen::BindSelected(Ref<ClubEntry> club)
    {
        Ref<ClubController> c = get_Controller();
        if (c->holders.Get() != nullptr && c->holders->get_Length() > 0 && MorvaEngine::Object::op_Implicit(c->holders->at(0)))
            c->holders->at(0)->SetRootValue(club);
    }

    // Brings the holder, the tab control and the panels in line with the model's selection. A
    // negative index leads to the home or list panel. A valid index whose club slot is null hides
    // the club panel but opens neither of those.
    void ClubScreen::OnSelectionChanged()
    {
        const int32_t index = get_SelectedIndex();
        Ref<ClubEntry> club = get_SelectedClub();
        Ref<KeyedPanel> tabs = get_clubTabControl();
        BindSelected(index < 0 ? Ref<ClubEntry>() : club);
        if (index < 0)
            SetLive(tabs, false);
        else if (club.Get() != nullptr && IsLive(tabs))
        {
            // The key is set before Rebuild; the other way round, the rebuild would still run
            // under the previous club's key.
            tabs->SetKey(club->countsClubId);
            tabs->Rebuild();
        }
        SetLive(get_clubPanel(), index >= 0 && club.Get() != nullptr);
        if (index < 0)
        {
            Ref<ClubList> clubs = get_ClubList();
            // Without a selection, a user with no clubs gets the home panel and anyone else the
            // club list.
            if (clubs.Get() == nullptr || clubs->get_Count() == 0)
                SetLive(get_homePanel(), true);
            else
                SetLive(get_clubListPanel(), true);
            ShowSelectedClub();
            return;
        }
        if (club.Get() != nullptr && MorvaEngine::Object::op_Implicit(tabs))
            tabs->SetKey(club->countsClubId);
        ShowSelectedClub();
    }

    // Draws what the selected club already holds and also requests messages and tables. The
    // replies redraw the lists later through OnClubMessage, so the first fill may show older data
    // for a moment.
    void ClubScreen::ShowSelectedClub()
    {
        Ref<ClubEntry> club = get_SelectedClub();
        if (club.Get() == nullptr)
        {
            FillTableList();
            ShowMessageLog();
            return;
        }
        Ref<KeyedPanel> tabs = get_clubTabControl();
        if (MorvaEngine::Object::op_Implicit(tabs))
        {
            tabs->SetKey(club->countsClubId);
            tabs->Rebuild();
        }
        Ref<ClubService> service = ClubService::get_Instance();
        service->RequestMessages(club->ClubId);
        LevelLog::Info(String::Concat(QUORAX_STR("Club tables version "), ScreenNumber(club->CodeA)));
        service->RequestTables(club->ClubId);
        FillTableList();
        ShowMessageLog();
    }

    // Decides what the club view opens with. With nothing selected, it shows the club list if the
    // counts name at least one club and the home panel otherwise; with a selection it goes to the
    // club panel.
    void ClubScreen::ShowClubHome()
    {
        LevelLog::Info(QUORAX_STR("Club home"));
        const int32_t index = get_SelectedIndex();
        if (index == -1)
        {
            Ref<ClubCountsReply> counts = Model()->counts;
            // One filled list of the two is enough. A counts reply that has not arrived is treated
            // like one with no clubs.
            const bool any = counts.Get() != nullptr && ((counts->First.Get() != nullptr && counts->First->get_Count() > 0) ||
                                                         (counts->Second.Get() != nullptr && counts->Second->get_Count() > 0));
            if (any)
                ShowClubListTab();
            else
            {
                SetLive(get_clubListPanel(), false);
                SetLive(get_homePanel(), true);
            }
            return;
        }
        SetLive(get_clubPanel(), true);
        if (index >= 0)
            BindSelected(get_SelectedClub());
        ShowSelectedClub();
    }

    void ClubScreen::ReturnToClubList()
    {
        // Without a selected club ShowClubHome makes the choice, which can be the home panel
        // instead of the list.
        if (get_SelectedIndex() < 0)
        {
            ShowClubHome();
            return;
        }
        SetLive(get_clubListPanel(), true);
        FillClubList();
    }

    void ClubScreen::FillClubList()
    {
        // A list view that is not live is left alone, so code that brings it up has to call this
        // again afterwards, as ShowClubListTab and ReturnToClubList do.
        if (!IsLive(get_clubListView()))
            return;
        Ref<ClubList> clubs = get_ClubList();
        ItemArray items = ListItems(clubs);
        ListViewUtil::Fill(get_clubListView(), items, nullptr, 0);
        LevelLog::Info(String::Concat(QUORAX_STR("Club list filled: "), ScreenNumber(items->get_Length())));
    }

    // Serves two views of the same tables, each filled only while it is live. The add button is
    // updated whether or not either of them is.
    void ClubScreen::FillTableList()
    {
        Ref<ClubEntry> club = get_SelectedClub();
        if (club.Get() == nullptr)
            return;
        Ref<ClubController> c = get_Controller();
        ItemArray tables = ListItems(club->tables);
        const int32_t count = tables->get_Length();
        if (IsLive(c->tableListView))
        {
            LevelLog::Info(String::Concat(QUORAX_STR("Club table list: "), ScreenNumber(count)));
            ListViewUtil::Fill(c->tableListView, tables, nullptr, 0);
            if (MorvaEngine::Object::op_Implicit(c->tableStatusIcons))
            {
                SetLive(c->tableStatusIcons->first, club->myRole < 2 && count == 0);
                SetLive(c->tableStatusIcons->second, club->myRole > 4 && count == 0);
            }
        }
        // Shown to the owner only from one table up to one below the limit. With a limit of 10,
        // that means 1 to 9 tables; at 0 and at 10 the button is hidden.
        SetLive(c->addTableButton, club->myRole == club::kOwnerRole && count >= 1 && count < club::kTableLimit);
        if (IsLive(c->clubTablesView))
        {
            LevelLog::Info(String::Concat(QUORAX_STR("Club tables tab: "), ScreenNumber(count)));
            ListViewUtil::Fill(c->clubTablesView, tables, nullptr, 0);
        }
    }

    void ClubScreen::FillMemberList()
    {
        Ref<ClubEntry> club = get_SelectedClub();
        Ref<ClubController> c = get_Controller();
        // Needs a selected club, the first tab toggle on and a visible list, so a members reply
        // arriving while another tab is open does not disturb it. The stored members are used at
        // the next fill.
        if (club.Get() == nullptr || !ToggleOn(c->tabToggles, 0) || !IsLiveInHierarchy(c->memberListView))
            return;
        const int32_t count = club->members.Get() != nullptr ? club->members->get_Count() : 0;
        ItemArray rows = Array<Ref<System::Object>>::New(count);
        // Each record becomes a ClubMember because the member cases of DisplayItem cast the row's
        // data to that type and skip anything else. A missing member list gives no rows.
        for (int32_t i = 0; i < count; ++i)
            rows->at(i) = ClubMember::FromRecord(club->members->get_Item(i));
        ListViewUtil::Fill(c->memberListView, rows, nullptr, 0);
    }

    void ClubScreen::FillApplyList()
    {
        Ref<ClubEntry> club = get_SelectedClub();
        Ref<ClubController> c = get_Controller();
        // The same test as for the members, with the second toggle, so the two lists are not both
        // refilled for one tab.
        if (club.Get() == nullptr || !ToggleOn(c->tabToggles, 1) || !IsLiveInHierarchy(c->applyListView))
            return;
        ItemArray rows = ListItems(club->applications);
        ListViewUtil::Fill(c->applyListView, rows, nullptr, 0);
        LevelLog::Info(String::Concat(QUORAX_STR("Club applications: "), ScreenNumber(rows->get_Length())));
    }

    // [SECTION] Boxes
    void ClubScreen::OnNumberedClick(int32_t number, Ref<System::Object> arguments)
    {
        constexpr int32_t kConfirmButton = 0;
        // Button 0 confirms and any other number counts as cancelled. Arguments of another type
        // arrive as null and end the call in OnDialogResult.
        OnDialogResult(number != kConfirmButton, As<MessageBoxArgs>(arguments));
    }

    // Tells the boxes apart by boxId and carries out the confirmed action. Ids that match none of
    // the three are ignored.
    void ClubScreen::OnDialogResult(bool cancelled, Ref<MessageBoxArgs> box)
    {
        if (box.Get() == nullptr || box->boxId.Get() == nullptr)
            return;
        // Read only when a branch asks for it, so the short box, and any cancelled box, can come
        // without arguments.
        auto argument = [&box](int32_t index) { return Unbox<int32_t>(box->arguments->at(index)); };
        if (String::op_Equality(box->boxId, game::Text(club::kTransferBox)))
        {
            // Cancelling reopens the panel through ShowAmountPanel, which sets the slider back to
            // its start value, so the earlier amount is not kept. On confirming, argument 1 is
            // passed first and argument 0 second.
            if (cancelled)
                ShowAmountPanel(true);
            else
                ClubService::TransferToClub(argument(1), argument(0));
        }
        else if (String::op_Equality(box->boxId, game::Text(club::kShortBox)))
        {
            // Cancelling leads back to the amount panel, as with the transfer box; confirming
            // loads another scene.
            if (cancelled)
                ShowAmountPanel(true);
            else
                ClientUi::LoadSceneWithNumber(Ref<ScreenBase>(this), 1);
        }
        else if (String::op_Equality(box->boxId, game::Text(club::kLeaveBox)))
        {
            if (!cancelled)
                ClubService::get_Instance()->LeaveClub(argument(0));
        }
    }

    // Kinds 0 to 2 pick a fixed text and ignore the parameter, which is why SubmitNumbers passes
    // null. Kind 3 puts a prefix before the given text. Other kinds show no box.
    void ClubScreen::ShowResultBox(int32_t kind, StringRef text)
    {
        StringRef message;
        if (kind >= 0 && kind <= 2)
            message = game::Text(club::kResultTexts[kind]);
        else if (kind == 3)
            message = String::Concat(game::Text(club::kResultPrefix), ScreenOrEmpty(text));
        else
            return;
        Ref<MorvaEngine::Transform> arrow = get_menuArrow();
        // The box is tied to the UiItem on the menu arrow; without an arrow the owner is null and
        // the box is still requested.
        Ref<UiItem> owner = MorvaEngine::Object::op_Implicit(arrow) ? arrow->GetComponent<UiItem>() : Ref<UiItem>();
        GameUi::ShowMessageBoxFor(owner, game::Text(club::kBoxTitle), game::Text(club::kBoxTitle), message, -1, 1, nullptr);
    }

    void ClubScreen::OnNumberReply(Ref<PackHead> reply)
    {
        // The reply can arrive after the screen has been destroyed, so the engine object is tested
        // before anything is shown.
        if (!MorvaEngine::Object::op_Implicit(Ref<ClubScreen>(this)) || reply.Get() == nullptr)
            return;
        LevelLog::Info(QUORAX_STR("Club numbers answered"));
        // Both arrays must have a first entry, because the code below reads the result from Args
        // and the text from Texts.
        if (reply->Args.Get() == nullptr || reply->Texts.Get() == nullptr || reply->Args->get_Length() == 0 || reply->Texts->get_Length() == 0)
            return;
        // Result 0 shows the text as a short notice, 1 puts it in a box with the prefix, and other
        // values show nothing.
        if (reply->Args->at(0) == 0)
            ScreenNotice(reply->Texts->at(0));
        else if (reply->Args->at(0) == 1)
            ShowResultBox(3, reply->Texts->at(0));
    }

    void ClubScreen::HideStartPanels()
    {
        SetLive(get_createPanel(), false);
        SetLive(get_joinPanel(), false);
        SetLive(get_homePanel(), false);
    }

    void ClubScreen::HideClubPanel() { SetLive(get_clubPanel(), false); }

    void ClubScreen::ResetPanels()
    {
        Ref<ClubController> c = get_Controller();
        // Home is opened only if none of the three start panels is live, so a join or create form
        // the user has open stays in place.
        if (!IsLive(c->homePanel) && !IsLive(c->joinPanel) && !IsLive(c->createPanel))
            SetLive(c->homePanel, true);
        SetLive(c->clubListPanel, false);
        SetLive(c->tab1Panel, false);
        SetLive(c->tab2Panel, false);
        SetLive(c->tab3Panel, false);
        SetLive(c->clubPanel, false);
        SetLive(c->gamePickerPanel, false);
        SetLive(c->closablePanelA, false);
        SetLive(c->clubTabControl, false);
        // Key 0 replaces the last club's key while the control is hidden. ShowSelectedClub sets
        // the new club's key and rebuilds when a club is shown again.
        if (MorvaEngine::Object::op_Implicit(c->clubTabControl))
            c->clubTabControl->SetKey(0);
    }
}
