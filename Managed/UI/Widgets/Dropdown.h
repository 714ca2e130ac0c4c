#pragma once
// [SECTION] MorvaEngine.UI.Dropdown: a selectable that shows the caption (text and/or image) of
// the chosen option and, when clicked or submitted, opens a list built from its template: an
// inactive child hierarchy with a content object holding one item (a toggle, with an optional
// text and image inside it). The template is checked and prepared once (its item gets a
// DropdownItem; the template a sorting-override canvas at order 30000, a graphic raycaster and a
// canvas group). Showing copies the template ("Dropdown List"), adds one copy of the item per
// option under the content ("Item <i>: <text>"), fades the list in over 0.15 s of real time and
// puts a transparent full-canvas "Blocker" button just below it, whose click closes the list.
// Choosing an entry sets the value (fired only when it changed, while playing) and closes the
// list; the list is destroyed 0.15 s of real time after Hide (an inactive control keeps it).
//   dropdown->ClearOptions();  dropdown->AddOptions(names);
//   dropdown->get_onValueChanged()->AddListener(MorvaAction<int32_t>::Bind<&Panel::OnChosen>(panel));
// Main thread only.

#include "Managed/Api/Events/MorvaEvent.h"
#include "Managed/UI/Widgets/Selectable.h"

namespace System::Collections
{
    class IEnumerator;
}

namespace MorvaEngine
{
    class Canvas;
    class Sprite;
}

namespace MorvaEngine::UI
{
    struct FloatTween;
    class Image;
    class Text;
    class Toggle;
    template<class T> class TweenRunner;

    class Dropdown : public Selectable
    {
        QUORAX_CLASS(Dropdown, "MorvaEngine.UI", "Dropdown", Selectable, EventSystems::IPointerClickHandler, EventSystems::ISubmitHandler,
                     EventSystems::ICancelHandler)
        QUORAX_CCTOR(Dropdown)

    public:
        // One entry of the list: a text (may be null) and an image (may be none).
        class OptionData final : public System::Object
        {
            QUORAX_CLASS(OptionData, "MorvaEngine.UI", "OptionData", System::Object)

        public:
            OptionData() {}
            explicit OptionData(Ref<System::String> text) { m_Text = text; }
            explicit OptionData(Ref<Sprite> image) { m_Image = image; }
            OptionData(Ref<System::String> text, Ref<Sprite> image)
            {
                m_Text = text;
                m_Image = image;
            }
            Ref<System::String> get_text() { return m_Text; }
            void set_text(Ref<System::String> value) { m_Text = value; }
            Ref<Sprite> get_image() { return m_Image; }
            void set_image(Ref<Sprite> value) { m_Image = value; }

        private:
            Ref<System::String> m_Text;
            Ref<Sprite> m_Image;
        };
        using OptionList = System::Collections::Generic::List<Ref<OptionData>>;

        class OptionDataList final : public System::Object
        {
            QUORAX_CLASS(OptionDataList, "MorvaEngine.UI", "OptionDataList", System::Object)

        public:
            OptionDataList();
            Ref<OptionList> get_options() { return m_Options; }
            void set_options(Ref<OptionList> value) { m_Options = value; }

        private:
            Ref<OptionList> m_Options;
        };

        class DropdownEvent final : public Events::MorvaEvent<int32_t>
        {
            QUORAX_CLASS(DropdownEvent, "MorvaEngine.UI", "DropdownEvent", Events::MorvaEvent<int32_t>)

        public:
            DropdownEvent() { RefreshEventTypeName(); }
        };

        // The component on each list entry (and on the template's item).
        class DropdownItem final : public ManagedBehaviour
        {
            QUORAX_CLASS(DropdownItem, "MorvaEngine.UI", "DropdownItem", ManagedBehaviour, EventSystems::IPointerEnterHandler, EventSystems::ICancelHandler)

        public:
            Ref<Text> get_text() { return m_Text; }
            void set_text(Ref<Text> value) { m_Text = value; }
            Ref<Image> get_image() { return m_Image; }
            void set_image(Ref<Image> value) { m_Image = value; }
            Ref<RectTransform> get_rectTransform() { return m_RectTransform; }
            void set_rectTransform(Ref<RectTransform> value) { m_RectTransform = value; }
            Ref<Toggle> get_toggle() { return m_Toggle; }
            void set_toggle(Ref<Toggle> value) { m_Toggle = value; }

            // Hovering moves the keyboard selection to the entry.
            virtual void OnPointerEnter(Ref<EventSystems::PointerEventData> eventData);
            virtual void OnCancel(Ref<EventSystems::BaseEventData> eventData);

