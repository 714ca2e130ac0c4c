#include "Game/UI/SettingsListPanel.h"

#include "Game/Common/GameText.h"
#include "Game/Common/ListView.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/LocalSettings.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/StringBuilder.h"

namespace game
{
    using System::String;

    void SettingsListPanel::Start()
    {
        PanelView::Start();
        settingList->itemBinder = ItemBinder::Bind<&SettingsListPanel::BindSettingItem>();
        categoryList->SetValueAndReset(1);
        settingList->SetValueAndReset(1);
        Ref<Array<int32_t>> categories = Array<int32_t>::New(kCategoryCount);
        for (int32_t i = 0; i < kCategoryCount; ++i)
            categories->at(i) = i;
        ListViewUtil::Fill(categoryList, categories, nullptr, 0);
    }

    void SettingsListPanel::RefreshSettings()
    {
        Ref<LocalSettings::ItemArray> items = LocalSettings::ItemsOfCategory(category);
        Ref<Array<Ref<System::Object>>> data = Array<Ref<System::Object>>::New(items->get_Length());
        for (int32_t i = 0; i < items->get_Length(); ++i)
            data->at(i) = items->at(i);
        ListViewUtil::Fill(settingList, data, nullptr, 0);
    }

    void SettingsListPanel::BindSettingItem(Ref<UiItem> item)
    {
        Ref<System::Object> value = item->GetData();
        if (value.Get() == nullptr)
            return;
        Ref<SettingItem> setting = Cast<SettingItem>(value);
        Ref<MorvaEngine::UI::Toggle> toggle = item->GetComponent<MorvaEngine::UI::Toggle>();
        if (!MorvaEngine::Object::op_Implicit(toggle))
            return;
        StringRef text = LocalSettings::GetValue(setting);
        toggle->set_isOn(text.Get() != nullptr && text->get_Length() > 0 && text->get_Chars(0) == kOn);
    }

    SettingsListPanel::StringRef SettingsListPanel::Flipped(StringRef text)
    {
        if (text.Get() == nullptr || text->get_Length() == 0)
            return StringRef();
        const char16_t first = text->get_Chars(0);
        if (first != kOn && first != kOff)
            return StringRef();
        Ref<System::Text::StringBuilder> builder = New<System::Text::StringBuilder>(text);
        builder->set_Chars(0, first == kOn ? kOff : kOn);
        return builder->ToString();
    }

    bool SettingsListPanel::OnClick(Ref<UiItem> item)
    {
        if (IsInputLockedB())
            return false;
        StringRef name = item->get_NameParts()->at(0);
        if (String::op_Equality(name, Text(kCategoryItem)))
        {
            Ref<System::Object> value = item->GetData();
            if (value.Get() != nullptr)
            {
                category = Unbox<int32_t>(value);
                RefreshSettings();
            }
            return true;
        }
        if (!String::op_Equality(name, Text(kSettingItem)))
            return false;
        MorvaEngine::Debug::Log(Text(kSettingClicked));
        Ref<SettingItem> setting = As<SettingItem>(item->GetData());
        if (setting.Get() == nullptr)
            return true;
        StringRef text = LocalSettings::GetValue(setting);
        StringRef flipped = Flipped(text);
        if (flipped.Get() == nullptr)
        {
            MorvaEngine::Debug::LogError(String::Concat(Text(kNotASwitch), System::ToString(setting->id)));
            flipped = text;
        }
        LocalSettings::SetValue(setting, flipped);
        LocalSettings::Save();
        return true;
    }
}

QUORAX_REGISTER(game::SettingsListPanel, game::kGameImage)
{
    QUORAX_FIELD(ownerView);
    QUORAX_FIELD(categoryList);
    QUORAX_FIELD(settingList);
    QUORAX_FIELD(category);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Start, QUORAX_PRIVATE);
    QUORAX_METHOD(RefreshSettings);
    QUORAX_METHOD(BindSettingItem);
    QUORAX_METHOD(OnClick);
    QUORAX_METHOD(Flipped);
}
