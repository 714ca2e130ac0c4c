// [SECTION] WildCardTableView: the frame step, playing the raised cards, hints, clicks, the
// leave request and the auto routines.
#include "Game/Games/Landlord/WildCardTableView.h"

#include <iterator>

#include "Game/Common/CardView.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/ScreenSnapshot.h"
#include "Game/Common/SettingsMenu.h"
#include "Game/Common/UiItem.h"
#include "Game/Session/ResumeState.h"
#include "Game/Games/Landlord/LandlordResultPanel.h"
#include "Game/Games/Landlord/LandlordRules.h"
#include "Game/Games/Landlord/LandlordTexts.h"
#include "Game/Games/Landlord/WildCardController.h"
#include "Game/Games/Landlord/WildCardRouter.h"
#include "Game/Games/Landlord/WildComboPanel.h"
#include "Game/Lobby/PlatformBridge.h"
#include "Game/Common/TextLabel.h"
#include "Game/Requests/RequestApi.h"
#include "Game/UI/SeatPanel.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/UI/TablePanel.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Input/Input.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game::landlord
{
    using System::String;

    namespace
    {
        Ref<String> InputText(const char* text) { return Ref<String>(QuoraxStringNew(text)); }

        // The values are the indexes of texts::kClickNames, so both must keep the same order. The
        // last entry is the count, and the assertion below catches a differing length but not a
        // swapped pair.
        enum ClickCases : int32_t
        {
            kRestartClick, kBidClick, kPlayClick, kHintClick, kPassClick, kAutoClick, kComboRowClick, kComboCancelClick, kShareClick,
            kResultHideClick, kResultShowClick, kAnswerClick, kScoreBidClick, kClickCount,
        };
        static_assert(std::size(texts::kClickNames) == kClickCount);

        bool SecondPointerDown()
        {
            if (MorvaEngine::Input::GetMouseButtonDown(WildCardTableView::kSecondaryButton))
                return true;
            // GetTouch(1) is the second finger, so more than one touch must be present before it
            // is read. Began limits this to the frame in which the finger lands; a held finger
            // does not play again.
            return MorvaEngine::Input::get_touchCount() > 1 && MorvaEngine::Input::GetTouch(1).get_phase() == MorvaEngine::TouchPhase::Began;
        }

        // The length is tested before part 1 is read. Parts x and 2 give 2; x alone returns false
        // and leaves value as it was.
        bool NamePartNumber(const Ref<Array<Ref<String>>>& parts, int32_t& value) { return parts->get_Length() > 1 && System::TryParse<int32_t>(parts->at(1), value); }
    }

    // Maps the first part of an item's name to its click case. The dictionary is built at the
    // first call and kept; a null or unknown name gives -1, which falls to the default of the
    // switch in OnClick.
    int32_t WildCardTableView::ClickCase(Ref<String> name)
    {
        if (clickCases.Get() == nullptr)
        {
            clickCases = New<System::Collections::Generic::Dictionary<Ref<String>, int32_t>>();
            for (int32_t i = 0; i < kClickCount; ++i)
                clickCases->set_Item(InputText(texts::kClickNames[i]), i);
        }
        int32_t found = -1;
        return name.Get() != nullptr && clickCases->TryGetValue(name, found) ? found : -1;
    }

    // [SECTION] The frame
    void WildCardTableView::Update()
    {
        RefreshSeatPanels();
        Ref<WildCardController> table = get_Table();
        // The bare seat number in turnCode means the own turn to play; the prompts add an offset
        // to it, so this shortcut does nothing while a bid or an answer is asked for.
        if (SecondPointerDown() && turnCode == mySeat && MorvaEngine::Object::op_Implicit(table) &&
            !(MorvaEngine::Object::op_Implicit(table->tablePanel) && table->tablePanel->statusFlag))
            PlaySelection();
        StepWildSpin();
    }

    // [SECTION] Playing and hints
    void WildCardTableView::PlaySelection()
    {
        Ref<WildCardController> table = get_Table();
        selection = GetRaisedCards(handCards);
        if (HasWild())
            selection = CardListUtil::DeepCopy(selection);
        if (selection.Get() == nullptr || selection->size == 0)
            return ShowNotice(texts::kNoCardsNotice);
        if (HasWild())
        {
            Ref<Texts> options = rules->ListWildPlays(mySeat, selection);
            // A null list counts as no options, and the raised cards are then sent as they are.
            const int32_t count = options.Get() != nullptr ? options->size : 0;
            if (count == 1)
                LandlordRules::ApplyWildPlay(selection, ItemAt(options, 0));
            else if (count > 1)
            {
                table->comboPanel->ShowOptions(selection, options);
                // Without statusFlag the method stops here with the play buttons hidden and waits
                // for a row or the cancel click. With it nobody is asked: the first option is
                // applied and the panel is hidden again.
                if (!(MorvaEngine::Object::op_Implicit(table->tablePanel) && table->tablePanel->statusFlag))
                    return ShowEntry(kPlayEntry, false);
                LandlordRules::ApplyWildPlay(selection, ItemAt(options, 0));
                table->comboPanel->panelObject->SetActive(false);
            }
        }
        // Tested a second time because ApplyWildPlay has had the list in between.
        if (selection->size == 0)
            return ShowNotice(texts::kNothingToSendNotice);
        SendAction(mySeat, kPlayCode, selection->ToArray(), kPlayValue);
    }

    // Raises the suggested cards in the own hand and returns whether there was a suggestion. It
    // sends nothing; AutoPlay follows it with PlaySelection, while the hint button leaves the play
    // to the user.
    bool WildCardTableView::RaiseHint()
    {
        // Raised cards are lowered first, so that the selection afterwards is the hint alone. This
        // also happens when no hint is found.
        for (int32_t i = 0; i < handCards->get_Count(); ++i)
            if (handCards->get_Item(i)->get_IsRaised())
                handCards->get_Item(i)->ToggleRaised();
        Ref<CardList> hint = HintForOwnSeat();
        if (hint.Get() == nullptr || hint->size == 0)
            return false;
        for (int32_t h = 0; h < hint->size; ++h)
        {
            const int16_t weight = ItemAt(hint, h)->Value;
            // Hint cards are matched by weight, and a card already raised is skipped. With a hint
            // of weights 5, 5 and a hand of 5, 5, 8 the first pass raises card 0 and the second
            // card 1. Without that test the second pass would lower card 0 again.
            for (int32_t i = 0; i < handCards->get_Count(); ++i)
                if (!handCards->get_Item(i)->get_IsRaised() && handCards->get_Item(i)->info->Value == weight)
                {
                    handCards->get_Item(i)->ToggleRaised();
                    break;
                }
        }
        PlayEffect(InputText(texts::kCardSound));
        return true;
    }

    // [SECTION] Clicks
    void WildCardTableView::OnHubClick(Ref<UiItem> item, Ref<String> text)
    {
        (void)text;
        // The hub may report clicks on items elsewhere, so those outside this view's transform are
        // ignored.
        if (MorvaEngine::Object::op_Implicit(item) && item->get_transform()->IsChildOf(get_transform()))
            OnClick(item, nullptr);
    }

    // Offers a click to the settings menu, then to the table panel, and handles it here if neither
    // takes it. The item's name decides: its first part selects the case and a later part can
    // carry a number or an option.
    void WildCardTableView::OnClick(Ref<UiItem> item, Ref<System::Object> extra)
    {
        (void)extra;
        Ref<WildCardController> table = get_Table();
        if (table.Get() == nullptr || item.Get() == nullptr)
            return;
        // The menu receives OnLeave as a callback, so leaving from the menu runs through the same
        // checks of this view.
        if (MorvaEngine::Object::op_Implicit(table->settingsMenu) &&
            table->settingsMenu->OnClick(item, System::Action<>::Bind<&WildCardTableView::OnLeave>(Ref<WildCardTableView>(this))))
            return;
        if (MorvaEngine::Object::op_Implicit(table->tablePanel) && table->tablePanel->OnClick(item))
            return;
        if (String::op_Equality(item->get_name(), InputText(texts::kPopupCloseName)))
        {
            // The popup has two references, and each is tested and hidden by itself, as a scene
            // may have just one of them.
            if (MorvaEngine::Object::op_Implicit(table->popupPanel))
                table->popupPanel->get_gameObject()->SetActive(false);
            if (MorvaEngine::Object::op_Implicit(table->popupObject))
                table->popupObject->SetActive(false);
        }
        Ref<Array<Ref<String>>> parts = item->get_NameParts();
        if (parts.Get() == nullptr || parts->get_Length() == 0)
            return;
        int32_t value = 0;
        switch (ClickCase(parts->at(0)))
        {
            case kRestartClick: return Restart(item);
            case kBidClick:
                // A bid button without a readable number sends nothing and leaves the buttons in
                // place.
                if (!NamePartNumber(parts, value))
                    return;
                SendAction(mySeat, kBidCode, nullptr, value);
                return ShowEntry(kBidEntry, false);
            case kPlayClick: return PlaySelection();
            case kHintClick:
                if (!RaiseHint())
                    ShowNotice(texts::kNoHintNotice);
                return;
            case kPassClick:
                // When lastSeat is the own seat there is no play by another player to pass on, so
                // the notice is shown and nothing is sent.
                if (mySeat != lastSeat)
                    return SendAction(mySeat, kPassCode, nullptr, 0);
                return ShowNotice(texts::kLeaderPassNotice);
            case kAutoClick:
                // turnCode is the seat plus an offset for the kind of prompt. For seat 2, a code
                // of 2 asks for a play and 2 + kBidPrompt for a bid. A code of another seat
                // matches none of the four and starts no routine.
                if (turnCode == mySeat)
                    StoreAutoRoutine(AutoPlay());
                else if (turnCode == mySeat + kBidPrompt)
                    StoreAutoRoutine(AutoAction(kBidCode, 0));
                else if (turnCode == mySeat + kAnswerPrompt)
                    StoreAutoRoutine(AutoAction(kAnswerCode, 0));
                else if (turnCode == mySeat + kScoreBidPrompt)
                    StoreAutoRoutine(AutoAction(kBidCode, kScoreValueBase));
                return;
            case kComboRowClick:
                // The option is read from part kOptionPart, so the name must have more parts than
                // that. A missing selection means that there is no play for the option to apply
                // to.
                if (selection.Get() == nullptr || parts->get_Length() <= WildComboPanel::kOptionPart)
                    return;
                LandlordRules::ApplyWildPlay(selection, parts->at(WildComboPanel::kOptionPart));
                SendAction(mySeat, kPlayCode, selection->ToArray(), kPlayValue);
                return table->comboPanel->panelObject->SetActive(false);
            case kComboCancelClick:
                table->comboPanel->panelObject->SetActive(false);
                // Brings back the play buttons that PlaySelection hid when it opened the panel.
                return ShowEntry(kPlayEntry, true);
            case kShareClick: return Share();
            case kResultHideClick: return table->resultPanel->get_gameObject()->SetActive(false);
            case kResultShowClick: return table->resultPanel->get_gameObject()->SetActive(true);
            case kAnswerClick:
                if (!NamePartNumber(parts, value))
                    return;
                SendAction(mySeat, kAnswerCode, nullptr, value);
                return ShowEntry(kAnswerEntry, false);
            case kScoreBidClick:
                if (!NamePartNumber(parts, value))
                    return;
                // Score bids share the bid code and are set apart by the base: button 2 sends
                // kScoreValueBase + 2. The auto routine sends the bare base, which equals button
                // 0.
                SendAction(mySeat, kBidCode, nullptr, value + kScoreValueBase);
                return ShowEntry(kScoreBidEntry, false);
            default: return;  // a name not in the table
        }
    }

    // Asks the router for a new game and clears what the last round left on the table. The router
    // may be missing; the table is cleared all the same.
    void WildCardTableView::Restart(Ref<UiItem> item)
    {
        Ref<WildCardController> table = get_Table();
        if (Ref<WildCardRouter> router = WildCardRouter::get_Current(); router.Get() != nullptr)
            router->RestartGame();
        ShowEntry(kRestartInfoEntry, false);
        if (HasWild())
        {
            table->comboPanel->wildLabel->get_gameObject()->SetActive(false);
            // Resets the suit stored in the bottom cards' records, which is done for games with
            // wild cards alone.
            for (int32_t i = 0; i < bottomCards->get_Count(); ++i)
                bottomCards->get_Item(i)->info->Suit = 0;
        }
        for (int32_t i = 0; table->seatPanels.Get() != nullptr && i < table->seatPanels->get_Length(); ++i)
        {
            Ref<SeatPanel> panel = table->seatPanels->at(i);
            if (MorvaEngine::Object::op_Implicit(panel->landlordMark))
                panel->landlordMark->SetActive(false);
            if (MorvaEngine::Object::op_Implicit(panel->countLabel))
                panel->countLabel->set_text(InputText(texts::kCountLabelReset));
        }
        // Empties the list of the hand; the card views themselves are not hidden by this line.
        handCards->Clear();
        // Bounded by both the player count and the array, since a scene can have more or fewer
        // areas than there are players.
        for (int32_t i = 0; table->seatAreas.Get() != nullptr && i < playerCount && i < table->seatAreas->get_Length(); ++i)
            SetAllActive(table->seatAreas->at(i)->cards, false);
        // The round's last play stays in the middle (the round ended before its move to the
        // seat): the next deal starts on a clear table.
        SetAllActive(table->centreRow, false);
        SetAllActive(bottomCards, false);
        // Turns the bottom cards to their backs, so the old faces are gone when they are shown
        // again.
        for (int32_t i = 0; i < bottomCards->get_Count(); ++i)
            bottomCards->get_Item(i)->ShowFace(kBackRank, 0);
        SetInfo(InputText(texts::kInfoReset));
        rules->Players = nullptr;
        // The clicked button hides itself last, after its work is done.
        item->get_gameObject()->SetActive(false);
    }

    // Takes a picture and passes its full path to the platform's share call. The snapshot gets
    // just the file name, so the path built here must use the same name and the folder the
    // snapshot writes to. Without a snapshot object nothing is shared.
    void WildCardTableView::Share()
    {
        Ref<ScreenSnapshot> snapshot = ScreenSnapshot::Instance;
        if (!MorvaEngine::Object::op_Implicit(snapshot))
            return;
        snapshot->TakeSnapshot(InputText(texts::kShareFile));
        Ref<String> path = String::Concat(String::Concat(MorvaEngine::Application::get_persistentDataPath(), InputText(texts::kShareSeparator)),
                                          InputText(texts::kShareFile));
        PlatformBridge::get_Instance()->WxShare(1, String::Empty(), String::Empty(), path, 1, String::Empty());
    }

    void WildCardTableView::OnPanelClick(Ref<UiItem> item)
    {
        Ref<WildCardController> table = get_Table();
        if (table.Get() == nullptr)
            return;
        // Seats are assigned anew before the click is passed on, even when the item is null, so
        // the panel works with the current order.
        AssignSeats(playerCount, table->seatPanels, table->seatAreas);
        // The panel is called for items whose name has at least one part; others end here.
        if (item.Get() != nullptr && item->get_NameParts()->get_Length() > 0 && MorvaEngine::Object::op_Implicit(table->tablePanel))
            table->tablePanel->OnPanelClick(item);
    }

    // [SECTION] Leaving
    void WildCardTableView::OnLeave()
    {
        Ref<RequestApi> api = RequestApi::get_Instance();
        // Must come first: a playback changes the scene without asking for a table, a room or a
        // seat.
        if (Ref<ResumeState> resume = ResumeState::get_Instance(); resume.Get() != nullptr && resume->isPlayback)
            return api->ChangeScene(kHallScene, -1);
        if (api->get_CurrentTable().Get() == nullptr)
            return RouterGameBase::Leave();
        Ref<SessionController> session = SessionController::Instance;
        Ref<RoomInfo> room = RoomSession::get_Instance()->CurrentRoom;
        // A coin table has no room: it is left as the other card tables are.
        if (room.Get() == nullptr)
            return RouterGameBase::Leave();
        if (session.Get() == nullptr || !session->get_IsSeated())
            return;
        const bool expired = SessionController::IsRoomExpired();
        const int32_t a = room->FinishedRounds, b = room->RoomValueA;
        // No round has been finished and the room has not expired, so a message box asks about
        // leaving. Owner and members get different box data.
        if (a == 0 && b == 0 && !expired)
        {
            const bool owner = room->RoomValueB == 0 && room->OwnerId == api->get_UserId();
            GameUi::ShowMessageBox(InputText(owner ? texts::kLeaveOwnerData : texts::kLeaveMemberData), InputText(texts::kLeaveTitle),
                                   InputText(texts::kLeaveText), 0, kBoxMode, nullptr);
            return;
        }
        // Equal values end without a box: 8 and 8 return here, and so do 0 and 0 in an expired
        // room. With 3 and 8 the refusal below is shown.
        if (a == b)
            return;
        GameUtil::ShowMessageBox(InputText(texts::kLeaveBox), InputText(texts::kLeaveTitle), InputText(texts::kLeaveRefusedText), kBoxMode, 0, nullptr);
    }

    // [SECTION] Auto routines
    WildCardTableView::Routine WildCardTableView::AutoPlay()
    {
        co_yield New<MorvaEngine::WaitForSeconds>(kAutoDelay);
        if (RaiseHint())
            PlaySelection();
        else
            SendAction(mySeat, kPassCode, nullptr, 0);
    }

    // Sends one prepared action after the delay. Code and value are fixed when the routine is
    // made, while mySeat is read when it sends.
    WildCardTableView::Routine WildCardTableView::AutoAction(int32_t code, int32_t value)
    {
        co_yield New<MorvaEngine::WaitForSeconds>(kAutoDelay);
        SendAction(mySeat, code, nullptr, value);
    }

    WildCardTableView::Routine WildCardTableView::DelayButton()
    {
        // One second for each player: a table of three shows the score buttons after 3 seconds.
        co_yield New<MorvaEngine::WaitForSeconds>((float)playerCount);
        ShowEntry(kScoreBidEntry, true);
    }
}
