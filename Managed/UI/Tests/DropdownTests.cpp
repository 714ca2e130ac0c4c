// The drop-down without its list (the list, its entries, fade and blocker run on the engine, in
// the headless player's drop-down scenario): the value's clamping and events while playing and
// outside play, the caption through option changes, the three forms of AddOptions, the five
// template faults and the preparation of a good template, a control without a canvas, and
// what an entry does on hover and cancel.
#include "Managed/UI/Tests/ControlTestSupport.h"

#include "Managed/Api/Events/MorvaAction.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Managed/UI/Core/GraphicRaycaster.h"
#include "Managed/UI/Widgets/Dropdown.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"
#include "Managed/UI/Widgets/Toggle.h"

namespace dropdown_tests
{

using namespace ui_test;
using namespace MorvaEngine::UI;
using fake_engine::LogSink;
using fake_engine::Recorder;
using MorvaEngine::CanvasGroup;
using MorvaEngine::Events::MorvaAction;
using MorvaEngine::Sprite;
using DropdownItem = Dropdown::DropdownItem;

namespace
{
    // The recorder answers a native call by its full signature, so this text must match it
    // exactly. The tests set its result to choose between playing and outside play.
    constexpr const char* kIsPlaying = "MorvaEngine.Application::get_isPlaying()";

    // The values the event fired with (test memory).
    std::vector<int32_t>& Fired()
    {
        // A function-local static lets the listener, a lambda without captures, reach the list. It
        // outlives a single test, so SetUp and the table test clear it.
        static std::vector<int32_t> s_Fired;
        return s_Fired;
    }

    // Extends the control fixture with a drop-down that is ready to use and whose caption parts
    // the tests can read. The list of fired values and the playing answer are the state a test
    // changes between steps.
    class DropdownTest : public ControlTest
    {
    protected:
        void SetUp() override
        {
            ControlTest::SetUp();
            fake_engine::SettingsFakes::Get().Install();
            Engine().addScriptsAsEngine = true;
            // Playing is the default here; the test for behaviour outside play sets the answer to
            // false before it creates its drop-down.
            Recorder().SetResult(kIsPlaying, true);
            Fired().clear();
        }
        // A woken, enabled drop-down at the root (no canvas above) with a caption text and
        // image on children, listened to.
        Ref<Dropdown> NewDropdown(const char* name = "Dropdown")
        {
            // Created without a parent, so it is not under the fixture's canvas. The test of a
            // good template relies on this when it expects no list to open.
            Ref<GameObject> go = Engine().CreateGameObject(name);
            // Graphics through the API, so they get their canvas renderers.
            caption = Engine().CreateGameObject("Label", go)->AddComponent<Text>();
            captionImage = Engine().CreateGameObject("Icon", go)->AddComponent<Image>();
            // Control sends Awake and OnEnable at once, so the caption parts are assigned to a
            // drop-down that is already awake.
            Ref<Dropdown> dropdown = Control<Dropdown>(go->GetComponent<RectTransform>());
            dropdown->set_captionText(caption);
            dropdown->set_captionImage(captionImage);
            // Added last, so nothing that happens during the set-up above can end up in Fired.
            dropdown->get_onValueChanged()->AddListener(MorvaAction<int32_t>::Create([](int32_t v) { Fired().push_back(v); }));
            return dropdown;
        }
        static void AddTexts(Ref<Dropdown> dropdown, std::initializer_list<const char*> texts)
        {
            // The texts go in as one list with a single AddOptions call. A null pointer is kept as
            // a null string, which the caption test uses for an option without text.
            Ref<Dropdown::StringList> list = New<Dropdown::StringList>();
            for (const char* text : texts)
                list->Add(text != nullptr ? Str(text) : nullptr);
            dropdown->AddOptions(list);
        }
        // A bare engine object of the sprite class, without picture data; the tests compare it by
        // identity only.
        static Ref<Sprite> NewSprite() { return Ref<Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<Sprite>(), "Sprite")); }
        // Reads the label of the drop-down made last, because NewDropdown overwrites the caption
        // field on each call.
        std::string Caption() { return Utf8(caption->get_text()); }
        // The private flag of a template that passed its checks.
        static bool ValidTemplate(Ref<Dropdown> dropdown)
        {
            using System::Reflection::BindingFlags;
            // The field is private and is found by its name as text, so renaming it means changing
            // this string too.
            Ref<System::Reflection::FieldInfo> field = TypeOf<Dropdown>()->GetField(Str("validTemplate"), BindingFlags::Instance | BindingFlags::NonPublic);
            return Unbox<bool>(field->GetValue(dropdown));
        }

