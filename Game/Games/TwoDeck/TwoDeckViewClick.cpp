// The two-deck table view's click handler (39 actions by name, then the hand card toggle), the
// quick phrases, leaving the table, the player-record queries and the trick history browser.
#include "Game/Games/TwoDeck/TwoDeckTableView.h"

#include <algorithm>

#include "Game/Common/CardItem.h"
#include "Game/Session/GameBase.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/GameSound.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/ListView.h"
#include "Game/Common/TableHelpers.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/ResumeState.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Games/TwoDeck/CardCounter.h"
#include "Game/Games/TwoDeck/TwoDeckRules.h"
#include "Game/Games/TwoDeck/TwoDeckTexts.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/HttpApi.h"
#include "Game/Requests/RecordRow.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SeatViewGroup.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game::twodeck
{
    namespace
    {
        using StringRef = TableViewBase::StringRef;
        using MorvaEngine::Vector3;
        using KeyTable = System::Collections::Generic::Dictionary<StringRef, int32_t>;

        // Makes a managed string from a C literal, so the text constants can be compared with item
        // fields through String::Equals and stored in them.
        StringRef ClickText(const char* text) { return StringRef(QuoraxStringNew(text)); }
        // Engine objects are tested with the engine's own bool conversion. Plain managed objects
        // such as arrays and PlayerInfo are compared with nullptr instead.
        bool ClickLive(const Ref<MorvaEngine::Object>& object) { return MorvaEngine::Object::op_Implicit(object); }
        // A panel that isn't live is skipped, so callers can pass optional objects without testing
        // them first.
        void ShowIf(const TableViewBase::ObjectRef& object, bool show)
        {
            if (ClickLive(object))
                object->SetActive(show);
        }

        // The 39 actions by case number.
        enum Click : int32_t
        {
            // The values index kClickNames, so both lists must keep the same order. kLeave is 11
            // and has to match "td_leave" at index 11; the two kNothing entries hold their places
            // so that later numbers don't shift.
            kBidUp, kBidDown, kBidSend, kSeatCompact, kSeatWide, kChatSend, kSettingsHide, kSettingsShow, kChatToggle, kChatSize,
            kTableColour, kLeave, kNothing12, kAutoOff, kAutoOn, kPhrase, kSlideFull, kSlideToggle, kSlideOpen2, kNothing19,
            kHistoryBack, kHistoryForward, kHistoryClose, kRulesHook, kNextGame, kChangeTable, kCountHide, kCountKitty, kCountRevealed,
            kSuggest, kBidValue, kTrump, kConcede, kSubmit, kSubmit2, kScoreToggle, kRevealCount, kRecords, kRecordsHide, kClickCount
        };
        // A name added here needs its enum entry at the same position. Too many names fail to
        // compile, but too few leave null pointers at the end of the array.
        constexpr const char* kClickNames[kClickCount] = {
            "td_bid_up",       "td_bid_down",    "td_bid_send",   "td_seat_compact", "td_seat_wide",    "td_chat_send",   "td_settings_hide",
            "td_settings",     "td_chat",        "td_chat_size",  "td_colour",       "td_leave",        "td_none_12",     "td_auto_off",
            "td_auto_on",      "td_phrase",      "td_slide_open", "td_slide",        "td_slide_open2",  "td_none_19",     "td_history_back",
            "td_history_next", "td_history_end", "td_rules",      "td_next_game",    "td_change_table", "td_count_hide",  "td_count_kitty",
            "td_count_reveal", "td_suggest",     "td_bid",        "td_trump",        "td_concede",      "td_play",        "td_bury",
            "td_score",        "td_reveal_count", "td_records",   "td_records_hide",
        };
        // Builds the name-to-number table on the first call and returns the same one afterwards,
        // so a click costs one lookup instead of up to 39 string comparisons.
        Ref<KeyTable>& ClickKeys()
        {
            static Ref<KeyTable> keys;
            if (keys.Get() == nullptr)
            {
                keys = New<KeyTable>((int32_t)kClickCount);
                // Add throws on a key that is already present, so the names must stay distinct.
                for (int32_t i = 0; i < kClickCount; ++i)
                    keys->Add(ClickText(kClickNames[i]), i);
            }
            return keys;
        }

        // The three slide positions share x and differ in y only, so the panel moves vertically:
        // -10 closed, -13.2 half, -38.1 open. They are local positions, while the two chat
        // positions are set as world positions.
        const Vector3 kSlideClosed(11.0f, -10.0f, 0.0f);
        const Vector3 kSlideHalf(11.0f, -13.2f, 0.0f);
        const Vector3 kSlideOpen(11.0f, -38.1f, 0.0f);
        const Vector3 kChatLarge(34.2f, -24.9f, 0.0f);
        const Vector3 kChatSmall(34.2f, -21.4f, 0.0f);
        constexpr float kPickLockLimit = 0.1f;
        constexpr float kCounterCardWidth = 25.0f;  // the card counter's card spacing
        constexpr float kConcedeDelay = 2.0f;
        constexpr int32_t kNotSeatedState = 1;
        constexpr int32_t kRecordQuery = 0, kPlayerRecordQuery = 1;
        constexpr int32_t kRecordQueryId = 60052, kPlayerRecordQueryId = 60053;
        constexpr int32_t kHistorySlots = 18;
        constexpr int32_t kHallScene = 1;
        constexpr int32_t kBoxMode = 2, kNoCountdown = 0;
        constexpr const char* kLeaveBox = "td_leave";

        bool IsOn(const TableViewBase::ObjectRef& object)
        {
            Ref<UiItem> item = ClickLive(object) ? object->GetComponent<UiItem>() : Ref<UiItem>();
            return ClickLive(item) && System::String::Equals(item->stateText, ClickText(texts::kOnText));
        }
        // Writes only the item's state text and shows or hides nothing. Callers change the panel
        // themselves and use this to keep the toggle's next click in step with it.
        void SetOn(const TableViewBase::ObjectRef& object, bool on)
        {
            if (Ref<UiItem> item = ClickLive(object) ? object->GetComponent<UiItem>() : Ref<UiItem>(); ClickLive(item))
                item->stateText = ClickText(on ? texts::kOnText : texts::kOffText);
        }
    }

    // Works in two stages on the same item: first the action looked up by name, then the hand card
    // toggle. An action that ends in break still reaches the second stage, where items that aren't
    // cards drop out by their name parts.
    void TwoDeckTableView::OnClick(Ref<UiItem> item, StringRef data)
    {
        // The base handler runs before the live check, so it is called even for an item that this
        // method then ignores.
        TableViewBase::OnClick(item, data);
        if (!ClickLive(item))
            return;
        // The sound tag counts only as the first parameter; at a later position it has no effect.
        if (item->parameters.Get() != nullptr && item->parameters->get_Length() > 0 &&
            System::String::Equals(item->parameters->at(0), ClickText(texts::kSoundTag)))
            GameSound::get_Instance()->Play(clickSoundName, 1, 1.0f);
        Ref<TwoDeckRules> rules = TwoDeckRules::get_Current();
        int32_t action = -1;
        // The empty test comes first because a dictionary lookup throws on a null key. A name that
        // isn't in the table skips the switch and goes on to the card toggle.
        if (!System::String::IsNullOrEmpty(item->actionName) && ClickKeys()->TryGetValue(item->actionName, action))
        {
            switch ((Click)action)
            {
                case kBidUp: rules->RaiseBidChoice(); break;
                case kBidDown: rules->LowerBidChoice(); break;
                case kBidSend: rules->SendBid(selectedBid); break;
                case kSeatCompact: ToggleOwnSeatState(true); break;
                case kSeatWide: ToggleOwnSeatState(false); break;
                case kChatSend: SendChatInput(); break;
                case kSettingsHide: ShowIf(settingsPanel, false); break;
                case kSettingsShow: ShowIf(settingsPanel, true); break;
                case kChatToggle:
                    GameSound::get_Instance()->Play(clickSoundName, 1, 1.0f);
                    // Only an exact match with the on text means open; any other state text opens
                    // the panel.
                    if (!System::String::Equals(item->stateText, ClickText(texts::kOnText)))
                    {
                        item->stateText = ClickText(texts::kOnText);
                        ShowIf(chatPanel, true);
                        // Opening the chat starts the layout ticks only when more cards are laid
                        // out than the wide layout limit. Closing it sets them to 0 in either
                        // case.
                        if (rules->laidOutCount > rules->wideLayoutLimit)
                            rules->layoutTicks = kLayoutTicks;
                    }
                    else
                    {
                        item->stateText = ClickText(texts::kOffText);
                        ShowIf(chatPanel, false);
                        rules->layoutTicks = 0;
                    }
                    break;
                case kChatSize:
                {
                    // Holds the state before the click, so on leads to the small position and the
                    // off text, and off leads to the large position and the on text.
                    const bool on = System::String::Equals(item->stateText, ClickText(texts::kOnText));
                    item->stateText = ClickText(on ? texts::kOffText : texts::kOnText);
                    if (ClickLive(chatPanel))
                        chatPanel->get_transform()->set_position(on ? kChatSmall : kChatLarge);
                    break;
                }
                case kTableColour:
                    ShowIf(colorPanel, true);
                    if (ClickLive(colorPicker) && tableRenderers.Get() != nullptr && tableRenderers->get_Length() > 0)
                        colorPicker->SetTargets(tableRenderers);
                    break;
                case kLeave:
                    // Runs on every leave click, before LeaveTable has decided whether the user
                    // leaves or just gets a message box.
                    if (Ref<GameRoot> root = GameRoot::get_Instance(); ClickLive(root))
                        root->BeginDelayedAction();
                    LeaveTable();
                    break;
                case kAutoOff:
                    rules->autoPlay = false;
                    ShowIf(autoPlayMask, false);
                    break;
                case kAutoOn:
                    // Record types are compared by order: any type below kBidding refuses auto
                    // play at an open table, while a seated table accepts it at any stage. The
                    // break comes before the mask and the flag are touched, so a refused click
                    // changes neither.
                    if (rules->record.recordType < TwoDeckRules::kBidding && !TwoDeckRules::IsSeatedTable())
                        break;
                    // The mask and autoPlay are changed as a pair here and in the off case, so the
                    // mask shows the user which state the rules are in.
                    ShowIf(autoPlayMask, true);
                    rules->autoPlay = true;
                    // At an open table the rules act for the user at once.
                    if (Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer(); me.Get() != nullptr)
                        rules->OnSeatAutoPlay(me->Place);
                    break;
                case kPhrase: SendPhrase(item); break;
                case kSlideFull:
                case kSlideOpen2:
                    if (ClickLive(slidePanel))
                    {
                        // Puts the panel back at the closed position first, so the move runs the
                        // full way from -10 to -38.1 even if the panel was already open.
                        slidePanel->get_transform()->set_localPosition(kSlideClosed);
                        slidePositions->at(2) = kSlideOpen;
                        MoveToShow(slidePanel, kSlideOpen.x, kSlideOpen.y, kSlideOpen.z);
                    }
                    // Each of the two open actions resets its own toggle item: kSlideFull the
                    // first, kSlideOpen2 the second.
                    SetOn(action == kSlideFull ? slideToggleItem : slideToggleItem2, false);
                    break;
                case kSlideToggle:
                    // Remembers the clicked object, because kSlideFull and SendPhrase later write
                    // the off text to it.
                    slideToggleItem = item->get_gameObject();
                    // A nonzero number runs the panel from closed to open and stores the off text.
                    // Null, empty or zero text takes the other branch, which stores the on text.
                    // The empty test keeps such text away from Parse.
                    if (!System::String::IsNullOrEmpty(item->stateText) && System::Parse<int32_t>(item->stateText) != 0)
                    {
                        slidePanel->get_transform()->set_localPosition(kSlideClosed);
                        slidePositions->at(2) = kSlideOpen;
                        MoveToShow(slidePanel, kSlideOpen.x, kSlideOpen.y, kSlideOpen.z);
                        item->stateText = ClickText(texts::kOffText);
                    }
                    else
                    {
                        item->stateText = ClickText(texts::kOnText);
                        // This direction starts from the open position and uses slots 0 and 1 for
                        // the closed and half points, while the opening move uses slot 2. The
                        // slots are written before the move is started.
                        slidePanel->get_transform()->set_localPosition(kSlideOpen);
                        slidePositions->at(0) = kSlideClosed;
                        slidePositions->at(1) = kSlideHalf;
                        MoveToShow2(slidePanel, kSlideHalf.x, kSlideHalf.y, kSlideHalf.z);
                    }
                    break;
                case kHistoryBack: PageHistory(true); break;
                case kHistoryForward: PageHistory(false); break;
                case kHistoryClose: CloseHistory(); break;
                case kRulesHook: rules->ResetState(); break;
                case kNextGame:
                    // Seat views are refreshed only while clearSeatMarks is set, and seats are
                    // marked as not seated only at an open table. The quick join is sent in either
                    // case.
                    if (rules->clearSeatMarks)
                    {
                        RefreshSeatViews();
                        if (!TwoDeckRules::IsSeatedTable())
                            SetAllSeatStates(kNotSeatedState);
                    }
                    RequestApi::get_Instance()->QuickJoin();
                    break;
                case kChangeTable:
                    LevelLog::Info(ClickText(texts::kChangeTableInfo));
                    RequestApi::get_Instance()->QuickJoin();
                    break;
                case kCountHide:
                    ShowIf(cardCountPanel, false);
                    if (ClickLive(cardCounter))
                        cardCounter->Clear();
                    break;
                case kCountKitty:
                    // The kitty can be viewed only during play; with any other record type the
                    // click does nothing.
                    if (rules->record.recordType == TwoDeckRules::kPlay)
                    {
                        ShowIf(cardCountPanel, true);
                        if (ClickLive(cardCounter))
                        {
                            // The counter takes an array of card lists, so the single kitty is
                            // wrapped in an array of one.
                            Ref<Array<CardList>> kitty = Array<CardList>::New(1);
                            kitty->at(0) = rules->record.kitty;
                            cardCounter->Show(kitty, false, kCounterCardWidth);
                        }
                    }
                    break;
                case kCountRevealed:
                {
                    bool counts = false;
                    // revealCounts and revealedCards run in parallel by seat. With counts of 0 for
                    // seat 0 and 3 for seat 1, seat 0's list is emptied so that no earlier cards
                    // are shown for it, seat 1's list stays, and the panel opens.
                    for (int32_t s = 0; rules->revealedCards.Get() != nullptr && s < TwoDeckRules::kSeats; ++s)
                    {
                        if (rules->revealCounts->at(s) != 0)
                            counts = true;
                        else
                            rules->revealedCards->at(s).count = 0;
                    }
                    if (counts)
                    {
                        ShowIf(cardCountPanel, true);
                        if (ClickLive(cardCounter))
                            cardCounter->Show(rules->revealedCards, true, kCounterCardWidth);
                    }
                    else
                    {
                        // Reached both when no seat has revealed cards and when the array is null.
                        // The log tells the two apart, while the user gets the same notice.
                        LevelLog::Info(ClickText(rules->revealedCards.Get() != nullptr ? texts::kNoRevealInfo : texts::kNoRevealedArrayInfo));
                        NoticeService::get_Instance()->Show(ClickText(texts::kNoCardsNotice));
                    }
                    break;
                }
                case kSuggest: rules->SuggestPlay(0); break;
                // This button carries its bid in its own state text, whereas kBidSend sends the
                // value kept in selectedBid.
                case kBidValue: rules->SendBid(GameUtil::ParseIntOr(item->stateText, 0)); break;
                case kTrump: rules->SendTrump(GameUtil::ParseIntOr(item->stateText, 0)); break;
                case kConcede:
                    // The panel is shown with its delayed hide, and the bid, trump and bury
                    // controls are switched off before the request goes out, so the user can't
                    // start another choice through them after conceding.
                    ShowIf(concedePanel, true);
                    StartDelayed(kHideConcede, 0, kConcedeDelay);
                    concedeButton->get_gameObject()->SetActive(false);
                    for (int32_t i = 0; i < phaseObjects->get_Length(); ++i)
                        ShowIf(phaseObjects->at(i), false);
                    ShowIf(trumpPanel, false);
                    buryButton->get_gameObject()->SetActive(false);
                    rules->SendHighBidRequest();
                    break;
                case kSubmit:
                case kSubmit2: rules->SubmitRaised(); break;
                case kScoreToggle:
                {
                    const bool on = System::String::Equals(item->stateText, ClickText(texts::kOnText));
                    item->stateText = ClickText(on ? texts::kOffText : texts::kOnText);
                    ShowIf(scorePanel, !on);
                    break;
                }
                case kRevealCount:
                    GameUtil::SetItemVisual(item, StringRef(), System::ToString(rules->revealCounts->at(0)), false, StringRef());
                    // The toggle text must go off together with the panel. If it stayed on, the
                    // next click on the score toggle would try to hide a panel that is already
                    // hidden.
                    SetOn(scoreToggleItem, false);
                    ShowIf(scorePanel, false);
                    break;
                case kRecords:
                {
                    if (ClickLive(recordPanel))
                        recordPanel->get_gameObject()->SetActive(true);
                    Ref<RequestApi> api = RequestApi::get_Instance();
                    // A null textA means there are no records to show yet, so they are queried at
                    // once without regard to the interval. When text is present, it is only
                    // refreshed now and then.
                    if (api->textA.Get() != nullptr)
                    {
                        const float now = MorvaEngine::Time::get_time();
                        // Limits refreshes to one per recordQueryInterval however often the button
                        // is clicked. The time is stored before the queries are sent.
                        if (now - lastRecordQuery > recordQueryInterval)
                        {
                            lastRecordQuery = now;
                            QueryRecords(kPlayerRecordQuery);
                            QueryRecords(kRecordQuery);
                        }
                    }
                    else
                        QueryRecords(kRecordQuery);
                    // Stands outside the interval check: while textB is null, each click on this
                    // button queries it.
                    if (api->textB.Get() == nullptr)
                        QueryRecords(kPlayerRecordQuery);
                    // Draws from what textA holds at this moment; an answer that arrives later
                    // needs another call to be shown.
                    ShowRecords();
                    break;
                }
                case kRecordsHide:
                    if (ClickLive(recordPanel))
                        recordPanel->get_gameObject()->SetActive(false);
                    break;
                default: break;  // 12 and 19 do nothing
            }
        }
        // The hand card toggle.
        if (!ClickLive(item))
            return;
        // The item is tested for life again just above because the action may have destroyed it.
        // Only items whose first name part is the card part go further.
        Ref<Array<StringRef>> parts = item->get_NameParts();
        if (parts.Get() == nullptr || parts->get_Length() < 1 || !System::String::Equals(parts->at(0), ClickText(texts::kCardPart)))
            return;
        // A click is refused only when the lock is set and has reached the limit: a pickLockTime
        // of 0.05 still lets it through, 0.1 blocks it.
        if (pickLock && pickLockTime >= kPickLockLimit)
            return;
        Ref<CardItem> card = item->get_gameObject()->GetComponent<CardItem>();
        if (!ClickLive(card) || card->Locked)
            return;
        // Asks for the opposite of the card's present state without changing IsRaised here. Two
        // clicks before the card has acted therefore make the same request twice and don't cancel
        // out.
        card->RaiseRequested = !card->IsRaised;
        card->Touched = 1;
    }

    // Sends the item's phrase to the table unless the cooldown is running, in which case only a
    // line is added to the chat. The slide panel is closed either way.
    void TwoDeckTableView::SendPhrase(Ref<UiItem> item)
    {
        Ref<TwoDeckRules> rules = TwoDeckRules::get_Current();
        if (rules->chatCooldown < 1)
        {
            Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
            // Without a player record the lookup uses user id 0 and the nickname stays null, which
            // Concat treats as empty text.
            const int32_t voiceSet = GameBase::GetPlayerNumber(me.Get() != nullptr ? me->UserId : 0, kVoiceSetKind);
            // The message has a fixed order: voice set 3, state text 7 and nickname Fox give 3,
            // separator, 7, separator, Fox.
            Ref<Array<StringRef>> parts = Array<StringRef>::New(5);
            parts->at(0) = System::ToString(voiceSet);
            parts->at(1) = ClickText(texts::kChatSeparator);
            parts->at(2) = item->stateText;
            parts->at(3) = ClickText(texts::kChatSeparator);
            parts->at(4) = me.Get() != nullptr ? me->Nickname : StringRef();
            GameUtil::SendTableRequest(System::String::Concat(parts), 2);
            ShowSingleEntry();
            StartDelayed(kHidePhrase, 0, 2.0f);
            rules->chatCooldown = kChatCooldown;
        }
        else
            AppendChatLine(ClickText(texts::kChatCooldownText));
        if (ClickLive(slidePanel) && slidePanel->get_activeSelf())
        {
            SetOn(slideToggleItem, false);
            slidePanel->SetActive(false);
        }
    }

    // The checks run from the most special case down: playback, then a seated room, then a running
    // hand. Only an open table between hands reaches the rules' own LeaveTable.
    void TwoDeckTableView::LeaveTable()
    {
        Ref<RequestApi> api = RequestApi::get_Instance();
        // Playback goes straight to the hall, before any room or hand state is looked at.
        if (ResumeState::get_Instance()->isPlayback)
            return api->ChangeScene(kHallScene, -1);
        // Every path in this branch returns, so at a seated room table this method shows a box or
        // does nothing and never calls the rules' LeaveTable.
        if (api->roomMode != 0 && TwoDeckRules::IsSeatedTable())
        {
            Ref<RoomInfo> room = RoomSession::get_Instance()->CurrentRoom;
            if (room.Get() != nullptr && room->FinishedRounds == 0 && room->RoomValueA == 0 && !SessionController::IsRoomExpired())
            {
                // Chooses the prompt only: the owner's text needs both RoomValueB at 0 and a
                // matching user id, and everyone else gets the member text.
                const bool owner = room->RoomValueB == 0 && room->OwnerId == api->get_UserId();
                GameUi::ShowMessageBox(ClickText(kLeaveBox), ClickText(texts::kLeaveTitle),
                                       System::String::Concat(ClickText(texts::kLeaveText), ClickText(owner ? texts::kOwnerPrompt : texts::kMemberPrompt)),
                                       kNoCountdown, kBoxMode, nullptr);
                return;
            }
            // When all rounds are played, the click is ignored without a box. With 8 rounds in
            // total, 8 finished returns here, while 3 finished goes on to the cannot-leave box, as
            // does a null room.
            if (room.Get() != nullptr && room->Rules.Get() != nullptr && room->FinishedRounds == room->Rules->TotalRounds)
                return;
            // GameUtil's box takes the mode before the countdown, while GameUi's box above takes
            // the countdown first. Both are int32_t, so swapped arguments would compile without
            // complaint.
            GameUtil::ShowMessageBox(ClickText(kLeaveBox), ClickText(texts::kLeaveTitle),
                                     System::String::Concat(ClickText(texts::kLeaveText), ClickText(texts::kCannotLeavePrompt)), kBoxMode, kNoCountdown,
                                     nullptr);
            return;
        }
        Ref<TwoDeckRules> rules = TwoDeckRules::get_Current();
        // kSeatSync is the only record type in which an open table may be left; any other type
        // gets the box saying that a hand is running.
        if (rules->record.recordType != TwoDeckRules::kSeatSync)
        {
            GameUtil::ShowMessageBox(ClickText(kLeaveBox), ClickText(texts::kLeaveTitle),
                                     System::String::Concat(ClickText(texts::kLeaveText), ClickText(texts::kHandRunningPrompt)), kBoxMode, kNoCountdown,
                                     nullptr);
            return;
        }
        rules->LeaveTable();
    }

    // Builds and sends one request and doesn't wait for or return its answer. Kind 0 sends id
    // 60052 with the user id, kind 1 sends id 60053 with the user id and the player id, and any
    // other kind returns before anything is sent.
    void TwoDeckTableView::QueryRecords(int32_t kind)
    {
        Ref<RequestApi> api = RequestApi::get_Instance();
        Ref<PackHead> header = New<PackHead>();
        if (kind == kRecordQuery)
        {
            header->MsgId = kRecordQueryId;
            header->Args = Array<int32_t>::New(1);
            header->Args->at(0) = api->get_UserId();
        }
        else if (kind == kPlayerRecordQuery)
        {
            Ref<PlayerInfo> me = api->get_MyPlayer();
            header->MsgId = kPlayerRecordQueryId;
            header->Args = Array<int32_t>::New(2);
            header->Args->at(0) = api->get_UserId();
            header->Args->at(1) = me.Get() != nullptr ? me->PlayerId : 0;
        }
        else
            return;
        HttpApi::get_Instance()->Send(header, nullptr, nullptr, true);
        LevelLog::Info(System::String::Concat(ClickText(texts::kRecordQueryInfo), System::ToString(header->MsgId)));
    }

    // Turns the text in textA into list rows. Null text leaves the panel as it is, whereas text
    // that parses to null or to no rows shows the empty notice.
    void TwoDeckTableView::ShowRecords()
    {
        StringRef text = RequestApi::get_Instance()->textA;
        if (text.Get() == nullptr)
            return;
        Ref<Array<Ref<RecordRow>>> rows = PackUtil::FromJson<Array<Ref<RecordRow>>>(text);
        if (rows.Get() == nullptr || rows->get_Length() == 0)
        {
            ShowIf(recordEmpty, true);
            return;
        }
        ShowIf(recordEmpty, false);
        // The rows are copied one by one because an array of RecordRow references is a different
        // C++ type from the object array that Fill is given.
        Ref<Array<Ref<System::Object>>> items = Array<Ref<System::Object>>::New(rows->get_Length());
        for (int32_t i = 0; i < rows->get_Length(); ++i)
            items->at(i) = rows->at(i);
        if (ClickLive(recordList))
            ListViewUtil::Fill(recordList, items, nullptr, 0);
        LevelLog::Info(System::String::Concat(ClickText(texts::kRecordRowsInfo), System::ToString(rows->get_Length())));
        recordListFilled = true;
    }

    // [SECTION] The trick history browser
    void TwoDeckTableView::PageHistory(bool back)
    {
        // historyPage is the browser's whole state: -1 means closed, and 0 up to last is the trick
        // shown. Paging past either end closes the browser.
        Ref<TwoDeckRules> rules = TwoDeckRules::get_Current();
        // The highest page that can be shown. With trickIndex 5 it is 4, and once trickIndex
        // exceeds kHistoryTricks it stays at the final stored slot.
        const int32_t last = std::min(rules->trickIndex, TwoDeckRules::kHistoryTricks) - 1;
        if (rules->trickIndex == 0)
            return CloseHistory();
        if (back)
        {
            // From closed, this opens at the newest trick. Otherwise it goes one back after
            // clamping: with last at 4, page 3 gives 2, a page of 9 gives 4, and page 0 gives -1,
            // which closes the browser.
            rules->historyPage = rules->historyPage == -1 ? last : std::min(rules->historyPage, last + 1) - 1;
            if (rules->historyPage < 0)
                return CloseHistory();
        }
        else
        {
            // Forward never opens the browser, as there is no page to move on from.
            if (rules->historyPage < 0)
                return;
            // The page is raised before the test, so it may stand one past the end for a moment;
            // CloseHistory then sets it back to -1.
            if (++rules->historyPage > last)
                return CloseHistory();
        }
        if (rules->playerCount == TwoDeckRules::kThreePlayers && historyExtra.Get() != nullptr && historyExtra->get_Length() > 2)
            ShowIf(historyExtra->at(2), false);
        // Clears all slots first because piles differ in size. Otherwise a page with fewer cards
        // would keep some from the page before.
        for (int32_t r = 0; r < historyCardObjects->get_Length(); ++r)
            for (int32_t i = 0; i < historyCardObjects->at(r)->get_Length(); ++i)
                if (ClickLive(historyCardObjects->at(r)->at(i)))
                    historyCardObjects->at(r)->at(i)->get_gameObject()->SetActive(false);
        for (int32_t s = 0; s < rules->playerCount && s < rules->trickHistory->get_Length(); ++s)
        {
            // SeatToView takes and returns numbers that start at 1, while the arrays start at 0.
            // For s = 0 it is called with 1, and a result of 3 picks row 2. A result without a row
            // is skipped.
            const int32_t p = rules->SeatToView(s + 1);
            if (p < 1 || p > historyCardObjects->get_Length())
                continue;
            Ref<CardPile> pile = rules->trickHistory->at(s)->at(rules->historyPage);
            const Ref<Array<ComponentRef>>& row = historyCardObjects->at(p - 1);
            // Draws no more cards than the pile, kHistorySlots and the row allow; a null pile
            // draws none. Image names start at 1, so image index 0 becomes the text 1.
            for (int32_t i = 0; pile.Get() != nullptr && i < pile->count && i < kHistorySlots && i < row->get_Length(); ++i)
                SetCardFace(System::ToString(CardImageIndex(pile->cards->at(i)) + 1), row->at(i), true);
        }
        // Shown only after the cards are set, so the panel doesn't open on the previous page's
        // content.
        ShowIf(historyPanel, true);
    }

    // Resets the page as well as hiding the panel, so the next step back starts at the newest
    // trick again. Both the close button and paging past an end come through here.
    void TwoDeckTableView::CloseHistory()
    {
        TwoDeckRules::get_Current()->historyPage = -1;
        ShowIf(historyPanel, false);
    }
}
