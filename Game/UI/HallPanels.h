#pragma once
// [SECTION] The hall pages' child panels:
//   - ChildPanel: the base; its four hooks (item display, click, two two-value hooks) answer
//     true when the panel handled the call, false here, but for the click of its own close
//     item (closeItem), which closes it. The owning screen's click (ClickItem) reaches the
//     click hook with the data's text. Without a registry record the panel is its owner's
//     for the owner's life: closing hides it, so its owner shows it again; with one the
//     registry closes it.
//   - RewardPanel: slot objects and value holders; ArrangeSlots shows the first n slots for n
//     entries (one at x 0, two at -80 and 80, three at -120, 0 and 120, all at y 15) and
//     hides the rest.
//   - TextPanel: the call's arguments and a state whose text is one of two fixed texts.
//   - RewardEntryDisplay.Apply: an integer-pair reward entry (id, count) on an item whose key
//     (or display key) is the icon key (sprite "reward_<id>") or the count key (text
//     "x<count>"); true when it handled the item.
// Main thread only.

#include "Game/Common/PanelBase.h"

namespace System::Collections::Generic
{
    template<class T> class List;
}

namespace game
{
    class ParamNode;

    class ChildPanel : public PanelBase
    {
        QUORAX_CLASS(ChildPanel, "", "ChildPanel", PanelBase)

    public:
        ChildPanel() {}
        virtual bool OnItemDisplay(Ref<UiItem> item);
        virtual bool OnItemClick(Ref<UiItem> item, Ref<System::String> argument);
        virtual bool OnHookA(Ref<System::Object> a, Ref<System::Object> b);
        virtual bool OnHookB(Ref<System::Object> a, Ref<System::Object> b);
        bool ClickItem(Ref<UiItem> item, Ref<System::Object> data) override;
        void Close() override;

        Ref<UiItem> closeItem;
    };

    class RewardPanel : public ChildPanel
    {
        QUORAX_CLASS(RewardPanel, "", "RewardPanel", ChildPanel)

    public:
        static constexpr float kSlotY = 15.0f;
        RewardPanel() {}
        void ArrangeSlots(Ref<System::Collections::Generic::List<int32_t>> entries);

        Ref<Array<Ref<MorvaEngine::GameObject>>> slots;
        Ref<Array<Ref<ParamNode>>> holders;
    };

    class TextPanel : public ChildPanel
    {
        QUORAX_CLASS(TextPanel, "", "TextPanel", ChildPanel)

    public:
        static constexpr const char* kStateTexts[2] = { "", " (done)" };
        TextPanel() {}
        Ref<System::String> get_StateText();

        Ref<Array<Ref<System::Object>>> arguments;
        bool state;
    };

    class RewardEntryDisplay final : public System::Object
    {
        QUORAX_CLASS(RewardEntryDisplay, "", "RewardEntryDisplay", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static constexpr const char* kIconKey = "rewardIcon";
        static constexpr const char* kCountKey = "rewardCount";
        static constexpr const char* kIconPrefix = "reward_";
        static constexpr const char* kCountPrefix = "x";
        static bool Apply(Ref<UiItem> item, Ref<System::Object> value, Ref<System::String> key);
    };
}
