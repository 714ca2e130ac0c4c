// ClubScreen: the click dispatch, by the clicked item's first name part.
#include "Game/Lobby/Club/ClubScreen.h"

#include "Game/Common/GameRoot.h"
#include "Game/Common/ListView.h"
#include "Game/Lobby/LobbyPanels.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/SettingsMenu.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Lobby/Club/ClubController.h"
#include "Game/Lobby/Club/ClubListModel.h"
#include "Game/Lobby/Club/ClubRecords.h"
#include "Game/Lobby/Club/ClubScreenParts.h"
#include "Game/Lobby/Club/ClubService.h"
#include "Game/Lobby/Hall/HallController.h"
#include "Game/UI/ClientUi.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/SocketClient.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Slider.h"
#include "Managed/UI/Widgets/Text.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"

namespace game
{
    using System::String;
    using namespace club_screen;

    // Named, so that the action names stay out of the files built beside this one.
    namespace club_clicks
    {
        // Each value is an index into club::kActionNames: Actions() stores a name's position in
        // that table, and the switches compare against it. The order here and the order of the
        // names must therefore change together. For example, kMemberPrev is 0, kBack is 4 and
        // kLinkedScene is 16. kNone17 and kNone39 hold their places so that the values after them
        // stay aligned, and clicks on them reach the default case.
        enum ClubAction : int32_t
        {
            kMemberPrev, kMemberNext, kMemberFirst, kMemberAll, kBack, kOpenCreate, kOpenJoin, kCloseForm, kCreate, kJoin,
            kPadDelete, kPadDigit, kClubBack, kClubRow, kAmountDown, kAmountUp, kLinkedScene, kNone17, kMenu, kClubListTab,
            kMenuMembers, kCloseTab1, kMenuTables, kCloseTab2, kMenuSettings, kMenuTab4, kCloseTab4, kCloseTab3, kClosePanel,
            kClosePicker, kTablesTab, kAddTable, kGameRow, kTableEnter, kTableCommand, kMembers, kApplications, kApplyAccept,
            kApplyRefuse, kNone39, kMemberRemove, kMemberOpen, kSaveRemark, kCloseMember, kClubLeave, kSaveNotice,
            kOpenTransfer, kCloseTransfer, kAmountKey, kTransfer, kTableStart, kSlotTab, kSlot1, kSlot2, kSlot3, kLeaveClub,
            kMessageLog, kCloseTabs, kSubmitNumbers, kSubmitNumber,
        };
        // Checks the count only: the last value is 59, so the table must have 60 names. Two names
        // swapped in either list still compile, so the order has to be kept by hand.
        static_assert(kSubmitNumber + 1 == club::kActionCount);
    }

    namespace
    {

        constexpr int32_t kMemberPageSize = club::kMemberPageSize;

        // Maps an item's first name part to its ClubAction value. It is built on first use and
        // kept in the static ClubScreen::actions, so later clicks share one table.
        Ref<ClubScreen::NameTable> Actions()
        {
            if (ClubScreen::actions.Get() == nullptr)
            {
                Ref<ClubScreen::NameTable> made = New<ClubScreen::NameTable>();
                // set_Item overwrites instead of failing on a repeated key, so if a name occurred
                // twice the later index would win.
                for (int32_t i = 0; i < club::kActionCount; ++i)
                    made->set_Item(game::Text(club::kActionNames[i]), i);
                // Stored only once it is filled, so the null test above never takes a partly built
                // table for a finished one.
                ClubScreen::actions = made;
            }
            return ClubScreen::actions;
        }

        // Gives the record behind a clicked row, or null when the item has no live value holder or
        // its data is of another type. Callers need just the one null test before they use the
        // row.
        template<class T>
        Ref<T> RowRecord(const Ref<UiItem>& item)
        {
            if (!MorvaEngine::Object::op_Implicit(item->valueHolder))
                return nullptr;
            return As<T>(item->GetData());
        }

        void SetInput(const Ref<MorvaEngine::UI::InputField>& input, Ref<String> text) { input->set_text(ScreenOrEmpty(text)); }

        // Packs two numbers for a message box, to be read back by position. The order depends on
        // the box: ShowTransferBox passes amount then club id, ShowLeaveBox passes club id then
        // user id.
        ItemArray Arguments(int32_t first, int32_t second)
        {
            ItemArray out = Array<Ref<System::Object>>::New(2);
            out->at(0) = Box(first);
            out->at(1) = Box(second);
            return out;
        }

