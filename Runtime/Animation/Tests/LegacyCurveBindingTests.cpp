// Legacy curve binding: curves of several clips merged per property, per-state tables,
// missing paths, material attributes, material and sprite reference fields, the active flag,
// mixing transforms and the transforms that sampling marks changed.
#include <gtest/gtest.h>

#include "Runtime/Animation/Legacy/LegacyBlending.h"
#include "Runtime/Animation/Legacy/LegacyCurveBinding.h"
#include "Runtime/Animation/Tests/LegacyAnimationTestSupport.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Mesh/Renderers/SpriteRenderer.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"

namespace legacy_curve_binding_tests
{
namespace
{
    using legacyanimationtest::AddFloat;
    using legacyanimationtest::AddPosition;

    const Vector3f kOrigin(0.0f, 0.0f, 0.0f);
    const Vector3f kOne(1.0f, 1.0f, 1.0f);

    // Most checks here compare two parallel results of binding: the component's list of bound
    // curves, one per animated property, and the table in each state that says which clip curve
    // feeds each of them. Bind produces both without running an update, so a test can look at them
    // before anything is written to the objects.
    class LegacyCurveBindingTest : public ::testing::Test, public legacyanimationtest::LegacyAnimationFixture
    {
    protected:
        // Hand lies below Arm while Leg is a sibling of Arm, which lets the tests tell a subtree
        // from the rest of the hierarchy. Curve paths start below the root, as in "Arm/Hand".
        void SetUp() override
        {
            arm = hierarchy.Make("Arm", root);
            hand = hierarchy.Make("Hand", arm);
            leg = hierarchy.Make("Leg", root);
        }
        void Bind()
        {
            // The states have to exist before binding, since binding fills a table in each of
            // them.
            animation->BuildStates();
            animation->BindCurves();
        }
        // The clip curve state's table holds for the bound curve of target, or null.
        const void* TableEntry(const AnimationState& state, const Object* target) const
        {
            const Animation::BoundCurves& bound = animation->GetBoundCurves();
            // Index i means the same property in the bound list and in the state's table. The
            // first record of the target decides, so this suits targets with a single bound curve.
            // Null can mean that the target isn't bound or that this state has no curve for it.
            for (size_t i = 0; i < bound.size(); ++i)
                if (bound[i].target == target)
                    return (*state.GetSampledCurves())[i];
            return nullptr;
        }

