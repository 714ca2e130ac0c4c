/*
 * Builds ready-made UI controls as trees of game objects: each Create method makes a root and its
 * children, adds and links the components, sets the rects and returns the root without a parent,
 * for the caller to place. The sprites come in through Resources, while the sizes and colours are
 * static fields filled by StaticConstructor, so the Create methods run TypeInit before reading
 * them. Children go through CreateUIObject, which attaches them and passes on the parent's layer.
 * CreateDropdown and CreateScrollView take finished scrollbars from CreateScrollbar and then turn
 * or re-anchor them. The registrations at the end list the types' members for the managed runtime.
 */
#include "Managed/UI/Utility/DefaultControls.h"

#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Text/TextTypes.h"
#include "Managed/UI/Core/Mask.h"
#include "Managed/UI/Widgets/Button.h"
#include "Managed/UI/Widgets/Dropdown.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/RawImage.h"
#include "Managed/UI/Widgets/ScrollRect.h"
#include "Managed/UI/Widgets/Scrollbar.h"
#include "Managed/UI/Widgets/Slider.h"
#include "Managed/UI/Widgets/Text.h"
#include "Managed/UI/Widgets/Toggle.h"

namespace MorvaEngine::UI
{
    namespace
    {
        Ref<System::String> Str(const char* text) { return Ref<System::String>(QuoraxStringNew(text)); }

        // Relies on the object having a RectTransform as its transform, which holds for those made
        // by NewRectObject.
        Ref<RectTransform> RectOf(Ref<GameObject> go) { return Cast<RectTransform>(go->get_transform()); }

        // Made with its rect transform in place of the plain one.
        Ref<GameObject> NewRectObject(Ref<System::String> name)
        {
            // The component type is handed to the constructor, so the object has its RectTransform
            // from the start and RectOf can cast its transform at once.
            Ref<ArrayOf<System::Type>> components = ArrayOf<System::Type>::New(1);
            components->at(0) = TypeOf<RectTransform>();
            return New<GameObject>(name, components);
        }

        // Anchors (min)-(max) with a size delta; the rest of the rect as it is.
        void Stretch(Ref<RectTransform> rect, Vector2 anchorMin, Vector2 anchorMax, Vector2 sizeDelta)
        {
            // The size delta is added to the size the anchors span: with anchors (0,0)-(1,1) in a
            // 160 x 20 parent, a delta of (-20, 0) gives 140 x 20. A delta of zero matches the
            // anchored area exactly.
            rect->set_anchorMin(anchorMin);
            rect->set_anchorMax(anchorMax);
            rect->set_sizeDelta(sizeDelta);
        }

        // An image of the sprite with the type; null sprites stay null.
        Ref<Image> AddImage(Ref<GameObject> go, Ref<Sprite> sprite, Image::Type type)
        {
            // The colour is not touched here; callers that want a certain tint set it on the
            // returned image.
            Ref<Image> image = go->AddComponent<Image>();
            image->set_sprite(sprite);
            image->set_type(type);
            return image;
        }
    }

    void DefaultControls::StaticConstructor()
    {
        // Sizes are in the units of the root's size delta. They apply as they stand while the
        // root's anchors are together at one point; a control that stretches its root, as the
        // panel does, replaces them.
        s_ThickElementSize = Vector2(160.0f, 30.0f);
        s_ThinElementSize = Vector2(160.0f, 20.0f);
        s_ImageElementSize = Vector2(100.0f, 100.0f);
        s_DefaultSelectableColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
        // White at about 39 percent opacity, so what lies behind a panel or scroll view shows
        // through its background.
        s_PanelColor = Color(1.0f, 1.0f, 1.0f, 0.392f);
        // Dark grey: 50 / 255 is about 0.196 in each channel, fully opaque.
        s_TextColor = Color(50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f);
    }

    Ref<GameObject> DefaultControls::CreateUIElementRoot(Ref<System::String> name, Vector2 size)
    {
        // No parent is set, so the new root keeps its default layer until the caller attaches it.
        Ref<GameObject> child = NewRectObject(name);
        RectOf(child)->set_sizeDelta(size);
        return child;
    }

    Ref<GameObject> DefaultControls::CreateUIObject(Ref<System::String> name, Ref<GameObject> parent)
    {
        // Children are appended in the order of these calls, so the order in which a Create method
        // makes its objects is also their sibling order.
        Ref<GameObject> go = NewRectObject(name);
        SetParentAndAlign(go, parent);
        return go;
    }