        // The null test comes first because input texts and name parts can be null. Use value only
        // when the result is true: an empty text, letters, or a number beyond int32 such as
        // 2147483648 give false.
        bool ParseInt(const Ref<String>& text, int32_t& value) { return text.Get() != nullptr && System::TryParse<int32_t>(text, value); }

        // Sends the answer to one application row. Int1 is copied from the row's record, so that
        // the answer refers to that application, and Int2 carries kAccept or kRefuse. The list
        // itself is not altered here.
        void SendApplicationAnswer(const Ref<UiItem>& item, int32_t answer)
        {
            Ref<PackRecordA> application = RowRecord<PackRecordA>(item);
            if (application.Get() == nullptr)
                return;
            Ref<Req70018> body = New<Req70018>();
            body->Int1 = application->Int1;
            body->Int2 = answer;
            SocketClient::get_Instance()->SendMessage(New<MsgHead>(club::kApplicationHandled), body);
        }

        void BeginDelayedAction()
        {
            // Without a live GameRoot the call is skipped, and the callers go on with their panel
            // change all the same.
            if (Ref<GameRoot> root = GameRoot::get_Instance(); MorvaEngine::Object::op_Implicit(root))
                root->BeginDelayedAction();
        }
    }

    // Adapter from the generic click hook: a sender that is not a UiItem is ignored.
    void ClubScreen::ClickHookA(Sender sender, Text argument)
    {
        if (Ref<UiItem> item = As<UiItem>(sender); item.Get() != nullptr)
            OnClick(item, argument);
    }

    // Entry point for clicks on the screen. The settings menu is offered the click first, then the
    // item's first name part is looked up in Actions() and handed to RunCase. Later name parts are
    // arguments, such as the digit for kPadDigit or the amount for kAmountKey.
    void ClubScreen::OnClick(Ref<UiItem> item, StringRef eventText)
    {
        Ref<SettingsMenu> menu = get_Controller()->settingsMenu;
        if (MorvaEngine::Object::op_Implicit(menu))
        {
            // The callback outlives this statement if the menu keeps it, so it captures a Ref to
            // the screen and not a bare this.
            Ref<ClubScreen> self(this);
            // A true result means the menu has used the click: neither the dispatch nor
            // RefreshItems runs then.
            if (menu->OnClick(item, System::Action<>::Create([self] { self->ReturnToClubList(); })))
                return;
        }
        Ref<Array<StringRef>> parts = item->get_NameParts();
        int32_t action = -1;
        // An item without a name part, or with a name outside the table, is dropped here. RunCase
        // can therefore rely on at least one non-null part and an action from 0 to kActionCount -
        // 1.
        if (parts->get_Length() == 0 || parts->at(0).Get() == nullptr || !Actions()->TryGetValue(parts->at(0), action))
            return;
        RunCase(action, item, parts);
        // Runs after every dispatched action, including those whose case returned early, so the
        // cases need not refresh the items themselves.
        RefreshItems();
    }

    // Only opens the confirmation, nothing is transferred here. The amount and the selected club's
    // id are boxed now, so the box keeps these values even if the selection or slider changes
    // while it is open.
    void ClubScreen::ShowTransferBox(Ref<UiItem> owner, int32_t amount)
    {
        Ref<String> text = String::Concat(game::Text(club::kTransferTexts[0]), ScreenNumber(amount), game::Text(club::kTransferTexts[1]));
        GameUi::ShowMessageBoxFor(owner, game::Text(club::kTransferBox), game::Text(club::kBoxTitle), text, 15, 2,
                                  Arguments(amount, ClubService::get_Instance()->get_SelectedClubId()));
    }

    // Only asks for confirmation. The club id is a parameter because kClubLeave passes the clicked
    // row's club, while kLeaveClub passes the selected one.
    void ClubScreen::ShowLeaveBox(Ref<UiItem> owner, int32_t clubId, int32_t userId)
    {
        GameUi::ShowMessageBoxFor(owner, game::Text(club::kLeaveBox), game::Text(club::kBoxTitle), game::Text(club::kLeaveText), -1, 2,
                                  Arguments(clubId, userId));
    }