        Ref<Text> caption;
        Ref<Image> captionImage;
    };

    // A template under the drop-down: Template / Content / Item (a toggle) / Item Label.
    struct TemplateParts
    {
        Ref<GameObject> templateGo, content, item, label;
    };
}

TEST_F(DropdownTest, ValueClampsAndFiresOnlyWhenItChangesWhilePlaying)
{
    // In each row, start is the value before the tested call, set the value passed in and stored
    // the value expected afterwards. With 3 options, setting 7 is cut to the last index 2, fires 2
    // and shows C.
    const struct
    {
        int32_t options, start, set, stored;
        std::vector<int32_t> fired;
        const char* caption;
    } cases[] = {
        {3, 1, 1, 1, {}, "B"},    // the current value
        {3, 0, 7, 2, {2}, "C"},   // above the last option
        {3, 2, -3, 0, {0}, "A"},  // below the first
        {3, 0, 1, 1, {1}, "B"},
        {0, 0, 4, 0, {}, ""},     // no options: nothing changes
    };
    for (const auto& c : cases)
    {
        Ref<Dropdown> dropdown = NewDropdown();
        const char* texts[] = {"A", "B", "C"};
        // Options are added one per call, so the caption is also refreshed by repeated additions.
        // With 0 options the loop does not run and the drop-down stays empty.
        for (int32_t i = 0; i < c.options; ++i)
            AddTexts(dropdown, {texts[i]});
        dropdown->set_value(c.start);
        // Moving to the start value may itself fire, as it does for start 2, so the record is
        // emptied before the call under test.
        Fired().clear();
        dropdown->set_value(c.set);
        EXPECT_EQ(dropdown->get_value(), c.stored) << c.set;
        EXPECT_EQ(Fired(), c.fired) << c.set;
        EXPECT_EQ(Caption(), c.caption) << c.set;
    }
}

