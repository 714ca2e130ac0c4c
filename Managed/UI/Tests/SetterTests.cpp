// The set-if-changed setters, the layout group's property setter and its rebuild mark, the
// drop-down's component lookup.
#include "Managed/UI/Layout/LayoutGroup.h"
#include "Managed/UI/Tests/UiTestSupport.h"
#include "Managed/UI/Utility/SetPropertyUtility.h"
#include "Managed/UI/Widgets/Dropdown.h"
#include "Managed/Api/Math/Vector.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"

namespace setter_tests
{

using namespace ui_test;
using MorvaEngine::UI::SetPropertyUtility;

namespace
{
    // A group that counts its rebuild marks and exposes its setter.
    class CountingGroup final : public MorvaEngine::UI::LayoutGroup
    {
        QUORAX_CLASS(CountingGroup, "", "CountingGroup", MorvaEngine::UI::LayoutGroup)

    public:
        // Forwards to the inherited setter, which is handed the field by reference so that it can
        // compare, store and mark in one call.
        template<class T> void Set(T& field, T value) { SetProperty(field, value); }
        void CalculateLayoutInputVertical() override {}
        void SetLayoutHorizontal() override {}
        void SetLayoutVertical() override {}
        // None of these fields has an initialiser. The tests count on the runtime handing out
        // zeroed objects, so marks starts at 0 and title at null.
        int32_t marks;
        int32_t spacing;
        float width;
        Vector2 offset;
        Ref<System::String> title;

    protected:
        void SetDirty() override
        {
            // Counts every call and then lets the base do its real marking, so the count does not
            // replace the behaviour under test.
            ++marks;
            LayoutGroup::SetDirty();
        }
    };

    class TestDropdown final : public MorvaEngine::UI::Dropdown
    {
        QUORAX_CLASS(TestDropdown, "", "TestDropdown", MorvaEngine::UI::Dropdown)

    public:
        // Gives the tests a way to the inherited lookup, which they could not name from outside
        // the drop-down.
        template<class T> static Ref<T> Find(Ref<GameObject> go) { return GetOrAddComponent<T>(go); }
    };
}

TEST(SetPropertyUtility, StoresOnlyAChange)
{
    int32_t number = 3;
    EXPECT_FALSE(SetPropertyUtility::SetStruct(number, 3));
    EXPECT_TRUE(SetPropertyUtility::SetStruct(number, 4));
    EXPECT_EQ(number, 4);
    float f = NAN;
    EXPECT_FALSE(SetPropertyUtility::SetStruct(f, NAN));  // the default comparer finds NaN equal to NaN
    Vector2 v = { 1.0f, 2.0f };
    EXPECT_FALSE(SetPropertyUtility::SetStruct(v, Vector2{ 1.0f, 2.0f }));
    // One differing component is enough: only y changes, from 2 to 2.5, and the whole vector is
    // stored.
    EXPECT_TRUE(SetPropertyUtility::SetStruct(v, Vector2{ 1.0f, 2.5f }));
    EXPECT_EQ(v.y, 2.5f);
    bool b = false;
    EXPECT_FALSE(SetPropertyUtility::SetStruct(b, false));

    Ref<System::String> text;
    // The type is spelled out because nullptr gives the compiler nothing from which to deduce it.
    EXPECT_FALSE(SetPropertyUtility::SetClass<System::String>(text, nullptr));  // null to null
    EXPECT_TRUE(SetPropertyUtility::SetClass(text, Str("a")));
    EXPECT_FALSE(SetPropertyUtility::SetClass(text, Str("a")));  // equal by Equals, another object
    // Null is a value like any other here: going from "a" to null is a change and is stored.
    EXPECT_TRUE(SetPropertyUtility::SetClass<System::String>(text, nullptr));
    EXPECT_TRUE(text.Get() == nullptr);
}

TEST_F(UiTest, TheSpriteSetterStoresOnlyAnotherSprite)
{
    using MorvaEngine::Sprite;
    Ref<Sprite> a = Ref<Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<Sprite>(), "a"));
    Ref<Sprite> b = Ref<Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<Sprite>(), "b"));
    Ref<Sprite> current;
    EXPECT_FALSE(SetPropertyUtility::SetClass<Sprite>(current, nullptr));
    EXPECT_TRUE(SetPropertyUtility::SetClass(current, a));
    // The same sprite again is no change, while b counts as one although it is of the same class;
    // what matters is which object it is.
    EXPECT_FALSE(SetPropertyUtility::SetClass(current, a));
    EXPECT_TRUE(SetPropertyUtility::SetClass(current, b));
    EXPECT_TRUE(current.Get() == b.Get());
    EXPECT_TRUE(SetPropertyUtility::SetClass<Sprite>(current, nullptr));
    EXPECT_TRUE(current.Get() == nullptr);
}

TEST_F(UiTest, TheLayoutGroupsSetterMarksTheRebuildOnlyOnAChange)
{
    Ref<GameObject> go = Engine().CreateGameObject("Layout");
    Ref<CountingGroup> group = Cast<CountingGroup>(Engine().AddComponent(go, ClassOf<CountingGroup>()));
    // Each of these values equals what the zeroed field already holds, so the count must stay at
    // 0. That also shows that adding the component has not marked anything.
    group->Set(group->spacing, 0);
    group->Set(group->width, 0.0f);
    group->Set(group->offset, Vector2{ 0.0f, 0.0f });
    group->Set<Ref<System::String>>(group->title, nullptr);
    EXPECT_EQ(group->marks, 0);
    group->Set(group->spacing, 5);
    group->Set(group->width, 1.5f);
    group->Set(group->offset, Vector2{ 0.0f, 1.0f });
    group->Set(group->title, Str("t"));
    // One mark for each of the four changed fields; the marks are not merged, even though no
    // rebuild ran in between.
    EXPECT_EQ(group->marks, 4);
    // A new string object with equal text. Strings are compared by content, so this neither stores
    // nor marks.
    group->Set(group->title, Str("t"));
    group->Set(group->spacing, 5);
    EXPECT_EQ(group->marks, 4);
    EXPECT_EQ(group->spacing, 5);
    EXPECT_EQ(Utf8(group->title), "t");
}

TEST_F(UiTest, GetOrAddComponentAddsOnlyWhenThereIsNone)
{
    Ref<GameObject> go = Engine().CreateGameObject("List");
    Ref<CanvasGroup> added = TestDropdown::Find<CanvasGroup>(go);
    ASSERT_TRUE(Object::op_Implicit(added));
    // The second lookup must return the very object that the first one added, not an equal copy.
    EXPECT_EQ(TestDropdown::Find<CanvasGroup>(go).Get(), added.Get());
    // Counts the components added through the fake engine: one for the two lookups together.
    EXPECT_EQ(Engine().addedTypes.size(), 1u);
}

// Registered inside setter_tests, where the short names of the classes in the unnamed namespace
// can still be found.
QUORAX_REGISTER_TYPE(CountingGroup, "Assembly-CSharp.dll");
QUORAX_REGISTER_TYPE(TestDropdown, "Assembly-CSharp.dll");

}  // namespace setter_tests