    // Member pages, rows and the member panel.
    void ClubScreen::RunMemberCase(int32_t action, Ref<UiItem> item)
    {
        using namespace club_clicks;
        // Every case below works on the selected club, so without one the whole group does
        // nothing.
        Ref<ClubEntry> club = get_SelectedClub();
        if (club.Get() == nullptr)
            return;
        switch (action)
        {
        case kMemberPrev:
            // Page 1 has nothing before it and sends no request. Page 3 asks for page 2, and a
            // page below 1 asks for page 0, which keeps the requested number from going negative.
            // Unlike kMemberNext, this leaves memberPage as it is.
            if (club->memberPage != 1)
                ClubService::RequestMembers(club->ClubId, club->memberPage < 2 ? 0 : club->memberPage - 1);
            return;
        case kMemberNext:
        {
            // Rounds up so that a partly filled last page counts. With a page size of 10, for
            // instance, a ValueB of 21 gives (21 + 9) / 10 = 3 pages, and 20 gives 2.
            const int32_t pages = (club->ValueB + kMemberPageSize - 1) / kMemberPageSize;
            if (club->memberPage < pages)
                club->memberPage += 1;
            // Sent on the last page too, where memberPage has not moved, so a further click there
            // reloads the same page.
            ClubService::RequestMembers(club->ClubId, club->memberPage);
            return;
        }
        case kMemberFirst: ClubService::RequestMembers(club->ClubId, 0); return;
        case kMemberAll: ClubService::RequestMembers(club->ClubId, -1); return;
        case kMemberRemove:
        case kMemberOpen:
        {
            Ref<ClubMember> member = RowRecord<ClubMember>(item);
            // A smaller role number ranks higher, and the comparison is strict: role 1 may act on
            // role 2, but not on another role 1. Both removing and opening a member pass this
            // test.
            if (member.Get() == nullptr || !(club->myRole < member->role))
                return;
            if (action == kMemberRemove)
            {
                ClubService::get_Instance()->RemoveMember(member->userId);
                return;
            }
            // Kept for kSaveRemark, whose click comes from the panel and not from a member row, so
            // it cannot find the member through its item.
            selectedMember = member;
            SetLive(get_memberPanel(), true);
            SetInput(get_remarkInput(), member->get_Remark());
            get_memberNameText()->set_text(ScreenOrEmpty(member->get_Nickname()));
            return;
        }
        case kSaveRemark:
            if (selectedMember.Get() != nullptr)
                ClubService::ChangeMemberRemark(club->ClubId, selectedMember->userId, get_remarkInput()->get_text());
            return;
        default: return;
        }
    }