        Transform* arm = nullptr;
        Transform* hand = nullptr;
        Transform* leg = nullptr;
    };
}

TEST_F(LegacyCurveBindingTest, ClipsOnOnePropertyShareOneBoundCurveWithTablesOfTheirOwn)
{
    AnimationClip* walk = AddClip("Walk");
    AnimationClip* run = AddClip("Run");
    AddPosition(*walk, "Arm/Hand", {{0.0f, kOrigin}, {1.0f, kOne}});
    AddPosition(*run, "Arm/Hand", {{0.0f, kOne}, {1.0f, kOrigin}});
    Bind();

    const Animation::BoundCurves& bound = animation->GetBoundCurves();
    // Both curves have the same path and property, so they merge into one record, and the two
    // states differ only in their tables.
    ASSERT_EQ(1u, bound.size());
    EXPECT_EQ(kLegacyBoundPosition, bound[0].kind);
    EXPECT_EQ(hand, bound[0].target);
    EXPECT_EQ(hand->GetInstanceID(), bound[0].targetInstanceID);
    // The table points at the curve inside the clip, not at a copy, so the clip's curve has to
    // stay in place while the binding is in use.
    EXPECT_EQ(&walk->m_PositionCurves[0].curve, TableEntry(*State("Walk"), hand));
    EXPECT_EQ(&run->m_PositionCurves[0].curve, TableEntry(*State("Run"), hand));
    ASSERT_EQ(1u, animation->GetAffectedTransforms().size());
    EXPECT_EQ(hand, animation->GetAffectedTransforms()[0]);
    // Only position curves are bound, so rotation and scale must not be reported as changed.
    EXPECT_EQ(kPositionChanged, animation->GetTransformChangeMask());
    // Binding clears the rebind flag, otherwise the next update would bind again.
    EXPECT_EQ(0, animation->GetDirtyFlags() & Animation::kDirtyRebind);
}

TEST_F(LegacyCurveBindingTest, AMissingPathStaysUnboundAndTheRestBinds)
{
    AnimationClip* walk = AddClip("Walk");
    AddPosition(*walk, "Arm/Nowhere", {{0.0f, kOrigin}, {1.0f, kOne}});
    AddPosition(*walk, "Leg", {{0.0f, kOrigin}, {1.0f, kOne}});
    Bind();

    const Animation::BoundCurves& bound = animation->GetBoundCurves();
    // The missing path keeps a record of its own, so Leg stays at index 1 and the tables stay
    // aligned with the list.
    ASSERT_EQ(2u, bound.size());
    EXPECT_EQ(kLegacyBoundNone, bound[0].kind);
    EXPECT_EQ(nullptr, bound[0].target);
    EXPECT_EQ(kLegacyBoundPosition, bound[1].kind);
    EXPECT_EQ(leg, bound[1].target);
}

TEST_F(LegacyCurveBindingTest, MaterialAttributesOfARenderer)
{
    hierarchy.Make("Body", root, "MeshRenderer");
    Renderer* renderer = root->FindRelative("Body")->GetGameObject().QueryComponent<Renderer>();
    ASSERT_NE(nullptr, renderer);
    struct Case
    {
        const char* attribute;
        bool bound;
        uint32_t low;
        uint32_t component;
        uint64_t materialIndex;
        const char* property;
    };
    // Color letters and x, y count from 0, so r is 0, y is 1 and a is 3; for a texture the order
    // is sx, sy, ox, oy. Without brackets the material index is 0. The last three must fail: no
    // dot after the bracket, more than one letter after the dot, and a letter that names no
    // component.
    const Case cases[] = {
        {"[1]._Color.a", true, kLegacyBoundMaterialVector, 3, 1, "_Color"},
        {"_Color.r", true, kLegacyBoundMaterialVector, 0, 0, "_Color"},
        {"_Offset.y", true, kLegacyBoundMaterialVector, 1, 0, "_Offset"},
        {"_Glossiness", true, kLegacyBoundMaterialFloat, 0, 0, "_Glossiness"},
        {"_MainTex.sx", true, kLegacyBoundMaterialScaleOffset, 0, 0, "_MainTex"},
        {"_MainTex.sy", true, kLegacyBoundMaterialScaleOffset, 1, 0, "_MainTex"},
        {"[12]._MainTex.ox", true, kLegacyBoundMaterialScaleOffset, 2, 12, "_MainTex"},
        {"_MainTex.oy", true, kLegacyBoundMaterialScaleOffset, 3, 0, "_MainTex"},
        {"[2]_Color", false, 0, 0, 0, nullptr},
        {"_Color.red", false, 0, 0, 0, nullptr},
        {"_Color.q", false, 0, 0, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        // A new record for each case, so nothing carries over from the one before.
        BoundCurve bound;
        ASSERT_EQ(c.bound, BindLegacyProperty(*renderer, ::TypeOf<Material>(), c.attribute, bound)) << c.attribute;
        if (!c.bound)
            continue;
        // One integer packs three values: the material kind in the low bits, the property index
        // above it and the component at the top. That is why the component needs a shift but no
        // mask.
        const uint32_t kind = (uint32_t)bound.kind;
        EXPECT_EQ(c.low, kind & kLegacyMaterialLowKindMask) << c.attribute;
        EXPECT_EQ(c.component, kind >> kLegacyMaterialComponentShift) << c.attribute;
        EXPECT_EQ((uint32_t)PropertyNameToIndex(c.property), (kind >> kLegacyMaterialPropertyShift) & kLegacyMaterialPropertyMask)
            << c.attribute;
        // The slot number is stored as given. The renderer here was given no materials and index
        // 12 still binds, so the range matters when writing, not when binding.
        EXPECT_EQ(c.materialIndex, bound.bindingData) << c.attribute;
        EXPECT_TRUE(IsLegacyMaterialKind(bound.kind)) << c.attribute;
    }

    // Through the component: the renderer of the path is the target.
    AnimationClip* tint = AddClip("Tint");
    AddFloat(*tint, "Body", ::TypeOf<Material>(), "[1]._Color.a", {{0.0f, 0.0f}, {1.0f, 1.0f}});
    // Arm exists but has no renderer, so the path resolves and the binding still fails.
    AddFloat(*tint, "Arm", ::TypeOf<Material>(), "_Color.a", {{0.0f, 0.0f}, {1.0f, 1.0f}});
    Bind();
    const Animation::BoundCurves& bound = animation->GetBoundCurves();
    ASSERT_EQ(2u, bound.size());
    EXPECT_EQ(renderer, bound[0].target);
    EXPECT_EQ(1u, bound[0].bindingData);
    EXPECT_EQ(kLegacyBoundNone, bound[1].kind) << "no renderer on Arm";
    // Material curves move no transform, so nothing may be marked as changed.
    EXPECT_TRUE(animation->GetAffectedTransforms().empty());
}

TEST_F(LegacyCurveBindingTest, MaterialAndSpriteReferenceFieldsBindTheirKindsAndAreNeverWritten)
{
    hierarchy.Make("Sky", root, "Skybox");
    hierarchy.Make("Picture", root, "SpriteRenderer");
    Object* sky = root->FindRelative("Sky")->GetGameObject().QueryComponentByType(::TypeOf<Skybox>());
    Object* picture = root->FindRelative("Picture")->GetGameObject().QueryComponentByType(::TypeOf<SpriteRenderer>());
    ASSERT_NE(nullptr, sky);
    ASSERT_NE(nullptr, picture);
    struct Case
    {
        Object* target;
        const TypeRecord* type;
        const char* attribute;
        int32_t kind;  // kLegacyBoundNone: not bound
    };
    const Case cases[] = {
        {sky, ::TypeOf<Skybox>(), "m_CustomSkybox", kLegacyBoundMaterialReference},
        {picture, ::TypeOf<SpriteRenderer>(), "m_Sprite", kLegacyBoundSpriteReference},
        {picture, ::TypeOf<SpriteRenderer>(), "m_Sprite.m_FileID", kLegacyBoundNone},  // inside the reference: no such field kind
        {sky, ::TypeOf<Skybox>(), "m_NoSuchField", kLegacyBoundNone},
        {sky, ::TypeOf<Skybox>(), "m_Enabled", kLegacyBoundBool},  // the field rules still bind the rest
    };
    for (const Case& c : cases)
    {
        BoundCurve bound;
        EXPECT_EQ(c.kind != kLegacyBoundNone, BindLegacyProperty(*c.target, c.type, c.attribute, bound)) << c.attribute;
        // After a failed binding the kind must still be kLegacyBoundNone, which lets later code
        // tell an unbound record by its kind alone.
        EXPECT_EQ(c.kind, bound.kind) << c.attribute;
        if (c.kind == kLegacyBoundNone)
            continue;
        EXPECT_EQ(c.target, bound.target) << c.attribute;
        // The value address must fall between the start of the object and its start plus the size
        // of its type. An address outside that range would make a write hit other memory.
        const uint8_t* address = static_cast<const uint8_t*>(bound.valueAddress);
        EXPECT_TRUE(address >= reinterpret_cast<const uint8_t*>(c.target) &&
                    address < reinterpret_cast<const uint8_t*>(c.target) + c.type->size)
            << c.attribute << ": the field lies in the target";
        // A float curve reaching a reference field writes nothing.
        LegacyBoundCurve record;
        // ApplyLegacyFloat takes the derived record, so the bound base part is copied into one.
        static_cast<BoundCurve&>(record) = bound;
        // Of the kinds bound here only the bool accepts a float. For the two reference kinds the
        // call must return false.
        EXPECT_EQ(c.kind == kLegacyBoundBool, ApplyLegacyFloat(record, 1.0f)) << c.attribute;
    }
}

TEST_F(LegacyCurveBindingTest, TheActiveFlagOfAGameObjectAndTransformNames)
{
    AnimationClip* clip = AddClip("Blink");
    AddFloat(*clip, "Arm", ::TypeOf<GameObject>(), "m_IsActive", {{0.0f, 1.0f}, {1.0f, 0.0f}});
    // An empty path stands for the object that holds the Animation.
    AddFloat(*clip, "", ::TypeOf<GameObject>(), "m_IsActive", {{0.0f, 1.0f}, {1.0f, 0.0f}});
    Bind();
    const Animation::BoundCurves& bound = animation->GetBoundCurves();
    ASSERT_EQ(2u, bound.size());
    EXPECT_EQ(kLegacyBoundGameObjectActive, bound[0].kind);
    // The target is the game object itself, not its transform, because the flag belongs to the
    // game object.
    EXPECT_EQ(&arm->GetGameObject(), bound[0].target);
    EXPECT_EQ(kLegacyBoundGameObjectActive, bound[1].kind) << "the root's own flag too";

    BoundCurve record;
    EXPECT_TRUE(BindLegacyProperty(*arm, ::TypeOf<Transform>(), "m_LocalEuler", record));
    EXPECT_EQ(kLegacyBoundEuler, record.kind);
    // The rejected name begins with the accepted one, so comparing only a prefix would bind it by
    // mistake.
    EXPECT_FALSE(BindLegacyProperty(*arm, ::TypeOf<Transform>(), "m_LocalEulerAngles", record)) << "names match whole";
}

// A float curve whose key equals a transform curve's never feeds the transform record.
TEST_F(LegacyCurveBindingTest, AFloatCurveNamedLikeATransformCurveIsNotSampledAsAVector)
{
    AnimationClip* walk = AddClip("Walk");
    AnimationClip* odd = AddClip("Odd");
    AddPosition(*walk, "Arm", {{0.0f, kOrigin}, {1.0f, kOne}});
    // Same path, type and attribute as the position curve of Walk, but the keys are floats.
    AddFloat(*odd, "Arm", ::TypeOf<Transform>(), "m_LocalPosition", {{0.0f, 0.0f}, {1.0f, 1.0f}});
    Bind();
    // The two curves share one record, so the mismatch in value type has to be caught when the
    // tables are filled.
    ASSERT_EQ(1u, animation->GetBoundCurves().size());
    EXPECT_NE(nullptr, TableEntry(*State("Walk"), arm));
    // A null entry keeps Odd out of the sampling. With its float curve in the table, the sampler
    // would read float keys as vectors.
    EXPECT_EQ(nullptr, TableEntry(*State("Odd"), arm));
}

TEST_F(LegacyCurveBindingTest, ARecursiveMixingTransformDrivesItsSubtreeOnly)
{
    AnimationClip* wave = AddClip("Wave");
    AddPosition(*wave, "Arm", {{0.0f, kOrigin}, {1.0f, kOne}});
    AddPosition(*wave, "Arm/Hand", {{0.0f, kOrigin}, {1.0f, kOne}});
    AddPosition(*wave, "Leg", {{0.0f, kOrigin}, {1.0f, kOne}});
    animation->BuildStates();

    struct Case
    {
        bool recursive;
        bool hand;
    };
    // Both rounds use the same state and the same transform. In the second round Hand must drop
    // out, so the later call's flag replaces the earlier one instead of adding to it.
    for (const Case c : {Case{true, true}, Case{false, false}})
    {
        AnimationState& state = *State("Wave");
        state.AddMixingTransform(arm->GetInstanceID(), c.recursive);
        // Tables are filled during binding, so a change to the mixing transforms shows only after
        // binding again.
        animation->BindCurves();
        EXPECT_NE(nullptr, TableEntry(state, arm)) << c.recursive;
        EXPECT_EQ(c.hand, TableEntry(state, hand) != nullptr) << c.recursive;
        EXPECT_EQ(nullptr, TableEntry(state, leg)) << c.recursive;
    }
    // Arm and Leg are affected; Hand is reached through Arm.
    const dynamic_array<Transform*>& affected = animation->GetAffectedTransforms();
    // The affected list comes from the bound curves and not from the state tables: Leg is listed
    // although mixing keeps this state from driving it.
    ASSERT_EQ(2u, affected.size());
    EXPECT_EQ(arm, affected[0]);
    EXPECT_EQ(leg, affected[1]);
}

// A destroyed target is found before anything is written: the bindings are built again.
TEST_F(LegacyCurveBindingTest, ADestroyedTargetRebindsBeforeTheNextWrite)
{
    AnimationClip* walk = AddClip("Walk");
    // Equal keys make the written value 1 at any time, so the test doesn't depend on the clock.
    AddPosition(*walk, "Arm/Hand", {{0.0f, kOne}, {1.0f, kOne}});
    AddPosition(*walk, "Leg", {{0.0f, kOne}, {1.0f, kOne}});
    animation->BuildStates();
    Enable("Walk", 1.0f);
    Apply();
    ASSERT_EQ(hand, animation->GetBoundCurves()[0].target);
    EXPECT_EQ(1.0f, hand->GetLocalPosition().x);

    // The bound record still refers to Hand at this point. The pointer hand must not be
    // dereferenced from here on.
    DestroyObjectImmediate(&hand->GetGameObject());
    // Moves Leg away from the animated value, so finding 1 at the end proves that Sample wrote it
    // after rebinding.
    leg->SetLocalPosition(kOrigin);
    // A single call has to notice the destroyed target, bind again and write the remaining curves.
    animation->Sample();
    const Animation::BoundCurves& bound = animation->GetBoundCurves();
    // The record for Hand stays in the list as unbound, since the clip still has that curve.
    ASSERT_EQ(2u, bound.size());
    EXPECT_EQ(kLegacyBoundNone, bound[0].kind);
    EXPECT_EQ(nullptr, bound[0].target);
    EXPECT_EQ(leg, bound[1].target);
    EXPECT_EQ(1.0f, leg->GetLocalPosition().x);
}

TEST(LegacyCurveBindingHash, NeverMarksAFreeOrRemovedSlot)
{
    // The values 0 and 1 are kept for marking slots, so even two empty strings must hash to 2 or
    // more.
    EXPECT_GE(LegacyBindingHash("", ""), 2u);
    EXPECT_NE(LegacyBindingHash("Arm", "m_LocalPosition"), LegacyBindingHash("Arm", "m_LocalScale"));
}

TEST(LegacyCurveUsable, KeysAndFiniteEnds)
{
    AnimationCurve<float> curve;
    // Without keys there is nothing to sample, so an empty curve is refused, while a single key is
    // enough.
    EXPECT_FALSE(IsCurveUsable(curve));
    curve.AddKey(Keyframe<float>(0.0f, 1.0f));
    EXPECT_TRUE(IsCurveUsable(curve));
    // The infinite time becomes the end of the curve, which makes the whole curve unusable
    // although its first key is fine.
    curve.AddKey(Keyframe<float>(__builtin_inff(), 1.0f));
    EXPECT_FALSE(IsCurveUsable(curve));
}

}  // namespace legacy_curve_binding_tests
