/*
 * Runs the buttons of a mahjong table: the claims a player may make, their options, the declare
 * button, the countdown and the replay bar. Refresh reads the round state and lays out the claim
 * buttons; a click enters through OnClick, which maps the item's name to a command and hands
 * claims to OnActionClick. Player moves leave as integer arrays through the table's SendAction. A
 * sequence may first pass through a message box, where ConfirmSequence waits on confirmAnswer
 * until OnConfirmAnswer sets it. Status markers are polled each frame from the player, the session
 * and the room.
 */
#include "Game/Games/Common/Mahjong/ActionPanel.h"

#include "Game/Session/GameBase.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/MessageBoxArgs.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/ResumeState.h"
#include "Game/Games/Common/Mahjong/TileBoard.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Games/Common/Mahjong/CentreBoard.h"
#include "Game/Games/Common/Mahjong/ResultPanel.h"
#include "Game/Games/Common/Mahjong/TableSound.h"
#include "Game/Common/TextLabel.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Common/MahjongRoundState.h"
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

        // A name's position in kCommandNames becomes its command number, so the order of that
        // array must match the kCommand constants that OnClick switches on.
        Ref<CommandTable> ActionCommands()
        {
            if (s_ActionCommands.Get() == nullptr)
            {
                Ref<CommandTable> table = New<CommandTable>();
                for (int32_t i = 0; i < ActionPanel::kCommandCount; ++i)
                    table->set_Item(Ref<System::String>(QuoraxStringNew(ActionPanel::kCommandNames[i])), i);
                s_ActionCommands = table;
            }
            return s_ActionCommands;
        }

        void SetActiveIfLive(Ref<MorvaEngine::GameObject> object, bool active)
        {
            if (MorvaEngine::Object::op_Implicit(object))
                object->SetActive(active);
        }

        // Gives false for an object that is gone as well as for one that is switched off, so
        // callers need no test of their own.
        bool ShownIfLive(Ref<MorvaEngine::GameObject> object) { return MorvaEngine::Object::op_Implicit(object) && object->get_activeSelf(); }
        void HideIfLive(Ref<MorvaEngine::GameObject> object)
        {
            if (MorvaEngine::Object::op_Implicit(object))
                object->SetActive(false);
        }

        bool ViewOnly()
        {
            // Without a ResumeState the panel counts as live play, and clicks are acted on.
            Ref<ResumeState> resume = ResumeState::get_Instance();
            return resume.Get() != nullptr && resume->isPlayback;
        }

        Ref<System::String> PanelText(const char* text) { return Ref<System::String>(QuoraxStringNew(text)); }

        // Fetches one part of the item's split name. On false, part is left as it was, so callers
        // must test the result before using it. The index must not be negative, as only the upper
        // end is checked.
        bool NamePart(Ref<UiItem> item, int32_t index, Ref<System::String>& part)
        {
            Ref<Array<Ref<System::String>>> parts = item->get_NameParts();
            if (parts.Get() == nullptr || parts->get_Length() <= index)
                return false;
            part = parts->at(index);
            return true;
        }

        bool Contains(Ref<Array<int8_t>> tiles, int8_t tile)
        {
            // A null array counts as empty. ConfirmSequence relies on this: without confirm tiles
            // it sends the claim at once.
            if (tiles.Get() == nullptr)
                return false;
            for (int32_t i = 0; i < tiles->get_Length(); ++i)
                if (tiles->at(i) == tile)
                    return true;
            return false;
        }
    }

    // Stores the claimed tile first, then the two tiles that complete the sequence. The option
    // number is what OnClick later uses to look the tiles up again in the round state.
    void ActionOption::ShowSequence(int8_t claim, int8_t a, int8_t b, int32_t option)
    {
        tiles = Array<int32_t>::New(3);
        tiles->at(0) = claim;
        tiles->at(1) = a;
        tiles->at(2) = b;
        index = option;
        quad = false;
    }

    // Stores only one tile, since all tiles of a quad are alike. The quad flag makes OnClick send
    // a quad action instead of starting a sequence confirmation.
    void ActionOption::ShowQuad(int32_t tile, int32_t option)
    {
        tiles = Array<int32_t>::New(1);
        tiles->at(0) = tile;
        index = option;
        quad = true;
    }

    void MarkerSet::ShowAt(Ref<System::Collections::Generic::List<MorvaEngine::Vector3>> points)
    {
        if (markers.Get() == nullptr)
            return;
        // A null list counts as no points and hides all live markers. With 5 markers and 2 points,
        // markers 0 and 1 are shown and moved while 2 to 4 are hidden; points beyond the last
        // marker are ignored.
        const int32_t shown = points.Get() != nullptr ? points->get_Count() : 0;
        for (int32_t i = 0; i < markers->get_Length(); ++i)
        {
            Ref<MorvaEngine::GameObject> marker = markers->at(i);
            // A marker that is gone still uses up its index, so its point is not shown by another
            // marker.
            if (!MorvaEngine::Object::op_Implicit(marker))
                continue;
            marker->SetActive(i < shown);
            if (i < shown)
                marker->get_transform()->set_position(points->get_Item(i));
        }
    }

    ActionPanel::ActionPanel()
    {
        // Only the array lengths are set here; the entries are still empty, which is why the
        // methods test each entry before using it.
        items = Array<Ref<MorvaEngine::GameObject>>::New(kButtonCount);
        optionItems = Array<Ref<ActionOption>>::New(kOptionSlots);
        layoutStart = kLayoutStart;
        layoutSpacing = kLayoutSpacing;
    }

    void ActionPanel::PlaceButton(Ref<MorvaEngine::GameObject> button, MorvaEngine::Vector3& at)
    {
        // A hidden button neither moves nor advances the position, so the visible ones close up
        // without gaps. With the constructor's values the first visible button lands at x 141, the
        // next at 56 and the third at -29.
        if (!ShownIfLive(button))
            return;
        button->get_transform()->set_localPosition(at);
        at = at + MorvaEngine::Vector3(-layoutSpacing, 0.0f, 0.0f);
    }

    // Decides which claims are open, shows and places their buttons from right to left, and
    // returns whether at least one is visible. Pass is handled last because it depends on the
    // others.
    bool ActionPanel::Refresh()
    {
        Ref<MahjongRoundState> state = table->get_TileState();
        const int32_t own = table->viewSeat;
        // The round state gives seats in more than one numbering. The quad seat is compared in
        // scaled form, while the triplet seat is first converted to a table seat and then compared
        // with the own seat.
        const int32_t scaled = SeatUtil::ScaleForMode(own);
        // One flag for each kind below kPass, all false at first. The kinds assigned below must
        // therefore have numbers lower than kPass.
        bool shown[kPass] = {};
        shown[kHint] = state->DeclareBlocked() == 0 && !state->HandLocked() && state->HintCount() > 0;
        shown[kWin] = state->WinOffered();
        // The source is a position seen from the own seat: back to its table seat, then the
        // seat after it in turn must be the own one.
        const int32_t source = mahjong136::ResultPanel::Position(state->get_SourcePosition(), own);
        const int32_t next = SeatUtil::NextSeat(source);
        shown[kSequence] = state->SequenceOptionCount() > 0 && mahjong136::ResultPanel::Position(next, own) == 0;
        shown[kTriplet] = own == SeatUtil::ToTableSeat(state->get_TripletSeat());
        // A quad is offered in two ways: on a claimed tile (claim tile not -1) that the state
        // assigns to the own seat, or from the own quad options while the hand is not locked.
        shown[kQuad] = (state->get_ClaimTile() != -1 && state->get_QuadSeat() == scaled) ||
                       (state->QuadOptionCount() > 0 && !state->HandLocked());
        MorvaEngine::Vector3 at = layoutStart;
        claimShown = false;
        // The loop stops at the shorter of the two ranges, so an items array with fewer entries
        // simply shows fewer buttons.
        for (int32_t kind = 0; kind < kPass && kind < items->get_Length(); ++kind)
        {
            SetActiveIfLive(items->at(kind), shown[kind]);
            PlaceButton(items->at(kind), at);
            // Only a button that really exists counts. An open claim without a live button does
            // not bring up the pass button or the sound.
            claimShown = claimShown || (shown[kind] && MorvaEngine::Object::op_Implicit(items->at(kind)));
        }
        if (claimShown)
        {
            if (Ref<TableSound> sound = table->GetSound())
                sound->PlayEffect(PanelText(kShownSound));
            // Captured when the claims appear and sent later by SendPass, so the pass refers to
            // this offer. If no claim is shown, passValue keeps its earlier value.
            table->passValue = table->passSource;
        }
        // Pass makes sense only beside a claim. Being placed after the others, it takes the
        // leftmost position.
        if (kPass < items->get_Length())
        {
            SetActiveIfLive(items->at(kPass), claimShown);
            PlaceButton(items->at(kPass), at);
        }
        return claimShown;
    }

    void ActionPanel::RefreshMarks()
    {
        // Derived from the buttons' current active flags, pass included, so this has to run after
        // Refresh or HideActions has changed them.
        bool any = false;
        for (int32_t i = 0; i < items->get_Length(); ++i)
            any = any || (MorvaEngine::Object::op_Implicit(items->at(i)) && items->at(i)->get_activeSelf());
        SetActiveIfLive(marks, any);
    }

    void ActionPanel::HideOptions()
    {
        SetActiveIfLive(options, false);
        for (int32_t i = 0; optionItems.Get() != nullptr && i < optionItems->get_Length(); ++i)
            if (MorvaEngine::Object::op_Implicit(optionItems->at(i)))
                optionItems->at(i)->get_gameObject()->SetActive(false);
    }

    // Fills the option items from the round state, either with sequences or with quads. Slots
    // outside the filled range keep their state; HideOptions is what switches them off.
    void ActionPanel::ShowOptions(bool sequence)
    {
        Ref<MahjongRoundState> state = table->get_TileState();
        const int32_t count = sequence ? state->SequenceOptionCount() : state->QuadOptionCount();
        // A full list starts at slot 0 and a shorter one at slot 1. The option number i stays
        // independent of the slot, so a click still refers to the right entry of the round state.
        const int32_t offset = count == kOptionSlots ? 0 : 1;
        for (int32_t i = 0; i < count; ++i)
        {
            const int32_t slot = offset + i;
            // A slot without a live item is skipped, and the remaining options keep their own
            // slots.
            if (optionItems.Get() == nullptr || slot >= optionItems->get_Length() || !MorvaEngine::Object::op_Implicit(optionItems->at(slot)))
                continue;
            Ref<ActionOption> item = optionItems->at(slot);
            item->get_gameObject()->SetActive(true);
            if (sequence)
                item->ShowSequence(state->get_ClaimTile(), state->SequenceTile(i, 0), state->SequenceTile(i, 1), i);
            else
                item->ShowQuad(state->get_QuadOptions()->get_Item(i)->first, i);
        }
        SetActiveIfLive(options, true);
    }

    Ref<Array<int32_t>> ActionPanel::SequenceAction(int8_t tileA, int8_t tileB)
    {
        // The message has five entries: action code, scaled own seat, claimed tile, and the two
        // tiles from the hand.
        Ref<Array<int32_t>> action = SeatAction(kSequenceAction, 5);
        action->at(2) = table->get_TileState()->get_ClaimTile();
        action->at(3) = tileA;
        action->at(4) = tileB;
        return action;
    }

    Ref<Array<int32_t>> ActionPanel::QuadOptionAction(int32_t option)
    {
        // The pair is read from the state at the moment of sending, so option must still be a
        // valid index into the quad options. Both of its numbers go into entries 2 and 3.
        Ref<NumberPair> pair = table->get_TileState()->get_QuadOptions()->get_Item(option);
        Ref<Array<int32_t>> action = SeatAction(kQuadAction, 4);
        action->at(2) = pair->first;
        action->at(3) = pair->second;
        return action;
    }

    void ActionPanel::SendPass()
    {
        Ref<Array<int32_t>> action = SeatAction(kPassAction, 3);
        // Sends the value Refresh stored with the offer, not the current passSource.
        action->at(2) = table->passValue;
        table->SendAction(action);
    }

    // Reads the two tiles before the routine starts, so a later change to the option list does not
    // alter what is confirmed. GameRoot runs the routine if it is alive; otherwise the panel runs
    // it itself.
    void ActionPanel::StartConfirm(Ref<UiItem> button, int32_t option)
    {
        Ref<MahjongRoundState> state = table->get_TileState();
        Ref<System::Collections::IEnumerator> routine = ConfirmSequence(button, state->SequenceTile(option, 0), state->SequenceTile(option, 1));
        Ref<GameRoot> runner = GameRoot::get_Instance();
        if (MorvaEngine::Object::op_Implicit(runner))
            runner->StartCoroutine(routine);
        else
            StartCoroutine(routine);
    }

    void ActionPanel::OnActionClick(Ref<UiItem> button)
    {
        Ref<System::String> name;
        // The first name part brought the click here; the second one names the action. During
        // playback nothing is sent.
        if (!NamePart(button, 1, name) || ViewOnly())
            return;
        // kButtonCount lies outside the valid actions and stands for an unknown name. Such a click
        // reaches the default case, sends nothing, and still hides the buttons.
        int32_t action = kButtonCount;
        for (int32_t i = 0; i < kButtonCount && name.Get() != nullptr; ++i)
            if (System::String::op_Equality(name, PanelText(kActionNames[i])))
                action = i;
        // Each action except pass plays the click sound.
        if (action != kPass)
            if (Ref<TableSound> sound = table->GetSound())
                sound->PlayEffect(PanelText(kClickSound));
        Ref<MahjongRoundState> state = table->get_TileState();
        switch (action)
        {
        case kHint:
            SetHintsShown(true);
            break;
        case kWin:
            table->SendAction(SeatAction(kWinAction, 2));
            break;
        case kSequence:
            // A single sequence goes straight to confirmation as option 0; otherwise the player
            // picks from the option list first.
            if (state->SequenceOptionCount() != 1)
                ShowOptions(true);
            else
                StartConfirm(button, 0);
            break;
        case kTriplet:
        {
            Ref<Array<int32_t>> triplet = SeatAction(kTripletAction, 3);
            triplet->at(2) = state->get_ClaimTile();
            table->SendAction(triplet);
            break;
        }
        case kQuad:
            // A claimed tile takes precedence over the own quad options. This message carries the
            // claimed tile in entry 2, and entry 3 is filled only by QuadOptionAction.
            if (state->get_ClaimTile() != -1)
            {
                Ref<Array<int32_t>> quad = SeatAction(kQuadAction, 4);
                quad->at(2) = state->get_ClaimTile();
                table->SendAction(quad);
            }
            else if (state->QuadOptionCount() != 1)
                ShowOptions(false);
            else
                table->SendAction(QuadOptionAction(0));
            break;
        case kPass:
            SendPass();
            break;
        default:
            break;
        }
        // Runs after each action and hides the buttons only. An option list opened above stays
        // visible, because HideActions does not touch it.
        HideActions();
    }

    // Sends a sequence claim, asking the player first if one of the two hand tiles is among the
    // confirm tiles. The routine then polls confirmAnswer, which OnConfirmAnswer writes from the
    // message box.
    Ref<System::Collections::IEnumerator> ActionPanel::ConfirmSequence(Ref<UiItem> button, int8_t tileA, int8_t tileB)
    {
        // Keeps the panel referenced while the routine is suspended, since it uses the panel's
        // members after each resume.
        Ref<ActionPanel> self(this);
        Ref<Array<int8_t>> confirm = table->get_TileState()->get_ConfirmTiles();
        if (!Contains(confirm, tileA) && !Contains(confirm, tileB))
        {
            table->SendAction(SequenceAction(tileA, tileB));
            co_return;
        }
        // Cleared before the box opens, so an answer left from an earlier box cannot end the wait
        // below.
        confirmAnswer = kAnswerNone;
        if (MahjongTable::get_Current().Get() == nullptr)
            co_return;
        Ref<TileBoard> board = table->GetBoard();
        GameUi::ObjectArray arguments = Array<Ref<System::Object>>::New(1);
        // Argument 0 is a boxed integer, not a string. OnConfirmAnswer therefore reads an ordinary
        // reply by its index and not as a refusal.
        arguments->at(0) = Box(1);
        GameUi::ShowMessageBoxFor(button, PanelText(kConfirmTitle), PanelText(kConfirmTitle), PanelText(kConfirmText),
                                  MorvaEngine::Object::op_Implicit(board) ? board->claimSeconds : 0, kBoxMode, arguments);
        while (true)
        {
            switch (confirmAnswer)
            {
            case kAnswerConfirm:
                table->SendAction(SequenceAction(tileA, tileB));
                co_return;
            case kAnswerCancel:
                // Cancelling returns to the option list if there was a choice. With a single
                // sequence there is nothing else to pick, so it becomes a pass.
                if (table->get_TileState()->SequenceOptionCount() != 1)
                    ShowOptions(true);
                else
                    SendPass();
                co_return;
            // A refused box still needs a reply to the offer, so the claim is given up with a
            // pass.
            case kAnswerRefused:
                LevelLog::Error(PanelText(kRefusedLog));
                SendPass();
                co_return;
            default:
                // No answer yet: suspend and check again on the next resume.
                co_yield Ref<System::Object>();
            }
        }
    }

    bool ActionPanel::OnConfirmAnswer(int32_t index, Ref<MessageBoxArgs> box)
    {
        // The title identifies the box. False tells the caller that the box belongs to something
        // else and leaves confirmAnswer untouched.
        if (box.Get() == nullptr || !System::String::op_Equality(box->title, PanelText(kConfirmTitle)))
            return false;
        Ref<System::String> first = box->arguments.Get() != nullptr && box->arguments->get_Length() > 0
                                        ? quorax::As<System::String>(box->arguments->at(0))
                                        : Ref<System::String>();
        // A refusal needs both index 1 and the refusal text in argument 0. Any other reply is
        // stored as index + 1, so index 0 becomes 1 and index 1 becomes 2; these must agree with
        // the kAnswer constants that ConfirmSequence switches on.
        if (index == 1 && first.Get() != nullptr && System::String::op_Equality(first, PanelText(kRefusedText)))
        {
            LevelLog::Error(PanelText(kRefusedLog));
            confirmAnswer = kAnswerRefused;
        }
        else
            confirmAnswer = index + 1;
        return true;
    }

    void ActionPanel::SetHintsShown(bool on)
    {
        // Repeated calls with the same value stop here, so the table is told only about real
        // changes.
        if (on == hintsShown)
            return;
        table->ShowHintMarkers(on);
        hintsShown = on;
    }

    bool ActionPanel::CanDeclare()
    {
        // A table below the minimum limit offers no declaration at all; leaving before the log
        // line keeps that case out of the log.
        if (table->declareLimit < kMinDeclareLimit)
            return false;
        LevelLog::Info(System::String::Concat(PanelText(kDeclareLog), System::ToString((int32_t)table->declareLimit), PanelText(" "),
                                              System::ToString((int32_t)table->declareCodeLimit)));
        Ref<MahjongRoundState> state = table->get_TileState();
        // While the win button is visible, declaring is not offered. The result therefore depends
        // on the buttons' current state, and callers should update those first.
        if (state->HandLocked() || (items->get_Length() > kWin && ShownIfLive(items->at(kWin))))
            return false;
        // Both limits are exclusive: with a declareLimit of 4, counts 0 to 3 pass and 4 does not.
        if (state->DeclareCode() >= table->declareCodeLimit || state->DeclareCount() >= table->declareLimit || HasOwnFlaggedTile())
            return false;
        return state->DeclareBlocked() == 0;
    }

    bool ActionPanel::HasOwnFlaggedTile()
    {
        Ref<MahjongRoundState> state = table->get_TileState();
        const int32_t code = state->DeclareCode();
        // With code 0 the count alone decides: a count of 0 gives false, which leaves the first
        // declaration open, and any other count gives true.
        if (code == 0)
            return state->DeclareCount() != 0;
        // The seat codes lie in one flat list with kSeatCodesPerSeat entries per seat. If that
        // were 4, seat 2 would own entries 8 to 11.
        for (int32_t i = 0; i < kSeatCodesPerSeat; ++i)
            if (state->SeatCode(kSeatCodesPerSeat * table->viewSeat + i) == code)
                return true;
        return false;
    }

    void ActionPanel::RefreshDeclareButton() { SetActiveIfLive(declareButton, CanDeclare()); }

    void ActionPanel::HideActions()
    {
        // Switches the buttons off without sending anything, then clears claimShown to match.
        for (int32_t i = 0; i < items->get_Length(); ++i)
            SetActiveIfLive(items->at(i), false);
        claimShown = false;
    }

    // Clears the countdown box, options and action buttons from view. A running Countdown is not
    // stopped by this; HideCountdown does that. The declare button is left alone as well.
    void ActionPanel::HideAll()
    {
        SetActiveIfLive(countdownBox, false);
        HideOptions();
        HideActions();
        SetActiveIfLive(options, false);
    }

    void ActionPanel::HideDeclareButton() { SetActiveIfLive(declareButton, false); }

    // Starts an action message with the code in entry 0 and the scaled own seat in entry 1. The
    // length must be at least 2, and callers fill the entries from 2 on.
    Ref<Array<int32_t>> ActionPanel::SeatAction(int32_t code, int32_t length)
    {
        Ref<Array<int32_t>> action = Array<int32_t>::New(length);
        action->at(0) = code;
        action->at(1) = SeatUtil::ScaleForMode(table->viewSeat);
        return action;
    }

    // Returns true if the item's name belongs to this panel, even if the click has no effect, and
    // false if another handler may try it.
    bool ActionPanel::OnClick(Ref<UiItem> item)
    {
        if (!MorvaEngine::Object::op_Implicit(item))
            return false;
        Ref<System::String> name;
        if (!NamePart(item, 0, name) || System::String::IsNullOrEmpty(name))
            return false;
        int32_t command = 0;
        if (!ActionCommands()->TryGetValue(name, command))
            return false;
        // Commands numbered up to and including kCommandResetReplay are swallowed during playback,
        // while later ones such as stepping and pausing still work. A new command's position in
        // the order thus decides whether playback blocks it.
        if (command <= kCommandResetReplay && ViewOnly())
            return true;
        switch (command)
        {
        case kCommandAction:
            OnActionClick(item);
            break;
        case kCommandPass:
            SendPass();
            // The buttons are hidden before the declare button is refreshed, because CanDeclare
            // returns false while the win button is visible.
            HideAll();
            RefreshDeclareButton();
            break;
        case kCommandOption:
        {
            Ref<ActionOption> option = item->GetComponent<ActionOption>();
            if (MorvaEngine::Object::op_Implicit(option))
            {
                // The item carries only its option number and kind; the tiles are looked up in the
                // round state again before sending.
                if (option->quad)
                    table->SendAction(QuadOptionAction(option->index));
                else
                    StartConfirm(item, option->index);
            }
            // Closes the list whether or not the item had a live ActionOption.
            HideAll();
            break;
        }
        case kCommandDeclare:
            table->SendAction(SeatAction(kDeclareAction, 2));
            HideDeclareButton();
            break;
        case kCommandResetReplay:
            if (Ref<CentreBoard> centre = table->GetCentreBoard(); MorvaEngine::Object::op_Implicit(centre))
                centre->SelectMarker(CentreBoard::kNoMarker);
            table->ResetReplay();
            HideIfLive(waitingMarker);
            HideIfLive(stateMarkerB);
            break;
        case kCommandPlayAgain:
            LevelLog::Info(PanelText(kPlayAgainLog));
            // The current table is finished before a new one is requested.
            table->FinishTable();
            RequestApi::get_Instance()->QuickJoin();
            HideIfLive(endBoxB);
            HideIfLive(endBoxA);
            break;
        case kCommandContinue:
            EndCountdown();
            break;
        case kCommandSeatFlag:
            // Asks for the opposite of what is displayed: 0 while the marker is visible, 1
            // otherwise. The marker is not changed here; RefreshStatus sets it from the room's
            // data.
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

    // Shows the remaining seconds and continues the table when they run out. The end time is
    // computed from a fixed start, so irregular steps do not add up to a drift.
    Ref<System::Collections::IEnumerator> ActionPanel::Countdown()
    {
        Ref<ActionPanel> self(this);
        countdownRunning = true;
        const float start = MorvaEngine::Time::get_realtimeSinceStartup();
        SetActiveIfLive(countdownBox, true);
        while (countdownRunning)
        {
            const float left = start + kCountdownSeconds - MorvaEngine::Time::get_realtimeSinceStartup();
            // EndCountdown clears countdownRunning, so the loop ends after the next resume. Until
            // then the seconds are cut to whole numbers: 4.7 left is shown as 4.
            if (left < 0.0f)
                EndCountdown();
            else if (MorvaEngine::Object::op_Implicit(countdownText))
                countdownText->set_text(System::String::Concat(System::ToString((int32_t)left), Ref<System::String>(QuoraxStringNew(kSecondsSuffix))));
            co_yield New<MorvaEngine::WaitForSeconds>(kCountdownStep);
        }
    }

    void ActionPanel::EndCountdown()
    {
        // The flag and the box are cleared before the table continues. The continue button and the
        // timeout both come through here.
        HideCountdown();
        table->Continue();
    }

    void ActionPanel::HideCountdown()
    {
        // Stops the countdown without continuing the table; the routine notices the cleared flag
        // on its next resume.
        countdownRunning = false;
        SetActiveIfLive(countdownBox, false);
    }

    void ActionPanel::ShowStopped(bool stopped)
    {
        // Exactly one of the two buttons is shown: play while stopped, pause while running.
        SetActiveIfLive(playButton, stopped);
        SetActiveIfLive(pauseButton, !stopped);
    }

    void ActionPanel::RefreshReplayBar()
    {
        const int32_t count = table->get_ReplayCount();
        const int32_t last = count - 1;
        if (MorvaEngine::Object::op_Implicit(stepText))
            stepText->set_text(System::ToString(table->replayIndex));
        // Fewer than two steps would mean dividing by zero or less, so the slider stays at 0. With
        // 11 steps, index 5 gives 5 / 10 = 0.5.
        const float at = count < 2 ? 0.0f : (float)table->replayIndex / (float)last;
        // The flag is raised only if the value really changes. Otherwise no change event would
        // follow to clear it, and the player's next drag would be ignored.
        if (MorvaEngine::Object::op_Implicit(replaySlider) && replaySlider->get_value() != at)
        {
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
        // This change came from RefreshReplayBar and not from the player, so it is consumed once
        // without seeking. Seeking here would feed the panel's own update back into the replay.
        if (ignoreSlider)
        {
            ignoreSlider = false;
            return true;
        }
        LevelLog::Info(Ref<System::String>(QuoraxStringNew(kSeekLog)));
        // Maps 0..1 onto the step indexes and cuts off the fraction: with 11 steps, 0.57 gives 5.7
        // and seeks to step 5.
        table->SeekReplay((int32_t)((float)(table->get_ReplayCount() - 1) * value));
        return true;
    }
}

namespace game
{
    void ActionPanel::ShowDigits(int32_t value)
    {
        constexpr int32_t kLargest = 99;
        if (digitSprites.Get() == nullptr)
            return;
        // Values are held within 0 to 99, so that each digit indexes one of the first ten sprites.
        // 7 is shown as 0 and 7, and 120 as 9 and 9.
        const int32_t n = value < 0 ? 0 : value > kLargest ? kLargest : value;
        if (MorvaEngine::Object::op_Implicit(tensDigit))
            tensDigit->set_sprite(digitSprites->at(n / 10));
        if (MorvaEngine::Object::op_Implicit(unitsDigit))
            unitsDigit->set_sprite(digitSprites->at(n % 10));
    }
}

namespace game
{
    namespace
    {
        // The array's entry at index, or fallback for a missing array or an index outside it.
        int32_t SeatFlagEntry(Ref<Array<int32_t>> values, int32_t index, int32_t fallback)
        {
            return values.Get() != nullptr && index >= 0 && index < values->get_Length() ? values->at(index) : fallback;
        }
    }

    // Polling each frame keeps the markers in step with the player and room data without any
    // change notification.
    void ActionPanel::Update() { RefreshStatus(); }

    void ActionPanel::RefreshStatus()
    {
        // During playback the markers keep the state they were last given.
        if (ViewOnly())
            return;
        Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
        if (me.Get() == nullptr)
            return;
        Ref<SessionController> session = SessionController::Instance;
        if (session.Get() == nullptr || !session->get_IsSeated())
        {
            // Away from a seat only the two state markers are updated; the room-based ones below
            // are left as they are.
            SetActiveIfLive(stateMarkerA, me->State == kWaitingState);
            SetActiveIfLive(stateMarkerB, MorvaEngine::Object::op_Implicit(table) && table->statusFlagB && me->State == kPlayingState);
            return;
        }
        Ref<RoomInfo> room = RoomSession::get_Instance()->CurrentRoom;
        if (room.Get() == nullptr || room->Rules.Get() == nullptr)
            return;
        const bool flagA = MorvaEngine::Object::op_Implicit(table) && table->statusFlagA;
        // The waiting marker needs a waiting player, statusFlagA off, and rounds still left to
        // play.
        SetActiveIfLive(waitingMarker, !flagA && me->State == kWaitingState && room->FinishedRounds != room->Rules->TotalRounds);
        if (GameBase::GetLevelValue(me->LevelIndex, kLevelColumn) != 1)
            return;
        // Members are counted only before the room begins. Afterwards the number is 0, which lies
        // below any positive kMinMembers and so hides the box.
        const int32_t members = room->IsNotBegun() ? room->CountMembers() : 0;
        // The upper bound is exclusive: a room that has reached RuleValueA members no longer shows
        // the count.
        const bool counted = members >= kMinMembers && members < room->Rules->RuleValueA;
        SetActiveIfLive(countBox, counted);
        // A negative place means there is no seat to look up, so the flag marker and the text keep
        // their state.
        if (!counted || me->Place < 0)
            return;
        // Both arrays come from the server: a seat or member past them has no flag.
        const int32_t member = SeatFlagEntry(room->MemberSeats, me->Place, -1);
        // Two lookups in a row: the place gives a member index, and that index gives the flag. If
        // the first falls back to -1, the second lands on its own fallback of 0 and the marker is
        // hidden.
        SetActiveIfLive(seatFlagMarker, SeatFlagEntry(room->MemberExtra, member, 0) == 1);
        if (MorvaEngine::Object::op_Implicit(countText))
            countText->set_text(System::String::Concat(System::ToString(members), PanelText(kMembersSuffix)));
    }
}

// SeatAction, SendPass, StartConfirm, PlaceButton and the two option message builders have no
// entry in this list; within this code they are called directly from C++.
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
    QUORAX_FIELD(hintMarkers);
    QUORAX_FIELD(countdown);
    QUORAX_FIELD(countdownB);
    QUORAX_FIELD(tensDigit);
    QUORAX_FIELD(unitsDigit);
    QUORAX_FIELD(digitSprites);
    QUORAX_FIELD(declareButton);
    QUORAX_FIELD(seatFlagMarker);
    QUORAX_FIELD(waitingMarker);
    QUORAX_FIELD(stateMarkerA);
    QUORAX_FIELD(stateMarkerB);
    QUORAX_FIELD(countBox);
    QUORAX_FIELD(countText);
    QUORAX_FIELD(endBoxA);
    QUORAX_FIELD(endBoxB);
    QUORAX_FIELD(countdownBox);
    QUORAX_FIELD(countdownText);
    QUORAX_FIELD(layoutStart);
    QUORAX_FIELD(layoutSpacing);
    QUORAX_FIELD(claimShown);
    QUORAX_FIELD(hintsShown);
    QUORAX_FIELD(confirmAnswer);
    QUORAX_FIELD(countdownRunning);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(ShowStopped);
    QUORAX_METHOD(RefreshReplayBar);
    QUORAX_METHOD(ShowReplayBar);
    QUORAX_METHOD(ShowSpeed);
    QUORAX_METHOD(OnSliderChanged);
    QUORAX_METHOD(Refresh);
    QUORAX_METHOD(RefreshMarks);
    QUORAX_METHOD(ShowOptions);
    QUORAX_METHOD(OnActionClick);
    QUORAX_METHOD(ConfirmSequence);
    QUORAX_METHOD(OnConfirmAnswer);
    QUORAX_METHOD(get_HintsShown);
    QUORAX_METHOD(SetHintsShown);
    QUORAX_METHOD(CanDeclare);
    QUORAX_METHOD(HasOwnFlaggedTile);
    QUORAX_METHOD(RefreshDeclareButton);
    QUORAX_METHOD(HideOptions);
    QUORAX_METHOD(HideActions);
    QUORAX_METHOD(HideAll);
    QUORAX_METHOD(HideDeclareButton);
    QUORAX_METHOD(OnClick);
    QUORAX_METHOD(Countdown);
    QUORAX_METHOD(EndCountdown);
    QUORAX_METHOD(HideCountdown);
    QUORAX_METHOD(ShowDigits);
    QUORAX_METHOD(RefreshStatus);
    QUORAX_METHOD(Update, QUORAX_PRIVATE);
}

QUORAX_REGISTER(game::ActionOption, game::kGameImage)
{
    QUORAX_FIELD(index);
    QUORAX_FIELD(quad);
    QUORAX_FIELD(tiles);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(ShowSequence);
    QUORAX_METHOD(ShowQuad);
}

QUORAX_REGISTER(game::MarkerSet, game::kGameImage)
{
    QUORAX_FIELD(markers);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(ShowAt);
}