    void DefaultControls::SetParentAndAlign(Ref<GameObject> child, Ref<GameObject> parent)
    {
        // Without a parent the child stays where it is and keeps its own layer.
        if (parent.Get() == nullptr)
            return;
        // False keeps the child's local position, rotation and scale instead of its place in the
        // world, so the rect values set by the Create methods mean the same under any parent.
        child->get_transform()->SetParent(parent->get_transform(), false);
        // The layer goes to the whole subtree and not just to the child, which matters when a
        // finished scrollbar, with its sliding area and handle already inside, is attached.
        SetLayerRecursively(child, parent->get_layer());
    }

    void DefaultControls::SetLayerRecursively(Ref<GameObject> go, int32_t layer)
    {
        // Sets the object first, then walks down through its children; the recursion ends at
        // objects without any.
        go->set_layer(layer);
        Ref<Transform> t = go->get_transform();
        for (int32_t i = 0; i < t->get_childCount(); ++i)
            SetLayerRecursively(t->GetChild(i)->get_gameObject(), layer);
    }

    void DefaultControls::SetDefaultTextValues(Ref<Text> lbl)
    {
        // The method reads s_TextColor itself, so it makes sure of the static values too. For the
        // Create methods, which have done so already, the repeated call changes nothing.
        TypeInit<DefaultControls>();
        lbl->set_color(s_TextColor);
        lbl->AssignDefaultFont();
    }

    Ref<GameObject> DefaultControls::CreatePanel(Resources resources)
    {
        TypeInit<DefaultControls>();
        Ref<GameObject> panelRoot = CreateUIElementRoot(Str(kPanelName), s_ThickElementSize);
        Ref<RectTransform> rect = RectOf(panelRoot);
        // Anchors on the parent's corners with no offset and no size delta make the panel fill its
        // parent: under one of 800 x 600 it is 800 x 600. The thick element size given to the root
        // is overwritten by the zero delta.
        rect->set_anchorMin(Vector2::get_zero());
        rect->set_anchorMax(Vector2::get_one());
        rect->set_anchoredPosition(Vector2::get_zero());
        rect->set_sizeDelta(Vector2::get_zero());
        Ref<Image> image = AddImage(panelRoot, resources.background, Image::Type::Sliced);
        image->set_color(s_PanelColor);
        return panelRoot;
    }

    Ref<GameObject> DefaultControls::CreateButton(Resources resources)
    {
        TypeInit<DefaultControls>();
        Ref<GameObject> buttonRoot = CreateUIElementRoot(Str(kButtonName), s_ThickElementSize);
        Ref<GameObject> childText = CreateUIObject(Str(kTextName), buttonRoot);

        Ref<Image> image = AddImage(buttonRoot, resources.standard, Image::Type::Sliced);
        image->set_color(s_DefaultSelectableColor);
        buttonRoot->AddComponent<Button>();

        Ref<Text> text = childText->AddComponent<Text>();
        // The caption is read back from the object, so a new button shows its own name.
        text->set_text(buttonRoot->get_name());
        text->set_alignment(TextAnchor::MiddleCenter);
        SetDefaultTextValues(text);
        // The label covers the whole button, and its middle-centre alignment then centres the
        // caption on it.
        Stretch(RectOf(childText), Vector2::get_zero(), Vector2::get_one(), Vector2::get_zero());
        return buttonRoot;
    }

    Ref<GameObject> DefaultControls::CreateText(Resources resources)
    {
        (void)resources;
        // Resources goes unused, as a text needs no sprite; the parameter keeps the signature the
        // same as that of the other Create methods.
        TypeInit<DefaultControls>();
        Ref<GameObject> go = CreateUIElementRoot(Str(kTextName), s_ThickElementSize);
        Ref<Text> lbl = go->AddComponent<Text>();
        lbl->set_text(Str(kDefaultText));
        SetDefaultTextValues(lbl);
        return go;
    }

    Ref<GameObject> DefaultControls::CreateImage(Resources resources)
    {
        (void)resources;
        TypeInit<DefaultControls>();
        // A square of 100 x 100 whose image is given no sprite, since which picture it shows is up
        // to the user.
        Ref<GameObject> go = CreateUIElementRoot(Str(kImageName), s_ImageElementSize);
        go->AddComponent<Image>();
        return go;
    }

    Ref<GameObject> DefaultControls::CreateRawImage(Resources resources)
    {
        (void)resources;
        TypeInit<DefaultControls>();
        Ref<GameObject> go = CreateUIElementRoot(Str(kRawImageName), s_ImageElementSize);
        go->AddComponent<RawImage>();
        return go;
    }

