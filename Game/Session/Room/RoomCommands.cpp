// [SECTION] SessionController: the room panel's commands: clicks by the item's name, the
// input and edit hooks, the dialog answer, the seat markers' drag and the panel's sounds.
// The game's room panel gets the first chance at most of them.

#include "Game/Session/Room/SessionController.h"

#include "Game/Common/GameRoot.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/MessageBoxArgs.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Game/Session/ResumeState.h"
#include "Game/Common/RoomNumberPad.h"
#include "Game/Session/SessionState.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomPanels.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Common/SessionTexts.h"
#include "Game/Session/StartHelper.h"
#include "Managed/Api/Audio/Audio.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Math.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using MorvaEngine::GameObject;
    using MorvaEngine::Object;
    using System::String;
    namespace texts = session_texts;

    namespace
    {
        // The values are positions in texts::kClickNames, counted from 0, because MakeTable gives
        // each name its index. A new name must go in at the same place in both lists, or clicks
        // run the wrong command.
        enum ClickName : int32_t
        {
            kBack,
            kCloseResult,
            kStartHelper,
            kClubPage,
            kQueryRoom,
            kShareShot,
            kDigit,
            kCreateRoom,
            kRulesBox,
            kDismissBox,
            kRequest5014,
            kMemberMode,
            kSeatMode,
            kCancelMode,
            kRound,
            kValue,
            kShowExit,
            kInvite,
            kTrace,
            kInviteMore,
            kCancelSeats,
            kTableView,
            kClose,
        };

        Ref<Array<Ref<System::Object>>> NoArguments() { return Array<Ref<System::Object>>::New(0); }

        void Trace(const char* what) { LevelLog::Info(String::Concat(QUORAX_STR("Room panel: "), Ref<String>(QuoraxStringNew(what)))); }
    }

    // Any PlayMode but 0 allows input at once; in PlayMode 0 it needs a game entry in entry mode
    // one, and the mode is asked for only after HasGameEntry has said there is an entry.
    bool SessionController::RoomInputAllowed() { return PlayMode != 0 || (HasGameEntry() && IsEntryModeOne()); }

    void SessionController::OnClick(Ref<UiItem> item, Ref<System::Object> argument)
    {
        // An item with a click target of its own is left alone entirely; even the base class does
        // not see the click.
        if (Object::op_Implicit(item->clickTarget))
            return;
        PagedScreenBase::OnClick(item, argument);
        // The game's panel is asked only while its object is active. A true result means it has
        // used up the click, so neither the switch nor the Refresh at the end runs.
        if (Object::op_Implicit(GameRoomPanel) && GameRoomPanel->get_gameObject()->get_activeSelf() && GameRoomPanel->OnItemClick(item, argument))
            return;
        int32_t name;
        // The lookup sets name only when it succeeds, so the null test must come before the
        // switch.
        Ref<Array<StringRef>> parts = LookUpFirstPart(item, ClickNames(), name);
        if (parts.Get() == nullptr)
            return;
        Ref<RoomSession> session = RoomSession::get_Instance();
        switch (name)
        {
            case kBack:
                Back();
                break;
            case kCloseResult:
                EndResultPanel->get_gameObject()->SetActive(false);
                break;
            case kStartHelper:
            {
                Ref<GameObject> helper = StartHelper->get_gameObject();
                helper->SetActive(!helper->get_activeSelf());
                break;
            }
            case kClubPage:
                SwitchPage(1, NoArguments());
                break;
            case kQueryRoom:
                GameRoot::get_Instance()->BeginDelayedAction();
                Trace("room query");
                // Cleared before the request goes out, as OnQueryResult reads it to choose between
                // page 2 and the end result panel.
                OpenedFromRecord = false;
                SendRoomQuery(SessionState::get_Instance()->currentEntry->QueryValue, 1);
                break;
            case kShareShot:
                StartCoroutine(ShareScreenshot(0));
                break;
            case kDigit:
            {
                // Part 1 of the item's name carries the key: 0 to 9 add a digit, -1 clears the pad
                // and -2 takes back one digit. Any other number, such as 12, does nothing.
                Ref<String> digit = parts->at(1);
                int32_t value = 0;
                try
                {
                    value = System::Parse<int32_t>(digit);
                }
                catch (const QuoraxExceptionWrapper& w)
                {
                    LevelLog::Error(String::Concat(QUORAX_STR("Room keypad: no digit: "), w.Exception()->get_Message()));
                    // This leaves the switch, not the method, so the screen is still refreshed.
                    break;
                }
                if (value >= 0 && value <= 9)
                    DigitPad->AddDigit(value);
                else if (value == -2)
                    DigitPad->Backspace();
                else if (value == -1)
                    DigitPad->Clear();
                break;
            }
            case kCreateRoom:
                Trace("create a room");
                GameRoot::get_Instance()->BeginDelayedAction();
                if (!Object::op_Implicit(GameRoomPanel))
                {
                    LevelLog::Error(QUORAX_STR("Room panel: no game room panel to create the room with."));
                    // Unlike the breaks around it, this return also skips the closing Refresh.
                    return;
                }
                SendCreateRoom();
                break;
            case kRulesBox:
                Trace("rules box");
                GameUi::ShowMessageBox(texts::RulesBoxData(), texts::RulesBoxTitle(), texts::RulesBoxText(), 0, 2, nullptr);
                break;
            case kDismissBox:
                Trace("dismiss box");
                // This only opens the question; OnDialogAnswer sends the request once the box with
                // this same key is accepted.
                GameUi::ShowMessageBox(texts::DismissKey(), texts::DismissTitle(), texts::DismissText(), 0, 2, nullptr);
                break;
            case kRequest5014:
                Trace("request 5014");
                SendRoomRequest5014();
                break;
            case kMemberMode:
                // Page state -2 is the one in which RefreshItem enables the seat buttons, on seats
                // taken by other users.
                SetPageState(-2);
                TitleLabel->set_text(texts::MemberActionTitle());
                PageObject->SetActive(true);
                break;
            case kSeatMode:
            {
                SetPageState(-3);
                TitleLabel->set_text(texts::RearrangeTitle());
                Ref<RoomInfo> room = session->CurrentRoom;
                // One view is enabled per member slot, empty slots included, so SeatViews needs at
                // least as many entries as Members.
                for (int32_t i = 0; i < room->Members->get_Length(); ++i)
                    SeatViews->at(i)->set_enabled(true);
                PageObject->SetActive(true);
                break;
            }
            case kCancelMode:
            case kCancelSeats:
                // State -1 stands for neither mode, and it is the only one in which the invite
                // commands work.
                SetPageState(-1);
                break;
            case kRound:
            {
                Ref<ResumeState> resume = ResumeState::get_Instance();
                // A dealIndex of 0 or more marks a round already asked for. Further clicks are
                // ignored until it is negative again, so a quick double click sends one request.
                if (resume->dealIndex >= 0)
                    break;
                Ref<RoundRow> row = Cast<RoundRow>(item->GetData());
                Ref<RoomInfo> room = ShownRoomView == 1 ? session->QueriedRoom : session->CurrentRoom;
                // The request counts rounds from 1 and the row from 0: the first row has Index 0
                // and asks for round 1, while dealIndex keeps the 0. The room must be the one
                // whose rows are on screen, hence the choice by ShownRoomView.
                session->SendSeatRequest(room->RoomKey, row->Index + 1);
                resume->dealIndex = row->Index;
                resume->useFirstRoom = ShownRoomView == 0;
                break;
            }
            case kValue:
            {
                Ref<System::Object> data = item->GetData();
                if (data.Get() != nullptr && Object::op_Implicit(GameRoomPanel))
                    GameRoomPanel->OnValue(Unbox<int32_t>(data));
                break;
            }
            case kShowExit:
                Show(NoArguments());
                if (ExitCallback.Get() != nullptr)
                    ExitCallback->Invoke();
                break;
            case kInvite:
            case kInviteMore:
                if (PageState == -1)
                    ShareRoomInvite();
                break;
            case kTrace:
                Trace("traced click");
                break;
            case kTableView:
            {
                if (!IsShown())
                    Show(NoArguments());
                Ref<Array<Ref<System::Object>>> args = Array<Ref<System::Object>>::New(1);
                args->at(0) = Box(0);
                SwitchPage(3, args);
                break;
            }
            case kClose:
                Close();
                break;
            default:
                break;
        }
        // Commands that leave the switch with break end here, so items bound to changed state,
        // such as the seat buttons after a new page state, are brought up to date in one place.
        Refresh();
    }

    void SessionController::Back()
    {
        Ref<Array<Ref<System::Object>>> parts = Array<Ref<System::Object>>::New(6);
        parts->at(0) = QUORAX_STR("Room panel back: previous page ");
        parts->at(1) = System::ToString(PreviousPage);
        parts->at(2) = QUORAX_STR(", current page ");
        parts->at(3) = System::ToString(CurrentPage);
        parts->at(4) = QUORAX_STR(", room view ");
        parts->at(5) = System::ToString(ShownRoomView);
        LevelLog::Info(String::Concat(parts));
        switch (CurrentPage)
        {
            case 2:
                if (ShownRoomView != 0)
                {
                    // Another room is on view with no earlier page to return to. A member of the
                    // current room gets that room's view, otherwise a seated user goes back to the
                    // table, and anyone else gets page 0.
                    if (PreviousPage < 1)
                    {
                        if (IsUserInRoom(RoomSession::get_Instance()->CurrentRoom))
                        {
                            ShownRoomView = 0;
                            SwitchPage(2, NoArguments());
                        }
                        else if (IsSeated)
                        {
                            Close();
                        }
                        else
                        {
                            SwitchPage(0, NoArguments());
                        }
                    }
                    else
                    {
                        // A PreviousPage of 2 means page 2 was entered from itself, so the page
                        // number alone would lead back to the same queried room; view 0 makes it
                        // the current room instead.
                        if (PreviousPage == CurrentPage)
                            ShownRoomView = 0;
                        SwitchPage(PreviousPage, NoArguments());
                    }
                }
                else if (!IsSeated)
                {
                    Trace("back to the lobby");
                    SessionState::get_Instance()->ChangeScene(1, -1);
                }
                else
                {
                    Trace("back to the table");
                    Close();
                }
                break;
            case 1:
                // PlayMode 0 goes to page 0, PlayMode 1 closes the screen, and in other modes back
                // does nothing on page 1.
                if (PlayMode == 0)
                    SwitchPage(0, NoArguments());
                if (PlayMode == 1)
                    Close();
                break;
            case 0:
                Close();
                break;
            default:
                break;
        }
    }

    void SessionController::OnPageInput(Ref<System::Object> a, Ref<System::Object> b)
    {
        if (!RoomInputAllowed())
            return;
        // The base class handles the input first; the game's panel gets the same pair afterwards,
        // if there is one.
        PagedScreenBase::OnPageInput(a, b);
        if (Object::op_Implicit(GameRoomPanel))
            GameRoomPanel->OnPageInput(a, b);
    }

    void SessionController::OnPanelInput(Ref<System::Object> a, Ref<System::Object> b)
    {
        if (!get_gameObject()->get_activeSelf() || !RoomInputAllowed())
            return;
        GameRoomPanel->OnPanelInput(a, b);
    }

    void SessionController::OnEndEdit(Ref<UiItem> item, StringRef text)
    {
        if (!get_gameObject()->get_activeSelf())
            return;
        if (Object::op_Implicit(GameRoomPanel) && GameRoomPanel->OnEndEdit(item, text))
            return;
        // Only a text of exactly six characters joins a room; a shorter one stays in the field.
        // The number is passed on as an integer, so 012345 goes out as 12345.
        if (String::op_Equality(item->get_NameParts()->at(0), texts::RoomNumberInput()) && text->get_Length() == 6)
        {
            JoinRoomByNumber(System::Parse<int32_t>(text));
            NumberInput->set_text(String::Empty());
        }
    }

    void SessionController::OnDialogAnswer(Ref<MessageBoxArgs> dialog, bool declined)
    {
        if (!RoomInputAllowed())
            return;
        if (String::op_Equality(dialog->boxId, texts::DismissKey()) && !declined)
            SendRoomRequest5012();
    }

    void SessionController::OnSeatMarkerDropped(Ref<GameObject> marker)
    {
        Ref<SeatMarker> seat = marker->GetComponent<SeatMarker>();
        // The node's position in ParamNodes serves as the seat index in SeatViews as well, so the
        // two lists must stay in the same order.
        const int32_t d = ParamNodes->IndexOf(seat->Node);
        if (d < 0)
        {
            LevelLog::Error(QUORAX_STR("Room panel: the dropped seat marker has no seat."));
            return;
        }
        Ref<MorvaEngine::RectTransform> dropped = Cast<MorvaEngine::RectTransform>(marker->get_transform());
        int32_t t = -1;
        // The first other seat under the marker wins; the marker's own seat is skipped, so it
        // can't count as its own target. If the marker was let go away from all other seats, t
        // stays -1.
        for (int32_t j = 0; j < SeatViews->get_Length(); ++j)
            if (j != d && SamePosition(dropped, Cast<MorvaEngine::RectTransform>(SeatViews->at(j)->get_transform())))
            {
                t = j;
                break;
            }
        LevelLog::Info(String::Concat(System::ToString(d), texts::SeatSeparator(), System::ToString(t)));
        if (t != -1 && t < RoomSession::get_Instance()->CurrentRoom->CountMembers())
            LevelLog::Error(QUORAX_STR("Room panel: a seat marker was dropped on a member's seat."));
        // All views go back to their home positions, also when no seat was hit. This has to follow
        // the comparison above, which reads the current local positions.
        for (int32_t j = 0; j < SeatViews->get_Length(); ++j)
            SeatViews->at(j)->get_transform()->set_localPosition(SeatHomePositions->at(j));
    }

    bool SessionController::SamePosition(Ref<MorvaEngine::RectTransform> a, Ref<MorvaEngine::RectTransform> b)
    {
        // The size of a sets the tolerance: with a width of 100, positions 49 apart in x still
        // match and 50 apart do not, and y must pass by the height as well. Local positions can be
        // compared like this only if both transforms share a parent.
        const MorvaEngine::Vector3 pa = a->get_localPosition();
        const MorvaEngine::Vector3 pb = b->get_localPosition();
        const MorvaEngine::Rect rect = a->get_rect();
        return System::Math::Abs(pa.x - pb.x) < rect.get_width() * 0.5f && System::Math::Abs(pa.y - pb.y) < rect.get_height() * 0.5f;
    }

    void SessionController::PlayPanelSound(Ref<MorvaEngine::AudioClip> clip, int32_t index, bool play)
    {
        // An index past the last source is ignored, so a panel may have fewer sources than there
        // are sounds. Setting the clip replaces the one the source had.
        if (index < SoundSources->get_Length() && play)
        {
            Ref<MorvaEngine::AudioSource> source = SoundSources->at(index);
            source->set_clip(clip);
            source->Play();
        }
    }
}
