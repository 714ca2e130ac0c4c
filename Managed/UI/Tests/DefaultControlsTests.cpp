// The control factories: every control builds unparented from a resources value without
// sprites, the wiring of each control (texts showing the root's name, the toggle on, the
// drop-down's template, options and caption, the slider's references, the scroll view's
// scrollbars and the turned vertical one, the italic half-alpha placeholder), and the layer a
// hierarchy takes when it is put under an object.
#include "Managed/UI/Tests/ControlTestSupport.h"

#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Managed/Api/Tests/FakeGui/FakeGui.h"
#include "Managed/Api/Text/TextTypes.h"
#include "Managed/UI/Utility/DefaultControls.h"
#include "Managed/UI/Widgets/Button.h"
#include "Managed/UI/Widgets/Dropdown.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/ScrollRect.h"
#include "Managed/UI/Widgets/Scrollbar.h"
#include "Managed/UI/Widgets/Slider.h"
#include "Managed/UI/Widgets/Text.h"
#include "Managed/UI/Widgets/Toggle.h"

namespace default_controls_tests
{

using namespace ui_test;
using namespace MorvaEngine::UI;
using MorvaEngine::TextAnchor;
using MorvaEngine::Vector2;
using MorvaEngine::Vector3;

namespace
{
    // Adds to the control fixture what the factories need from the engine, and small lookups for
    // walking the hierarchies they return. The factories create the objects themselves, so the
    // tests find the parts by name afterwards.
    class DefaultControlsTest : public ControlTest
    {
    protected:
        void SetUp() override
        {
            // The base goes first: it makes rect transforms the default for new objects, and the
            // helper Rect relies on that when it casts.
            ControlTest::SetUp();
            fake_engine::SettingsFakes::Get().Install();  // the built-in font the texts assign
            fake_gui::FakeGui::Get().Install();  // the input field's event record
            // The factories add their own scripts, out of reach of Control, which sends Awake and
            // OnEnable by hand. The flag therefore has to be set before a test calls a factory.
            Engine().addScriptsAsEngine = true;
        }
        void TearDown() override
        {
            // Undone in reverse order: this fixture's fake first, then the base, which resets the
            // spatial fakes and the default transform class.
            fake_gui::FakeGui::Get().Reset();
            ControlTest::TearDown();
        }
        // Returns a std::string, so comparing it with a name constant compares characters, not
        // pointers.
        static std::string NameOf(Ref<GameObject> go) { return Utf8(go->get_name()); }
        // The direct child of go with that name, or null.
        static Ref<GameObject> Child(Ref<GameObject> go, const char* name)
        {
            // Looks one level down only, inactive children included, and the first match in child
            // order wins. Deeper objects are reached by nesting calls, as in Template, Viewport,
            // Content, Item. The object passed in is not checked for null.
            Ref<Transform> t = go->get_transform();
            for (int32_t i = 0; i < t->get_childCount(); ++i)
            {
                if (NameOf(t->GetChild(i)->get_gameObject()) == name)
                    return t->GetChild(i)->get_gameObject();
            }
            return nullptr;
        }
        // Inside the tests of this fixture the plain name Rect means this helper; the rectangle
        // type needs its MorvaEngine qualifier there.
        static Ref<RectTransform> Rect(Ref<GameObject> go) { return Cast<RectTransform>(go->get_transform()); }
        // Compares identity, not content. Two nulls count as the same, so the assertions that an
        // object exists belong before the calls that use it.
        static bool Same(Ref<System::Object> a, Ref<System::Object> b) { return a.Get() == b.Get(); }
    };