    Ref<GameObject> DefaultControls::CreateSlider(Resources resources)
    {
        TypeInit<DefaultControls>();
        // The fill and the handle each sit in an area of their own. The areas set the margins at
        // the ends of the track, and the slider is given the inner rects to move.
        Ref<GameObject> root = CreateUIElementRoot(Str(kSliderName), s_ThinElementSize);
        Ref<GameObject> background = CreateUIObject(Str(kBackgroundName), root);
        Ref<GameObject> fillArea = CreateUIObject(Str(kFillAreaName), root);
        Ref<GameObject> fill = CreateUIObject(Str(kFillName), fillArea);
        Ref<GameObject> handleArea = CreateUIObject(Str(kHandleSlideAreaName), root);
        Ref<GameObject> handle = CreateUIObject(Str(kHandleName), handleArea);

        Ref<Image> backgroundImage = AddImage(background, resources.background, Image::Type::Sliced);
        backgroundImage->set_color(s_DefaultSelectableColor);
        // The track takes the middle half of the height: in a root 20 high it runs from 5 to 15.
        Stretch(RectOf(background), Vector2(0.0f, 0.25f), Vector2(1.0f, 0.75f), Vector2::get_zero());

        Ref<RectTransform> fillAreaRect = RectOf(fillArea);
        // On the 160 wide root this leaves 140, and the shift by -5 below places it from x = 5 to
        // 145, so the margin is 5 on the left and 15 on the right.
        Stretch(fillAreaRect, Vector2(0.0f, 0.25f), Vector2(1.0f, 0.75f), Vector2(-20.0f, 0.0f));
        fillAreaRect->set_anchoredPosition(Vector2(-5.0f, 0.0f));

        Ref<Image> fillImage = AddImage(fill, resources.standard, Image::Type::Sliced);
        fillImage->set_color(s_DefaultSelectableColor);
        // Ten wider than its anchors, so five past them on either side. With its anchors together
        // at the area's left end the fill covers 0 to 10; across the whole area it covers 0 to
        // 150. Its right edge thus runs from 10 to 150, the same stretch as the handle area below.
        RectOf(fill)->set_sizeDelta(Vector2(10.0f, 0.0f));

        // Ten is taken off at either end, giving x = 10 to 150. A handle 20 wide whose centre
        // moves along this stretch stays within the root's 0 to 160.
        Stretch(RectOf(handleArea), Vector2::get_zero(), Vector2::get_one(), Vector2(-20.0f, 0.0f));

        Ref<Image> handleImage = AddImage(handle, resources.knob, Image::Type::Simple);
        handleImage->set_color(s_DefaultSelectableColor);
        // The height delta is zero, so the handle's height comes from its anchors alone.
        RectOf(handle)->set_sizeDelta(Vector2(20.0f, 0.0f));

        Ref<Slider> slider = root->AddComponent<Slider>();
        // The parts are handed over once their rects are set. The handle image is the target
        // graphic, so it shows the hover and press states, and false in SetDirection leaves the
        // rects laid out as above.
        slider->set_fillRect(RectOf(fill));
        slider->set_handleRect(RectOf(handle));
        slider->set_targetGraphic(handleImage);
        slider->SetDirection(Slider::Direction::LeftToRight, false);
        return root;
    }

    Ref<GameObject> DefaultControls::CreateScrollbar(Resources resources)
    {
        TypeInit<DefaultControls>();
        Ref<GameObject> scrollbarRoot = CreateUIElementRoot(Str(kScrollbarName), s_ThinElementSize);
        Ref<GameObject> sliderArea = CreateUIObject(Str(kSlidingAreaName), scrollbarRoot);
        Ref<GameObject> handle = CreateUIObject(Str(kHandleName), sliderArea);

        Ref<Image> bgImage = AddImage(scrollbarRoot, resources.background, Image::Type::Sliced);
        bgImage->set_color(s_DefaultSelectableColor);
        Ref<Image> handleImage = AddImage(handle, resources.standard, Image::Type::Sliced);
        handleImage->set_color(s_DefaultSelectableColor);

        // Takes 20 off both axes, so in a 160 x 20 root the area is 140 x 0. The handle's delta of
        // 20 x 20 adds the same amount back: spread over the whole area it fills the bar at 160 x
        // 20, and with its anchors together it is still 20 wide.
        Stretch(RectOf(sliderArea), Vector2::get_zero(), Vector2::get_one(), Vector2(-20.0f, -20.0f));
        RectOf(handle)->set_sizeDelta(Vector2(20.0f, 20.0f));

        // No direction is set, so the bar keeps the component's default; users that need a
        // vertical one turn the result with SetDirection.
        Ref<Scrollbar> scrollbar = scrollbarRoot->AddComponent<Scrollbar>();
        scrollbar->set_handleRect(RectOf(handle));
        scrollbar->set_targetGraphic(handleImage);
        return scrollbarRoot;
    }

