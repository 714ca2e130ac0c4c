// The animation module's interface: its registration at start-up, the bindings other
// modules registered through it, skeleton index binding and the skinning pose job over an
// Animator without a transform hierarchy.
#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <vector>

#include "Runtime/Animation/Avatar/Avatar.h"
#include "Runtime/Animation/Binding/GenericBindingCache.h"
#include "Runtime/Animation/Components/Animator.h"
#include "Runtime/Animation/Evaluation/AvatarEvaluationSet.h"
#include "Runtime/Animation/Kinetra/AvatarConstant.h"
#include "Runtime/Animation/Kinetra/SkeletonPose.h"
#include "Runtime/Animation/Module/KinetraAnimation.h"
#include "Runtime/Animation/Tests/AnimationObjectTestSupport.h"
#include "Runtime/Animation/Tests/ClipTestBuilder.h"
#include "Runtime/Animation/Tests/ControllerTestBuilder.h"
#include "Runtime/Animation/Tests/DirectorTestSupport.h"
#include "Runtime/Animation/Data/AnimatorController.h"
#include "Runtime/Animation/Kinetra/ControllerConstant.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Animation/Tests/KinetraTestSupport.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"

namespace kinetraanimationmoduletests
{
using kinetratest::LogCapture;

// Holds the name SetUp gives the avatar, Body, so the two must be changed together.
const char kMismatch[] =
    "The input bones do not match the skeleton of the Avatar(Body).\nPlease check if the Avatar is generated in optimized "
    "mode, or if the Avatar is valid for the attached SkinnedMeshRenderer.";

// Accepts only its own attribute name, so it never takes another module's curves.
class ProbeBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve&) const override { return value; }
    // The binding interface makes its setters const, which is why value is mutable.
    void SetFloatValue(const BoundCurve&, float v) const override { value = v; }
    void SetPPtrValue(const BoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const BoundCurve&) const override { return 0; }
    bool GenerateBinding(const core::string& attribute, bool, GenericBinding&) const override
    {
        // Only accepts or refuses the attribute and leaves the output binding alone. The custom
        // type that the test reads back is therefore filled in by the cache.
        return attribute == core::string("moduleProbe");
    }
    // Looks at neither the object nor the binding, so a curve binds to the probe on any target.
    // The type returned here is the one BindFloatCurve hands back.
    const TypeRecord* BindValue(Object*, const GenericBinding&, BoundCurve&) const override { return ::TypeOf<float>(); }
    mutable float value = 0.0f;
};

// An Animator without transform hierarchy on an avatar of nodes 0 (ID 0), 1 (ID 11, at
// (0, 1, 0)), 2 (ID 12, child of 1 at (1, 0, 0)) and 3 (ID 13, child of 1, turned 90° about z).
class KinetraModuleTest : public ::testing::Test, public animationtest::HierarchyBuilder
{
protected:
    void SetUp() override
    {
        avatar = CreateTestObject<Avatar>();
        avatar->SetName("Body");
        kinetra::memory::Allocator& allocator = avatar->GetAllocator();
        kinetra::AvatarConstantParts parts;
        parts.skeleton = kinetratest::MakeSkeleton({-1, 0, 1, 1}, allocator);
        // IDs other than the node numbers, except for the root, so that returning an ID in place
        // of an index would show.
        const uint32_t ids[] = {0, 11, 12, 13};
        for (uint32_t i = 0; i < 4; ++i)
            parts.skeleton->m_ID[i] = ids[i];
        parts.skeletonPose = kinetra::CreateSkeletonPose(*parts.skeleton, allocator);
        parts.defaultPose = kinetra::CreateSkeletonPose(*parts.skeleton, allocator);
        parts.defaultPose->m_X[1].t = kinetra::float3(0.0f, 1.0f, 0.0f);
        parts.defaultPose->m_X[2].t = kinetra::float3(1.0f, 0.0f, 0.0f);
        // The quaternion is (0, 0, sin 45°, cos 45°). Node 3 has no offset, so it sits exactly on
        // node 1 and differs from it only by the turn.
        parts.defaultPose->m_X[3].q = kinetra::float4(0.0f, 0.0f, 0.70710678f, 0.70710678f);
        avatar->SetAvatarConstant(kinetra::CreateAvatarConstant(parts, allocator), 0);
        Transform* root = Make("Rig", nullptr, "Animator");
        // Off the origin, so that raw matrices, which include this place, differ from
        // root-relative ones.
        root->SetPosition(Vector3f(5.0f, 0.0f, 0.0f));
        animator = root->GetGameObject().QueryComponent<Animator>();
        animator->m_HasTransformHierarchy = false;
        animator->SetAvatar(avatar);
    }
    void TearDown() override { DestroyObjectImmediate(avatar); }

