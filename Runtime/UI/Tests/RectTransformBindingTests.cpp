// The rect transform's property binding: only "m_LocalPosition.z" binds, and a changed
// value moves z alone and runs the awake for a written property.
#include <gtest/gtest.h>

#include <memory>

#include "Runtime/Core/Objects/GenericPropertyBinding.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/UI/Tests/UITestSupport.h"

namespace rect_transform_binding_tests
{

namespace
{
    // Reads and writes a rect transform's local z through the generic property binding that
    // animation curves use. SetUp creates the binding, and Bind resolves an attribute name, fills
    // in the curve's binding and target, and asks for the value to be bound. Reads and writes then
    // go through the resulting BoundCurve. That curve keeps plain pointers, so the fixture's
    // binding and the rect must outlive it.
    class RectTransformBindingTest : public uitest::CanvasFixture
    {
    protected:
        void SetUp() override
        {
            CanvasFixture::SetUp();
            m_Binding.reset(UI::RectTransform::CreatePropertyBinding());
        }
        bool Bind(const char* attribute, UI::RectTransform& rect, BoundCurve& bound, GenericBinding& generic)
        {
            // An attribute that is not supported is refused here, before the curve is touched.
            if (!m_Binding->GenerateBinding(core::string(attribute), false, generic))
                return false;
            bound.customBinding = m_Binding.get();
            bound.target = &rect;
            return m_Binding->BindValue(bound.target, generic, bound) != nullptr;
        }
        std::unique_ptr<GenericPropertyBinding> m_Binding;
    };

    TEST_F(RectTransformBindingTest, OnlyTheLocalZBinds)
    {
        UI::RectTransform& rect = *MakeUIObject("A")->QueryComponent<UI::RectTransform>();
        BoundCurve bound;
        GenericBinding generic;
        ASSERT_TRUE(Bind("m_LocalPosition.z", rect, bound, generic));
        EXPECT_EQ(generic.attribute, 0x79354C53u);
        for (const char* other : {"m_LocalPosition.x", "m_LocalPosition.y", "m_AnchoredPosition.x", ""})
        {
            // Each refused name gets its own curve and binding, so no result of an earlier attempt
            // carries over.
            BoundCurve refused;
            GenericBinding refusedGeneric;
            EXPECT_FALSE(Bind(other, rect, refused, refusedGeneric)) << other;
        }
    }

    TEST_F(RectTransformBindingTest, AChangedZMovesZAloneAndRunsTheAwake)
    {
        GameObject* parent = MakeUIObject("Parent");
        UI::RectTransform& rect = *MakeUIObject("Child", parent)->QueryComponent<UI::RectTransform>();
        // This anchored position makes 3 and 4 the x and y that the rect update works out again
        // later.
        rect.SetAnchoredPosition(Vector2f(3.0f, 4.0f));
        BoundCurve bound;
        GenericBinding generic;
        ASSERT_TRUE(Bind("m_LocalPosition.z", rect, bound, generic));
        EXPECT_EQ(m_Binding->GetFloatValue(bound), 0.0f);

        // A stale x and y (written silently) show whether the awake's rect update ran.
        rect.SetLocalPositionRotationAndScaleSilently(Vector3f(9.0f, 9.0f, 0.0f), Quaternionf::identity,
                                                      Vector3f(1.0f, 1.0f, 1.0f));
        // The value equals the current z, so the write ends early. No awake runs, and the stale 9,
        // 9 stays in place.
        m_Binding->SetFloatValue(bound, 0.0f);
        EXPECT_EQ(rect.GetLocalPosition(), Vector3f(9.0f, 9.0f, 0.0f)) << "the current z does nothing";

        // 0 becomes 5, so z is written and the awake recomputes x and y from the anchored
        // position, replacing 9, 9 with 3, 4.
        m_Binding->SetFloatValue(bound, 5.0f);
        EXPECT_EQ(rect.GetLocalPosition(), Vector3f(3.0f, 4.0f, 5.0f)) << "z written, x and y from the rect again";
        EXPECT_EQ(rect.GetAnchoredPosition(), Vector2f(3.0f, 4.0f));
        EXPECT_EQ(m_Binding->GetFloatValue(bound), 5.0f);
    }
}

}  // namespace rect_transform_binding_tests