    using Factory = Ref<GameObject> (*)(DefaultControls::Resources);
}

TEST_F(DefaultControlsTest, EveryControlBuildsUnparentedWithoutSprites)
{
    // The last column counts direct children only. The toggle has 2, its background and its label,
    // although its hierarchy holds four objects, because the checkmark sits under the background.
    const struct
    {
        Factory create;
        const char* name;
        int32_t children;
    } cases[] = {
        {&DefaultControls::CreatePanel, DefaultControls::kPanelName, 0},
        {&DefaultControls::CreateButton, DefaultControls::kButtonName, 1},
        {&DefaultControls::CreateText, DefaultControls::kTextName, 0},
        {&DefaultControls::CreateImage, DefaultControls::kImageName, 0},
        {&DefaultControls::CreateRawImage, DefaultControls::kRawImageName, 0},
        {&DefaultControls::CreateSlider, DefaultControls::kSliderName, 3},
        {&DefaultControls::CreateScrollbar, DefaultControls::kScrollbarName, 1},
        {&DefaultControls::CreateToggle, DefaultControls::kToggleName, 2},
        {&DefaultControls::CreateInputField, DefaultControls::kInputFieldName, 2},
        {&DefaultControls::CreateDropdown, DefaultControls::kDropdownName, 3},
        {&DefaultControls::CreateScrollView, DefaultControls::kScrollViewName, 3},
    };
    for (const auto& c : cases)
    {
        // A value-initialised Resources holds no sprites, so a sprite found below could only come
        // from the factory itself.
        Ref<GameObject> root = c.create(DefaultControls::Resources{});
        // An ASSERT leaves the whole test, not just this pass, so the controls after a failing one
        // are not tried; the streamed name tells which one it was.
        ASSERT_TRUE(Object::op_Implicit(root)) << c.name;
        EXPECT_EQ(NameOf(root), c.name);
        EXPECT_EQ(root->get_transform()->get_parent().Get(), nullptr) << c.name;
        EXPECT_EQ(root->get_transform()->get_childCount(), c.children) << c.name;
        // No image got a sprite from nowhere.
        Ref<ArrayOf<Image>> images = root->GetComponentsInChildren<Image>(true);
        // The true in the query above takes in inactive objects as well, so the images inside the
        // drop-down's inactive template are checked too. For a control without images the loop
        // simply does not run.
        for (int32_t i = 0; i < images->get_Length(); ++i)
            EXPECT_EQ(images->at(i)->get_sprite().Get(), nullptr) << c.name;
    }
}

TEST_F(DefaultControlsTest, ButtonHasOneCentredTextShowingItsName)
{
    Ref<GameObject> root = DefaultControls::CreateButton(DefaultControls::Resources{});
    // Has to hold before GetChild(0) is called on the next line.
    ASSERT_EQ(root->get_transform()->get_childCount(), 1);
    Ref<GameObject> child = root->get_transform()->GetChild(0)->get_gameObject();
    EXPECT_EQ(NameOf(child), DefaultControls::kTextName);
    Ref<Text> text = child->GetComponent<Text>();
    ASSERT_TRUE(Object::op_Implicit(text));
    // The label is compared with the root's own name rather than a literal, so the test still
    // holds if the name constant changes.
    EXPECT_EQ(Utf8(text->get_text()), NameOf(root));
    EXPECT_EQ(text->get_alignment(), TextAnchor::MiddleCenter);
    EXPECT_TRUE(Object::op_Implicit(root->GetComponent<Button>()));
}

TEST_F(DefaultControlsTest, ToggleStartsOnWithItsNameAsLabel)
{
    Ref<GameObject> root = DefaultControls::CreateToggle(DefaultControls::Resources{});
    Ref<Toggle> toggle = root->GetComponent<Toggle>();
    ASSERT_TRUE(Object::op_Implicit(toggle));
    EXPECT_TRUE(toggle->get_isOn());
    Ref<GameObject> label = Child(root, DefaultControls::kLabelName);
    ASSERT_TRUE(Object::op_Implicit(label));
    EXPECT_EQ(Utf8(label->GetComponent<Text>()->get_text()), NameOf(root));
    Ref<GameObject> background = Child(root, DefaultControls::kBackgroundName);
    ASSERT_TRUE(Object::op_Implicit(background));
    // The target graphic and the graphic are two different images: the background, and the
    // checkmark one level below it. The second search therefore starts from the background, not
    // from the root.
    EXPECT_TRUE(Same(toggle->get_targetGraphic(), background->GetComponent<Image>()));
    EXPECT_TRUE(Same(toggle->graphic, Child(background, DefaultControls::kCheckmarkName)->GetComponent<Image>()));
}

TEST_F(DefaultControlsTest, DropdownHasAnInactiveTemplateThreeOptionsAndTheFirstAsCaption)
{
    Ref<GameObject> root = DefaultControls::CreateDropdown(DefaultControls::Resources{});
    Ref<Dropdown> dropdown = root->GetComponent<Dropdown>();
    ASSERT_TRUE(Object::op_Implicit(dropdown));
    Ref<GameObject> templateGo = Child(root, DefaultControls::kTemplateName);
    ASSERT_TRUE(Object::op_Implicit(templateGo));
    // The template can be found although it is inactive, because Child walks the transforms and
    // does not look at the active state.
    EXPECT_FALSE(templateGo->get_activeSelf());
    EXPECT_TRUE(Same(dropdown->get_template(), Rect(templateGo)));
    // The loop reads three items by index, from the options and from the constants, so a wrong
    // count has to stop the test here.
    ASSERT_EQ(dropdown->get_options()->get_Count(), 3);
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(Utf8(dropdown->get_options()->get_Item(i)->get_text()), DefaultControls::kOptionTexts[i]);
        EXPECT_EQ(dropdown->get_options()->get_Item(i)->get_image().Get(), nullptr);
    }
    Ref<Text> caption = dropdown->get_captionText();
    ASSERT_TRUE(Object::op_Implicit(caption));
    EXPECT_EQ(Utf8(caption->get_text()), "Option A");
    // There are two labels: this one, directly under the root, shows the current choice, while the
    // item label inside the template serves the entries and is checked further down.
    EXPECT_TRUE(Same(caption->get_gameObject(), Child(root, DefaultControls::kLabelName)));
    EXPECT_TRUE(Same(dropdown->get_targetGraphic(), root->GetComponent<Image>()));

