// Game5TableView's input: the click items by key, chat and phrases, the Enter keys, the mouse
// buttons, the panel slides, the camera set-ups and leaving the table (Game5TableView.h).
#include "Game/Session/GameBase.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Session/ResumeState.h"
#include "Game/Games/CardGame5/Game5Rules.h"
#include "Game/Games/CardGame5/Game5TableView.h"
#include "Game/Games/CardGame5/Game5Texts.h"
#include "Game/Games/CardGame5/HandCard.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Room/RoomRules.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SeatViewGroup.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/Object.h"
#include "Managed/Api/Input/Input.h"
#include "Managed/Api/Math/Geometry.h"
#include "Managed/Api/Physics/Physics.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::cardgame5
{
    using System::String;
    using StringRef = Ref<String>;
    using MorvaEngine::Vector3;

    namespace game5_view_input
    {
        // Makes a managed string on each call, so two results for the same literal need not be the
        // same object. That is why texts here are compared with String::op_Equality, by content,
        // and not by reference.
        StringRef T(const char* text) { return StringRef(QuoraxStringNew(text)); }

        // Puts the question to the engine's own conversion instead of comparing the reference with
        // null. Data objects such as PlayerInfo and ResumeState are tested with Get() instead.
        bool Live(const Ref<MorvaEngine::Object>& object) { return MorvaEngine::Object::op_Implicit(object); }

        // Skips an object that is not live, so scene references such as chatLogPanel and
        // extraToggleTarget may be unset. The phrase panel is mostly used directly, without this
        // guard, and has to be bound.
        void SetActive(const Ref<MorvaEngine::GameObject>& object, bool on)
        {
            if (Live(object))
                object->SetActive(on);
        }

        // With no live session the user counts as not seated, so the view toggle works and
        // LeaveTable takes its path for onlookers.
        bool IsSeated()
        {
            Ref<SessionController> session = SessionController::Instance;
            return Live(session) && session->get_IsSeated();
        }

        // What a click of the table does, by its key's number.
        enum class Game5Click : int32_t
        {
            // The value of an entry is its index in kClickKeys, so both lists must keep the same
            // order: Chat is 2 and finds "g5_chat_send", the third key. New entries go before
            // Count, which sizes the array and ends the loop in ClickKeys.
            Confirm, SeatRecord, Chat, ChatLog, SeatMarker, BaseAction, ChatLogPosition, PhraseClose, AutoPlayOff, AutoPlayOn, Phrase,
            PhraseCloseLow, PhraseToggle, Nothing, Leave, RulesAction, QuickJoin, Play, ExtraToggle, ExtraClose, Count
        };
        constexpr const char* kClickKeys[(int32_t)Game5Click::Count] = {
            "g5_confirm",      "g5_seat_record", "g5_chat_send", "g5_chat_log",  "g5_seat_marker", "g5_base_action", "g5_chat_log_pos",
            "g5_phrase_close", "g5_auto_off",    "g5_auto_on",   "g5_phrase",    "g5_phrase_low",  "g5_phrases",     "g5_none",
            "g5_leave",        "g5_rules",       "g5_quick_join", "g5_play",     "g5_extra",       "g5_extra_close",
        };

        // Panel positions (world) and slides.
        const Vector3 kPhraseOpenStart = { 11.0f, -38.1f, 0.0f };
        // The phrase panel's way in: it starts at y -38.1, slides up to -3.9, and OnSlideInDone
        // then moves it to the settled -5.8.
        const Vector3 kPhraseOpen = { 11.0f, -3.9f, 0.0f };
        const Vector3 kPhraseSettled = { 11.0f, -5.8f, 0.0f };
        const Vector3 kPhraseClosed = { 11.0f, -49.7f, 0.0f };
        // Closing begins with a jump to this height, wherever the panel is, and then slides down
        // to kPhraseClosed at y -49.7.
        const Vector3 kPhraseCloseHigh = { 11.0f, -3.0f, 0.0f };
        const Vector3 kPhraseCloseLow = { 11.0f, -10.0f, 0.0f };
        const Vector3 kChatLogLow = { 34.2f, -24.9f, 0.0f };
        const Vector3 kChatLogHigh = { 34.2f, -21.4f, 0.0f };
        // Compared with "greater than", so the room countdown starts from a group count of 11.
        // kRoomCountdown has the same value but is the number the countdown is set to; the two can
        // change independently.
        constexpr int32_t kGroupCountForCountdown = 10;
        constexpr int32_t kRoomCountdown = 10;
        constexpr int32_t kBoxMode = 2;
        constexpr int32_t kNoCountdown = -1;
        // The second argument of SendTableRequest, which tells a typed chat text from a phrase;
        // the two texts are built from different parts.
        constexpr int32_t kChatNumber = 0, kPhraseNumber = 2;
        constexpr int32_t kVoiceKind = 5;
        constexpr int32_t kReturnKey = 13, kKeypadEnterKey = 271;
        constexpr int32_t kLeftButton = 0, kRightButton = 1;
        constexpr int32_t kHallScene = 1;

        struct CameraSetUp
        {
            Vector3 position, angles;
            float fieldOfView;
        };
        const CameraSetUp kTop = { { -11435.0f, -1100.0f, -204.6f }, { 89.9802f, 179.9999f, 0.0f }, 52.0f };
        const CameraSetUp kTilted = { { -11435.0f, -1100.0f, -180.0f }, { 58.6845f, 180.0f, 0.0f }, 50.0f };

        // Whatever differs from kStateText0 counts as on, an unset text included. An item that
        // should start switched off therefore needs that exact text.
        bool IsOn(const Ref<UiItem>& item) { return !String::op_Equality(item->stateText, T(TableViewBase::kStateText0)); }
        void SetOn(const Ref<UiItem>& item, bool on) { item->stateText = T(on ? TableViewBase::kStateText1 : TableViewBase::kStateText0); }

        // Sets the world position, unlike the camera set-ups, which ToggleViewMode applies as
        // local values. The object is not checked, so callers must pass a live one.
        void PlaceAt(const Ref<MorvaEngine::GameObject>& object, Vector3 position) { object->get_transform()->set_position(position); }
    }

    using namespace game5_view_input;

    // Built at the first click and then shared by all views through the static field, which is set
    // only once the table is complete. Add refuses a key that is already there, so the texts in
    // kClickKeys must differ from one another.
    Ref<Game5TableView::KeyTable> Game5TableView::ClickKeys()
    {
        if (clickKeys.Get() != nullptr)
            return clickKeys;
        Ref<KeyTable> table = New<KeyTable>((int32_t)Game5Click::Count);
        for (int32_t i = 0; i < (int32_t)Game5Click::Count; ++i)
            table->Add(T(kClickKeys[i]), i);
        return clickKeys = table;
    }

    void Game5TableView::OnClick(Ref<UiItem> item, StringRef data)
    {
        TableViewBase::OnClick(item, data);
        Ref<Game5Rules> rules = Rules();
        // Stands before the item checks, so while the result is shown any click closes it, even
        // one without an item or with an unknown key, and does nothing further here.
        if (rules->GameResultShown)
            return CloseResult();
        if (!Live(item) || String::IsNullOrEmpty(item->actionName))
            return;
        // A key outside the table ends the click quietly; the base class has already had its turn
        // with the item.
        int32_t number = -1;
        if (!ClickKeys()->TryGetValue(item->actionName, number))
            return;
        switch ((Game5Click)number)
        {
            case Game5Click::Confirm:
                if (Live(confirmButton))
                    confirmButton->get_gameObject()->SetActive(false);
                // Only asks. The record is sent from OnConfirmAnswered, which recognises this box
                // by its id.
                GameUi::ShowMessageBoxFor(item, T(texts::kConfirmBox), T(texts::kConfirmTitle), T(texts::kConfirmText), kNoCountdown, kBoxMode,
                                          nullptr);
                break;
            case Game5Click::SeatRecord: rules->SendSeatRecord(); break;
            case Game5Click::Chat: SendChat(item); break;
            case Game5Click::ChatLog:
                if (!IsOn(item))
                {
                    SetOn(item, true);
                    SetActive(chatLogPanel, true);
                    // Opening the log sets the countdown only for a large group, while closing it
                    // below clears the countdown whatever the group's size.
                    if (rules->GroupCount > kGroupCountForCountdown)
                        rules->RoomCountdown = kRoomCountdown;
                }
                else
                {
                    SetOn(item, false);
                    SetActive(chatLogPanel, false);
                    rules->RoomCountdown = 0;
                }
                break;
            case Game5Click::SeatMarker:
            {
                // Here stateText holds a seat number from 1 to 5, not an on/off state, so IsOn and
                // SetOn must not be used on this item. Seat 1 is index 0 of the animators.
                const int32_t n = System::Parse<int32_t>(item->stateText);
                if (n < 1 || n > N::kSeats)
                    return;
                if (Ref<MorvaEngine::Animator> animator = seatMarkerAnimators->at(n - 1); Live(animator))
                {
                    animator->set_enabled(false);
                    animator->SetInteger(seatMarkerHash, 0);
                }
                rules->ToggleSeatMarker(n, false);
                break;
            }
            case Game5Click::BaseAction: NumberAction(1); break;
            case Game5Click::ChatLogPosition:
            {
                // Read once before SetOn, because SetOn changes the text IsOn looks at; asking
                // again afterwards would give the new state.
                const bool on = !IsOn(item);
                SetOn(item, on);
                if (Live(chatLogPanel))
                    PlaceAt(chatLogPanel, on ? kChatLogLow : kChatLogHigh);
                break;
            }
            case Game5Click::PhraseClose:
                // Keeps the toggle in step with the panel: left on, its next click would run the
                // closing branch of PhraseToggle instead of opening the panel.
                if (Live(phraseToggleItem))
                    SetOn(phraseToggleItem, false);
                PlaceAt(phrasePanel, kPhraseCloseHigh);
                SlidePanelOut(phrasePanel);
                break;
            case Game5Click::AutoPlayOff: rules->CancelAutoPlay(); break;
            case Game5Click::AutoPlayOn:
                if (rules->Options.ResultMode <= 1)
                    rules->StartAutoPlay();
                break;
            case Game5Click::Phrase: SendPhrase(item); break;
            case Game5Click::PhraseCloseLow:
                PlaceAt(phrasePanel, kPhraseCloseLow);
                SlidePanelOut(phrasePanel);
                break;
            case Game5Click::PhraseToggle:
                // Remembered so that SendPhrase can switch off the item that opened the panel
                // after a phrase has been chosen.
                lastToggleItem = item->get_gameObject();
                if (IsOn(item))
                {
                    SetOn(item, false);
                    PlaceAt(phrasePanel, kPhraseCloseHigh);
                    SlidePanelOut(phrasePanel);
                }
                else
                {
                    SetOn(item, true);
                    // The panel is active from before the slide, and it is placed at the low start
                    // first, so that the move runs upward from there and not from where the last
                    // slide ended.
                    phrasePanel->SetActive(true);
                    PlaceAt(phrasePanel, kPhraseOpenStart);
                    MoveToShow2(phrasePanel, kPhraseOpen.x, kPhraseOpen.y, kPhraseOpen.z);
                }
                break;
            case Game5Click::Nothing: break;
            case Game5Click::Leave:
                if (Ref<GameRoot> root = GameRoot::get_Instance(); Live(root))
                    root->BeginDelayedAction();
                LeaveTable();
                break;
            case Game5Click::RulesAction: rules->RefreshAll(); break;
            case Game5Click::QuickJoin: RequestApi::get_Instance()->QuickJoin(); break;
            case Game5Click::Play: rules->PlaySelected(); break;
            case Game5Click::ExtraToggle:
            {
                const bool on = !IsOn(item);
                SetOn(item, on);
                SetActive(extraToggleTarget, on);
                break;
            }
            case Game5Click::ExtraClose:
                if (Live(extraToggleItem))
                    SetOn(extraToggleItem, false);
                SetActive(extraToggleTarget, false);
                break;
            case Game5Click::Count: break;
        }
    }

    // Sends the record for answer 0 to the confirm box only. As gives null when the box value is
    // not a string, so such a value and other ids, the leave box's among them, are ignored.
    void Game5TableView::OnConfirmAnswered(int32_t answer, Ref<System::Object> box)
    {
        Ref<String> id = As<String>(box);
        if (answer == 0 && id.Get() != nullptr && String::op_Equality(id, T(texts::kConfirmBox)))
            Rules()->SendSeatRecord();
    }

    // With the nickname "N1" and the typed text "a/b" the result is "N1/ab" followed by
    // kChatSuffix. The typed text must not be null, as Replace is called on it; SendChat returns
    // earlier when there is none.
    StringRef Game5TableView::ChatText(StringRef nickname, StringRef typed)
    {
        // A typed separator would let the text pass for another name part.
        StringRef separator = T(texts::kSeparator);
        Ref<Array<StringRef>> parts = Array<StringRef>::New(4);
        parts->at(0) = nickname;
        parts->at(1) = separator;
        parts->at(2) = typed->Replace(separator, String::Empty());
        parts->at(3) = T(texts::kChatSuffix);
        return String::Concat(parts);
    }

    void Game5TableView::SendChat(Ref<UiItem> toggle)
    {
        StringRef typed = chatInput->get_text();
        if (String::IsNullOrEmpty(typed))
            return;
        Ref<Game5Rules> rules = Rules();
        // The cooldown is shared with SendPhrase: sending either sets it to 15, and both are
        // refused until it is below 1.
        if (rules->ChatCooldown < 1)
        {
            Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
            GameUtil::SendTableRequest(ChatText(me.Get() != nullptr ? me->Nickname : String::Empty(), typed), kChatNumber);
            rules->ChatCooldown = N::kChatCooldown;
        }
        else
            NoticeService::get_Instance()->Show(T(texts::kChatWaitTip));
        // Runs on both paths, so a text refused during the cooldown is cleared too and has to be
        // typed again.
        chatInput->set_text(String::Empty());
        // Leaves the same state as opening the log through ChatLog: toggle on, panel shown, and
        // the countdown set for a group above 10.
        SetOn(toggle, true);
        SetActive(chatLogPanel, true);
        if (rules->GroupCount > kGroupCountForCountdown)
            rules->RoomCountdown = kRoomCountdown;
    }

    void Game5TableView::SendPhrase(Ref<UiItem> item)
    {
        Ref<Game5Rules> rules = Rules();
        if (rules->ChatCooldown < 1)
        {
            Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
            StringRef separator = T(texts::kSeparator);
            Ref<Array<StringRef>> parts = Array<StringRef>::New(5);
            // Builds number, phrase and nickname: player number 3, stateText "4" and nickname "N1"
            // give "3/4/N1". Without a player record the number is 0 and the nickname part is
            // empty, but both separators remain, so the parts keep their places.
            parts->at(0) = System::ToString(me.Get() != nullptr ? GameBase::GetPlayerNumber(me->UserId, kVoiceKind) : 0);
            parts->at(1) = separator;
            parts->at(2) = item->stateText;
            parts->at(3) = separator;
            parts->at(4) = me.Get() != nullptr ? me->Nickname : String::Empty();
            GameUtil::SendTableRequest(String::Concat(parts), kPhraseNumber);
            rules->ChatCooldown = N::kChatCooldown;
        }
        else
            NoticeService::get_Instance()->Show(T(texts::kChatWaitTip));
        // Hides the panel at once, without the slide, whether the phrase was sent or refused. The
        // toggle is switched off with it so that its next click opens the panel again.
        if (Live(phrasePanel) && phrasePanel->get_activeSelf())
        {
            if (Live(lastToggleItem))
                if (Ref<UiItem> toggle = lastToggleItem->GetComponent<UiItem>(); Live(toggle))
                    SetOn(toggle, false);
            phrasePanel->SetActive(false);
        }
    }

    void Game5TableView::HandleInput()
    {
        // The field is checked here because SendChat reads chatInput without a check of its own.
        // The Enter keys pass chatToggleItem, which SendChat then switches on.
        if (MorvaEngine::Input::GetKeyDownInt(kReturnKey) || MorvaEngine::Input::GetKeyDownInt(kKeypadEnterKey))
            if (Live(chatInput) && !String::IsNullOrEmpty(chatInput->get_text()))
                SendChat(chatToggleItem);
        Ref<Game5Rules> rules = Rules();
        // Needs the user's own turn, a condition the g5_play click leaves to PlaySelected. It has
        // to stay above the left-button test, which ends the method on frames without a left
        // press.
        if (MorvaEngine::Input::GetMouseButtonUp(kRightButton) && rules->MySeat == rules->State.TurnSeat)
            rules->PlaySelected();
        if (!MorvaEngine::Input::GetMouseButtonDown(kLeftButton))
            return;
        Ref<GameRoot> root = GameRoot::get_Instance();
        // A missing root gives an empty camera reference, so the one test below covers both a
        // missing root and a missing camera.
        Ref<MorvaEngine::Camera> camera = Live(root) ? root->uiCamera : Ref<MorvaEngine::Camera>();
        if (!Live(camera))
            return;
        MorvaEngine::RaycastHit hit{};
        if (!MorvaEngine::Physics::Raycast(camera->ScreenPointToRay(MorvaEngine::Input::get_mousePosition()), hit))
            return;
        Ref<MorvaEngine::Collider> collider = hit.get_collider();
        if (!Live(collider))
            return;
        // The ray may hit other things than cards; only an object that itself carries a HandCard
        // is passed on, as the component is not looked for on its parents.
        if (Ref<HandCard> card = collider->get_gameObject()->GetComponent<HandCard>(); Live(card))
            OnHandCardClicked(card);
    }

    void Game5TableView::OnViewToggleClicked(Ref<UiItem> item)
    {
        // A seated user keeps the present view. The sprite is set after the toggle, so it is left
        // alone as well when the click is ignored.
        if (IsSeated())
            return;
        ToggleViewMode();
        SetStateSprite(item);
    }

    void Game5TableView::ToggleViewMode()
    {
        // Flipped first, since everything below reads the new value: true gives the compact seats,
        // the top camera with a field of view of 52 and the top anchors, false the tilted set with
        // 50.
        viewMode = !viewMode;
        if (seatGroup.Get() != nullptr)
            seatGroup->SetCompactAll(viewMode);
        const CameraSetUp& setUp = viewMode ? kTop : kTilted;
        Ref<MorvaEngine::Transform> t = tableCamera->get_transform();
        t->set_localPosition(setUp.position);
        t->set_localRotation(MorvaEngine::Quaternion::Euler(setUp.angles));
        tableCamera->set_fieldOfView(setUp.fieldOfView);
        ObjectRow seatTargets = viewMode ? seatAnchorsTop : seatAnchorsTilt;
        ObjectRow infoTargets = viewMode ? seatInfoTop : seatInfoTilt;
        // One index runs through four arrays, so seatInfoAnchors and both target arrays need at
        // least as many entries as seatAnchors. Without seatAnchors nothing is moved.
        for (int32_t i = 0; seatAnchors.Get() != nullptr && i < seatAnchors->get_Length(); ++i)
        {
            seatAnchors->at(i)->get_transform()->set_position(seatTargets->at(i)->get_transform()->get_position());
            seatInfoAnchors->at(i)->get_transform()->set_position(infoTargets->at(i)->get_transform()->get_position());
        }
    }

    // Leaves the panel active while it moves; OnSlideOutDone switches it off at the end, since
    // doing so here would hide the slide.
    void Game5TableView::SlidePanelOut(ObjectRef panel) { MoveToShow(panel, kPhraseClosed.x, kPhraseClosed.y, kPhraseClosed.z); }

    void Game5TableView::OnSlideInDone(ObjectRef moved) { QuickMove(moved, kPhraseSettled.x, kPhraseSettled.y, kPhraseSettled.z); }

    void Game5TableView::OnSlideOutDone(ObjectRef moved) { SetActive(moved, false); }

    // Takes the first case that fits: playback, no current table, seated in a room, a round in
    // progress, and last the plain exit. It is static and has no view to ask, so the rules come
    // from Game5Rules::get_Current.
    void Game5TableView::LeaveTable()
    {
        Ref<RequestApi> api = RequestApi::get_Instance();
        // Tested before anything else, so leaving a playback goes straight to the hall scene and
        // is not held up by the room or round checks.
        if (Ref<ResumeState> resume = ResumeState::get_Instance(); resume.Get() != nullptr && resume->isPlayback)
            return api->ChangeScene(kHallScene, -1);
        Ref<Game5Rules> rules = Game5Rules::get_Current();
        if (api->get_CurrentTable().Get() == nullptr)
            return rules->LeaveTable();
        if (IsSeated())
        {
            Ref<RoomInfo> room = RoomSession::get_Instance()->CurrentRoom;
            // Only a room with no finished round, RoomValueA at 0 and time left gets the question.
            // The method returns after showing the box, so the user is still at the table at that
            // point.
            if (room->FinishedRounds == 0 && room->RoomValueA == 0 && !SessionController::IsRoomExpired())
            {
                const bool owner = room->RoomValueB == 0 && room->OwnerId == api->get_UserId();
                GameUi::ShowMessageBox(T(texts::kLeaveBox), T(texts::kLeaveTitle), T(owner ? texts::kLeaveTextOwner : texts::kLeaveText),
                                       kNoCountdown, kBoxMode, nullptr);
                return;
            }
            // Keeps the refusal below from claiming that rounds are left once they are all played.
            // With 8 rounds in total, 3 finished ones lead to the refusal and 8 end here without a
            // box.
            if (room->FinishedRounds == room->Rules->TotalRounds)
                return;
            // GameUtil takes the box mode before the countdown, GameUi the countdown before the
            // mode. Both are plain integers, so a swapped pair still compiles.
            GameUtil::ShowMessageBox(T(texts::kLeaveBox), T(texts::kLeaveTitle), T(texts::kLeaveRefused), kBoxMode, kNoCountdown, nullptr);
            return;
        }
        // Reached only by users who are not seated: any phase other than 0 refuses the exit with a
        // message, and phase 0 goes on to leave without a question.
        if (rules->State.Phase != 0)
        {
            GameUi::ShowMessageBox(T(texts::kLeaveBox), T(texts::kLeaveTitle), T(texts::kLeavePlaying), kNoCountdown, kBoxMode, nullptr);
            return;
        }
        rules->LeaveTable();
    }
}