    Ref<GameObject> DefaultControls::CreateToggle(Resources resources)
    {
        TypeInit<DefaultControls>();
        Ref<GameObject> toggleRoot = CreateUIElementRoot(Str(kToggleName), s_ThinElementSize);
        Ref<GameObject> background = CreateUIObject(Str(kBackgroundName), toggleRoot);
        // The checkmark hangs below the background rather than the root, so it moves along with
        // the box it marks.
        Ref<GameObject> checkmark = CreateUIObject(Str(kCheckmarkName), background);
        Ref<GameObject> childLabel = CreateUIObject(Str(kLabelName), toggleRoot);

        Ref<Toggle> toggle = toggleRoot->AddComponent<Toggle>();
        toggle->set_isOn(true);

        Ref<Image> bgImage = AddImage(background, resources.standard, Image::Type::Sliced);
        bgImage->set_color(s_DefaultSelectableColor);
        Ref<Image> checkmarkImage = checkmark->AddComponent<Image>();
        checkmarkImage->set_sprite(resources.checkmark);

        Ref<Text> label = childLabel->AddComponent<Text>();
        label->set_text(toggleRoot->get_name());
        SetDefaultTextValues(label);

        // Two different roles: graphic is the mark that shows whether the toggle is on, while the
        // target graphic is the box that reacts to hover and press.
        toggle->graphic = checkmarkImage;
        toggle->set_targetGraphic(bgImage);

        Ref<RectTransform> bgRect = RectOf(background);
        // Pinned to the root's top left corner. The centre at (10, -10) and the size of 20 place
        // the box from 0 to 20 across and 0 to 20 down, flush with the corner.
        bgRect->set_anchorMin(Vector2(0.0f, 1.0f));
        bgRect->set_anchorMax(Vector2(0.0f, 1.0f));
        bgRect->set_anchoredPosition(Vector2(10.0f, -10.0f));
        bgRect->set_sizeDelta(Vector2(20.0f, 20.0f));

        Ref<RectTransform> checkmarkRect = RectOf(checkmark);
        // Centred on the box with the same size, so the mark covers it exactly.
        checkmarkRect->set_anchorMin(Vector2(0.5f, 0.5f));
        checkmarkRect->set_anchorMax(Vector2(0.5f, 0.5f));
        checkmarkRect->set_anchoredPosition(Vector2::get_zero());
        checkmarkRect->set_sizeDelta(Vector2(20.0f, 20.0f));

        Ref<RectTransform> labelRect = RectOf(childLabel);
        labelRect->set_anchorMin(Vector2::get_zero());
        labelRect->set_anchorMax(Vector2::get_one());
        // Insets from the stretched corners: in the 160 x 20 root the label runs from x = 23 to
        // 155 and y = 1 to 18. The left inset clears the 20 wide box and leaves a gap of 3.
        labelRect->set_offsetMin(Vector2(23.0f, 1.0f));
        labelRect->set_offsetMax(Vector2(-5.0f, -2.0f));
        return toggleRoot;
    }

    Ref<GameObject> DefaultControls::CreateInputField(Resources resources)
    {
        TypeInit<DefaultControls>();
        Ref<GameObject> root = CreateUIElementRoot(Str(kInputFieldName), s_ThickElementSize);
        Ref<GameObject> childPlaceholder = CreateUIObject(Str(kPlaceholderName), root);
        Ref<GameObject> childText = CreateUIObject(Str(kTextName), root);

        Ref<Image> image = AddImage(root, resources.inputField, Image::Type::Sliced);
        image->set_color(s_DefaultSelectableColor);
        Ref<InputField> inputField = root->AddComponent<InputField>();

        Ref<Text> text = childText->AddComponent<Text>();
        text->set_text(System::String::Empty());
        // Typed markup such as <b> must appear as typed instead of changing the look of the text.
        text->set_supportRichText(false);
        SetDefaultTextValues(text);

        Ref<Text> placeholder = childPlaceholder->AddComponent<Text>();
        placeholder->set_text(Str(kPrompt));
        placeholder->set_fontStyle(FontStyle::Italic);
        // Derived from the text's colour, so it must come after SetDefaultTextValues. Color is a
        // value, so halving the alpha, from 1 to 0.5, leaves the text itself opaque.
        Color placeholderColor = text->get_color();
        placeholderColor.a *= 0.5f;
        placeholder->set_color(placeholderColor);

        for (Ref<GameObject> child : {childText, childPlaceholder})
        {
            // Both children get the same rect, so the prompt stands just where the typed text
            // will. In a 160 x 30 field the offsets leave 140 x 17; they replace the zero size
            // delta that Stretch has set.
            Ref<RectTransform> rect = RectOf(child);
            Stretch(rect, Vector2::get_zero(), Vector2::get_one(), Vector2::get_zero());
            rect->set_offsetMin(Vector2(10.0f, 6.0f));
            rect->set_offsetMax(Vector2(-10.0f, -7.0f));
        }

        // The field works on these two texts and does not look them up by name, so both have to be
        // linked here.
        inputField->set_textComponent(text);
        inputField->set_placeholder(placeholder);
        return root;
    }