    // The item is a toggle inside the template's content, its label the item text.
    Ref<GameObject> viewport = Child(templateGo, DefaultControls::kViewportName);
    ASSERT_TRUE(Object::op_Implicit(viewport));
    // Viewport and Content lie between the template and its item, so the item would not be found
    // from the template directly.
    Ref<GameObject> item = Child(Child(viewport, DefaultControls::kContentName), DefaultControls::kItemName);
    ASSERT_TRUE(Object::op_Implicit(item));
    EXPECT_TRUE(item->GetComponent<Toggle>()->get_isOn());
    Ref<Text> itemText = dropdown->get_itemText();
    ASSERT_TRUE(Object::op_Implicit(itemText));
    // The item text must be the label below the item, not the caption's label, though both read
    // Option A.
    EXPECT_TRUE(Same(itemText->get_gameObject(), Child(item, DefaultControls::kItemLabelName)));
    EXPECT_EQ(Utf8(itemText->get_text()), "Option A");
    Ref<ScrollRect> scroll = templateGo->GetComponent<ScrollRect>();
    ASSERT_TRUE(Object::op_Implicit(scroll));
    // This scrollbar is a direct child of the template, beside the viewport and not inside it, so
    // it is searched from the template.
    EXPECT_TRUE(Same(scroll->get_verticalScrollbar(), Child(templateGo, DefaultControls::kScrollbarName)->GetComponent<Scrollbar>()));
    EXPECT_EQ(scroll->get_verticalScrollbar()->get_direction(), Scrollbar::Direction::BottomToTop);
    // The list is meant to scroll up and down only, which matches the single, vertical scrollbar.
    EXPECT_FALSE(scroll->get_horizontal());
}

TEST_F(DefaultControlsTest, ScrollViewHasTwoScrollbarsTheVerticalTurnedBottomToTop)
{
    Ref<GameObject> root = DefaultControls::CreateScrollView(DefaultControls::Resources{});
    Ref<ScrollRect> scroll = root->GetComponent<ScrollRect>();
    ASSERT_TRUE(Object::op_Implicit(scroll));
    // The two bars have names of their own, other than the scrollbar factory's default, and the
    // lookups here depend on them.
    Ref<GameObject> horizontal = Child(root, DefaultControls::kHorizontalScrollbarName);
    Ref<GameObject> vertical = Child(root, DefaultControls::kVerticalScrollbarName);
    ASSERT_TRUE(Object::op_Implicit(horizontal));
    ASSERT_TRUE(Object::op_Implicit(vertical));
    EXPECT_TRUE(Same(scroll->get_horizontalScrollbar(), horizontal->GetComponent<Scrollbar>()));
    EXPECT_TRUE(Same(scroll->get_verticalScrollbar(), vertical->GetComponent<Scrollbar>()));
    // The horizontal bar keeps left to right; only the vertical one is turned.
    EXPECT_EQ(scroll->get_horizontalScrollbar()->get_direction(), Scrollbar::Direction::LeftToRight);
    EXPECT_EQ(scroll->get_verticalScrollbar()->get_direction(), Scrollbar::Direction::BottomToTop);
    // The turned bar's axes were swapped before its width was kept: 20 wide, stretched tall.
    EXPECT_EQ(Rect(vertical)->get_sizeDelta(), Vector2(20.0f, 0.0f));
    // The mirror image of the vertical bar: 20 tall, and 0 across, where the size delta adds
    // nothing to the width its anchors give.
    EXPECT_EQ(Rect(horizontal)->get_sizeDelta(), Vector2(0.0f, 20.0f));
    // Both directions must have the same visibility and the same spacing, so a setting applied to
    // one bar only fails here. The spacing can be compared exactly because -3 has an exact float
    // value.
    EXPECT_EQ(scroll->get_verticalScrollbarVisibility(), ScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport);
    EXPECT_EQ(scroll->get_horizontalScrollbarVisibility(), ScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport);
    EXPECT_EQ(scroll->get_verticalScrollbarSpacing(), -3.0f);
    EXPECT_EQ(scroll->get_horizontalScrollbarSpacing(), -3.0f);
}

