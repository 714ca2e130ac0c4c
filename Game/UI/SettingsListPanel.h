#pragma once
// [SECTION] SettingsListPanel: the local on/off settings as two lists: the two categories,
// and the settings of the chosen one. A setting's text starts with "T" (on) or "F" (off); a
// click on a setting flips that letter, keeps the rest of the text and saves the settings
// file at once; any other first letter (or an empty text) is an error line and stays.
//   - Start: both lists get value 1 and are reset, the setting list's items are bound by
//     BindSettingItem, the category list is filled with 0 and 1.
//   - BindSettingItem: an item holding a setting item shows its toggle on exactly when the
//     setting's text starts with "T"; an item holding another value is the cast error.
//   - OnClick (the panel base's click hook): the category item's boxed int becomes category
//     (then RefreshSettings); the setting item flips. Both count as handled, with or without
//     a value; the click gate of the panel base closed: not handled.
// Main thread only.

#include "Game/Common/PanelBase.h"

namespace game
{
    class ListView;
    class UiItem;
    class SettingItem;

    class SettingsListPanel final : public PanelBase
    {
        QUORAX_CLASS(SettingsListPanel, "", "SettingsListPanel", PanelBase)

    public:
        using StringRef = Ref<System::String>;
        static constexpr const char* kCategoryItem = "itemCategory";
        static constexpr const char* kSettingItem = "itemSetting";
        static constexpr const char* kSettingClicked = "Setting switched";
        static constexpr const char* kNotASwitch = "A setting that is no switch: ";
        static constexpr char16_t kOn = u'T';
        static constexpr char16_t kOff = u'F';
        static constexpr int32_t kCategoryCount = 2;

        SettingsListPanel() : category(0) {}
        void Start();  // the panel view's, then the lists
        void RefreshSettings();
        static void BindSettingItem(Ref<UiItem> item);
        bool OnClick(Ref<UiItem> item);
        bool ClickItem(Ref<UiItem> item, Ref<System::Object>) override { return OnClick(item); }
        // The text with its first letter switched; null for a text that is no switch.
        static StringRef Flipped(StringRef text);

        Ref<MorvaEngine::Component> ownerView;
        Ref<ListView> categoryList;
        Ref<ListView> settingList;
        int32_t category;
    };
}