    Ref<GameObject> DefaultControls::CreateDropdown(Resources resources)
    {
        TypeInit<DefaultControls>();
        // The tree is root > label, arrow, template; template > viewport, scrollbar; viewport >
        // content > item; item > background, checkmark, label. The drop-down's template checks ask
        // for a toggle below the template whose parent has a RectTransform, and for an item text
        // on or below that toggle, so moving the item or its label can break them.
        Ref<GameObject> root = CreateUIElementRoot(Str(kDropdownName), s_ThickElementSize);
        Ref<GameObject> label = CreateUIObject(Str(kLabelName), root);
        Ref<GameObject> arrow = CreateUIObject(Str(kArrowName), root);
        Ref<GameObject> templateGo = CreateUIObject(Str(kTemplateName), root);
        Ref<GameObject> viewport = CreateUIObject(Str(kViewportName), templateGo);
        Ref<GameObject> content = CreateUIObject(Str(kContentName), viewport);
        Ref<GameObject> item = CreateUIObject(Str(kItemName), content);
        Ref<GameObject> itemBackground = CreateUIObject(Str(kItemBackgroundName), item);
        Ref<GameObject> itemCheckmark = CreateUIObject(Str(kItemCheckmarkName), item);
        Ref<GameObject> itemLabel = CreateUIObject(Str(kItemLabelName), item);

        // The list's scrollbar is a complete one, turned to run bottom to top.
        Ref<GameObject> scrollbar = CreateScrollbar(resources);
        scrollbar->set_name(Str(kScrollbarName));
        SetParentAndAlign(scrollbar, templateGo);
        Ref<Scrollbar> scrollbarScrollbar = scrollbar->GetComponent<Scrollbar>();
        // True turns the rects along with the direction, so the 160 x 20 bar becomes 20 wide. The
        // width read below depends on this: before the turn it would be 160.
        scrollbarScrollbar->SetDirection(Scrollbar::Direction::BottomToTop, true);
        Ref<RectTransform> vScrollbarRT = RectOf(scrollbar);
        // Anchors (1,0)-(1,1) with the pivot in the top right corner hold the bar against the
        // template's right edge. The zero height delta makes it as tall as the template, and the
        // width of 20 is kept.
        vScrollbarRT->set_anchorMin(Vector2::get_right());
        vScrollbarRT->set_anchorMax(Vector2::get_one());
        vScrollbarRT->set_pivot(Vector2::get_one());
        vScrollbarRT->set_sizeDelta(Vector2(vScrollbarRT->get_sizeDelta().x, 0.0f));

        // The item.
        Ref<Text> itemLabelText = itemLabel->AddComponent<Text>();
        SetDefaultTextValues(itemLabelText);
        itemLabelText->set_alignment(TextAnchor::MiddleLeft);
        Ref<Image> itemBackgroundImage = itemBackground->AddComponent<Image>();
        // A very light grey, 245 / 255 or about 0.96, set on an image that is given no sprite.
        itemBackgroundImage->set_color(Color(245.0f / 255.0f, 245.0f / 255.0f, 245.0f / 255.0f, 1.0f));
        Ref<Image> itemCheckmarkImage = itemCheckmark->AddComponent<Image>();
        itemCheckmarkImage->set_sprite(resources.checkmark);
        Ref<Toggle> itemToggle = item->AddComponent<Toggle>();
        itemToggle->set_targetGraphic(itemBackgroundImage);
        itemToggle->graphic = itemCheckmarkImage;
        itemToggle->set_isOn(true);

        // The template and its scroll view.
        AddImage(templateGo, resources.standard, Image::Type::Sliced);
        Ref<ScrollRect> templateScrollRect = templateGo->AddComponent<ScrollRect>();
        templateScrollRect->set_content(RectOf(content));
        templateScrollRect->set_viewport(RectOf(viewport));
        // The list scrolls up and down only, and Clamped keeps the content from being dragged past
        // its ends.
        templateScrollRect->set_horizontal(false);
        templateScrollRect->set_movementType(ScrollRect::MovementType::Clamped);
        templateScrollRect->set_verticalScrollbar(scrollbarScrollbar);
        templateScrollRect->set_verticalScrollbarVisibility(ScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport);
        // Negative spacing lets the viewport reach 3 under the scrollbar instead of leaving a gap
        // beside it.
        templateScrollRect->set_verticalScrollbarSpacing(-3.0f);

        // The mask clips the items to the shape of the image added to the same object just below;
        // hiding the mask graphic keeps that image from being drawn itself.
        Ref<Mask> scrollRectMask = viewport->AddComponent<Mask>();
        scrollRectMask->set_showMaskGraphic(false);
        AddImage(viewport, resources.mask, Image::Type::Sliced);

        // The control itself.
        Ref<Text> labelText = label->AddComponent<Text>();
        SetDefaultTextValues(labelText);
        labelText->set_alignment(TextAnchor::MiddleLeft);
        Ref<Image> arrowImage = arrow->AddComponent<Image>();
        arrowImage->set_sprite(resources.dropdown);
        Ref<Image> backgroundImage = AddImage(root, resources.standard, Image::Type::Sliced);
        backgroundImage->set_color(s_DefaultSelectableColor);

        Ref<Dropdown> dropdown = root->AddComponent<Dropdown>();
        dropdown->set_targetGraphic(backgroundImage);
        // The drop-down is given references into the template: the caption belongs to the closed
        // control, while the item text must lie inside the item that the list repeats.
        dropdown->set_template(RectOf(templateGo));
        dropdown->set_captionText(labelText);
        dropdown->set_itemText(itemLabelText);
        // The item shows the first option's text until the list replaces it.
        itemLabelText->set_text(Str(kOptionTexts[0]));
        // The options go straight into the drop-down's own list, so the control is not told of
        // them; RefreshShownValue afterwards brings the caption up to date and needs both the
        // caption text and the options in place.
        Ref<Dropdown::OptionList> options = dropdown->get_options();
        for (const char* option : kOptionTexts)
            options->Add(New<Dropdown::OptionData>(Str(option)));
        dropdown->RefreshShownValue();

        // The rects.
        Ref<RectTransform> labelRT = RectOf(label);
        labelRT->set_anchorMin(Vector2::get_zero());
        labelRT->set_anchorMax(Vector2::get_one());
        // In the 160 x 30 root the label runs from x = 10 to 135 and y = 6 to 23, leaving 25 on
        // the right for the arrow.
        labelRT->set_offsetMin(Vector2(10.0f, 6.0f));
        labelRT->set_offsetMax(Vector2(-25.0f, -7.0f));

        Ref<RectTransform> arrowRT = RectOf(arrow);
        arrowRT->set_anchorMin(Vector2(1.0f, 0.5f));
        arrowRT->set_anchorMax(Vector2(1.0f, 0.5f));
        arrowRT->set_sizeDelta(Vector2(20.0f, 20.0f));
        // The arrow's centre lies 15 in from the right edge, so with its width of 20 it covers x =
        // 135 to 155 and starts where the label ends.
        arrowRT->set_anchoredPosition(Vector2(-15.0f, 0.0f));

        Ref<RectTransform> templateRT = RectOf(templateGo);
        // Anchored along the control's bottom edge with the pivot at the top, so the list hangs
        // below and is as wide as the control. Its top lies 2 above that edge and its bottom 148
        // below it, 150 in height.
        templateRT->set_anchorMin(Vector2::get_zero());
        templateRT->set_anchorMax(Vector2::get_right());
        templateRT->set_pivot(Vector2(0.5f, 1.0f));
        templateRT->set_anchoredPosition(Vector2(0.0f, 2.0f));
        templateRT->set_sizeDelta(Vector2(0.0f, 150.0f));

        Ref<RectTransform> viewportRT = RectOf(viewport);
        viewportRT->set_anchorMin(Vector2::get_zero());
        viewportRT->set_anchorMax(Vector2::get_one());
        // The pivot in the top left corner makes the 18 come off the right side, where the
        // scrollbar is: a template 160 wide leaves a viewport of 142.
        viewportRT->set_sizeDelta(Vector2(-18.0f, 0.0f));
        viewportRT->set_pivot(Vector2::get_up());

        Ref<RectTransform> contentRT = RectOf(content);
        // Held at the viewport's top edge with the pivot there too, so a taller content grows
        // downwards. At 28 high around an item of 20, it leaves 4 above and 4 below.
        contentRT->set_anchorMin(Vector2::get_up());
        contentRT->set_anchorMax(Vector2::get_one());
        contentRT->set_pivot(Vector2(0.5f, 1.0f));
        contentRT->set_anchoredPosition(Vector2::get_zero());
        contentRT->set_sizeDelta(Vector2(0.0f, 28.0f));

        Ref<RectTransform> itemRT = RectOf(item);
        itemRT->set_anchorMin(Vector2(0.0f, 0.5f));
        itemRT->set_anchorMax(Vector2(1.0f, 0.5f));
        itemRT->set_sizeDelta(Vector2(0.0f, 20.0f));

        Stretch(RectOf(itemBackground), Vector2::get_zero(), Vector2::get_one(), Vector2::get_zero());

        Ref<RectTransform> itemCheckmarkRT = RectOf(itemCheckmark);
        itemCheckmarkRT->set_anchorMin(Vector2(0.0f, 0.5f));
        itemCheckmarkRT->set_anchorMax(Vector2(0.0f, 0.5f));
        itemCheckmarkRT->set_sizeDelta(Vector2(20.0f, 20.0f));
        // The checkmark covers x = 0 to 20 of the item, and the item label below starts at 20, so
        // the text does not run under the mark.
        itemCheckmarkRT->set_anchoredPosition(Vector2(10.0f, 0.0f));

        Ref<RectTransform> itemLabelRT = RectOf(itemLabel);
        itemLabelRT->set_anchorMin(Vector2::get_zero());
        itemLabelRT->set_anchorMax(Vector2::get_one());
        itemLabelRT->set_offsetMin(Vector2(20.0f, 1.0f));
        itemLabelRT->set_offsetMax(Vector2(-10.0f, -2.0f));

        // The template is a pattern for the list and not part of the closed control, so it is
        // switched off once its parts are built and linked.
        templateGo->SetActive(false);
        return root;
    }

