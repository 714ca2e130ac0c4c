// A generic Animator whose avatar names a root-motion bone, over a transform hierarchy: the
// clip moves that bone and carries the motion curves taken from its ground track. With root
// motion applied the Animator's transform moves by the clip's delta each frame; either way
// the bone keeps only the part of its move that the motion did not take (its height).
#include <gtest/gtest.h>

#include <zlib.h>

#include <string.h>

#include <vector>

#include "Runtime/Animation/Avatar/Avatar.h"
#include "Runtime/Animation/Binding/ControllerBinding.h"
#include "Runtime/Animation/Components/Animator.h"
#include "Runtime/Animation/Data/AnimationClip.h"
#include "Runtime/Animation/Kinetra/AvatarConstant.h"
#include "Runtime/Animation/Kinetra/ClipMuscleConstant.h"
#include "Runtime/Animation/Kinetra/MuscleClip.h"
#include "Runtime/Animation/Tests/ClipTestBuilder.h"
#include "Runtime/Animation/Tests/KinetraTestSupport.h"
#include "Runtime/Animation/Tests/LinearClipBuilder.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace genericrootmotionanimatortests
{
using namespace kinetra;

const char kBonePath[] = "Hips";
// Over the clip's one second the bone goes from 0 to kBoneTravel, its motion to kTravel.
const float kTravel[3] = {1.0f, 0.0f, 2.0f};
const float kBoneTravel[3] = {1.0f, 0.5f, 2.0f};

class GenericRootMotionTest : public animtest::SingleAnimatorTest
{
protected:
    void SetUp() override
    {
        DirectorTest::SetUp();
        Transform* rig = Make("Rig", nullptr, "Animator");
        bone = Make(kBonePath, rig);

        avatar = CreateTestObject<Avatar>();
        avatar->SetName("Walker");
        memory::Allocator& allocator = avatar->GetAllocator();
        const uint32_t ids[2] = {0, animtest::PathHash(kBonePath)};
        AvatarConstantParts parts;
        parts.skeleton = kinetratest::MakeSkeleton({-1, 0}, allocator);
        parts.rootMotionSkeleton = kinetratest::MakeSkeleton({-1, 0}, allocator);
        for (uint32_t node = 0; node < 2; ++node)
            parts.skeleton->m_ID[node] = parts.rootMotionSkeleton->m_ID[node] = ids[node];
        parts.skeletonPose = CreateSkeletonPose(*parts.skeleton, allocator);
        parts.defaultPose = CreateSkeletonPose(*parts.skeleton, allocator);
        parts.rootMotionSkeletonPose = CreateSkeletonPose(*parts.rootMotionSkeleton, allocator);
        parts.rootMotionBoneIndex = 1;
        AvatarConstant* constant = CreateAvatarConstant(parts, allocator);
        ASSERT_NE(constant, nullptr);
        avatar->SetAvatarConstant(constant, 0);

        // Curves 0-2: the bone's position; 3-5: the motion position taken from it.
        GenericBinding position;
        position.path = animtest::PathHash(kBonePath);
        position.attribute = (uint32_t)kTransformCurvePosition;
        position.classID = 4;  // Transform
        clip = animtest::MakeLinearClip({position}, {kBoneTravel[0], kBoneTravel[1], kBoneTravel[2], kTravel[0], kTravel[1], kTravel[2]});
        ClipMuscleConstant& muscle = *clip->GetMuscleClip();
        for (int32_t axis = 0; axis < 3; ++axis)
        {
            muscle.m_IndexArray[kMotionCurveEntry + axis] = 3 + axis;
            muscle.m_ValueArrayDelta[3 + axis].m_Stop = kTravel[axis];
        }
        StartAnimator(*rig, true);
    }

    Transform* bone = nullptr;
};

TEST_F(GenericRootMotionTest, AppliedRootMotionMovesTheAnimatorByTheClipsDelta)
{
    const float kStep = 0.25f;
    struct Case
    {
        bool apply;
        float rootPerFrame;  // of the travel
    } cases[] = {{true, kStep}, {false, 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.apply);
        root->SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
        animator->SetRuntimeAnimatorController(nullptr);
        animator->SetApplyRootMotion(c.apply);
        animator->SetRuntimeAnimatorController(controller);
        ASSERT_TRUE(animator->EnsureBound());
        for (int frame = 1; frame <= 3; ++frame)
        {
            SCOPED_TRACE(frame);
            animator->Update(kStep);
            const Vector3f at = root->GetPosition();
            EXPECT_NEAR(at.x, kTravel[0] * c.rootPerFrame * (float)frame, 1e-5f);
            EXPECT_NEAR(at.y, 0.0f, 1e-5f);
            EXPECT_NEAR(at.z, kTravel[2] * c.rootPerFrame * (float)frame, 1e-5f);
            const Vector3f local = bone->GetLocalPosition();
            EXPECT_NEAR(local.x, 0.0f, 1e-5f);
            EXPECT_NEAR(local.y, kBoneTravel[1] * kStep * (float)frame, 1e-5f);
            EXPECT_NEAR(local.z, 0.0f, 1e-5f);
        }
    }
}
}