TEST_F(DropdownTest, OutsidePlayTheUnchangedValueIsShownAndFiredToo)
{
    // Has to come before the drop-down is made, so that it never runs as if playing.
    Recorder().SetResult(kIsPlaying, false);
    Ref<Dropdown> dropdown = NewDropdown();
    AddTexts(dropdown, {"A", "B"});
    // The value is already 0. While playing this would fire nothing; here it fires 0.
    dropdown->set_value(0);
    // With two options, 5 is cut to index 1, the second entry in the expected list.
    dropdown->set_value(5);
    EXPECT_EQ(Fired(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(dropdown->get_value(), 1);
}

TEST_F(DropdownTest, CaptionFollowsTheOptionsAndHidesTheImageWithoutOne)
{
    Ref<Dropdown> dropdown = NewDropdown();
    Ref<Sprite> sprite = NewSprite();
    // A caption image that showed something is emptied and disabled when there is nothing.
    captionImage->set_sprite(sprite);
    // The image is given a sprite and switched on first, so that emptying and disabling it are
    // visible changes.
    captionImage->set_enabled(true);
    // No option has been added yet, so this refresh has nothing to show.
    dropdown->RefreshShownValue();
    EXPECT_EQ(Caption(), "");
    EXPECT_EQ(captionImage->get_sprite().Get(), nullptr);
    EXPECT_FALSE(captionImage->get_enabled());

    AddTexts(dropdown, {"A", "B", "C"});
    dropdown->set_value(2);
    EXPECT_EQ(Caption(), "C");
    dropdown->ClearOptions();
    EXPECT_EQ(dropdown->get_value(), 2);  // kept
    EXPECT_EQ(Caption(), "");
    // The kept value 2 lies beyond the last index 1 of the new list. Only the index used for
    // display is clamped, so the caption reads Y while the getter still answers 2.
    AddTexts(dropdown, {"X", "Y"});
    EXPECT_EQ(Caption(), "Y");  // the kept value, clamped
    EXPECT_EQ(dropdown->get_value(), 2);

    // An option without text shows the empty text.
    dropdown->ClearOptions();
    // The value is still 2 and is clamped to the only option, index 0. Its null text must reach
    // the caption as an empty string.
    AddTexts(dropdown, {nullptr});
    EXPECT_EQ(Caption(), "");
}

TEST_F(DropdownTest, SpriteOptionsEnableTheCaptionImageOnlyWhenTheyHaveOne)
{
    Ref<Dropdown> dropdown = NewDropdown();
    Ref<Sprite> sprite = NewSprite();
    Ref<Dropdown::SpriteList> sprites = New<Dropdown::SpriteList>();
    sprites->Add(sprite);
    sprites->Add(nullptr);
    dropdown->AddOptions(sprites);
    ASSERT_EQ(dropdown->get_options()->get_Count(), 2);
    // An option made from a sprite has a null text, not an empty one; it is the caption that turns
    // this into an empty string.
    EXPECT_EQ(dropdown->get_options()->get_Item(0)->get_text().Get(), nullptr);
    EXPECT_EQ(captionImage->get_sprite().Get(), sprite.Get());
    EXPECT_TRUE(captionImage->get_enabled());
    EXPECT_EQ(Caption(), "");
    // The second option was added with a null sprite, so choosing it must empty and disable the
    // image that the first one had enabled.
    dropdown->set_value(1);
    EXPECT_EQ(captionImage->get_sprite().Get(), nullptr);
    EXPECT_FALSE(captionImage->get_enabled());

    // The data form appends the records themselves.
    Ref<Dropdown::OptionList> data = New<Dropdown::OptionList>();
    Ref<Dropdown::OptionData> both = New<Dropdown::OptionData>(Str("Both"), sprite);
    data->Add(both);
    dropdown->AddOptions(data);
    // The record joined the two sprite options, so its index is 2. The pointer comparison below
    // shows that the list holds the same object and not a copy.
    dropdown->set_value(2);
    EXPECT_EQ(dropdown->get_options()->get_Item(2).Get(), both.Get());
    EXPECT_EQ(Caption(), "Both");
    EXPECT_TRUE(captionImage->get_enabled());
}

TEST_F(DropdownTest, FaultyTemplatesLogWithTheirContextAndStayInactive)
{
    enum class Fault
    {
        None,
        NoToggle,
        ToggleOnTemplate,
        ParentNotRect,
        TextOutside,
        ImageOutside,
    };
    // Two faults share one message: a toggle on the template object itself does not count as the
    // item, so that case reads the same as having no toggle at all.
    const struct
    {
        Fault fault;
        const char* message;
    } cases[] = {
        {Fault::NoToggle, "The dropdown template has no child with a Toggle component serving as the item."},
        {Fault::ToggleOnTemplate, "The dropdown template has no child with a Toggle component serving as the item."},
        {Fault::ParentNotRect, "The dropdown template's item toggle must have a RectTransform parent."},
        {Fault::TextOutside, "The dropdown template's item text must be on the item or below it."},
        {Fault::ImageOutside, "The dropdown template's item image must be on the item or below it."},
    };
    for (const auto& c : cases)
    {
        // Each case gets a new drop-down, so neither the validity flag nor the components of an
        // earlier template carry over.
        Ref<Dropdown> dropdown = NewDropdown();
        Ref<GameObject> root = dropdown->get_gameObject();
        Ref<GameObject> templateGo = Engine().CreateGameObject("Template", root);
        Ref<GameObject> item;
        // These two cases create no item object, so item stays null and the last check of the loop
        // is skipped for them.
        if (c.fault == Fault::ToggleOnTemplate)
            AddScript(templateGo, ClassOf<Toggle>());
        else if (c.fault != Fault::NoToggle)
        {
            Ref<GameObject> content;
            if (c.fault == Fault::ParentNotRect)
            {
                // With the class cleared, Content gets a plain transform. The class is put back at
                // once, so Item below it has a rect transform again and only its parent is at
                // fault.
                Engine().transformClass = nullptr;
                content = Engine().CreateGameObject("Content", templateGo);
                Engine().transformClass = ClassOf<RectTransform>();
            }
            else
                content = Engine().CreateGameObject("Content", templateGo);
            item = Engine().CreateGameObject("Item", content);
            AddScript(item, ClassOf<Toggle>());
        }
        // The caption's label and image lie outside the item.
        if (c.fault == Fault::TextOutside)
            dropdown->set_itemText(caption);
        // The borrowed label and image are children of the drop-down itself, beside the template,
        // and so not on or below the item.
        if (c.fault == Fault::ImageOutside)
            dropdown->set_itemImage(captionImage);
        dropdown->set_template(templateGo->GetComponent<RectTransform>());

        // Opened only after the template is built, so the single entry expected below must come
        // from Show.
        LogSink sink;
        dropdown->Show();
        ASSERT_EQ(sink.entries.size(), 1u) << c.message;
        // A position of 0 means that the logged message starts with this text; more may follow it.
        EXPECT_EQ(sink.entries[0].message.find(c.message), 0u) << sink.entries[0].message;
        // The context is the template's rect transform, not its game object and not the drop-down.
        EXPECT_EQ(sink.entries[0].instanceID, templateGo->GetComponent<RectTransform>()->GetInstanceID()) << c.message;
        EXPECT_FALSE(ValidTemplate(dropdown)) << c.message;
        // A refused template is hidden all the same, otherwise it would stay visible in the scene.
        EXPECT_FALSE(templateGo->get_activeSelf()) << c.message;
        if (item.Get() != nullptr)
        {
            // The item must not have been given its entry component, so a template is checked
            // before anything is added to it.
            EXPECT_EQ(item->GetComponent<DropdownItem>().Get(), nullptr) << c.message;
        }
    }
}

TEST_F(DropdownTest, MissingTemplateLogsWithTheDropdownAsContext)
{
    Ref<Dropdown> dropdown = NewDropdown();
    LogSink sink;
    dropdown->Show();
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].message.find("The dropdown template is not assigned."), 0u) << sink.entries[0].message;
    // With no template to point at, the log names the drop-down itself as its context.
    EXPECT_EQ(sink.entries[0].instanceID, dropdown->GetInstanceID());
    EXPECT_FALSE(ValidTemplate(dropdown));
}