    Ref<GameObject> DefaultControls::CreateScrollView(Resources resources)
    {
        TypeInit<DefaultControls>();
        Ref<GameObject> root = CreateUIElementRoot(Str(kScrollViewName), Vector2(200.0f, 200.0f));
        Ref<GameObject> viewport = CreateUIObject(Str(kViewportName), root);
        Ref<GameObject> content = CreateUIObject(Str(kContentName), viewport);

        // Built as a separate root first and attached afterwards, so SetParentAndAlign also
        // carries the view's layer to the bar's inner objects.
        Ref<GameObject> hScrollbar = CreateScrollbar(resources);
        hScrollbar->set_name(Str(kHorizontalScrollbarName));
        SetParentAndAlign(hScrollbar, root);
        Ref<RectTransform> hScrollbarRT = RectOf(hScrollbar);
        // Runs along the bottom edge: anchors (0,0)-(1,0) with a zero width delta give the view's
        // full width, and the bar's own height of 20 is kept.
        hScrollbarRT->set_anchorMin(Vector2::get_zero());
        hScrollbarRT->set_anchorMax(Vector2::get_right());
        hScrollbarRT->set_pivot(Vector2::get_zero());
        hScrollbarRT->set_sizeDelta(Vector2(0.0f, hScrollbarRT->get_sizeDelta().y));

        Ref<GameObject> vScrollbar = CreateScrollbar(resources);
        vScrollbar->set_name(Str(kVerticalScrollbarName));
        SetParentAndAlign(vScrollbar, root);
        // Turned before its rect is set, because the width read from the size delta below is the
        // bar's thickness only after the turn.
        vScrollbar->GetComponent<Scrollbar>()->SetDirection(Scrollbar::Direction::BottomToTop, true);
        Ref<RectTransform> vScrollbarRT = RectOf(vScrollbar);
        vScrollbarRT->set_anchorMin(Vector2::get_right());
        vScrollbarRT->set_anchorMax(Vector2::get_one());
        vScrollbarRT->set_pivot(Vector2::get_one());
        vScrollbarRT->set_sizeDelta(Vector2(vScrollbarRT->get_sizeDelta().x, 0.0f));

        Ref<RectTransform> viewportRT = RectOf(viewport);
        // The viewport starts over the whole root, without room for the bars; the scroll rect's
        // expanding visibility mode set below fits it to the bars in view.
        Stretch(viewportRT, Vector2::get_zero(), Vector2::get_one(), Vector2::get_zero());
        viewportRT->set_pivot(Vector2::get_up());

        Ref<RectTransform> contentRT = RectOf(content);
        contentRT->set_anchorMin(Vector2::get_up());
        contentRT->set_anchorMax(Vector2::get_one());
        // As wide as the viewport and 300 high, so in a root of 200 there is something to scroll
        // vertically from the start. The pivot in the top left corner keeps the content's
        // beginning in view.
        contentRT->set_sizeDelta(Vector2(0.0f, 300.0f));
        contentRT->set_pivot(Vector2::get_up());

        Ref<ScrollRect> scrollRect = root->AddComponent<ScrollRect>();
        scrollRect->set_content(contentRT);
        scrollRect->set_viewport(viewportRT);
        scrollRect->set_horizontalScrollbar(hScrollbar->GetComponent<Scrollbar>());
        scrollRect->set_verticalScrollbar(vScrollbar->GetComponent<Scrollbar>());
        scrollRect->set_horizontalScrollbarVisibility(ScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport);
        scrollRect->set_verticalScrollbarVisibility(ScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport);
        // As in the drop-down, the viewport and the bars overlap by 3.
        scrollRect->set_horizontalScrollbarSpacing(-3.0f);
        scrollRect->set_verticalScrollbarSpacing(-3.0f);

        Ref<Image> rootImage = AddImage(root, resources.background, Image::Type::Sliced);
        rootImage->set_color(s_PanelColor);

        // Clips the content to the image added next without drawing that image, so the view's
        // half-clear background on the root stays visible.
        viewport->AddComponent<Mask>()->set_showMaskGraphic(false);
        AddImage(viewport, resources.mask, Image::Type::Sliced);
        return root;
    }
}

