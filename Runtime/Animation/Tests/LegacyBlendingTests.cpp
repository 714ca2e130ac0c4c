// Legacy blending: layer weights, rotations of opposite sign, the general path beyond 32
// active states, additive states and material writes.
#include <gtest/gtest.h>

#include <math.h>

#include <memory>
#include <string>

#include "Runtime/Animation/Legacy/LegacyBlending.h"
#include "Runtime/Animation/Tests/LegacyAnimationTestSupport.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"

namespace legacy_blending_tests
{
namespace
{
    using legacyanimationtest::AddFloat;
    using legacyanimationtest::AddPosition;
    using legacyanimationtest::MakeLinear;

    const Vector3f kOrigin(0.0f, 0.0f, 0.0f);

    // The tests built on this fixture share one path: clips join the component's list, BuildStates
    // turns them into states, Enable picks states by name and Apply samples and blends them onto
    // the hierarchy. Enable dereferences the state it looks up, so it has to come after
    // BuildStates.
    class LegacyBlendingTest : public ::testing::Test, public legacyanimationtest::LegacyAnimationFixture
    {
    protected:
        // Runs after the fixture's constructor, so root already exists. The name given here is
        // what the curve path "Arm" resolves to.
        void SetUp() override { arm = hierarchy.Make("Arm", root); }
        // A clip holding the position p on Arm.
        AnimationClip* HoldClip(const char* name, const Vector3f& p)
        {
            AnimationClip* clip = AddClip(name);
            // Two equal keys give a slope of zero, so the clip yields p at any time from 0 to 1
            // and the blended result depends on the weights alone.
            AddPosition(*clip, "Arm", {{0.0f, p}, {1.0f, p}});
            return clip;
        }
        Transform* arm = nullptr;
    };
}

// Calls the normalization directly, without clips or a component, so a failure here points at the
// weight arithmetic and not at sampling or binding.
TEST(LegacyLayerWeights, HigherLayersTakeWhatTheyNeed)
{
    struct Case
    {
        const char* name;
        std::vector<int32_t> layers;  // highest first, as the component sorts them
        std::vector<float> weights;
        std::vector<float> expected;
    };
    // Within a layer, weights summing above 1 are divided by their sum: 1 and 1 become 0.5 and
    // 0.5. A lower layer gets what the higher ones leave: in the last case layer 2 takes 0.5,
    // layer 1 takes half of the remaining 0.5, which is 0.25, and layer 0 takes the last 0.25. Two
    // weights of 0.00005 must come out as zero, not be scaled up.
    const Case cases[] = {
        {"one layer at a half each", {0, 0}, {0.5f, 0.5f}, {0.5f, 0.5f}},
        {"one layer summing to 2", {0, 0}, {1.0f, 1.0f}, {0.5f, 0.5f}},
        {"layer 1 at 0.3 over layer 0", {1, 0}, {0.3f, 1.0f}, {0.3f, 0.7f}},
        {"layer 1 at 1 takes all", {1, 0}, {1.0f, 1.0f}, {1.0f, 0.0f}},
        {"below the threshold", {0, 0}, {0.00005f, 0.00005f}, {0.0f, 0.0f}},
        {"three layers", {2, 1, 0}, {0.5f, 0.5f, 1.0f}, {0.5f, 0.25f, 0.25f}},
    };
    for (const Case& c : cases)
    {
        const size_t n = c.layers.size();
        // Owns the states, while the vector below holds the plain pointers that the function
        // takes.
        std::vector<std::unique_ptr<AnimationState>> owned;
        std::vector<const AnimationState*> states;
        for (size_t i = 0; i < n; ++i)
        {
            owned.emplace_back(new AnimationState());
            owned.back()->SetLayer(c.layers[i]);
            owned.back()->SetWeight(c.weights[i]);
            states.push_back(owned.back().get());
        }
        // A std::vector<bool> packs its elements into bits and can't hand out a bool pointer,
        // hence the array.
        std::unique_ptr<bool[]> takesPart(new bool[n]);
        std::fill(takesPart.get(), takesPart.get() + n, true);
        // Sized by the number of states, which is enough for per-layer values too, since there
        // can't be more layers than states.
        std::vector<float> weights(n), sums(n), groups(n);
        NormalizeLayerWeights(states.data(), n, takesPart.get(), weights.data(), sums.data(), groups.data());
        for (size_t i = 0; i < n; ++i)
            EXPECT_NEAR(c.expected[i], weights[i], 1e-6f) << c.name << " " << i;
    }
}

TEST_F(LegacyBlendingTest, LayersAndWeightsThroughTheComponent)
{
    HoldClip("Base", Vector3f(0.0f, 0.0f, 0.0f));
    HoldClip("Top", Vector3f(10.0f, 0.0f, 0.0f));
    animation->BuildStates();
    Enable("Base", 1.0f);
    AnimationState& top = Enable("Top", 0.3f, 0.0, 1);
    Apply();
    // Top takes 0.3 and leaves 0.7 to Base: 0.3 * 10 + 0.7 * 0 = 3. On one shared layer the
    // weights would be divided by 1.3 and give about 2.3.
    EXPECT_NEAR(3.0f, arm->GetLocalPosition().x, 1e-5f);
    top.SetWeight(1.0f);
    Apply();
    // At full weight the higher layer leaves nothing for Base, although Base is still enabled at
    // weight 1.
    EXPECT_NEAR(10.0f, arm->GetLocalPosition().x, 1e-5f);
}

TEST_F(LegacyBlendingTest, OppositeSignRotationsDoNotCancel)
{
    // The components are the sine and cosine of the half angle, 22.5 degrees.
    const Quaternionf q(0.0f, 0.38268343f, 0.0f, 0.92387953f);  // 45 degrees about y
    for (const char* name : {"Plus", "Minus"})
    {
        AnimationClip* clip = AddClip(name);
        QuaternionCurve& curve = clip->m_RotationCurves.emplace_back();
        curve.path = "Arm";
        // q and -q describe the same rotation, so both clips ask for one pose. A plain weighted
        // sum, 0.5 * q + 0.5 * -q, would be zero and leave nothing to normalize.
        curve.curve.AddKey(Keyframe<Quaternionf>(0.0f, name[0] == 'P' ? q : -q));
    }
    animation->BuildStates();
    Enable("Plus", 0.5f);
    Enable("Minus", 0.5f);
    Apply();
    const Quaternionf r = arm->GetLocalRotation();
    // The absolute value accepts either sign of the result, as both stand for the same rotation.
    EXPECT_NEAR(1.0f, fabsf(Dot(r, q)), 1e-5f);
}

TEST_F(LegacyBlendingTest, EulerCurvesTurnIntoRotationsYXZ)
{
    AnimationClip* clip = AddClip("Turn");
    Vector3Curve& curve = clip->m_EulerCurves.emplace_back();
    curve.path = "Arm";
    curve.curve.AddKey(Keyframe<Vector3f>(0.0f, Vector3f(90.0f, 90.0f, 0.0f)));
    animation->BuildStates();
    Enable("Turn", 1.0f);
    Apply();
    // Z (none) first, then the quarter turn about X, then the one about Y.
    const float h = 0.70710677f;
    // For a quarter turn the half angle is 45 degrees, so sine and cosine are both h.
    const Quaternionf qy(0.0f, h, 0.0f, h);
    const Quaternionf qx(h, 0.0f, 0.0f, h);
    // The right-hand factor turns first. The swapped product differs in the sign of z, which gives
    // a dot product of 0.5 with this one, so the check below would catch a wrong order.
    const Quaternionf expected = qy * qx;
    EXPECT_NEAR(1.0f, fabsf(Dot(arm->GetLocalRotation(), expected)), 1e-5f);
}

// 33 contributing states take the general path; its result matches the masked path's.
TEST_F(LegacyBlendingTest, MoreThan32StatesTakeTheGeneralPathWithTheSameResult)
{
    std::vector<std::string> names;
    for (int i = 0; i < 33; ++i)
        names.push_back("S" + std::to_string(100 + i));
    // The first 32 positions have x from 0 to 31, a sum of 496 and a mean of 15.5. The last clip
    // sits on that mean, so adding it at equal weight keeps the result: 511.5 / 33 = 15.5.
    for (int i = 0; i < 33; ++i)
        HoldClip(names[i].c_str(), Vector3f(i < 32 ? (float)i : 15.5f, 1.0f, 0.0f));
    animation->BuildStates();
    // The last state stays disabled for now, which leaves exactly 32 active.
    for (int i = 0; i < 32; ++i)
        Enable(names[i].c_str(), 1.0f);
    Apply();
    EXPECT_TRUE(animation->CollectActiveStates());
    EXPECT_EQ(32, animation->GetActiveStateCount());
    const Vector3f masked = arm->GetLocalPosition();
    EXPECT_NEAR(15.5f, masked.x, 1e-4f);

    Enable(names[32].c_str(), 1.0f);
    // Clears the earlier result, so the checks below can't pass on a position left over from the
    // first Apply.
    arm->SetLocalPosition(kOrigin);
    Apply();
    EXPECT_FALSE(animation->CollectActiveStates());
    EXPECT_NEAR(masked.x, arm->GetLocalPosition().x, 1e-4f);
    EXPECT_NEAR(masked.y, arm->GetLocalPosition().y, 1e-5f);
}

TEST_F(LegacyBlendingTest, AnAdditiveStateAddsItsDifferenceOnceAtWeightAboveOne)
{
    HoldClip("Base", Vector3f(1.0f, 0.0f, 0.0f));
    AnimationClip* lift = AddClip("Lift");
    // At time 0.5 this curve gives (1, 2, 0). Its first key is the origin, so that is also its
    // difference from the start.
    AddPosition(*lift, "Arm", {{0.0f, kOrigin}, {1.0f, Vector3f(2.0f, 4.0f, 0.0f)}});
    animation->BuildStates();
    Enable("Base", 1.0f);
    AnimationState& additive = Enable("Lift", 2.0f, 0.5);
    additive.SetBlendMode(kAnimationAdditive);
    Apply();
    // Base gives (1, 0, 0) and the difference (1, 2, 0) is added once, making (2, 2, 0). Using the
    // weight of 2 unclamped would give (3, 4, 0).
    EXPECT_NEAR(2.0f, arm->GetLocalPosition().x, 1e-5f);
    EXPECT_NEAR(2.0f, arm->GetLocalPosition().y, 1e-5f);
}

TEST_F(LegacyBlendingTest, MaterialWritesAndAnIndexBeyondTheMaterials)
{
    hierarchy.Make("Body", root, "MeshRenderer");
    Renderer* renderer = root->FindRelative("Body")->GetGameObject().QueryComponent<Renderer>();
    Material* first = Material::CreateMaterial(nullptr, 0);
    Material* second = Material::CreateMaterial(nullptr, 0);
    const int32_t color = PropertyNameToIndex("_Color");
    const int32_t gloss = PropertyNameToIndex("_Glossiness");
    // Four different channel values make it visible when a write meant for alpha disturbs another
    // channel.
    second->SetColor(color, ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    renderer->SetMaterialCount(2);
    renderer->SetMaterial(first->GetInstanceID(), 0);
    renderer->SetMaterial(second->GetInstanceID(), 1);

    AnimationClip* tint = AddClip("Tint");
    // The number in brackets picks the material slot, and an attribute without it goes to slot 0.
    // At time 0.5 the first curve gives an alpha of 0.5 and the second a gloss of 0.25.
    AddFloat(*tint, "Body", ::TypeOf<Material>(), "[1]._Color.a", {{0.0f, 0.0f}, {1.0f, 1.0f}});
    AddFloat(*tint, "Body", ::TypeOf<Material>(), "_Glossiness", {{0.0f, 0.0f}, {1.0f, 0.5f}});
    AddFloat(*tint, "Body", ::TypeOf<Material>(), "[3]._Color.r", {{0.0f, 1.0f}, {1.0f, 1.0f}});
    animation->BuildStates();
    Enable("Tint", 1.0f, 0.5);
    Apply();

    // Looked up by id after Apply, because the write puts a different material into the slot.
    Material* written1 = dynamic_cast<Material*>(Object::IDToPointer(renderer->GetMaterialID(1)));
    Material* written0 = dynamic_cast<Material*>(Object::IDToPointer(renderer->GetMaterialID(0)));
    ASSERT_NE(nullptr, written1);
    ASSERT_NE(nullptr, written0);
    EXPECT_NE(second, written1) << "the renderer's own copy";
    EXPECT_NEAR(0.5f, written1->GetColor(color).a, 1e-5f);
    // Green still has the value set on second, so the copy took over its properties and only alpha
    // was replaced.
    EXPECT_NEAR(0.2f, written1->GetColor(color).g, 1e-5f);
    EXPECT_NEAR(0.25f, written0->GetFloat(gloss), 1e-5f);
    EXPECT_NEAR(0.4f, second->GetColor(color).a, 1e-5f) << "the shared material is untouched";
    EXPECT_EQ(2, renderer->GetMaterialCount()) << "index 3 wrote nothing";

    // Bound curves follow the order in which the curves were added, so entry 2 is the one for slot
    // 3. Applying it directly shows that the refusal is also reported to the caller.
    const LegacyBoundCurve& beyond = animation->GetBoundCurves()[2];
    EXPECT_FALSE(ApplyLegacyFloat(beyond, 1.0f));
    EXPECT_EQ(2, renderer->GetMaterialCount());
    // Releases the materials now in the slots before the two created above. An id that resolves to
    // nothing is skipped.
    for (int i = 0; i < 2; ++i)
        if (Object* material = Object::IDToPointer(renderer->GetMaterialID(i)))
            DestroyObjectImmediate(material);
    DestroyObjectImmediate(first);
    DestroyObjectImmediate(second);
}

TEST_F(LegacyBlendingTest, TheActiveFlagOfAChild)
{
    Transform* light = hierarchy.Make("Flag", root);
    AnimationClip* blink = AddClip("Blink");
    AddFloat(*blink, "Flag", ::TypeOf<GameObject>(), "m_IsActive", {{0.0f, 1.0f}, {1.0f, 0.0f}});
    animation->BuildStates();
    // Time 1 is the second key, where the value is 0 and the flag goes off.
    Enable("Blink", 1.0f, 1.0);
    Apply();
    // Reads the object's own flag, which doesn't depend on its parents.
    EXPECT_FALSE(light->GetGameObject().IsSelfActive());
}

}  // namespace legacy_blending_tests
