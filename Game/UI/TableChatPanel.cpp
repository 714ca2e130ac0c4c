/*
 * Runs the table's chat and option buttons: clicks and item bindings are turned into action
 * numbers, and one switch handles each sort. Typed text passes CheckChatText and then SendChat,
 * while quick phrases go to SendChat directly; SendChat builds the frame, sends it and starts a
 * cool-down that both share. TickCooldown has to be called repeatedly to end that cool-down, and
 * OnEnterKey to notice the return key. Start fills the phrases that the phrase list and its
 * bindings read, so it must run before that list is opened.
 */
#include "Game/UI/TableChatPanel.h"
#include "Game/Common/GameText.h"

#include "Game/Session/GameBase.h"
#include "Game/Common/GameSound.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/ListView.h"
#include "Game/Common/TableHelpers.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/UI/DialogTexts.h"
#include "Game/UI/NameDispatch.h"
#include "Game/UI/ScrollingTextList.h"
#include "Managed/Api/Input/Input.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using MorvaEngine::Debug;
    using System::String;
    using StringRef = TableChatPanel::StringRef;

    namespace
    {
        template<class T> bool Alive(const Ref<T>& object) { return MorvaEngine::Object::op_Implicit(object); }
        // Notices are numbered from 1, so Notice(3) shows kChatNotices[2].
        void Notice(int32_t number) { NoticeService::get_Instance()->Show(Text(dialog_texts::kChatNotices[number - 1])); }
        bool Holds(const StringRef& text, const char* part) { return text->Contains(Text(part)); }
        void SetVisual(const Ref<UiItem>& item, StringRef name, StringRef text) { GameUi::SetItemVisual(item, name, text, false, StringRef(), 3); }
    }

    TableChatPanel::TableChatPanel()
    {
        // The same text that action 14 stores when optionToggleA is on.
        optionText = Text(dialog_texts::kOptionTexts[0]);
        viewFlag = true;
        effectsShown = true;
        effectsSwitchOn = true;
        secondSwitchOn = true;
        // Created here because FillPhrases writes into the dictionary without a null check.
        phrases = New<System::Collections::Generic::Dictionary<int32_t, StringRef>>();
    }

    void TableChatPanel::ResetForTests()
    {
        // Both tables are static and shared by all panels, so this affects every instance, not
        // just one.
        clickActions = nullptr;
        bindActions = nullptr;
    }

    void TableChatPanel::Start()
    {
        // This static callback outlives a single panel. Clearing it drops whatever was attached
        // before, so anything that wants colour changes must attach after Start.
        MaterialColorUtil::colorChanged = nullptr;
        FillPhrases();
        voiceButton->SetEnabled(true);
        // The tint target and its renderer are both optional, and without them no saved colour is
        // applied. The voice button above has no such check and must be set.
        if (MorvaEngine::Object::op_Implicit(tintTarget))
            if (Ref<MorvaEngine::Renderer> tinted = tintTarget->GetComponent<MorvaEngine::Renderer>(); MorvaEngine::Object::op_Implicit(tinted))
                MaterialColorUtil::ApplySavedColor(tinted);
    }

    void TableChatPanel::FillPhrases()
    {
        // kPhrases needs at least 30 entries. Writing by key replaces old entries, so a second
        // call leaves the same 30 phrases instead of failing on duplicates.
        for (int32_t i = 0; i < 30; ++i)
            phrases->set_Item(i, Text(dialog_texts::kPhrases[i]));
    }

    bool TableChatPanel::OnItemClick(Ref<UiItem> item)
    {
        // The 17 names give actions 0 to 16; a name's place in kTableClickNames is its case
        // number, so reordering the names changes what the buttons do.
        switch (ItemActionOf(item, clickActions, dialog_texts::kTableClickNames, 17))
        {
        case 0:
        {
            // Kind 2 marks a quick phrase and kind 0 typed text. The phrase panel closes even when
            // SendChat refuses because of the cool-down.
            Ref<System::Object> data = item->GetData();
            SendChat(As<String>(data), 2);
            phrasePanel->SetActive(false);
            break;
        }
        case 1: ToggleActive(panelA); break;
        case 2:
            if (CheckChatText())
                SendChat(inputField->get_text(), 0);
            break;
        case 3:
            ToggleActive(phrasePanel);
            // The list is filled only on the first opening, or while it is still empty. Its
            // entries are the keys "0", "1" and so on, one per phrase; OnBindItem looks up the
            // words by entry index.
            if (phraseList->items.Get() == nullptr || phraseList->items->get_Count() == 0)
            {
                Ref<Array<Ref<System::Object>>> keys = Array<Ref<System::Object>>::New(phrases->get_Count());
                for (int32_t i = 0; i < keys->get_Length(); ++i)
                    keys->at(i) = System::ToString(i);
                ListViewUtil::Fill(phraseList, keys, Ref<MorvaEngine::GameObject>(), 0);
            }
            break;
        case 4:
            Debug::Log(Text(dialog_texts::kLogCameraView));
            // viewFlag says which view comes next. It starts true, so the first click goes to
            // viewA at 50 degrees and leaves it false; the second goes to viewB at 60 and makes it
            // true again.
            if (viewFlag)
                SwitchCameraView(tableCamera, viewA, 0, kViewAFieldOfView);
            else
                SwitchCameraView(tableCamera, viewB, 1, kViewBFieldOfView);
            break;
        case 6:
            // Actions 6 and 7 both flip the flag instead of setting it, so one showing followed by
            // one hiding brings it back to its earlier value.
            statusFlag = !statusFlag;
            statusPanel->SetActive(true);
            Debug::Log(String::Concat(Text(dialog_texts::kLogStatus), System::ToString(statusFlag)));
            break;
        case 7:
            statusPanel->SetActive(false);
            statusFlag = !statusFlag;
            if (statusRoutine.Get() != nullptr)
                StopCoroutine(statusRoutine);
            Debug::Log(String::Concat(Text(dialog_texts::kLogStatus), System::ToString(statusFlag)));
            break;
        case 8: ToggleActive(phrasePanel); break;
        case 9:
            ToggleActive(colourPanel);
            // The picker gets its target on each click, whether the click opened or closed the
            // panel.
            colourPicker->SetTarget(tintTarget->GetComponent<MorvaEngine::Renderer>());
            break;
        case 10:
            ToggleActive(settingsPanel);
            // The icon is read from GameSound, not from effectsSwitchOn, so it shows the real mute
            // state when the panel opens. Sprite 0 stands for muted and 1 for audible, the same
            // order as in FlipSwitch.
            effectsIcon->set_sprite(switchSprites->at(GameSound::get_Instance()->get_EffectsMuted() ? 0 : 1));
            break;
        case 11: ToggleActive(settingsPanel); break;
        case 12:
            // FlipSwitch changes effectsSwitchOn through its reference, so the next line sees the
            // new value: from on, the switch becomes false and the effects are muted.
            FlipSwitch(item, effectsSwitchOn);
            GameSound::get_Instance()->SetEffectsMuted(!effectsSwitchOn);
            break;
        case 13: FlipSwitch(item, secondSwitchOn); break;
        case 14:
            ToggleActive(settingsPanel);
            // The toggles are read at the moment of this click; changing them has no effect in
            // this class until then.
            optionText = Text(dialog_texts::kOptionTexts[optionToggleA->get_isOn() ? 0 : 1]);
            if (!optionToggleB->get_isOn())
            {
                for (int32_t i = 0; i < hiddenRenderers->get_Length(); ++i)
                    hiddenRenderers->at(i)->set_enabled(false);
                effectsShown = false;
            }
            else
                effectsShown = true;
            GameSound::get_Instance()->Play(Text(dialog_texts::kSoundNames[0]), GameSound::kEffectsChannel, 1.0f);
            break;
        case 15:
            ToggleActive(extraPanel);
            GameSound::get_Instance()->Play(Text(dialog_texts::kSoundNames[1]), GameSound::kEffectsChannel, 1.0f);
            break;
        case 16:
            // The exit action is supplied from outside and may be unset; the click then does
            // nothing.
            if (exitAction.Get() != nullptr)
                exitAction->Invoke();
            break;
        default: break;  // 5 and unknown names
        }
        return false;
    }

    void TableChatPanel::FlipSwitch(Ref<UiItem> item, bool& on)
    {
        // The caller's own field is changed through the reference, and the sprite is chosen after
        // the flip so that it shows the new state.
        on = !on;
        item->image->set_sprite(switchSprites->at(on ? 1 : 0));
    }

    StringRef TableChatPanel::ScoreText()
    {
        Ref<SessionController> session = SessionController::Instance;
        // Outside a seat there is no table score, so the player's coins are shown instead.
        if (session.Get() == nullptr || !session->get_IsSeated())
            return System::ToString(RequestApi::get_Instance()->get_MyPlayer()->get_Coins());
        // Looking up the score can fail while seated, for instance when the player number has no
        // entry in CurrentScores. The failure is logged and an empty text returned, so binding the
        // item still completes.
        try
        {
            const int32_t number = GameBase::GetPlayerNumber(GameBase::GetMyPlayerId(), 1);
            return System::ToString(session->CurrentScores->at(number)->Total);
        }
        catch (const QuoraxExceptionWrapper&)
        {
            Debug::Log(Text(dialog_texts::kLogScoreFailed));
            return String::Empty();
        }
    }

    bool TableChatPanel::OnBindItem(Ref<UiItem> item)
    {
        // The five names in kTableBindNames give actions 0 to 4, in a numbering separate from the
        // click actions.
        const int32_t action = ItemActionOf(item, bindActions, dialog_texts::kTableBindNames, 5);
        switch (action)
        {
        case 0:
            SetVisual(item, StringRef(), System::ToString(GameUtil::FindRangeIndex(RequestApi::get_Instance()->get_MyPlayer()->Experience)));
            break;
        case 1: SetVisual(item, StringRef(), GameBase::GetPlayerText(GameBase::GetMyPlayerId(), 1)); break;
        case 2: SetVisual(item, StringRef(), ScoreText()); break;
        case 3:
            if (phrases->get_Count() > 0)
            {
                StringRef phrase;
                // TryGetValue is used so that an index without a phrase doesn't throw.
                phrases->TryGetValue(item->listItem->entry->index, phrase);
                SetVisual(item, StringRef(), phrase);
            }
            break;
        // The sprite follows the panel's state at binding time: name 0 while extraPanel is active,
        // name 1 while it is hidden.
        case 4: SetVisual(item, Text(dialog_texts::kExtraSpriteNames[extraPanel->get_activeSelf() ? 0 : 1]), StringRef()); break;
        default: break;
        }
        return false;
    }

    void TableChatPanel::OnEnterKey()
    {
        // The key is tested first, so the text is checked, and a notice possibly shown, only on a
        // call that sees the key go down.
        if (MorvaEngine::Input::GetKeyDown((MorvaEngine::KeyCode)kReturnKey) && CheckChatText())
            SendChat(inputField->get_text(), 0);
    }

    bool TableChatPanel::CheckChatText()
    {
        StringRef text = inputField->get_text();
        // The empty case comes first because Holds calls a method on the text and needs it to be
        // non-null.
        if (String::IsNullOrEmpty(text))
        {
            Notice(1);
            return false;
        }
        // These parts delimit the frame made by BuildFrame, so a typed text must not contain them.
        if (Holds(text, dialog_texts::kChatS2) || Holds(text, dialog_texts::kChatS4) || Holds(text, dialog_texts::kChatS1) || Holds(text, dialog_texts::kChatS3))
        {
            Notice(2);
            return false;
        }
        return true;
    }

    StringRef TableChatPanel::BuildFrame(StringRef text, int32_t kind, int32_t sender)
    {
        // For the text "hi", kind 0 and sender 3 the result is hi, S1, 0, S2, 3, S3, joined
        // without spaces. The text stands first and is not escaped.
        Ref<Array<StringRef>> parts = Array<StringRef>::New(6);
        parts->at(0) = text;
        parts->at(1) = Text(dialog_texts::kChatS1);
        parts->at(2) = System::ToString(kind);
        parts->at(3) = Text(dialog_texts::kChatS2);
        parts->at(4) = System::ToString(sender);
        parts->at(5) = Text(dialog_texts::kChatS3);
        return String::Concat(parts);
    }

    void TableChatPanel::SendChat(StringRef text, int32_t kind)
    {
        // A refused send returns before the input field is cleared, so the player keeps the typed
        // text and can try again. SendChat does not check the text itself; callers with typed text
        // run CheckChatText first.
        if (cooldownActive)
        {
            Notice(3);
            return;
        }
        const int32_t number = GameBase::GetPlayerNumber(GameBase::GetMyPlayerId(), 1);
        GameUtil::SendTableRequest(BuildFrame(text, kind, SeatUtil::ScaleForMode(number)), kTableBodyNumber);
        // The field is cleared after a quick phrase too, which also discards a half-typed message.
        if (Alive(inputField))
            inputField->set_text(String::Empty());
        cooldownActive = true;
    }

    void TableChatPanel::TickCooldown()
    {
        if (!cooldownActive)
            return;
        cooldownTicks += 1.0f;
        // The count is in calls, not seconds, so the waiting time depends on how often this runs.
        // After call 500 the count equals the limit and sending stays closed; call 501 exceeds it.
        // Resetting the count here lets SendChat start the next cool-down by setting the flag
        // alone.
        if (cooldownTicks > kCooldownTicks)
        {
            cooldownTicks = 0.0f;
            cooldownActive = false;
        }
    }

    void TableChatPanel::ShowMessage(StringRef text)
    {
        // Without a chat log the message is dropped silently.
        if (!Alive(chatLog))
            return;
        Ref<TextListEntry> record = New<TextListEntry>();
        record->secondText = text;
        chatLog->AddRecord(record);
    }

    void TableChatPanel::ToggleActive(Ref<MorvaEngine::GameObject> target) { target->SetActive(!target->get_activeSelf()); }

    void TableChatPanel::SwitchCameraView(Ref<MorvaEngine::Camera> camera, Ref<MorvaEngine::Transform> target, int32_t value, float fieldOfView)
    {
        // The camera copies the target's position and rotation once and is not attached to it, so
        // later movement of the target does not carry it along.
        Ref<MorvaEngine::Transform> t = camera->get_transform();
        t->set_position(target->get_position());
        t->set_rotation(target->get_rotation());
        camera->set_fieldOfView(fieldOfView);
        // Value 1 shows sprite 0 and value 0 shows sprite 1. The value also becomes viewFlag,
        // which picks the view for the next click.
        viewButtonImage->set_sprite(viewSprites->at(value == 1 ? 0 : 1));
        viewFlag = value != 0;
    }
}