TEST_F(DropdownTest, GoodTemplateIsPreparedOnceAndNoListOpensWithoutACanvas)
{
    Ref<Dropdown> dropdown = NewDropdown();
    Ref<GameObject> root = dropdown->get_gameObject();
    Ref<GameObject> templateGo = Engine().CreateGameObject("Template", root);
    Ref<GameObject> content = Engine().CreateGameObject("Content", templateGo);
    Ref<GameObject> item = Engine().CreateGameObject("Item", content);
    Ref<Toggle> toggle = Cast<Toggle>(AddScript(item, ClassOf<Toggle>()));
    // The label lies below the item, as the check on the item text demands. No item image is set,
    // which is allowed and leaves the entry's image null.
    Ref<Text> itemLabel = Engine().CreateGameObject("Item Label", item)->AddComponent<Text>();
    dropdown->set_template(templateGo->GetComponent<RectTransform>());
    dropdown->set_itemText(itemLabel);
    AddTexts(dropdown, {"A", "B"});

    LogSink sink;
    // The second round calls Show on a template that is already prepared. The counts of 1 must
    // still hold then, so no component may be added twice.
    for (int round = 0; round < 2; ++round)
    {
        dropdown->Show();
        // The streamed part is evaluated only when the expectation fails, so entries[0] is not
        // touched while the list is empty.
        EXPECT_TRUE(sink.entries.empty()) << sink.entries[0].message;
        EXPECT_TRUE(ValidTemplate(dropdown));
        EXPECT_FALSE(templateGo->get_activeSelf());
        ASSERT_EQ(item->GetComponents<DropdownItem>()->get_Length(), 1);
        EXPECT_EQ(templateGo->GetComponents<MorvaEngine::Canvas>()->get_Length(), 1);
        EXPECT_EQ(templateGo->GetComponents<GraphicRaycaster>()->get_Length(), 1);
        EXPECT_EQ(templateGo->GetComponents<CanvasGroup>()->get_Length(), 1);
    }
    Ref<DropdownItem> prepared = item->GetComponent<DropdownItem>();
    EXPECT_EQ(prepared->get_toggle().Get(), toggle.Get());
    EXPECT_EQ(prepared->get_text().Get(), itemLabel.Get());
    EXPECT_EQ(prepared->get_image().Get(), nullptr);
    EXPECT_EQ(prepared->get_rectTransform().Get(), item->GetComponent<RectTransform>().Get());
    // The recorder keeps calls as text, so the order 30000 is compared as a string. A nested
    // canvas follows its parent's sorting unless it overrides it, which is why the second call is
    // needed as well.
    EXPECT_EQ(Recorder().Last("MorvaEngine.Canvas::set_sortingOrder(System.Int32)")->args, "<Canvas>, 30000");
    EXPECT_EQ(Recorder().Last("MorvaEngine.Canvas::set_overrideSorting(System.Boolean)")->args, "<Canvas>, true");
    // Without a canvas above, no copy of the template was made.
    EXPECT_FALSE(Recorder().Last("MorvaEngine.Object::Internal_CloneSingle(MorvaEngine.Object)").has_value());
}

