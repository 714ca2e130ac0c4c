// The internal calls of MorvaEngine.RectTransform and MorvaEngine.RectOffset.
#include <cstring>

#include "Platform/ClassLibrary/Tests/EngineAssembly/EngineAssembly.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/Tests/EngineServiceTestSupport.h"
#include "Runtime/Scripting/Tests/ScriptComponentTestSupport.h"
#include "Runtime/UI/ScriptBindings/RectOffsetBindings.h"
#include "Runtime/UI/ScriptBindings/RectTransformBindings.h"

namespace rect_bindings_tests
{

using namespace scripting_test;
using quorax_test::RaisedMessage;

namespace
{
    namespace RTB = RectTransformBindings;
    namespace ROB = RectOffsetBindings;

    // Compares floats by their bit pattern, where 0 and -0 differ although == calls them equal.
    uint32_t Bits(float f) { return __builtin_bit_cast(uint32_t, f); }
    // Adding n to the pattern of a positive float moves it n representable values up. From 0.25,
    // which is 0x3E800000, ten steps give 0x3E80000A.
    float Ulps(float f, int32_t n) { return __builtin_bit_cast(float, Bits(f) + (uint32_t)n); }

    class RectTransformBindingsTest : public ScriptComponentTest
    {
    protected:
        void SetUp() override
        {
            ScriptComponentTest::SetUp();
            GameObject* gameObject = CreateGameObjectWithHideFlags("Panel", true, 0, "RectTransform", nullptr);
            m_GameObjects.push_back(gameObject->GetInstanceID());
            // Asking for "RectTransform" by name puts one in the place of the plain Transform, so
            // the object's transform must cast to it.
            m_Rect = dynamic_cast<UI::RectTransform*>(gameObject->QueryTransform());
            ASSERT_NE(m_Rect, nullptr);
            m_Wrapper = GetOrCreateManagedWrapper(m_Rect);
        }
        UI::RectTransform* m_Rect = nullptr;
        ScriptingObjectPtr m_Wrapper = nullptr;
    };

    // Each setter with its getter and the engine's field.
    struct Accessor
    {
        const char* name;
        void (*get)(ScriptingObjectPtr, Vector2f*);
        void (*set)(ScriptingObjectPtr, const Vector2f*);
        // Reads the engine's value without going through the binding's getter, so that a fault
        // shared by getter and setter cannot hide.
        const Vector2f& (UI::RectTransform::*field)() const;
    };
    const Accessor kAccessors[] = {
        {"anchorMin", RTB::INTERNAL_get_anchorMin, RTB::INTERNAL_set_anchorMin, &UI::RectTransform::GetAnchorMin},
        {"anchorMax", RTB::INTERNAL_get_anchorMax, RTB::INTERNAL_set_anchorMax, &UI::RectTransform::GetAnchorMax},
        {"anchoredPosition", RTB::INTERNAL_get_anchoredPosition, RTB::INTERNAL_set_anchoredPosition,
         &UI::RectTransform::GetAnchoredPosition},
        {"sizeDelta", RTB::INTERNAL_get_sizeDelta, RTB::INTERNAL_set_sizeDelta, &UI::RectTransform::GetSizeDelta},
        {"pivot", RTB::INTERNAL_get_pivot, RTB::INTERNAL_set_pivot, &UI::RectTransform::GetPivot},
    };

    TEST_F(RectTransformBindingsTest, SettersIgnoreValuesWithinTenUnitsInTheLastPlace)
    {
        for (const Accessor& a : kAccessors)
        {
            const Vector2f value(0.25f, 0.0f);
            a.set(m_Wrapper, &value);
            Vector2f read;
            a.get(m_Wrapper, &read);
            EXPECT_EQ(read, value) << a.name;

            // Ten steps away in x and a negative zero in y both count as unchanged, so the setter
            // keeps the old values. Comparing bits is what shows that y is still +0.
            const Vector2f close(Ulps(0.25f, 10), -0.0f);
            a.set(m_Wrapper, &close);
            EXPECT_EQ(Bits((m_Rect->*a.field)().x), Bits(0.25f)) << a.name;
            EXPECT_EQ(Bits((m_Rect->*a.field)().y), Bits(0.0f)) << a.name << ": 0 against -0 is equal";

            // One step further, at eleven, the value counts as a change and is stored bit for bit.
            const Vector2f apart(Ulps(0.25f, 11), 0.0f);
            a.set(m_Wrapper, &apart);
            EXPECT_EQ(Bits((m_Rect->*a.field)().x), Bits(apart.x)) << a.name;
        }
    }