    // Fetched anew on each call, because the interface object is replaced when the module is shut
    // down and started again.
    IAnimation& Module() { return *GetIAnimation(); }
    std::vector<Matrix4x4f> Pose(const std::vector<int16_t>& bones, int root, const SharedMeshData* mesh, bool raw)
    {
        std::vector<Matrix4x4f> out(bones.size());
        // Filled with 7, a value no check expects, so a matrix the job left unwritten cannot pass
        // for a result.
        for (Matrix4x4f& m : out)
            for (float& f : m.m_Data)
                f = 7.0f;
        Module().ComputeSkinPose(SkinPoseRequest{animator, bones.data(), root, (int)bones.size(), mesh, raw, out.data()});
        return out;
    }
    // The translation is in column 3. The two checks on the bottom row catch a matrix that is
    // written transposed or is not affine.
    static void ExpectTranslation(const Matrix4x4f& m, float x, float y, float z)
    {
        EXPECT_NEAR(m.Get(0, 3), x, 1e-5f);
        EXPECT_NEAR(m.Get(1, 3), y, 1e-5f);
        EXPECT_NEAR(m.Get(2, 3), z, 1e-5f);
        EXPECT_EQ(m.Get(3, 0), 0.0f);
        EXPECT_EQ(m.Get(3, 3), 1.0f);
    }

    Avatar* avatar = nullptr;
    Animator* animator = nullptr;
};

// The plain tests use a suite name different from the fixture's, since GoogleTest does not allow
// TEST and TEST_F in one suite.
TEST(KinetraModule, StartUpRegistersTheInterfaceAndTheModulesBindings)
{
    ASSERT_NE(GetIAnimation(), nullptr);
    EXPECT_NE(dynamic_cast<KinetraAnimation*>(GetIAnimation()), nullptr);
    GenericBindingCache* cache = GetGenericBindingCache();
    ASSERT_NE(cache, nullptr);
    // Each index is checked separately and named in the message, so one run lists all the missing
    // ones.
    for (uint32_t index : {20u, 21u, 22u, 23u, 24u, 26u, 28u, 29u, 30u})
        EXPECT_NE(cache->GetBinding(index), nullptr) << index;
}

TEST(KinetraModule, ShutDownClearsTheInterface)
{
    DestroyAnimationModuleInterface();
    EXPECT_EQ(GetIAnimation(), nullptr);
    // The interface is global to the process, so it has to be created again or the tests that run
    // after this one would find none.
    CreateAnimationModuleInterface();
    EXPECT_NE(GetIAnimation(), nullptr);
}

TEST_F(KinetraModuleTest, RegisteredBindingsServeTheirCustomType)
{
    GenericBindingCache& cache = *GetGenericBindingCache();
    // The cache is shared by all tests and probe lives on this stack frame, so the old bindings
    // are kept here and put back at the end. The checks in between are all EXPECTs, so a failing
    // one does not skip that step.
    IAnimationBinding* previous20 = cache.GetBinding(20);
    IAnimationBinding* previous30 = cache.GetBinding(30);
    ProbeBinding probe;
    Module().RegisterBinding(*::TypeOf<Animator>(), 20, probe);
    EXPECT_EQ(cache.GetBinding(20), &probe);
    Module().RegisterBinding(*::TypeOf<Animator>(), 30, probe);
    EXPECT_EQ(cache.GetBinding(30), &probe);
    Module().RegisterBinding(*::TypeOf<Animator>(), 31, probe);  // refused by the registry
    EXPECT_EQ(cache.GetBinding(31), nullptr);

    // The probe is registered under both 20 and 30 and would accept the attribute for either. The
    // binding comes back with 20.
    const GenericBinding binding = cache.CreateGenericBinding("", ::TypeOf<Animator>(), 0, "moduleProbe", false);
    EXPECT_EQ(binding.customType, 20);
    BoundCurve bound;
    EXPECT_EQ(cache.BindFloatCurve(binding, *animator->GetGameObject().QueryTransform(), bound), ::TypeOf<float>());
    // The bound curve remembers its binding, which is how the write below reaches the probe. 0.75
    // is exact in a float, so it can be compared for equality.
    EXPECT_EQ(bound.customBinding, &probe);
    SetBoundFloatValue(bound, 0.75f);
    EXPECT_EQ(probe.value, 0.75f);

    cache.RegisterBinding(*::TypeOf<Animator>(), 20, previous20);
    cache.RegisterBinding(*::TypeOf<Animator>(), 30, previous30);
}