QUORAX_REGISTER(game::TableChatPanel, game::kBaseUiImage)
{
    QUORAX_FIELD(hiddenRenderers);
    QUORAX_FIELD(chatLog);
    QUORAX_FIELD(panelA);
    QUORAX_FIELD(inputField);
    QUORAX_FIELD(phraseList);
    QUORAX_FIELD(phrasePanel);
    QUORAX_FIELD(settingsPanel);
    QUORAX_FIELD(switchSprites);
    QUORAX_FIELD(optionToggleA);
    QUORAX_FIELD(optionToggleB);
    QUORAX_FIELD(colourPanel);
    QUORAX_FIELD(optionText);
    QUORAX_FIELD(viewButtonImage);
    QUORAX_FIELD(viewSprites);
    QUORAX_FIELD(tintTarget);
    QUORAX_FIELD(colourPicker);
    QUORAX_FIELD(voiceButton);
    QUORAX_FIELD(statusPanel);
    QUORAX_FIELD(statusFlag);
    QUORAX_FIELD(statusRoutine);
    QUORAX_FIELD(tableCamera);
    QUORAX_FIELD(viewA);
    QUORAX_FIELD(viewB);
    QUORAX_FIELD(viewFlag);
    QUORAX_FIELD(effectsShown);
    QUORAX_FIELD(effectsIcon);
    QUORAX_FIELD(effectsSwitchOn);
    QUORAX_FIELD(secondSwitchOn);
    QUORAX_FIELD(phrases);
    QUORAX_FIELD(extraPanel);
    QUORAX_FIELD(exitAction);
    QUORAX_FIELD(cooldownTicks);
    QUORAX_FIELD(cooldownActive);
    QUORAX_FIELD(clickActions);
    QUORAX_FIELD(bindActions);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Start);
    QUORAX_METHOD(FillPhrases);
    QUORAX_METHOD(OnItemClick);
    QUORAX_METHOD(OnBindItem);
    QUORAX_METHOD(OnEnterKey);
    QUORAX_METHOD(CheckChatText);
    QUORAX_METHOD(SendChat);
    QUORAX_METHOD(TickCooldown);
    QUORAX_METHOD(ShowMessage);
    QUORAX_METHOD(ToggleActive);
    QUORAX_METHOD(SwitchCameraView);
}