TEST_F(DefaultControlsTest, SliderWiresFillHandleAndTargetGraphic)
{
    Ref<GameObject> root = DefaultControls::CreateSlider(DefaultControls::Resources{});
    Ref<Slider> slider = root->GetComponent<Slider>();
    ASSERT_TRUE(Object::op_Implicit(slider));
    // Fill and handle each sit one level below an area object of their own, hence the nested
    // lookups.
    Ref<GameObject> fill = Child(Child(root, DefaultControls::kFillAreaName), DefaultControls::kFillName);
    Ref<GameObject> handle = Child(Child(root, DefaultControls::kHandleSlideAreaName), DefaultControls::kHandleName);
    ASSERT_TRUE(Object::op_Implicit(fill));
    ASSERT_TRUE(Object::op_Implicit(handle));
    // The slider refers to the fill and the handle by their rect transforms, while its target
    // graphic is the handle's image component. The three references have to be wired separately.
    EXPECT_TRUE(Same(slider->get_fillRect(), Rect(fill)));
    EXPECT_TRUE(Same(slider->get_handleRect(), Rect(handle)));
    EXPECT_TRUE(Same(slider->get_targetGraphic(), handle->GetComponent<Image>()));
    EXPECT_EQ(slider->get_direction(), Slider::Direction::LeftToRight);
}

TEST_F(DefaultControlsTest, InputFieldPlaceholderIsItalicWithHalfTheTextAlpha)
{
    Ref<GameObject> root = DefaultControls::CreateInputField(DefaultControls::Resources{});
    Ref<InputField> field = root->GetComponent<InputField>();
    ASSERT_TRUE(Object::op_Implicit(field));
    Ref<Text> text = Child(root, DefaultControls::kTextName)->GetComponent<Text>();
    Ref<Text> placeholder = Child(root, DefaultControls::kPlaceholderName)->GetComponent<Text>();
    EXPECT_TRUE(Same(field->get_textComponent(), text));
    EXPECT_TRUE(Same(field->get_placeholder(), placeholder));
    EXPECT_EQ(Utf8(placeholder->get_text()), DefaultControls::kPrompt);
    EXPECT_EQ(placeholder->get_fontStyle(), MorvaEngine::FontStyle::Italic);
    // The placeholder's alpha is derived from the text's colour: a text alpha of 1 gives 0.5. The
    // red channel on the next line must be equal, which shows that the colour was copied and not
    // faded as a whole.
    EXPECT_FLOAT_EQ(placeholder->get_color().a, text->get_color().a * 0.5f);
    EXPECT_FLOAT_EQ(placeholder->get_color().r, text->get_color().r);
    // With rich text off, tags that a user types stay visible as plain characters.
    EXPECT_FALSE(text->get_supportRichText());
}

TEST_F(DefaultControlsTest, ParentingPutsTheWholeHierarchyOnTheParentsLayerKeepingPlacement)
{
    Ref<GameObject> parent = Engine().CreateGameObject("Layer Five");
    // The layer differs from 0, the one new objects start on, so an object that was passed over
    // would show up in the loop below.
    parent->set_layer(5);
    Ref<GameObject> root = DefaultControls::CreateToggle(DefaultControls::Resources{});
    // Set before the parenting, with a different value on each axis, so that a reset or a mixed-up
    // axis would be noticed.
    root->get_transform()->set_localPosition(Vector3(7.0f, 8.0f, 9.0f));
    // The method is private and static, so the lookup needs both the Static and the NonPublic
    // flag; without them it would give null.
    Ref<System::Reflection::MethodInfo> align = TypeOf<DefaultControls>()->GetMethod(
        Str("SetParentAndAlign"), System::Reflection::BindingFlags::Static | System::Reflection::BindingFlags::NonPublic);
    ASSERT_TRUE(align.Get() != nullptr);
    Ref<Array<Ref<System::Object>>> arguments = Array<Ref<System::Object>>::New(2);
    // The order of the arguments matters: the child comes first, then its new parent.
    arguments->at(0) = root;
    arguments->at(1) = parent;
    // The first argument is null because a static method has no target object.
    align->Invoke(nullptr, arguments);

    EXPECT_TRUE(Same(root->get_transform()->get_parent(), parent->get_transform()));
    EXPECT_EQ(root->get_transform()->get_localPosition(), Vector3(7.0f, 8.0f, 9.0f));
    Ref<ArrayOf<Transform>> all = root->GetComponentsInChildren<Transform>(true);
    // The count is fixed first, so the loop cannot pass by looking at too few objects. The
    // checkmark is a grandchild of the root, which shows that the layer is carried below the
    // direct children.
    ASSERT_EQ(all->get_Length(), 4);  // root, background, checkmark, label
    for (int32_t i = 0; i < all->get_Length(); ++i)
        EXPECT_EQ(all->at(i)->get_gameObject()->get_layer(), 5) << NameOf(all->at(i)->get_gameObject());
}

}  // namespace default_controls_tests
