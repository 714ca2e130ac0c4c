/*
 * Checks that named float properties can be registered on a binding, found by the hash of their
 * name, and then read and written on a target through their own accessors. Binding goes in two
 * stages: GenerateBinding turns a name into a hashed record, and BindValue resolves that record to
 * a bound curve, returning the value type or null. Only with a bound curve do the float getter and
 * setter reach the target. The remaining tests cover refused names, reference curves, an empty
 * binding and the limit of sixteen properties.
 */
#include <gtest/gtest.h>

#include "Runtime/Core/Objects/GenericPropertyBinding.h"
#include "Runtime/Core/Tests/MemoryTestSupport.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Core/Utilities/CoreString.h"

namespace property_binding_tests
{

namespace
{
    // Stand-ins: the binding only stores and returns type records and passes targets
    // through, so distinct addresses are all it needs.
    char s_FloatTypeTag, s_BoolTypeTag;
    const TypeRecord* const kFloatType = reinterpret_cast<const TypeRecord*>(&s_FloatTypeTag);
    const TypeRecord* const kBoolType = reinterpret_cast<const TypeRecord*>(&s_BoolTypeTag);

    struct FakeLight
    {
        float red = 0.25f;
        bool drawHalo = false;
    };
    // The cast pair lets a plain struct travel as an Object pointer. It must only be cast back
    // here, never used as an Object.
    FakeLight* AsLight(Object* target) { return reinterpret_cast<FakeLight*>(target); }
    Object* AsObject(FakeLight& light) { return reinterpret_cast<Object*>(&light); }

    float GetRed(Object* target, const BoundCurve&) { return AsLight(target)->red; }
    void SetRed(Object* target, float value) { AsLight(target)->red = value; }
    // A bool travels through the float interface as 1 or 0, and the setter turns a value above 0.5
    // back into true, so 0.5 itself reads as false.
    float GetHalo(Object* target, const BoundCurve&) { return AsLight(target)->drawHalo ? 1.0f : 0.0f; }
    void SetHalo(Object* target, float value) { AsLight(target)->drawHalo = value > 0.5f; }

    class LightBinding : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            binding.RegisterProperty("m_Intensity", kFloatType, GetRed, SetRed);
            // Shares its accessors with "m_Intensity", so the two names lead to the same field.
            binding.RegisterProperty("m_Color.r", kFloatType, GetRed, SetRed);
            binding.RegisterProperty("m_DrawHalo", kBoolType, GetHalo, SetHalo);
        }

        // Binds the attribute the way the animation system does: hash it, then resolve on a target.
        const TypeRecord* Bind(const char* attribute, BoundCurve& bound, bool pptr = false)
        {
            GenericBinding generic;
            generic.isPPtrCurve = pptr ? 1 : 0;
            // A refused name ends the helper before bound is touched, and null tells the caller
            // so.
            if (!binding.GenerateBinding(core::string(attribute), pptr, generic))
                return nullptr;
            bound.customBinding = &binding;
            bound.target = AsObject(light);
            return binding.BindValue(bound.target, generic, bound);
        }

        GenericPropertyBinding binding;
        FakeLight light;
    };
}

TEST_F(LightBinding, RegisteredNamesBindAndResolveToTheirValueTypes)
{
    BoundCurve color, halo;
    EXPECT_EQ(Bind("m_Color.r", color), kFloatType);
    EXPECT_EQ(Bind("m_DrawHalo", halo), kBoolType);

    GenericBinding generic;
    ASSERT_TRUE(binding.GenerateBinding(core::string("m_DrawHalo"), false, generic));
    // The attribute is the CRC32 of the name's characters alone, here 10 of them, without a
    // terminating zero.
    EXPECT_EQ(generic.attribute, CRC32End(CRC32Update(CRC32Begin(), "m_DrawHalo", 10)));

    // Values go through the registered getter and setter of each property, on the target.
    EXPECT_EQ(binding.GetFloatValue(color), 0.25f);
    binding.SetFloatValue(color, 0.75f);
    EXPECT_EQ(light.red, 0.75f);
    binding.SetFloatValue(halo, 1.0f);
    EXPECT_TRUE(light.drawHalo);
    EXPECT_EQ(binding.GetFloatValue(halo), 1.0f);
}