TEST_F(KinetraModuleTest, SkeletonIndicesBindByNodeIDUntilTheFirstMiss)
{
    LogCapture log;
    // With a count of 0 the call succeeds, accepts a null hash pointer and leaves the output as it
    // was.
    int16_t none[1] = {5};
    EXPECT_TRUE(Module().BindSkeletonIndices(*animator, nullptr, 0, none));
    EXPECT_EQ(none[0], 5);

    const uint32_t hashes[] = {12, 11, 99, 13, 0};
    int16_t indices[5] = {7, 7, 7, 7, 7};
    // 12 is node 2 and 11 is node 1. 99 matches nothing, so its slot gets -1 and the search ends
    // there: 13 and 0 would have been found, but their slots keep the 7.
    EXPECT_FALSE(Module().BindSkeletonIndices(*animator, hashes, 5, indices));
    EXPECT_EQ(indices[0], 2);
    EXPECT_EQ(indices[1], 1);
    EXPECT_EQ(indices[2], -1);
    EXPECT_EQ(indices[3], 7);
    EXPECT_EQ(indices[4], 7);
    // Logged once for the failed call, not once for each bone left unbound.
    EXPECT_EQ(log.Count(kMismatch), 1);

    const uint32_t all[] = {13, 0};
    // A later call starts afresh after a failure and writes only the two slots asked for.
    EXPECT_TRUE(Module().BindSkeletonIndices(*animator, all, 2, indices));
    EXPECT_EQ(indices[0], 3);
    EXPECT_EQ(indices[1], 0);

    // The same hashes bound a moment ago, so the refusal comes from this flag alone. The count
    // staying at 1 shows that nothing new was logged.
    animator->m_HasTransformHierarchy = true;
    EXPECT_FALSE(Module().BindSkeletonIndices(*animator, all, 2, indices));
    EXPECT_EQ(log.Count(kMismatch), 1) << "silently";
}

TEST_F(KinetraModuleTest, ThePoseJobWritesRootRelativeRawAndSkinMatrices)
{
    // Deliberately not in node order. The list becomes 2, 3, 1, so slot 0 is node 2, slot 1 is
    // node 3 and slot 2 is node 1.
    const uint32_t ids[] = {12, 13, 11};
    int16_t bones[3] = {};
    ASSERT_TRUE(Module().BindSkeletonIndices(*animator, ids, 3, bones));
    const std::vector<int16_t> list(bones, bones + 3);

    // Not evaluated yet: the default pose under the Animator's place (5, 0, 0).
    const std::vector<Matrix4x4f> raw = Pose(list, 1, nullptr, true);
    // Node 2 adds up the Animator's (5, 0, 0), node 1's (0, 1, 0) and its own (1, 0, 0). The root
    // index 1 has no effect on a raw pose.
    ExpectTranslation(raw[0], 6.0f, 1.0f, 0.0f);
    ExpectTranslation(raw[2], 5.0f, 1.0f, 0.0f);
    // A quarter turn about z sends the x axis to y, which puts a 1 in row 1 of column 0.
    EXPECT_NEAR(raw[1].Get(1, 0), 1.0f, 1e-5f) << "node 3 turned a quarter about z";

    const std::vector<Matrix4x4f> relative = Pose(list, 1, nullptr, false);
    // Relative to node 1 the Animator's place drops out: (6, 1, 0) less (5, 1, 0) is (1, 0, 0),
    // and node 1 itself comes to zero.
    ExpectTranslation(relative[0], 1.0f, 0.0f, 0.0f);
    ExpectTranslation(relative[2], 0.0f, 0.0f, 0.0f);

    // Reference counted: the test holds the reference it was created with and gives it up through
    // Release.
    SharedMeshData* mesh = new SharedMeshData(kMemTest);
    Matrix4x4f bind;
    bind.SetTRS(Vector3f(0.0f, 0.0f, 2.0f), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1));
    // One bind pose for each entry of the bone list.
    for (int i = 0; i < 3; ++i)
        mesh->m_BindPose.push_back(bind);
    const std::vector<Matrix4x4f> skin = Pose(list, 1, mesh, false);
    // The bind pose is applied before the bone's matrix, so node 2 at (1, 0, 0) carries the offset
    // to (1, 0, 2).
    ExpectTranslation(skin[0], 1.0f, 0.0f, 2.0f);
    ExpectTranslation(skin[1], 0.0f, 0.0f, 2.0f);  // a turn about z keeps the bind pose's z offset
    mesh->Release();

    // Once written, the output's pose is read.
    const AvatarEvaluationSet& set = animator->GetEvaluationSet();
    ASSERT_NE(set.m_Output->m_SkeletonPose, nullptr);
    // The whole pose is filled before the ready flag is set, since every node on the way to the
    // root is read. Only node 2 is then moved, to set this pose apart from the default one.
    kinetra::CopySkeletonPose(*set.m_AvatarConstant->m_DefaultPose, *set.m_Output->m_SkeletonPose);
    set.m_Output->m_SkeletonPose->m_X[2].t = kinetra::float3(0.0f, 3.0f, 0.0f);
    set.m_Memory->m_SkeletonPoseOutputReady = 1;
    ExpectTranslation(Pose(list, 1, nullptr, false)[0], 0.0f, 3.0f, 0.0f);
    // Clears the flag again, so the pose written by hand does not stay marked as an evaluated one.
    set.m_Memory->m_SkeletonPoseOutputReady = 0;
}

