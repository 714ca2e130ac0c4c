#include "Game/Common/SettingsMenu.h"
#include "Game/Common/GameText.h"

#include "Game/Common/GameSound.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/UiItem.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;

    bool SettingsMenu::OnClick(Ref<UiItem> item, StringRef, Ref<System::Action<>> leave)
    {
        if (!String::op_Equality(item->actionName, Text(kLeaveKey)))
            return false;
        if (leave.Get() != nullptr)
            leave->Invoke();
        return true;
    }

    bool SettingsMenu::UpdateItem(Ref<UiItem> item)
    {
        bool on;
        if (String::op_Equality(item->noteText, Text(kValueSwitchText)))
        {
            int32_t value = 0;
            on = item->parameters.Get() != nullptr && item->parameters->get_Length() > 0 &&
                 System::TryParse<int32_t>(item->parameters->at(0), value) && value == currentValue;
        }
        else if (String::op_Equality(item->noteText, Text(kEffectsSwitchText)))
            on = !GameSound::get_Instance()->get_EffectsMuted();
        else
            return false;
        GameUtil::SetItemVisual(item, Text(on ? kOnSprite : kOffSprite), nullptr, false, nullptr);
        return true;
    }
}

QUORAX_REGISTER(game::SettingsMenu, game::kGameImage)
{
    QUORAX_FIELD(currentValue);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(OnClick);
    QUORAX_METHOD(UpdateItem);
}
