#pragma once
// [SECTION] DefaultControls: factories of the standard controls, each a small unparented
// hierarchy of game objects with rect transforms, images, texts and the control component,
// wired together and laid out with fixed sizes, anchors and colours from the sprites given.
// Nothing is loaded but the built-in default font the texts assign themselves; a missing
// sprite leaves its image without one. Children take the layer of the object they are put
// under at that moment (SetParentAndAlign keeps their local placement).
//   Ref<GameObject> button = DefaultControls::CreateButton(resources);
//   button->get_transform()->SetParent(panel, false);
// The names of the created objects and the fixed texts are the k... constants below. Main
// thread only.

#include "Managed/Api/Math/Color.h"
#include "Managed/Api/Math/Vector.h"
#include "Managed/UI/UICommon.h"

namespace MorvaEngine
{
    class GameObject;
    class Sprite;
}

namespace MorvaEngine::UI
{
    class Text;

    class DefaultControls final : public System::Object
    {
        QUORAX_CLASS(DefaultControls, "MorvaEngine.UI", "DefaultControls", System::Object)
        QUORAX_CCTOR(DefaultControls)

    public:
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract | kQuoraxClassSealed)

        // The sprites the controls are made with.
        struct Resources
        {
            QUORAX_STRUCT(Resources, "MorvaEngine.UI", "Resources")
            Ref<Sprite> standard;
            Ref<Sprite> background;
            Ref<Sprite> inputField;
            Ref<Sprite> knob;
            Ref<Sprite> checkmark;
            Ref<Sprite> dropdown;
            Ref<Sprite> mask;
        };

        // Roots.
        static constexpr const char* kPanelName = "Panel";
        static constexpr const char* kButtonName = "Button";
        static constexpr const char* kTextName = "Text";  // also the button's and the input field's text child
        static constexpr const char* kImageName = "Image";
        static constexpr const char* kRawImageName = "RawImage";
        static constexpr const char* kSliderName = "Slider";
        static constexpr const char* kScrollbarName = "Scrollbar";
        static constexpr const char* kToggleName = "Toggle";
        static constexpr const char* kInputFieldName = "InputField";
        static constexpr const char* kDropdownName = "Dropdown";
        static constexpr const char* kScrollViewName = "Scroll View";
        // Children.
        static constexpr const char* kBackgroundName = "Background";  // slider and toggle
        static constexpr const char* kFillAreaName = "Fill Area";
        static constexpr const char* kFillName = "Fill";
        static constexpr const char* kHandleSlideAreaName = "Handle Slide Area";
        static constexpr const char* kHandleName = "Handle";  // slider and scrollbar
        static constexpr const char* kSlidingAreaName = "Sliding Area";
        static constexpr const char* kCheckmarkName = "Checkmark";
        static constexpr const char* kLabelName = "Label";  // toggle and drop-down
        static constexpr const char* kPlaceholderName = "Placeholder";
        static constexpr const char* kArrowName = "Arrow";
        static constexpr const char* kTemplateName = "Template";
        static constexpr const char* kViewportName = "Viewport";
        static constexpr const char* kContentName = "Content";
        static constexpr const char* kItemName = "Item";
        static constexpr const char* kItemBackgroundName = "Item Background";
        static constexpr const char* kItemCheckmarkName = "Item Checkmark";
        static constexpr const char* kItemLabelName = "Item Label";
        static constexpr const char* kHorizontalScrollbarName = "Scrollbar Horizontal";
        static constexpr const char* kVerticalScrollbarName = "Scrollbar Vertical";
        // Texts.
        static constexpr const char* kDefaultText = "New Text";
        static constexpr const char* kPrompt = "Enter text...";
        static constexpr const char* kOptionTexts[3] = {"Option A", "Option B", "Option C"};

        static Ref<GameObject> CreatePanel(Resources resources);
        static Ref<GameObject> CreateButton(Resources resources);
        static Ref<GameObject> CreateText(Resources resources);
        static Ref<GameObject> CreateImage(Resources resources);
        static Ref<GameObject> CreateRawImage(Resources resources);
        static Ref<GameObject> CreateSlider(Resources resources);
        static Ref<GameObject> CreateScrollbar(Resources resources);
        static Ref<GameObject> CreateToggle(Resources resources);
        static Ref<GameObject> CreateInputField(Resources resources);
        static Ref<GameObject> CreateDropdown(Resources resources);
        static Ref<GameObject> CreateScrollView(Resources resources);

    private:
        static Ref<GameObject> CreateUIElementRoot(Ref<System::String> name, Vector2 size);
        static Ref<GameObject> CreateUIObject(Ref<System::String> name, Ref<GameObject> parent);
        static void SetParentAndAlign(Ref<GameObject> child, Ref<GameObject> parent);
        static void SetLayerRecursively(Ref<GameObject> go, int32_t layer);
        static void SetDefaultTextValues(Ref<Text> lbl);

        static inline Vector2 s_ThickElementSize;
        static inline Vector2 s_ThinElementSize;
        static inline Vector2 s_ImageElementSize;
        static inline Color s_DefaultSelectableColor;
        static inline Color s_PanelColor;
        static inline Color s_TextColor;
    };
}