    TEST_F(RectTransformBindingsTest, TheRectFollowsTheSize)
    {
        const Vector2f size(40.0f, 20.0f);
        RTB::INTERNAL_set_sizeDelta(m_Wrapper, &size);
        Rectf rect;
        RTB::INTERNAL_get_rect(m_Wrapper, &rect);
        // The pivot is still at its starting value, which puts the origin in the middle: x is -40
        // / 2 = -20 and y is -20 / 2 = -10.
        EXPECT_EQ(rect, Rectf(-20.0f, -10.0f, 40.0f, 20.0f));
    }

    TEST_F(RectTransformBindingsTest, ADestroyedRectTransformRaises)
    {
        // The transform goes with its game object, and m_Wrapper stays behind without a native
        // side. Using it raises just as a null reference does.
        Destroy(m_Rect->GetGameObjectPtr());
        Vector2f read;
        EXPECT_EQ(RaisedMessage<System::NullReferenceException>([&] { RTB::INTERNAL_get_pivot(m_Wrapper, &read); }), "");
        EXPECT_EQ(RaisedMessage<System::NullReferenceException>([&] { RTB::INTERNAL_set_pivot(nullptr, &read); }), "");
    }

    // [SECTION] RectOffset
    class RectOffsetBindingsTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_Manager.Start();
            // The manager has to be running before the class can be looked up and the object made.
            // The handle then keeps the object alive, since a raw member pointer would not.
            m_Offset = ScriptingObjectNewOrNull(ManagedClassOf<MorvaEngine::RectOffset>());
            m_Keep.Reset(m_Offset);
            ROB::Init(m_Offset);
        }
        // Also runs after a test that has freed the offset itself, which works because a second
        // Cleanup does nothing.
        void TearDown() override { ROB::Cleanup(m_Offset); }

        // Declared before the handle, so it is destroyed after it: the handle lets go while the
        // manager is still up.
        ManagedManagerScope m_Manager;
        ScriptingObjectPtr m_Offset = nullptr;
        StrongHandle m_Keep;
    };

    TEST_F(RectOffsetBindingsTest, ANewOffsetIsZero)
    {
        EXPECT_EQ(ROB::get_left(m_Offset), 0);
        EXPECT_EQ(ROB::get_right(m_Offset), 0);
        EXPECT_EQ(ROB::get_top(m_Offset), 0);
        EXPECT_EQ(ROB::get_bottom(m_Offset), 0);
    }

    TEST_F(RectOffsetBindingsTest, SidesSumsAndRemove)
    {
        // Four different values, so that a mix-up of sides would show. The sums are 1 + 2 = 3
        // across and 3 + 4 = 7 down.
        ROB::set_left(m_Offset, 1);
        ROB::set_right(m_Offset, 2);
        ROB::set_top(m_Offset, 3);
        ROB::set_bottom(m_Offset, 4);
        EXPECT_EQ(ROB::get_left(m_Offset), 1);
        EXPECT_EQ(ROB::get_right(m_Offset), 2);
        EXPECT_EQ(ROB::get_top(m_Offset), 3);
        EXPECT_EQ(ROB::get_bottom(m_Offset), 4);
        EXPECT_EQ(ROB::get_horizontal(m_Offset), 3);
        EXPECT_EQ(ROB::get_vertical(m_Offset), 7);
        const Rectf rect(0.0f, 0.0f, 100.0f, 50.0f);
        Rectf result;
        ROB::INTERNAL_CALL_Remove(m_Offset, &rect, &result);
        // The near sides move the corner and the sums shrink the size: x 0 + 1, y 0 + 3, width 100
        // - 3, height 50 - 7.
        EXPECT_EQ(result, Rectf(1.0f, 3.0f, 97.0f, 43.0f));
        // The right side is still 2, so the sum is two past the largest int and wraps to the
        // smallest plus 1.
        ROB::set_left(m_Offset, INT32_MAX);
        EXPECT_EQ(ROB::get_horizontal(m_Offset), INT32_MIN + 1) << "managed integers wrap";
    }

    TEST_F(RectOffsetBindingsTest, AFreedOffsetRaisesGetRef)
    {
        ROB::Cleanup(m_Offset);
        ROB::Cleanup(m_Offset);  // freed already: nothing
        using NRE = System::NullReferenceException;
        const Rectf rect(0, 0, 1, 1);
        Rectf result;
        // Getters, setters and Remove all stop with the same exception and text, whether the
        // native part has been freed or the reference is null.
        EXPECT_EQ(RaisedMessage<NRE>([&] { ROB::get_left(m_Offset); }), "GetRef");
        EXPECT_EQ(RaisedMessage<NRE>([&] { ROB::set_bottom(m_Offset, 2); }), "GetRef");
        EXPECT_EQ(RaisedMessage<NRE>([&] { ROB::get_vertical(nullptr); }), "GetRef");
        EXPECT_EQ(RaisedMessage<NRE>([&] { ROB::INTERNAL_CALL_Remove(m_Offset, &rect, &result); }), "GetRef");
    }
}

}  // namespace rect_bindings_tests
