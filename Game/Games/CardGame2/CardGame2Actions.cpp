// Card table game 2: the seat action, call and flag senders, the status texts and voice
// clips of actions and calls, quick voice phrases, the bonus bubbles, leaving, and the stops
// of the decision countdowns and controls.
#include "Game/Games/CardGame2/CardGame2Rules.h"

#include "Game/Common/GameUtil.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/CardGame2/CardGame2Texts.h"
#include "Game/Games/CardGame2/CardGame2View.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SeatViewGroup.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::cardgame2
{
    using System::String;
    using StringRef = Ref<String>;

    namespace
    {
        StringRef ActionText(const char* text) { return StringRef(QuoraxStringNew(text)); }

        // Accepts ASCII digits and nothing else, so a sign, a blank or a null text fails: "12"
        // passes, "-1" and "" do not. The length is not limited here.
        bool IsDecimal(const StringRef& text)
        {
            if (String::IsNullOrEmpty(text))
                return false;
            for (int32_t i = 0; i < text->get_Length(); ++i)
                if (text->get_Chars(i) < u'0' || text->get_Chars(i) > u'9')
                    return false;
            return true;
        }

        enum CardGame2Action : int32_t
        {
            kAskOpen = 1,
            kAskPlayOn = 2,
            kLayOpen = 3,
            kPartnerPlays = 4,
            kAnswer = 5,
            kDecline = 6,
        };
        constexpr int32_t kAskValue = 3;
        constexpr int32_t kFirstChoice = 1;
        constexpr int32_t kSecondChoice = 2;
        constexpr int32_t kQuickPhraseMode = 2;
        constexpr int32_t kBubbleTicks = 3;
    }

    // [SECTION] Senders: low bytes as they stand (callers pass their own seat)
    void CardGame2Rules::SendAction(int32_t seat, int32_t action, int32_t value)
    {
        // The casts keep the low eight bits: a value of 256 goes out as 0 and -1 as 255, so
        // callers must keep all three numbers within 0 to 255.
        SendRecord(CardGame2ActionRecord{ (uint8_t)seat, (uint8_t)action, (uint8_t)value });
    }

    // Sends the call record as it stands in the state, so its fields must be filled in before this
    // runs.
    void CardGame2Rules::SendCall() { SendRecord(state.call); }

    void CardGame2Rules::SendFlag() { SendRecord(CardGame2FlagRecord{ CardGame2FlagRecord::kValue }); }

    // [SECTION] Status texts and voices
    void CardGame2Rules::PlayClip(StringRef name) { TableRulesBase::PlaySound(name); }

    // Joins seven pieces in a fixed order that has to match the clip names: head, current voice
    // set, separator, voice, middle, number, ending. For voice "1" and number 4 the result is head
    // + set + separator + "1" + middle + "4" + ending.
    StringRef CardGame2Rules::ClipName(const char* head, StringRef voice, const char* middle, int32_t number)
    {
        Ref<Array<StringRef>> parts = Array<StringRef>::New(7);
        parts->at(0) = ActionText(head);
        parts->at(1) = get_VoiceSet();
        parts->at(2) = String::Create(kSeparator, 1);
        parts->at(3) = voice;
        parts->at(4) = ActionText(middle);
        parts->at(5) = System::ToString(number);
        parts->at(6) = ActionText(texts::kClipC);
        return String::Concat(parts);
    }

    // Chooses a status text and a voice clip from the action and its value, and plays the clip
    // before returning the text. Asking for the text is therefore audible, and calling this twice
    // for one action plays the clip twice.
    StringRef CardGame2Rules::GetActionStatus(int32_t action, int32_t value, int32_t voice)
    {
        const int32_t m = MySeat();
        const int32_t p = PartnerOf(m);
        // Seats count from 1 and handShown from 0. The m != 0 test comes first because a player
        // without a seat would otherwise read index -1. One shown hand, mine or my partner's, is
        // enough to make this true.
        const bool open = m != 0 && state.handShown.Get() != nullptr && (state.handShown->at(m - 1) != 0 || state.handShown->at(p - 1) != 0);
        // The two defaults differ because 0 is a valid status index, while clip numbers start at 1
        // and 0 means silence.
        int32_t status = -1, clip = 0;
        switch (action)
        {
            case kAskOpen:
                // Both ask actions react to value 3 alone; with another value the defaults stay,
                // which gives an empty text and no clip.
                if (value == kAskValue)
                    status = 0, clip = 1;
                break;
            case kAskPlayOn:
                if (value == kAskValue)
                    status = 1, clip = 4;
                break;
            case kLayOpen:
            case kPartnerPlays:
                // Laying open while neither hand of my side is shown has its own clips. With value
                // 2 it gives status 3 and clip 3, but once a hand is open the same action and
                // value fall through to status 4 and clip 6, shared with kPartnerPlays. Value 1
                // keeps status 2 in both cases and changes just the clip, from 2 to 5.
                if (action == kLayOpen && !open)
                {
                    if (value == kFirstChoice)
                        status = 2, clip = 2;
                    else if (value == kSecondChoice)
                        status = 3, clip = 3;
                }
                else if (value == kFirstChoice)
                    status = 2, clip = 5;
                else if (value == kSecondChoice)
                    status = 4, clip = 6;
                break;
            // Answering and declining leave the clip at 0, so they show a text without a sound. An
            // answer other than 1 counts as the second one, status 6.
            case kAnswer: status = value == kFirstChoice ? 5 : 6; break;
            case kDecline: status = 7; break;
            default: break;
        }
        if (clip > 0)
            PlayClip(ClipName(texts::kClipA, System::ToString(voice), texts::kClipB, clip));
        return status >= 0 ? ActionText(texts::kStatusTexts[status]) : String::Empty();
    }

    // Looks up a call's name and plays its clip along the way. Kind 1 reads the first name table
    // and any other kind the second, each with its own clip part. Values count from 1: value 3
    // plays clip number 3 and returns entry 2 of the table. A value outside the table is logged
    // and yields an empty text without a sound.
    StringRef CardGame2Rules::GetCallText(int32_t kind, int32_t value, int32_t voice)
    {
        const Ref<Array<StringRef>> table = nameTables->at(kind == 1 ? 0 : 1);
        if (value < 1 || value > table->get_Length())
        {
            LevelLog::Warning(String::Concat(ActionText(texts::kBadCallValue), System::ToString(value)));
            return String::Empty();
        }
        PlayClip(ClipName(texts::kClipA, System::ToString(voice), kind == 1 ? texts::kClipD : texts::kClipE, value));
        return table->at(value - 1);
    }

    // Takes over mode 2 alone, where the text stands for a voice phrase instead of words to show;
    // other modes go to the base class unchanged.
    void CardGame2Rules::OnTableText(StringRef text, int32_t mode)
    {
        if (mode != kQuickPhraseMode)
        {
            TableRulesBase::OnTableText(text, mode);
            return;
        }
        // Peer data that names a clip: both parts must be numbers.
        Ref<Array<StringRef>> parts = text.Get() != nullptr ? text->Split(kSeparator) : Ref<Array<StringRef>>();
        // The order of the tests matters: the null and length checks must pass before the first
        // two parts are read. Parts after the second are ignored.
        if (parts.Get() == nullptr || parts->get_Length() < 2 || !IsDecimal(parts->at(0)) || !IsDecimal(parts->at(1)))
        {
            LevelLog::Warning(String::Concat(ActionText(texts::kBadPhrase), text.Get() != nullptr ? text : String::Empty()));
            return;
        }
        // The first part enters the clip name as text and keeps leading zeros, while the second
        // goes through a number and loses them: "07" becomes 7.
        PlayClip(ClipName(texts::kClipF, parts->at(0), texts::kClipG, GameUtil::ParseIntOr(parts->at(1), 0)));
    }

    // Opens a closed bubble or closes an open one. The index is the view position minus 1, which
    // also indexes the panels and tick counters, whereas the bonus texts are kept by seat.
    void CardGame2Rules::ToggleSeatBubble(int32_t index)
    {
        if (index < 0 || index >= kSeatCount)
            return;
        Ref<CardGame2View> view = get_TypedView();
        const ObjectRef panel = view.Get() != nullptr && view->bonusPanels.Get() != nullptr && index < view->bonusPanels->get_Length()
                                    ? view->bonusPanels->at(index)
                                    : ObjectRef();
        // A counter of 0 or more means the bubble is up and -1 means it is down. Resetting it here
        // is what lets the next press open the bubble again.
        if (seatFlashTicks->at(index) >= 0)
        {
            ShowObject(panel, false);
            seatFlashTicks->at(index) = -1;
            return;
        }
        // Searches for the seat drawn at this position, since ViewPosition maps only from seat to
        // position. Seats count from 1, so 0 stands for no match.
        int32_t seat = 0;
        for (int32_t s = 1; s <= kSeatCount && seat == 0; ++s)
            if (ViewPosition(s) == index + 1)
                seat = s;
        const StringRef bonus = seat != 0 ? bonusTexts->at(seat - 1) : StringRef();
        // A seat without a bonus text opens nothing, and its counter stays at -1.
        if (String::IsNullOrEmpty(bonus))
            return;
        if (MorvaEngine::Object::op_Implicit(panel))
        {
            panel->SetActive(true);
            Ref<MorvaEngine::UI::Text> label = panel->GetComponentInChildren<MorvaEngine::UI::Text>(true);
            if (MorvaEngine::Object::op_Implicit(label))
                label->set_text(bonus);
        }
        // The counter starts even if the panel is missing, so the next press still counts as
        // closing.
        seatFlashTicks->at(index) = kBubbleTicks;
    }

    // [SECTION] Leaving
    void CardGame2Rules::RequestLeave()
    {
        LevelLog::Warning(ActionText(texts::kLeaving));
        // The id is looked up just when it is still negative; an id that is already known is kept.
        if (myPlayerId < 0)
            myPlayerId = GameBase::GetMyPlayerId();
        constexpr int32_t kStateKind = 3, kPlaying = 2, kWatching = 1;
        // A player whose state number is 2 leaves with code 2, and any other state leaves with
        // code 1.
        GameBase::HandleExitCode(GameBase::GetPlayerNumber(myPlayerId, kStateKind) == kPlaying ? kPlaying : kWatching);
    }

    // Outside a hand, in phase 0, the player leaves at once; in any other phase a prompt is shown
    // instead.
    void CardGame2Rules::OnLeavePressed()
    {
        if (state.phase == 0)
            RequestLeave();
        else
            GameUtil::ShowPrompt();
    }

    // [SECTION] Decision countdowns and controls
    void CardGame2Rules::ResetSeatTimers()
    {
        Ref<Array<SeatState>> seats = get_SeatStates();
        for (int32_t i = 0; i < seats->get_Length(); ++i)
        {
            // The badge and settle counters are switched off with -1, but the wait counter goes
            // back to 0.
            seats->at(i).badgeTicks = -1;
            seats->at(i).settleTicks = -1;
            seats->at(i).waitTicks = 0;
        }
    }

    void CardGame2Rules::StopDecision()
    {
        ResetSeatTimers();
        MorvaEngine::Debug::LogError(ActionText(texts::kDecisionStopped));
        Ref<CardGame2View> view = get_TypedView();
        const bool seated = SessionController::Instance.Get() != nullptr && SessionController::Instance->get_IsSeated();
        // The seat group's states are reset just for someone without a seat; a seated player's
        // view keeps them.
        if (!seated && view.Get() != nullptr && view->seatGroup.Get() != nullptr)
            view->seatGroup->ForEachSetState(0);
        ShowComponent(teamButtonA, false);
    }

    void CardGame2Rules::HideDecisionButtons()
    {
        // The list holds addresses, so the references are not copied. A control absent from the
        // scene is skipped by ShowComponent, which lets one list serve scenes that lack some of
        // them.
        for (const ComponentRef* c : { &teamButtonA, &teamButtonB, &playButton, &passButton, &teamButtonC, &panelA, &panelB })
            ShowComponent(*c, false);
        autoPlaying = false;
        if (Ref<CardGame2View> view = get_TypedView(); view.Get() != nullptr)
        {
            ShowObject(view->autoPlayOverlay, false);
            ShowObject(view->teamButtonCObject, false);
        }
        emptyHandHandled = true;
    }

    // Entry 0 belongs to view position 1, the position SetSeatBadge treats as the player's own.
    // Timer and badge are checked separately, so one can be missing without losing the other.
    void CardGame2Rules::ShowOwnBadge()
    {
        if (seatTimers.Get() != nullptr && seatTimers->get_Length() > 0)
            ShowObject(seatTimers->at(0), true);
        if (seatBadges.Get() != nullptr && seatBadges->get_Length() > 0)
            SetBadgeText(seatBadges->at(0), ActionText(texts::kOwnBadgeText));
    }

    StringRef CardGame2Rules::EmptyText() { return String::Empty(); }

    // [SECTION] Scene helpers
    void CardGame2Rules::ShowComponent(const ComponentRef& component, bool shown)
    {
        // The engine's own object test comes before the access, so an unset reference is passed
        // over and callers need no check of their own.
        if (MorvaEngine::Object::op_Implicit(component))
            component->get_gameObject()->SetActive(shown);
    }

    void CardGame2Rules::ShowObject(const ObjectRef& object, bool shown)
    {
        if (MorvaEngine::Object::op_Implicit(object))
            object->SetActive(shown);
    }

    void CardGame2Rules::SetBadgeText(const ComponentRef& holder, StringRef text)
    {
        if (!MorvaEngine::Object::op_Implicit(holder))
            return;
        Ref<UiItem> item = holder->GetComponentInChildren<UiItem>(true);
        GameUtil::SetItemVisual(item, String::Empty(), text, false, StringRef());
    }
}