TEST_F(KinetraModuleTest, WithoutAPoseOrNodeTheJobWritesIdentities)
{
    LogCapture log;
    // A bone bound before the avatar changed: past the skeleton.
    const std::vector<Matrix4x4f> stale = Pose({2, 40}, 1, nullptr, false);
    // Index 40 is past the four nodes. Its matrix must be the identity and not the 7s it was
    // filled with, which shows that the job wrote it.
    EXPECT_EQ(stale[1].m_Data[0], 1.0f);
    EXPECT_EQ(stale[1].m_Data[12], 0.0f);
    EXPECT_EQ(stale[1].m_Data[15], 1.0f);
    // A bone outside the skeleton is not a missing pose, so the job handles it without this
    // message.
    EXPECT_EQ(log.Count("no animated pose. thread failure."), 0);

    animator->m_HasTransformHierarchy = true;  // no global pose behind it
    animator->SetAvatar(nullptr);
    const std::vector<Matrix4x4f> none = Pose({2, 3}, 1, nullptr, false);
    // One message for the whole job, although two bones were asked for.
    EXPECT_EQ(log.Count("no animated pose. thread failure."), 1);
    // In a 4x4 matrix the diagonal elements are 0, 5, 10 and 15, the multiples of 5.
    for (const Matrix4x4f& m : none)
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(m.m_Data[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
}
}

namespace kinetraanimationmoduletests
{
class ScriptBindingTest : public ::testing::Test, public animationtest::HierarchyBuilder
{
};

TEST_F(ScriptBindingTest, OnlyTheEnabledFlagOfAScriptBindsAsABool)
{
    LogCapture quiet;  // the behaviour has no script
    Transform* root = Make("Scripted", nullptr, "ManagedBehaviour");
    ManagedBehaviour* behaviour = root->GetGameObject().QueryComponent<ManagedBehaviour>();
    ASSERT_NE(behaviour, nullptr);
    GenericBindingCache& cache = *GetGenericBindingCache();
    const GenericBinding enabled = cache.CreateGenericBinding("", ::TypeOf<ManagedBehaviour>(), 0, "m_Enabled", false);
    EXPECT_EQ(enabled.customType, 24);
    BoundCurve bound;
    // An ASSERT, because the writes below go through bound and make no sense if the binding
    // failed.
    ASSERT_EQ(cache.BindFloatCurve(enabled, *root, bound), ::TypeOf<bool>());
    const struct
    {
        float value;
        bool enabled;
    } writes[] = {{0.0005f, false}, {0.002f, true}, {0.0f, false}, {-0.002f, true}};
    for (const auto& write : writes)
    {
        SCOPED_TRACE(write.value);
        SetBoundFloatValue(bound, write.value);
        EXPECT_EQ(behaviour->GetEnabled(), write.enabled);
        // The value read back comes from the flag, not from what was written: after 0.002 it is 1.
        EXPECT_EQ(GetBoundFloatValue(bound), write.enabled ? 1.0f : 0.0f);
    }

    // The binding is asked directly here, so the refusals are its own and not a choice made by the
    // cache.
    IAnimationBinding& binding = *cache.GetBinding(24);
    GenericBinding other;
    EXPECT_FALSE(binding.GenerateBinding(core::string("m_Speed"), false, other));
    EXPECT_FALSE(binding.GenerateBinding(core::string("m_Enabled"), true, other)) << "object-reference curve";
    // Through the cache the refused attribute still yields a binding, only not one of this custom
    // type.
    EXPECT_NE(cache.CreateGenericBinding("", ::TypeOf<ManagedBehaviour>(), 0, "m_Speed", false).customType, 24);
}
}

namespace kinetraanimationmoduletests
{
// A generic Animator without transform hierarchy whose clip moves node "Arm" (an exposed
// child of the root) from (0, 0, 0) to (2, 0, 4) over a second.
class UnhierarchedAnimatorTest : public animtest::SingleAnimatorTest
{
protected:
    void SetUp() override
    {
        DirectorTest::SetUp();
        avatar = CreateTestObject<Avatar>();
        avatar->SetName("Rig");
        kinetra::memory::Allocator& allocator = avatar->GetAllocator();
        kinetra::AvatarConstantParts parts;
        parts.skeleton = kinetratest::MakeSkeleton({-1, 0}, allocator);
        parts.skeleton->m_ID[0] = 0;
        // Arm is a direct child of the root, so its path and its name are the same text and one
        // hash serves for both the node ID and the name array.
        parts.skeleton->m_ID[1] = animtest::PathHash("Arm");
        parts.skeletonPose = kinetra::CreateSkeletonPose(*parts.skeleton, allocator);
        parts.defaultPose = kinetra::CreateSkeletonPose(*parts.skeleton, allocator);
        // The default pose has x and z at 0, so the nonzero x and z the test expects can only come
        // from the clip.
        parts.defaultPose->m_X[1].t = kinetra::float3(0.0f, 1.0f, 0.0f);
        kinetra::AvatarConstant* constant = kinetra::CreateAvatarConstant(parts, allocator);
        // The exposed transforms are found by name.
        uint32_t* names = static_cast<uint32_t*>(allocator.Allocate(2 * sizeof(uint32_t), alignof(uint32_t)));
        names[0] = 0;
        names[1] = animtest::PathHash("Arm");
        // Must match the length of the array set below, which lives in the avatar's allocator and
        // is freed with it.
        constant->m_SkeletonNameIDCount = 2;
        constant->m_SkeletonNameIDArray.Set(names);
        avatar->SetAvatarConstant(constant, 0);
        const float to[3] = {2.0f, 0.0f, 4.0f};
        clip = animtest::MakeLinearPositionClip("Arm", to);
        Transform* rig = Make("Rig", nullptr, "Animator");
        // The name has to match the hash in the name array, because that is how the exposed
        // transform is found.
        arm = Make("Arm", rig);
        StartAnimator(*rig, false);
    }

    Transform* arm = nullptr;
};

TEST_F(UnhierarchedAnimatorTest, TheClipPosesTheSkeletonTheExposedTransformAndTheSkinMatrices)
{
    const uint32_t hashes[] = {animtest::PathHash("Arm")};
    int16_t bones[1] = {};
    // Binding needs only the avatar's skeleton, so it works before the first update. Node 1 is the
    // index the pose job takes.
    ASSERT_TRUE(GetIAnimation()->BindSkeletonIndices(*animator, hashes, 1, bones));
    ASSERT_EQ(bones[0], 1);
    animator->Update(0.5f);
    const Vector3f local = arm->GetLocalPosition();
    // Half a second into the one-second clip gives half of (2, 0, 4), so x is 1 and z is 2.
    EXPECT_NEAR(local.x, 1.0f, 1e-4f);
    EXPECT_NEAR(local.z, 2.0f, 1e-4f);

    Matrix4x4f skin;
    // Without a mesh there is no bind pose, and the root is node 0, Arm's parent, so the matrix
    // holds Arm's local position.
    GetIAnimation()->ComputeSkinPose(SkinPoseRequest{animator, bones, 0, 1, nullptr, false, &skin});
    EXPECT_NEAR(skin.Get(0, 3), 1.0f, 1e-4f);
    EXPECT_NEAR(skin.Get(2, 3), 2.0f, 1e-4f);
    animator->Update(0.25f);
    GetIAnimation()->ComputeSkinPose(SkinPoseRequest{animator, bones, 0, 1, nullptr, false, &skin});
    // 0.5 s and 0.25 s make 0.75 s, and 0.75 of 2 is 1.5. A pose kept from the previous frame
    // would still give 1.
    EXPECT_NEAR(skin.Get(0, 3), 1.5f, 1e-4f) << "this frame's pose";
}
}