// The sprite set passed to the Create methods; a sprite field that is not listed here is not made
// known to the runtime by this registration.
QUORAX_REGISTER(MorvaEngine::UI::DefaultControls::Resources, MorvaEngine::UI::kUiImage)
{
    QUORAX_FIELD(standard);
    QUORAX_FIELD(background);
    QUORAX_FIELD(inputField);
    QUORAX_FIELD(knob);
    QUORAX_FIELD(checkmark);
    QUORAX_FIELD(dropdown);
    QUORAX_FIELD(mask);
}

// The static values and the building helpers are marked private, the Create methods are not. The
// file's local helpers are plain C++ functions and have no entry.
QUORAX_REGISTER(MorvaEngine::UI::DefaultControls, MorvaEngine::UI::kUiImage)
{
    QUORAX_FIELD(s_ThickElementSize, QUORAX_PRIVATE);
    QUORAX_FIELD(s_ThinElementSize, QUORAX_PRIVATE);
    QUORAX_FIELD(s_ImageElementSize, QUORAX_PRIVATE);
    QUORAX_FIELD(s_DefaultSelectableColor, QUORAX_PRIVATE);
    QUORAX_FIELD(s_PanelColor, QUORAX_PRIVATE);
    QUORAX_FIELD(s_TextColor, QUORAX_PRIVATE);
    QUORAX_METHOD(CreatePanel);
    QUORAX_METHOD(CreateButton);
    QUORAX_METHOD(CreateText);
    QUORAX_METHOD(CreateImage);
    QUORAX_METHOD(CreateRawImage);
    QUORAX_METHOD(CreateSlider);
    QUORAX_METHOD(CreateScrollbar);
    QUORAX_METHOD(CreateToggle);
    QUORAX_METHOD(CreateInputField);
    QUORAX_METHOD(CreateDropdown);
    QUORAX_METHOD(CreateScrollView);
    QUORAX_METHOD(CreateUIElementRoot, QUORAX_PRIVATE);
    QUORAX_METHOD(CreateUIObject, QUORAX_PRIVATE);
    QUORAX_METHOD(SetParentAndAlign, QUORAX_PRIVATE);
    QUORAX_METHOD(SetLayerRecursively, QUORAX_PRIVATE);
    QUORAX_METHOD(SetDefaultTextValues, QUORAX_PRIVATE);
    // Ties Resources, registered on its own above, to this class as its outer type.
    QUORAX_NESTED(MorvaEngine::UI::DefaultControls::Resources);
}
