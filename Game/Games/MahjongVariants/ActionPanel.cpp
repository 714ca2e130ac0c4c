/*
 * Keeps the action panel's buttons, countdown and replay bar in step with the table, and turns
 * clicks and slider moves into table calls. Refresh picks the claim buttons and stores the
 * passValue that a later pass click sends. Countdown runs as a coroutine until EndCountdown or
 * HideCountdown clears countdownRunning. RefreshReplayBar and OnSliderChanged share ignoreSlider
 * to tell the panel's own slider moves from the player's. The table field must be set first, as
 * the methods that use it do not test it.
 */
#include "Game/Games/MahjongVariants/ActionPanel.h"

#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/CardGame1/ResumeState.h"
#include "Game/Games/Mahjong136/Table/MahjongTable.h"
#include "Game/Games/MahjongVariants/TableSound.h"
#include "Game/Lobby/TextLabel.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Requests/SeatUtil.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Slider.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game
{
    namespace
    {
        const MorvaEngine::Vector3 kLayoutStart(141.0f, -66.0f, 0.0f);
        constexpr float kLayoutSpacing = 85.0f;

        using CommandTable = System::Collections::Generic::Dictionary<Ref<System::String>, int32_t>;
        Ref<CommandTable> s_ActionCommands;  // built on first use, kept for the program's life

        Ref<CommandTable> ActionCommands()
        {
            if (s_ActionCommands.Get() == nullptr)
            {
                Ref<CommandTable> table = New<CommandTable>();
                // A name's index becomes its command, so kCommandNames must keep the order of
                // Command: "seatFlag" at index 3 has to mean kCommandSeatFlag.
                for (int32_t i = 0; i < ActionPanel::kCommandCount; ++i)
                    table->set_Item(Ref<System::String>(QuoraxStringNew(ActionPanel::kCommandNames[i])), i);
                // Stored only once filled, so the shared reference does not show a half-built
                // table.
                s_ActionCommands = table;
            }
            return s_ActionCommands;
        }

        // Lets the panel work with parts that are not set: a missing object is passed over.
        void SetActiveIfLive(Ref<MorvaEngine::GameObject> object, bool active)
        {
            if (MorvaEngine::Object::op_Implicit(object))
                object->SetActive(active);
        }

        // A missing object counts as hidden.
        bool ShownIfLive(Ref<MorvaEngine::GameObject> object) { return MorvaEngine::Object::op_Implicit(object) && object->get_activeSelf(); }

        // Without a resume state there is no playback, so the panel then acts as in a live game.
        bool ViewOnly()
        {
            Ref<ResumeState> resume = ResumeState::get_Instance();
            return resume.Get() != nullptr && resume->isPlayback;
        }
    }

    ActionPanel::ActionPanel()
    {
        items = Array<Ref<MorvaEngine::GameObject>>::New(kButtonCount);
        optionItems = New<System::Collections::Generic::List<Ref<MorvaEngine::GameObject>>>();
        layoutStart = kLayoutStart;
        layoutSpacing = kLayoutSpacing;
    }

    // The position is passed by reference and moves on only when a button is placed, so hidden
    // buttons leave no gap. Call it after the button's active state is final.
    void ActionPanel::PlaceButton(Ref<MorvaEngine::GameObject> button, MorvaEngine::Vector3& at)
    {
        if (!ShownIfLive(button))
            return;
        button->get_transform()->set_localPosition(at);
        // With the default layout the shown buttons stand at x = 141, 56, -29 and so on, while y
        // stays at -66.
        at = at + MorvaEngine::Vector3(-layoutSpacing, 0.0f, 0.0f);
    }

    bool ActionPanel::Refresh()
    {
        MorvaEngine::Vector3 at = layoutStart;
        // Cleared first, so that the answer depends on this pass alone and not on an earlier one.
        claimShown = false;
        // The second bound allows for an items array shorter than the enum.
        for (int32_t kind = 0; kind < kPass && kind < items->get_Length(); ++kind)
        {
            Ref<MorvaEngine::GameObject> button = items->at(kind);
            // A kind without a button is left out entirely: even if the round offers it, it
            // neither sets claimShown nor brings up the pass button.
            if (!MorvaEngine::Object::op_Implicit(button))
                continue;
            const bool shown = table->HasEntryKind(static_cast<uint8_t>(kind));
            // Must come before PlaceButton, which reads the active state to decide whether the
            // button takes a place.
            button->SetActive(shown);
            claimShown = claimShown || shown;
            PlaceButton(button, at);
        }
        // Runs on every refresh that shows a claim, so repeated calls repeat the sound. Without a
        // claim, passValue keeps what it had.
        if (claimShown)
        {
            if (Ref<TableSound> sound = table->GetSound())
                sound->PlayEffect(Ref<System::String>(QuoraxStringNew(kShownSound)));
            table->passValue = table->passSource;
        }
        // Placed last, so pass stands to the left of the claims: with win at 141 and triplet at 56
        // it goes to -29.
        if (kPass < items->get_Length())
        {
            SetActiveIfLive(items->at(kPass), claimShown);
            PlaceButton(items->at(kPass), at);
        }
        return claimShown;
    }

    // Reads the buttons' actual state, pass included, instead of claimShown. Call it after Refresh
    // or HideActions, or the marks follow the old buttons.
    void ActionPanel::RefreshMarks()
    {
        bool any = false;
        for (int32_t i = 0; i < items->get_Length(); ++i)
            any = any || (MorvaEngine::Object::op_Implicit(items->at(i)) && items->at(i)->get_activeSelf());
        SetActiveIfLive(marks, any);
    }

    // Clearing the list only drops its references; the option items themselves are not switched
    // off one by one.
    void ActionPanel::HideOptions()
    {
        SetActiveIfLive(options, false);
        optionItems->Clear();
    }

    void ActionPanel::HideActions()
    {
        for (int32_t i = 0; i < items->get_Length(); ++i)
            SetActiveIfLive(items->at(i), false);
        claimShown = false;
    }

    // This only hides the countdown box. countdownRunning stays as it is, so stopping Countdown
    // itself takes HideCountdown.
    void ActionPanel::HideAll()
    {
        SetActiveIfLive(countdownBox, false);
        HideOptions();
        HideActions();
        SetActiveIfLive(options, false);
    }

    void ActionPanel::HideDeclareButton() { SetActiveIfLive(declareButton, false); }

    // Fills the two entries both actions share. The length must be at least 2, and the caller sets
    // what follows, as pass does with entry 2.
    Ref<Array<int32_t>> ActionPanel::SeatAction(int32_t code, int32_t length)
    {
        Ref<Array<int32_t>> action = Array<int32_t>::New(length);
        action->at(0) = code;
        action->at(1) = SeatUtil::ScaleForMode(table->viewSeat);
        return action;
    }

    // The answer tells whether the item belongs to this panel, not whether the click had an
    // effect.
    bool ActionPanel::OnClick(Ref<UiItem> item)
    {
        if (!MorvaEngine::Object::op_Implicit(item))
            return false;
        Ref<Array<Ref<System::String>>> parts = item->get_NameParts();
        // The order matters: part 0 may be read only after the array is known to exist and to have
        // an entry.
        if (parts.Get() == nullptr || parts->get_Length() == 0 || System::String::IsNullOrEmpty(parts->at(0)))
            return false;
        int32_t command = 0;
        if (!ActionCommands()->TryGetValue(parts->at(0), command))
            return false;
        // The click still counts as handled, though nothing is sent or hidden. The other commands
        // go on working, so a recording can be stepped, paused or sped up.
        if ((command == kCommandPass || command == kCommandDeclare) && ViewOnly())
            return true;
        switch (command)
        {
        case kCommandPass:
        {
            Ref<Array<int32_t>> action = SeatAction(kPassAction, 3);
            // This is the copy Refresh took when it last showed a claim, not the table's current
            // passSource.
            action->at(2) = table->passValue;
            table->SendAction(action);
            HideAll();
            break;
        }
        case kCommandDeclare:
            table->SendAction(SeatAction(kDeclareAction, 2));
            HideDeclareButton();
            break;
        case kCommandContinue:
            EndCountdown();
            break;
        case kCommandSeatFlag:
            // The marker serves as the current state and the opposite is sent. It is not changed
            // here, so a second click before it is updated sends the same value again.
            RequestApi::get_Instance()->SendOption(ShownIfLive(seatFlagMarker) ? 0 : 1);
            break;
        case kCommandStepBack:
            table->StepBack();
            break;
        case kCommandStepForward:
            table->StepForward();
            break;
        case kCommandPlay:
            table->PlayReplay();
            break;
        case kCommandPause:
            table->PauseReplay();
            break;
        case kCommandSpeed:
            table->CycleSpeed();
            break;
        default:
            break;
        }
        return true;
    }

    Ref<System::Collections::IEnumerator> ActionPanel::Countdown()
    {
        // Lives in the coroutine's frame, so the panel stays referenced across the yields while
        // the countdown is unfinished.
        Ref<ActionPanel> self(this);
        countdownRunning = true;
        // The time left is worked out from this fixed start on each pass, so late or uneven
        // wake-ups do not add up to a longer countdown.
        const float start = MorvaEngine::Time::get_realtimeSinceStartup();
        SetActiveIfLive(countdownBox, true);
        while (countdownRunning)
        {
            const float left = start + kCountdownSeconds - MorvaEngine::Time::get_realtimeSinceStartup();
            // Ending clears countdownRunning, so the loop yields once more and then leaves.
            if (left < 0.0f)
                EndCountdown();
            else if (MorvaEngine::Object::op_Implicit(countdownText))
                countdownText->set_text(System::String::Concat(System::ToString((int32_t)left), Ref<System::String>(QuoraxStringNew(kSecondsSuffix))));
            co_yield New<MorvaEngine::WaitForSeconds>(kCountdownStep);
        }
    }

    // The flag is cleared before Continue, so a Countdown still waiting finds it false when it
    // resumes and does not continue the table a second time.
    void ActionPanel::EndCountdown()
    {
        HideCountdown();
        table->Continue();
    }

    void ActionPanel::HideCountdown()
    {
        countdownRunning = false;
        SetActiveIfLive(countdownBox, false);
    }

    void ActionPanel::ShowStopped(bool stopped)
    {
        SetActiveIfLive(playButton, stopped);
        SetActiveIfLive(pauseButton, !stopped);
    }

    void ActionPanel::RefreshReplayBar()
    {
        const int32_t count = table->get_ReplayCount();
        const int32_t last = count - 1;
        if (MorvaEngine::Object::op_Implicit(stepText))
            stepText->set_text(System::ToString(table->replayIndex));
        // At index 2 of 5 events the slider stands at 2 / 4 = 0.5. The test for fewer than two
        // events avoids dividing by zero when last is 0.
        const float at = count < 2 ? 0.0f : (float)table->replayIndex / (float)last;
        // ignoreSlider is cleared only by the change that this move brings back. Setting it when
        // the value is already right would leave it standing and swallow the player's next move.
        if (MorvaEngine::Object::op_Implicit(replaySlider) && replaySlider->get_value() != at)
        {
            // Has to precede set_value, since the change may be reported during that call.
            ignoreSlider = true;
            replaySlider->set_value(at);
        }
        if (MorvaEngine::Object::op_Implicit(lastStepText))
            lastStepText->set_text(System::ToString(last));
    }

    void ActionPanel::ShowReplayBar() { SetActiveIfLive(replayBar, true); }

    void ActionPanel::ShowSpeed(int32_t speed)
    {
        if (MorvaEngine::Object::op_Implicit(speedLabel))
            speedLabel->SetText(System::String::Concat(Ref<System::String>(QuoraxStringNew(kSpeedPrefix)), System::ToString(speed)));
    }

    bool ActionPanel::OnSliderChanged(Ref<UiItem> item, float value)
    {
        if (!MorvaEngine::Object::op_Implicit(item))
            return false;
        Ref<Array<Ref<System::String>>> parts = item->get_NameParts();
        if (parts.Get() == nullptr || parts->get_Length() == 0 ||
            !System::String::op_Equality(parts->at(0), Ref<System::String>(QuoraxStringNew(kSliderName))))
            return false;
        // Works for one change only. It comes after the name test, so that another slider's change
        // does not use up the flag.
        if (ignoreSlider)
        {
            ignoreSlider = false;
            return true;
        }
        LevelLog::Info(Ref<System::String>(QuoraxStringNew(kSeekLog)));
        // With 5 events a value of 0.6 gives 4 * 0.6 = 2.4, so index 2. Truncation means that the
        // last event is reached only at the very end of the slider.
        table->SeekReplay((int32_t)((float)(table->get_ReplayCount() - 1) * value));
        return true;
    }
}