TEST_F(DropdownTest, EntriesSelectOnHoverAndHideTheirDropdownOnCancel)
{
    Ref<Dropdown> dropdown = NewDropdown();
    // The entry is placed below the drop-down because cancelling has to find its drop-down among
    // the objects above it.
    Ref<GameObject> entry = Engine().CreateGameObject("Item 0: A", dropdown->get_gameObject());
    Ref<DropdownItem> item = Cast<DropdownItem>(AddScript(entry, ClassOf<DropdownItem>()));
    // The pointer position plays no part in the expectation; entering the entry is enough to make
    // it the selected object.
    item->OnPointerEnter(Pointer(MorvaEngine::Vector2(0, 0)));
    EXPECT_EQ(m_System->get_currentSelectedGameObject().Get(), entry.Get());
    // Hide without a list selects the drop-down itself.
    item->OnCancel(New<BaseEventData>(m_System));
    EXPECT_EQ(m_System->get_currentSelectedGameObject().Get(), dropdown->get_gameObject().Get());

    // An entry outside any drop-down does nothing on cancel.
    Ref<DropdownItem> stray = Cast<DropdownItem>(AddScript(Engine().CreateGameObject("Stray"), ClassOf<DropdownItem>()));
    stray->OnCancel(New<BaseEventData>(m_System));
    // The selection is still the one left by the first cancel, which shows that the stray entry
    // changed nothing.
    EXPECT_EQ(m_System->get_currentSelectedGameObject().Get(), dropdown->get_gameObject().Get());
}

}  // namespace dropdown_tests