        private:
            Ref<Text> m_Text;
            Ref<Image> m_Image;
            Ref<RectTransform> m_RectTransform;
            Ref<Toggle> m_Toggle;
        };
        using ItemList = System::Collections::Generic::List<Ref<DropdownItem>>;
        using StringList = System::Collections::Generic::List<Ref<System::String>>;
        using SpriteList = System::Collections::Generic::List<Ref<Sprite>>;

        // The names the list's objects get.
        static constexpr const char* kListName = "Dropdown List";
        static constexpr const char* kBlockerName = "Blocker";
        static constexpr const char* kItemPrefix = "Item ";
        static constexpr const char* kItemSeparator = ": ";
        // Sorting order of the prepared template's canvas; the blocker lies one below.
        static constexpr int32_t kListSortingOrder = 30000;
        static constexpr float kFadeDuration = 0.15f;

        Dropdown();

        Ref<RectTransform> get_template() { return m_Template; }
        void set_template(Ref<RectTransform> value);
        Ref<Text> get_captionText() { return m_CaptionText; }
        void set_captionText(Ref<Text> value);
        Ref<Image> get_captionImage() { return m_CaptionImage; }
        void set_captionImage(Ref<Image> value);
        Ref<Text> get_itemText() { return m_ItemText; }
        void set_itemText(Ref<Text> value);
        Ref<Image> get_itemImage() { return m_ItemImage; }
        void set_itemImage(Ref<Image> value);
        Ref<OptionList> get_options() { return m_Options->get_options(); }
        void set_options(Ref<OptionList> value);
        Ref<DropdownEvent> get_onValueChanged() { return m_OnValueChanged; }
        void set_onValueChanged(Ref<DropdownEvent> value) { m_OnValueChanged = value; }
        int32_t get_value() { return m_Value; }
        // While playing: nothing for the current value or an empty list; otherwise clamped into
        // the options, shown and fired.
        void set_value(int32_t value);

        void AddOptions(Ref<OptionList> options);
        void AddOptions(Ref<StringList> options);
        void AddOptions(Ref<SpriteList> options);
        // Keeps the value.
        void ClearOptions();
        // The caption shows the option at the value (clamped), or nothing without options.
        void RefreshShownValue();

        virtual void OnPointerClick(Ref<EventSystems::PointerEventData> eventData);
        virtual void OnSubmit(Ref<EventSystems::BaseEventData> eventData);
        virtual void OnCancel(Ref<EventSystems::BaseEventData> eventData);
        void Show();
        void Hide();

    protected:
        void Awake() override;

        // The hooks subclasses replace: what the list, its entries and the blocker are made of.
        virtual Ref<GameObject> CreateBlocker(Ref<Canvas> rootCanvas);
        virtual void DestroyBlocker(Ref<GameObject> blocker);
        virtual Ref<GameObject> CreateDropdownList(Ref<GameObject> templateObject);
        virtual void DestroyDropdownList(Ref<GameObject> dropdownList);
        virtual Ref<DropdownItem> CreateItem(Ref<DropdownItem> itemTemplate);
        virtual void DestroyItem(Ref<DropdownItem> item) { (void)item; }

        // The T on go when there is one that exists, else a new one added.
        template<class T>
        static Ref<T> GetOrAddComponent(Ref<GameObject> go)
        {
            Ref<T> component = go->GetComponent<T>();
            if (!Object::op_Implicit(component))
                component = go->AddComponent<T>();
            return component;
        }

    private:
        void SetupTemplate();
        Ref<DropdownItem> AddItem(Ref<OptionData> data, Ref<DropdownItem> itemTemplate, Ref<ItemList> items);
        void OnSelectItem(Ref<Toggle> toggle);
        void AlphaFadeList(float duration, float alpha);
        void AlphaFadeList(float duration, float start, float end);
        void SetAlpha(float alpha);
        Ref<System::Collections::IEnumerator> DelayedDestroyDropdownList(float delay);

        Ref<RectTransform> m_Template;
        Ref<Text> m_CaptionText;
        Ref<Image> m_CaptionImage;
        Ref<Text> m_ItemText;
        Ref<Image> m_ItemImage;
        int32_t m_Value;
        Ref<OptionDataList> m_Options;
        Ref<DropdownEvent> m_OnValueChanged;
        Ref<GameObject> m_Dropdown;
        Ref<GameObject> m_Blocker;
        Ref<ItemList> m_Items;
        Ref<TweenRunner<FloatTween>> m_AlphaTweenRunner;
        bool validTemplate;
        static inline Ref<OptionData> s_NoOptionData;
    };
}