namespace game
{
    // Without sprites the digits stay as they are. Otherwise digitSprites needs an entry for each
    // of the digits 0 to 9.
    void ActionPanel::ShowDigits(int32_t value)
    {
        constexpr int32_t kLargest = 99;
        if (digitSprites.Get() == nullptr)
            return;
        // Clamping first keeps both indexes within 0 to 9: 120 shows 99, -5 shows 00, and 7 shows
        // 07 with its leading zero.
        const int32_t n = value < 0 ? 0 : value > kLargest ? kLargest : value;
        if (MorvaEngine::Object::op_Implicit(tensDigit))
            tensDigit->set_sprite(digitSprites->at(n / 10));
        if (MorvaEngine::Object::op_Implicit(unitsDigit))
            unitsDigit->set_sprite(digitSprites->at(n % 10));
    }
}

// Fields that no method here touches, such as extra and countdownB, are listed too; the private
// helpers PlaceButton and SeatAction are not.
QUORAX_REGISTER(game::ActionPanel, game::kGameImage)
{
    QUORAX_FIELD(table);
    QUORAX_FIELD(replayBar);
    QUORAX_FIELD(playButton);
    QUORAX_FIELD(pauseButton);
    QUORAX_FIELD(replaySlider);
    QUORAX_FIELD(stepText);
    QUORAX_FIELD(lastStepText);
    QUORAX_FIELD(speedLabel);
    QUORAX_FIELD(ignoreSlider);
    QUORAX_FIELD(items);
    QUORAX_FIELD(extra);
    QUORAX_FIELD(marks);
    QUORAX_FIELD(options);
    QUORAX_FIELD(optionItems);
    QUORAX_FIELD(countdown);
    QUORAX_FIELD(countdownB);
    QUORAX_FIELD(tensDigit);
    QUORAX_FIELD(unitsDigit);
    QUORAX_FIELD(digitSprites);
    QUORAX_FIELD(declareButton);
    QUORAX_FIELD(seatFlagMarker);
    QUORAX_FIELD(countdownBox);
    QUORAX_FIELD(countdownText);
    QUORAX_FIELD(layoutStart);
    QUORAX_FIELD(layoutSpacing);
    QUORAX_FIELD(claimShown);
    QUORAX_FIELD(countdownRunning);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(ShowStopped);
    QUORAX_METHOD(RefreshReplayBar);
    QUORAX_METHOD(ShowReplayBar);
    QUORAX_METHOD(ShowSpeed);
    QUORAX_METHOD(OnSliderChanged);
    QUORAX_METHOD(Refresh);
    QUORAX_METHOD(RefreshMarks);
    QUORAX_METHOD(HideOptions);
    QUORAX_METHOD(HideActions);
    QUORAX_METHOD(HideAll);
    QUORAX_METHOD(HideDeclareButton);
    QUORAX_METHOD(OnClick);
    QUORAX_METHOD(Countdown);
    QUORAX_METHOD(EndCountdown);
    QUORAX_METHOD(HideCountdown);
    QUORAX_METHOD(ShowDigits);
}