    // Runs one action looked up by OnClick. Member actions go on to RunMemberCase, the others are
    // handled here. Buttons act on the selected club, while row actions take their record from the
    // item through RowRecord.
    void ClubScreen::RunCase(int32_t action, Ref<UiItem> item, Ref<Array<StringRef>> parts)
    {
        using namespace club_clicks;
        Ref<ClubController> c = get_Controller();
        Ref<ClubService> service = ClubService::get_Instance();
        // Null when no club is selected. Each case that reads it has to test it first, since many
        // actions, such as create and join, work without a club.
        Ref<ClubEntry> club = get_SelectedClub();
        switch (action)
        {
        case kMemberPrev:
        case kMemberNext:
        case kMemberFirst:
        case kMemberAll:
        case kMemberRemove:
        case kMemberOpen:
        case kSaveRemark: RunMemberCase(action, item); return;
        case kBack:
            BeginDelayedAction();
            BackToHall();
            return;
        case kOpenCreate:
            SetLive(c->homePanel, false);
            SetLive(c->createPanel, true);
            return;
        case kOpenJoin:
            SetLive(c->homePanel, false);
            SetLive(c->joinPanel, true);
            return;
        case kCloseForm:
            // The home panel comes back only when no club is selected (index -1). Otherwise just
            // the two forms close and the club's own view stays.
            if (get_SelectedIndex() == -1)
                SetLive(c->homePanel, true);
            SetLive(c->joinPanel, false);
            SetLive(c->createPanel, false);
            return;
        case kCreate:
        {
            Ref<String> a = c->createNameInput->get_text();
            Ref<String> b = c->createSecondInput->get_text();
            LevelLog::Error(String::Concat(QUORAX_STR("Club create: "), ScreenOrEmpty(a), QUORAX_STR(" / "), ScreenOrEmpty(b)));
            service->CreateClub(a, b);
            return;
        }
        case kJoin:
        {
            LevelLog::Info(QUORAX_STR("Club join asked"));
            int32_t number = 0;
            // Text that is not an int32 ends the case without a request or a notice.
            if (ParseInt(c->joinNumberInput->get_text(), number))
                ClubService::JoinClub(number);
            return;
        }
        case kPadDelete:
        {
            Ref<String> text = ScreenOrEmpty(c->joinNumberInput->get_text());
            // Guards the Substring below, which would get length -1 for an empty text. "1234"
            // becomes "123".
            if (text->get_Length() > 0)
                c->joinNumberInput->set_text(text->Substring(0, text->get_Length() - 1));
            return;
        }
        case kPadDigit:
            // The digit is the item's second name part and is appended as text, so leading zeros
            // stay visible until kJoin parses the number.
            if (parts->get_Length() > 1)
                c->joinNumberInput->set_text(String::Concat(ScreenOrEmpty(c->joinNumberInput->get_text()), ScreenOrEmpty(parts->at(1))));
            return;
        case kClubBack:
            BeginDelayedAction();
            // With no club selected there is nothing behind the list, so back leaves for the hall.
            // With one selected, hiding the list is enough to return to it.
            if (get_SelectedIndex() == -1)
                BackToHall();
            else
                SetLive(c->clubListPanel, false);
            return;
        case kClubRow:
        {
            Ref<ClubEntry> row = RowRecord<ClubEntry>(item);
            if (row.Get() == nullptr)
                return;
            Ref<ClubListModel> model = service->clubModel;
            // Selects by club id and not by the row's position, so the row need not stand at the
            // same index as its entry in the model. An id the model does not know gives the notice
            // below and leaves the list open.
            model->SetSelectedIndex(model->IndexOfClub(row->ClubId));
            if (model->get_SelectedIndex() < 0)
                ScreenNotice(club::kNoClub);
            else
            {
                LevelLog::Info(String::Concat(QUORAX_STR("Club selected: "), ScreenNumber(model->get_SelectedIndex())));
                SetLive(c->clubListPanel, false);
            }
            return;
        }
        case kAmountDown:
        case kAmountUp:
        {
            const int32_t balance = get_Balance();
            // Also keeps the division below from dividing by zero.
            if (balance < 1)
            {
                c->amountSlider->set_value(0.0f);
                return;
            }
            // The slider runs from 0 to 1 as a share of the balance, so one click is worth one
            // unit: with a balance of 200 the step is 0.005.
            const float step = 1.0f / (float)balance;
            const float v = c->amountSlider->get_value() + (action == kAmountUp ? step : -step);
            // Each direction can pass only its own end, so only that end is clamped: at 0.998 with
            // a step of 0.005, up gives 1.003 and is set to 1.
            if (action == kAmountDown)
                c->amountSlider->set_value(v <= 0.0f ? 0.0f : v);
            else
                c->amountSlider->set_value(v >= 1.0f ? 1.0f : v);
            return;
        }
        case kLinkedScene: ClientUi::LoadSceneWithNumber(Ref<ScreenBase>(this), 1); return;
        case kMenu: ToggleMenu(); return;
        case kClubListTab: ShowClubListTab(); return;
        case kMenuMembers:
            ToggleMenu();
            ShowTab(1);
            SetToggle(c->tabToggles, 0, true);
            ShowMemberTab();
            SetToggle(c->tabToggles, 1, false);
            // The tab is already showing by now; only the rank test and the member request need a
            // club.
            if (club.Get() == nullptr)
                return;
            // Shown for roles numerically below kFullRole, and hidden from that role upwards.
            SetLive(c->rankLimitedPanel, club->myRole < club::kFullRole);
            ClubService::RequestMembers(service->get_SelectedClubId(), club->memberPage);
            return;
        case kCloseTab1: SetLive(c->tab1Panel, false); return;
        case kMenuTables:
            ToggleMenu();
            ShowTablesTab();
            return;
        case kCloseTab2: SetLive(c->tab2Panel, false); return;
        case kMenuSettings:
            ToggleMenu();
            ShowTab(3);
            SetToggle(c->settingsToggles, 0, true);
            return;
        case kMenuTab4:
            ToggleMenu();
            ShowTab(4);
            return;
        case kCloseTab4: SetLive(c->tab4Panel, false); return;
        case kCloseTab3: SetLive(c->tab3Panel, false); return;
        case kClosePanel: SetLive(c->closablePanelA, false); return;
        case kClosePicker: SetLive(c->gamePickerPanel, false); return;
        case kTablesTab: ShowTablesTab(); return;
        case kAddTable:
            if (club.Get() == nullptr)
                return;
            // The limit is the highest count allowed: the picker opens at kTableLimit - 1 tables,
            // and at kTableLimit the notice names the limit instead.
            if (club->tables->get_Count() < club::kTableLimit)
                ShowGamePicker();
            else
                ScreenNotice(String::Concat(game::Text(club::kTableLimitTexts[0]), ScreenNumber(club::kTableLimit), game::Text(club::kTableLimitTexts[1])));
            return;
        case kGameRow:
        {
            Ref<RoomEntry> entry = RowRecord<RoomEntry>(item);
            if (entry.Get() == nullptr)
                return;
            SetLive(c->gamePickerPanel, false);
            // The null stands for "no existing table": a game is picked here, whereas kTableEnter
            // passes the row's table along with its room.
            if (!ClubService::EnterTable(entry, nullptr))
            {
                SetLive(c->gamePickerPanel, false);
                ScreenNotice(club::kEntryFailed);
            }
            return;
        }
        case kTableEnter:
        {
            Ref<ClubTable> table = RowRecord<ClubTable>(item);
            if (table.Get() == nullptr)
                return;
            // The row holds only the room's id, so the room is looked up at click time. A missing
            // room and a failed entry get different notices.
            Ref<RoomEntry> room = RequestApi::get_Instance()->FindRoomById(table->RoomId);
            if (room.Get() == nullptr)
                ScreenNotice(club::kNoRoom);
            else if (!ClubService::EnterTable(room, table))
                ScreenNotice(club::kEntryFailed);
            return;
        }
        case kTableCommand:
        {
            Ref<ClubTable> table = RowRecord<ClubTable>(item);
            if (table.Get() == nullptr)
                return;
            // Kind, EntryId and Count are fixed for this command. What varies comes from the
            // clicked table: its club, its Text1 as the entry reference, and its rules.
            Ref<Req70003> body = New<Req70003>();
            body->Kind = club::kTableCommandKind;
            body->ClubId = table->ClubId;
            body->EntryId = club::kTableCommandEntry;
            body->EntryRef = table->Text1;
            body->Count = club::kTableCommandCount;
            body->Rules = table->Rules;
            SocketClient::get_Instance()->SendMessage(New<MsgHead>(club::kTableCommand), body);
            return;
        }
        case kMembers: ShowMemberTab(); return;
        case kApplications: ShowApplyTab(); return;
        case kApplyAccept: SendApplicationAnswer(item, club::kAccept); return;
        case kApplyRefuse: SendApplicationAnswer(item, club::kRefuse); return;
        case kCloseMember: SetLive(c->memberPanel, false); return;
        case kClubLeave:
        {
            Ref<ClubEntry> row = RowRecord<ClubEntry>(item);
            // The owner gets no leave box: the click ends here without a notice.
            if (row.Get() == nullptr || row->myRole == club::kOwnerRole)
                return;
            const int32_t userId = ClubService::get_SignedInUserId();
            LevelLog::Error(String::Concat(QUORAX_STR("Club leave: "), ScreenNumber(row->ClubId), QUORAX_STR(" user "), ScreenNumber(userId)));
            ShowLeaveBox(item, row->ClubId, userId);
            return;
        }
        case kSaveNotice:
            if (club.Get() == nullptr)
                return;
            // Compares the text and not the references, so saving an unedited notice sends no
            // request and says so instead.
            if (!String::op_Equality(c->noticeInput->get_text(), club->TextC))
                service->ChangeNotice(c->noticeInput->get_text());
            else
                ScreenNotice(club::kNoticeUnchanged);
            return;
        case kOpenTransfer:
            // Needs exactly the owner role. For other members the click has no effect.
            if (club.Get() != nullptr && club->myRole == club::kOwnerRole)
                ShowAmountPanel(true);
            return;
        case kCloseTransfer: ShowAmountPanel(false); return;
        case kAmountKey:
        {
            int32_t n = 0;
            // The amount is the second name part. A missing part, text that is no number, or 0
            // ends the case with the amount panel still open.
            if (club.Get() == nullptr || parts->get_Length() < 2 || !ParseInt(parts->at(1), n) || n == 0)
                return;
            ShowAmountPanel(false);
            // An amount equal to the balance is allowed: with 100 left, 100 goes on to the
            // transfer box and 101 gets the shortage box.
            if (get_Balance() < n)
                GameUi::ShowMessageBoxFor(item, game::Text(club::kShortBox), game::Text(club::kBoxTitle), game::Text(club::kShortText), -1, 2, nullptr);
            else
                ShowTransferBox(item, n);
            return;
        }
        case kTransfer:
            // Uses the amount held in transferAmount, not a name part. An amount of 1 or more
            // without a club does nothing; below 1 the zero box appears, whether or not a club is
            // selected.
            if (transferAmount >= 1 && club.Get() != nullptr)
            {
                ShowAmountPanel(false);
                ShowTransferBox(item, transferAmount);
            }
            else if (transferAmount < 1)
            {
                GameUi::ShowMessageBoxFor(item, game::Text(club::kZeroBox), game::Text(club::kBoxTitle), game::Text(club::kZeroText), 0, 1, nullptr);
            }
            return;
        case kTableStart:
        {
            if (club.Get() == nullptr || !MorvaEngine::Object::op_Implicit(item->valueHolder))
                return;
            // Tested before the table and room are looked up, so a club with ValueA below 1 gets
            // this notice whatever table was clicked.
            if (club->ValueA < 1)
            {
                ScreenNotice(club::kNoCards);
                return;
            }
            Ref<ClubTable> table = RowRecord<ClubTable>(item);
            if (table.Get() == nullptr)
                return;
            Ref<RoomEntry> room = RequestApi::get_Instance()->FindRoomById(table->RoomId);
            if (room.Get() == nullptr)
            {
                GameUi::ShowMessageBox(game::Text(club::kNoRoomBox), game::Text(club::kBoxTitle), game::Text(club::kNoRoom), -1, 1, nullptr);
                return;
            }
            // Two lookups must succeed before the launch: the room by the table's RoomId, then a
            // game entry by the room's Id. Both failures show the same text, but in boxes with
            // different names.
            if (ClubService::FindGameEntry(room->Id).Get() != nullptr)
            {
                LevelLog::Info(String::Concat(QUORAX_STR("Club game start: "), ScreenNumber(room->gameId)));
                LaunchClubGame(room->gameId, table);
            }
            else
            {
                GameUi::ShowMessageBox(game::Text(club::kNoEntryBox), game::Text(club::kBoxTitle), game::Text(club::kNoRoom), -1, 1, nullptr);
            }
            return;
        }
        case kSlotTab:
            SetToggle(c->slotToggles, 0, true);
            SetLive(c->slotListView, true);
            return;
        case kSlot1:
        case kSlot2:
        case kSlot3:
            // Maps the three actions to slots 1 to 3, for instance kSlot3: 54 - 52 + 1 = 3. This
            // needs kSlot1, kSlot2 and kSlot3 to stay consecutive in the enum.
            selectedSlot = action - kSlot1 + 1;
            // Takes no slot argument, so selectedSlot has to be set before this call.
            RequestSelectedSlot();
            ShowSlotList();
            return;
        case kLeaveClub:
            if (club.Get() != nullptr)
            {
                Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
                // Prefers the user id of the loaded player record and falls back to the signed-in
                // id when there is none.
                ShowLeaveBox(item, club->ClubId, me.Get() != nullptr ? me->UserId : ClubService::get_SignedInUserId());
            }
            return;
        case kMessageLog:
        {
            GameObjectRef tabs = c->clubTabControl->get_gameObject();
            // The tabs and the log are each flipped from their own state. They swap places only if
            // exactly one of them was active before; if both were active, both go off.
            tabs->SetActive(!tabs->get_activeSelf());
            GameObjectRef log = c->messageListView->get_gameObject();
            log->SetActive(!log->get_activeSelf());
            // Read after the flip, so the log is filled when it opens and not when it closes.
            if (log->get_activeSelf())
                ShowMessageLog();
            return;
        }
        case kCloseTabs: SetLive(c->clubTabControl, false); return;
        case kSubmitNumbers: SubmitNumbers(1); return;
        case kSubmitNumber: SubmitNumbers(0); return;
        default: return;  // kNone17, kNone39
        }
    }
}
