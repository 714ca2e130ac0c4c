/*
 * Runs the actions behind the in-game menu's items and keeps the chosen menu option. A click goes
 * through OnClick, which turns the item's action name into a number by way of a lazily built table
 * and switches on it. Choosing an option sets the process-wide value, then writes the item's text
 * to the local settings table and saves that table; LoadOption later brings the value back from
 * there. UpdateItemVisual works separately from clicks and draws an item from the option or mute
 * state at the moment of the call.
 */
#include "Game/Common/SettingsMenu.h"

#include "Game/Common/ConfigTable.h"
#include "Game/Common/GameDefaults.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/GameSound.h"
#include "Game/Common/GameText.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;

    // Until this has run, s_Option is 0 from static storage rather than kFirstOption, which is why
    // the methods that read or write it call TypeInit first.
    void SettingsMenu::StaticConstructor() { s_Option = kFirstOption; }

    // Type initialization comes first, so that it cannot run later and overwrite a value a test
    // has set. The dropped action table is rebuilt by the next OnClick; leaveScene stays as it
    // was.
    void SettingsMenu::ResetForTests()
    {
        TypeInit<SettingsMenu>();
        s_Option = kFirstOption;
        s_Actions = nullptr;
    }

    void SettingsMenu::SetLabelText(StringRef text) { label->set_text(text); }

    // A false result means the item has no action name or one that is not in kActions, so the
    // caller can try other handlers. True means the name was recognized, not that the action had
    // an effect: a leave with nothing registered still answers true.
    bool SettingsMenu::OnClick(Ref<System::Object> clicked, Ref<System::Action<>> callback)
    {
        TypeInit<SettingsMenu>();
        Ref<UiItem> item = Cast<UiItem>(clicked);
        if (item->actionName.Get() == nullptr)
            return false;
        if (s_Actions.Get() == nullptr)
        {
            s_Actions = New<ActionTable>();
            // The index in kActions becomes the case number, so "menu_leave" maps to 2, which is
            // kLeave. The header's assertion checks the number of names, not their order; swapping
            // two of them would swap their actions.
            for (int32_t i = 0; i < (int32_t)std::size(kActions); ++i)
                s_Actions->Add(Text(kActions[i]), i);
        }
        int32_t action = 0;
        if (!s_Actions->TryGetValue(item->actionName, action))
            return false;
        switch (action)
        {
            case kScreenshot:
                GameUtil::SaveScreenshot();
                break;
            case kSoundSwitch:
            {
                Ref<GameSound> sound = GameSound::get_Instance();
                sound->SetAllMuted(!sound->get_AllMuted());
                break;
            }
            case kLeave:
                Leave(callback);
                break;
            case kReserved:
                GameUtil::MenuHook();
                break;
            case kShowHide:
                panel->SetActive(!panel->get_activeSelf());
                break;
            case kHelpPrompt:
                GameUtil::ShowPromptWithIndicator();
                break;
            case kOption:
                ChooseOption(item);
                break;
        }
        return true;
    }

    void SettingsMenu::Leave(Ref<System::Action<>> callback)
    {
        // Begun on every path, before the callback or leaveScene can start to change the scene.
        GameRoot::get_Instance()->BeginDelayedAction();
        if (callback.Get() != nullptr)
            return callback->Invoke();
        if (leaveScene == nullptr)
            return LevelLog::Error(QUORAX_STR("Nothing registered leaves the scene."));
        leaveScene();
    }

    void SettingsMenu::ChooseOption(Ref<UiItem> item)
    {
        StringRef text = item->parameters->at(0);
        int32_t parsed = 0;
        if (System::TryParse<int32_t>(text, parsed))
            SetOption(parsed);
        // Stores the item's text rather than the parsed number, so LoadOption has to parse it
        // again. With "2" the option becomes 2 and "2" is saved. With "abc" the current option
        // stays, "abc" is saved, and the next LoadOption finds no number and keeps the option it
        // has.
        GameDefaults::GetLocalTable()->SetValue(Text(kOptionKey), text);
        SaveSettings();
    }

    bool SettingsMenu::UpdateItemVisual(Ref<UiItem> item)
    {
        TypeInit<SettingsMenu>();
        StringRef kind = item->noteText;
        if (kind.Get() == nullptr)
            return false;
        if (String::op_Equality(kind, Text(kOptionKind)))
        {
            // An option item without arguments is reported as not drawn, which keeps the parse
            // below from indexing an empty array.
            if (item->parameters.Get() == nullptr || item->parameters->get_Length() == 0)
                return false;
            // With s_Option at 2, the item whose argument is "2" gets the selected sprite and the
            // item with "1" the other one. After the option changes, the old and the new item both
            // need another call to show it.
            const int32_t value = System::Parse<int32_t>(item->parameters->at(0));
            GameUtil::SetItemVisual(item, Text(value == s_Option ? kSelectedSprite : kUnselectedSprite), nullptr, false, nullptr);
            return true;
        }
        if (String::op_Equality(kind, Text(kActions[kSoundSwitch])))
        {
            const bool muted = GameSound::get_Instance()->get_AllMuted();
            GameUtil::SetItemVisual(item, Text(kSoundSprite), nullptr, false, Text(muted ? kMutedVariant : kUnmutedVariant));
            return true;
        }
        return false;
    }

    int32_t SettingsMenu::get_Option()
    {
        TypeInit<SettingsMenu>();
        return s_Option;
    }

    // Accepts any integer without a range check. The value is stored before OptionHook runs, so
    // code called from the hook already reads the new one through get_Option.
    void SettingsMenu::SetOption(int32_t value)
    {
        TypeInit<SettingsMenu>();
        s_Option = value;
        LevelLog::Info(String::Concat(QUORAX_STR("Menu option: "), System::ToString(value)));
        GameUtil::OptionHook(s_Option);
    }

    void SettingsMenu::LoadOption()
    {
        int32_t parsed = 0;
        if (System::TryParse<int32_t>(GameDefaults::GetLocalTable()->GetValue(Text(kOptionKey)), parsed))
        {
            SetOption(parsed);
            LevelLog::Info(String::Concat(QUORAX_STR("Menu option loaded: "), System::ToString(parsed)));
        }
        else
        {
            // Sets the option to its own value on purpose: OptionHook then runs after a load
            // whether or not a number was saved.
            SetOption(get_Option());
            LevelLog::Info(QUORAX_STR("Menu option: no saved number, the option stays."));
        }
        LevelLog::Info(String::Concat(QUORAX_STR("Menu option now: "), System::ToString(get_Option())));
    }

    void SettingsMenu::SaveSettings() { GameDefaults::GetLocalTable()->Save(GameDefaults::get_LocalTablePath()); }
}

// Leave and ChooseOption, the private steps of OnClick, are not listed here, nor are leaveScene
// and ResetForTests.
QUORAX_REGISTER(game::SettingsMenu, game::kGameImage)
{
    QUORAX_FIELD(label);
    QUORAX_FIELD(panel);
    QUORAX_FIELD(s_Option, QUORAX_PRIVATE);
    QUORAX_FIELD(s_Actions, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(SetLabelText);
    QUORAX_METHOD(OnClick);
    QUORAX_METHOD(UpdateItemVisual);
    QUORAX_METHOD(get_Option);
    QUORAX_METHOD(SetOption);
    QUORAX_METHOD(LoadOption);
    QUORAX_METHOD(ReloadOption);
    QUORAX_METHOD(SaveSettings);
}
