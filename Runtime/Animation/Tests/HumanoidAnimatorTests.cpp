// A humanoid Animator over a transform hierarchy, driven frame by frame: its controller's
// clip carries no muscle curves, so the human pass places the default-posed body with its
// centre of mass at the Animator's place. The bone transforms written are compared with a
// double-precision reference of the mass-weighted body centre worked out here.
#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <vector>

#include "Runtime/Animation/Avatar/Avatar.h"
#include "Runtime/Animation/Components/Animator.h"
#include "Runtime/Animation/Data/AnimationClip.h"
#include "Runtime/Animation/Data/AnimatorController.h"
#include "Runtime/Animation/Evaluation/AvatarEvaluationSteps.h"
#include "Runtime/Animation/Kinetra/AvatarConstant.h"
#include "Runtime/Animation/Kinetra/Clip.h"
#include "Runtime/Animation/Kinetra/ClipMuscleConstant.h"
#include "Runtime/Animation/Kinetra/ControllerConstant.h"
#include "Runtime/Animation/Tests/AnimationObjectTestSupport.h"
#include "Runtime/Animation/Tests/ClipTestBuilder.h"
#include "Runtime/Animation/Tests/ControllerTestBuilder.h"
#include "Runtime/Animation/Tests/DirectorTestSupport.h"
#include "Runtime/Animation/Tests/HumanTestSupport.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace humanoidanimatortests
{
using namespace kinetra;

// Hashes the bytes of the whole path, without a terminator. The skeleton's node IDs are made with
// it from the transform paths.
uint32_t PathCrc(const std::string& text) { return (uint32_t)crc32(0, (const Bytef*)text.data(), (uInt)text.size()); }

// Kept in double so that rounding in the reference stays far below the 1e-4 tolerance of the
// checks.
struct Vec
{
    double x, y, z;
    Vec operator+(const Vec& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec operator*(double f) const { return {x * f, y * f, z * f}; }
};

class HumanoidAnimatorTest : public animtest::SingleAnimatorTest
{
protected:
    // Builds the transforms first, since their paths supply the node IDs, then the avatar and the
    // clip, and starts the Animator last, once all of them exist.
    void SetUp() override
    {
        DirectorTest::SetUp();
        Transform* rig = Make("Rig", nullptr, "Animator");
        // Away from the origin, so that local and world positions differ and the test can check
        // both.
        rig->SetPosition(Vector3f(2.0f, 0.0f, -1.0f));
        // The rig takes slot 0 in both arrays, which keeps their indices equal to the node numbers
        // of kBones.
        bones.push_back(rig);
        paths.push_back("");
        // One pass is enough because every row of kBones comes after its parent's row.
        for (uint32_t node = 1; node < humantest::kNodeCount; ++node)
        {
            const humantest::BoneRow& row = humantest::kBones[node];
            const std::string name = GetHumanBoneName(row.bone);
            const std::string& parentPath = paths[(size_t)row.parent];
            // Children of the rig get no leading slash. Node 3, under 2, under 1, gets the three
            // names joined by slashes. parentPath refers into paths, so it must not be used after
            // this push, which may move the strings.
            paths.push_back(parentPath.empty() ? name : parentPath + "/" + name);
            Transform* bone = Make(name.c_str(), bones[(size_t)row.parent]);
            bone->SetLocalPosition(Vector3f(row.x, row.y, row.z));
            bones.push_back(bone);
        }

        avatar = CreateTestObject<Avatar>();
        avatar->SetName("Player");
        memory::Allocator& allocator = avatar->GetAllocator();
        // The human brings its own skeleton. The avatar's skeleton below is a second one with the
        // same parents, so both use the same node numbers.
        human = humantest::MakeHuman(allocator);
        AvatarConstantParts parts;
        std::vector<int32_t> parents;
        for (const humantest::BoneRow& row : humantest::kBones)
            parents.push_back(row.parent);
        parts.skeleton = kinetratest::MakeSkeleton(parents, allocator);
        parts.skeletonPose = CreateSkeletonPose(*parts.skeleton, allocator);
        parts.defaultPose = CreateSkeletonPose(*parts.skeleton, allocator);
        for (uint32_t node = 0; node < humantest::kNodeCount; ++node)
        {
            // Both skeletons must carry the same ID for a node, and the avatar's poses are copied
            // from the human's, so the two describe one and the same body.
            const uint32_t id = node == 0 ? 0u : PathCrc(paths[node]);
            parts.skeleton->m_ID[node] = id;
            human->m_Skeleton->m_ID[node] = id;
            parts.skeletonPose->m_X[node] = human->m_SkeletonPose->m_X[node];
            parts.defaultPose->m_X[node] = human->m_SkeletonPose->m_X[node];
        }
        parts.human = human;
        AvatarConstant* constant = CreateAvatarConstant(parts, allocator);
        ASSERT_NE(constant, nullptr);
        avatar->SetAvatarConstant(constant, 0);

        clip = CreateTestObject<AnimationClip>();
        memory::ChainedAllocator& a = clip->m_ClipAllocator;
        ClipMuscleConstant* muscle = new (a.Allocate(sizeof(ClipMuscleConstant), alignof(ClipMuscleConstant))) ClipMuscleConstant();
        // A clip without any curves: the human pass has nothing to read from it and falls back on
        // the default pose.
        muscle->m_Clip.Set(new (a.Allocate(sizeof(Clip), alignof(Clip))) Clip());
        // The test advances 0.3 s in all, so playback stays inside the clip.
        muscle->m_StopTime = 1.0f;
        clip->SetMuscleClip(muscle, sizeof(ClipMuscleConstant));
        StartAnimator(*rig, true);
    }

    // Global default positions relative to the rig, in double.
    std::vector<Vec> DefaultGlobals() const
    {
        std::vector<Vec> globals(humantest::kNodeCount, Vec{0, 0, 0});
        for (uint32_t node = 1; node < humantest::kNodeCount; ++node)
        {
            const humantest::BoneRow& row = humantest::kBones[node];
            // Adding up offsets is enough because the default pose has no rotations. The left foot
            // comes to x = -0.1 and y = 1.0 - 0.45 - 0.45 = 0.1.
            globals[node] = globals[(size_t)row.parent] + Vec{row.x, row.y, row.z};
        }
        return globals;
    }

    // The mass-weighted body centre of the default pose.
    Vec BodyCentre() const
    {
        const std::vector<Vec> g = DefaultGlobals();
        // The bone must be one of kBones. A bone the body lacks has no node to index with.
        const auto pos = [&](int32_t bone) { return g[(size_t)human->m_HumanBoneIndex[bone]]; };
        const auto mid = [&](int32_t a, int32_t b) { return (pos(a) + pos(b)) * 0.5; };
        // Bones that are absent from the body keep a zero centre, which the mass loop below never
        // reads.
        Vec centres[kHumanBoneCount] = {};
        // The hips count at the mean of the joints around them: heights 1.0, 1.0 and 1.1 give
        // about 1.033.
        centres[kHips] = (pos(kLeftUpperLeg) + pos(kRightUpperLeg) + pos(kSpine)) * (1.0 / 3.0);
        centres[kLeftUpperLeg] = mid(kLeftUpperLeg, kLeftLowerLeg);
        centres[kRightUpperLeg] = mid(kRightUpperLeg, kRightLowerLeg);
        centres[kLeftLowerLeg] = mid(kLeftLowerLeg, kLeftFoot);
        centres[kRightLowerLeg] = mid(kRightLowerLeg, kRightFoot);
        centres[kSpine] = mid(kSpine, kChest);
        centres[kChest] = mid(kChest, kUpperChest);
        // The mean of four joints at heights 1.4, 1.5, 1.45 and 1.45, which is 1.45.
        centres[kUpperChest] = (pos(kUpperChest) + pos(kNeck) + pos(kLeftShoulder) + pos(kRightShoulder)) * 0.25;
        centres[kNeck] = mid(kNeck, kHead);
        centres[kLeftShoulder] = mid(kLeftShoulder, kLeftUpperArm);
        centres[kRightShoulder] = mid(kRightShoulder, kRightUpperArm);
        centres[kLeftUpperArm] = mid(kLeftUpperArm, kLeftLowerArm);
        centres[kRightUpperArm] = mid(kRightUpperArm, kRightLowerArm);
        centres[kLeftLowerArm] = mid(kLeftLowerArm, kLeftHand);
        centres[kRightLowerArm] = mid(kRightLowerArm, kRightHand);
        // These bones are taken at their own joint, not halfway to another one.
        for (int32_t bone : {kLeftFoot, kRightFoot, kHead, kLeftHand, kRightHand, kLeftEye, kRightEye})
            centres[bone] = pos(bone);
        Vec sum{0, 0, 0};
        double mass = 0.0;
        for (int32_t bone = 0; bone < kHumanBoneCount; ++bone)
            if (human->m_HumanBoneIndex[bone] >= 0)
            {
                sum = sum + centres[bone] * (double)human->m_HumanBoneMass[bone];
                mass += (double)human->m_HumanBoneMass[bone];
            }
        // Divided by the mass actually summed, so the result holds even if the masses of the bones
        // present do not add up to 1.
        return sum * (1.0 / mass);
    }

    // Goes from human bone to node to transform, which works because bones is in node order.
    Transform* Bone(int32_t bone) const { return bones[(size_t)human->m_HumanBoneIndex[bone]]; }

    std::vector<Transform*> bones;
    std::vector<std::string> paths;
    // Lives in the avatar's allocator, so the fixture must not free it.
    Human* human = nullptr;
};

TEST_F(HumanoidAnimatorTest, TheBodyCentreLandsOnTheAnimatorAndTheLimbsKeepTheirPose)
{
    ASSERT_TRUE(animator->EnsureBound());
    ASSERT_TRUE(IsHumanoidSet(animator->GetEvaluationSet()));
    // The expected values are the same in every frame, so a body that drifted from update to
    // update would fail.
    for (int frame = 0; frame < 3; ++frame)
    {
        SCOPED_TRACE(frame);
        animator->Update(0.1f);
        const Vec centre = BodyCentre();
        const Vector3f hips = Bone(kHips)->GetLocalPosition();
        // Moving the body centre onto the rig shifts the hips from their default (0, 1, 0) by
        // minus the centre. With a centre at height 1.1 they would be at y = -0.1.
        EXPECT_NEAR(hips.x, 0.0 - centre.x, 1e-4);
        EXPECT_NEAR(hips.y, 1.0 - centre.y, 1e-4);
        EXPECT_NEAR(hips.z, 0.0 - centre.z, 1e-4);
        const Vector3f knee = Bone(kLeftLowerLeg)->GetLocalPosition();
        EXPECT_NEAR(knee.y, -0.45, 1e-4);
        const Quaternionf head = Bone(kHead)->GetLocalRotation();
        // q and -q are the same rotation, so only the size of w counts. A size of 1 means no
        // rotation.
        EXPECT_NEAR(fabs(head.w), 1.0, 1e-4);
        const Vector3f world = Bone(kHips)->GetPosition();
        // The rig is neither turned nor scaled, so its position is simply added to the local one.
        EXPECT_NEAR(world.x, 2.0 - centre.x, 1e-4);
        EXPECT_NEAR(world.z, -1.0 - centre.z, 1e-4);
    }
}
}