TEST_F(LightBinding, NearMissesAndReferenceCurvesDoNotBind)
{
    GenericBinding generic;
    generic.attribute = 1234;
    // A sibling that is not registered, a change of case, a trailing space, a shortened name and
    // the empty name: the match must be exact.
    for (const char* attribute : {"m_Color.g", "m_color.r", "m_Color.r ", "m_DrawHal", ""})
    {
        EXPECT_FALSE(binding.GenerateBinding(core::string(attribute), false, generic)) << attribute;
        EXPECT_EQ(generic.attribute, 1234u) << "a refused attribute leaves the binding alone";
    }
    EXPECT_FALSE(binding.GenerateBinding(core::string("m_Color.r"), true, generic));

    // Resolving a reference curve on a registered hash answers null too.
    GenericBinding reference;
    reference.attribute = CRC32End(CRC32Update(CRC32Begin(), "m_Color.r", 9));
    reference.isPPtrCurve = 1;
    BoundCurve bound;
    EXPECT_EQ(binding.BindValue(AsObject(light), reference, bound), nullptr);
    // One flipped bit gives a hash that nothing registered has. The reference flag is cleared as
    // well, so this refusal is due to the hash alone.
    reference.attribute ^= 1;
    reference.isPPtrCurve = 0;
    EXPECT_EQ(binding.BindValue(AsObject(light), reference, bound), nullptr);
}

TEST_F(LightBinding, ReferenceSlotsAndPathQueriesAreInert)
{
    BoundCurve bound;
    ASSERT_NE(Bind("m_Color.r", bound), nullptr);
    binding.SetPPtrValue(bound, 42);
    // The value written is not kept, and the float property behind the same curve is untouched.
    EXPECT_EQ(binding.GetPPtrValue(bound), 0);
    EXPECT_EQ(light.red, 0.25f);

    IAnimationBinding& base = binding;
    GenericBinding generic;
    EXPECT_TRUE(base.PropertyPathToAttributeName(AsObject(light), core::string("m_Color.r")).empty());
    EXPECT_TRUE(base.AttributeToPropertyPath(AsObject(light), generic).empty());
}

TEST(GenericPropertyBinding, WithoutPropertiesNothingResolves)
{
    GenericPropertyBinding empty;
    // With no properties even hash 0, the value of a fresh record, must not match.
    GenericBinding generic;  // attribute 0
    BoundCurve bound;
    EXPECT_EQ(empty.BindValue(nullptr, generic, bound), nullptr);
    EXPECT_FALSE(empty.GenerateBinding(core::string(""), false, generic));
    EXPECT_EQ(empty.GetFloatValue(bound), 0.0f) << "an unfilled record reads nothing";
    empty.SetFloatValue(bound, 1.0f);
}

TEST(GenericPropertyBinding, ASeventeenthPropertyIsIgnored)
{
    GenericPropertyBinding binding;
    static const char* const kNames[17] = {"p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8",
                                           "p9", "p10", "p11", "p12", "p13", "p14", "p15", "p16"};
    for (int i = 0; i < 16; ++i)
        binding.RegisterProperty(kNames[i], kFloatType, GetRed, SetRed);
    {
        // Captures the assertion that the extra registration logs, which is checked only in builds
        // without NDEBUG. The property is ignored in either kind of build.
        memory_test::OutputCapture capture;
        binding.RegisterProperty(kNames[16], kBoolType, GetHalo, SetHalo);
#if !defined(NDEBUG)
        ASSERT_EQ(capture.logs.size(), 1u);
        EXPECT_EQ(capture.logs[0].logType, kLogTypeAssert);
#endif
    }
    EXPECT_EQ(binding.GetPropertyCount(), 16);

    GenericBinding generic;
    // The sixteenth name still resolves, so the ignored registration has not overwritten the last
    // slot.
    EXPECT_TRUE(binding.GenerateBinding(core::string("p15"), false, generic));
    EXPECT_FALSE(binding.GenerateBinding(core::string("p16"), false, generic));
}

}  // namespace property_binding_tests
