#pragma once
// A small standing humanoid for the human evaluation tests: a root node, the 23 body bones
// (no toes, no jaw, no hands) with one swing-twist axes record each (limits ±1 rad, length
// to the child), its default pose, and helpers to compare rotations and positions.

#include <gtest/gtest.h>

#include <math.h>

#include "Runtime/Animation/Kinetra/Human.h"
#include "Runtime/Animation/Kinetra/Skeleton.h"
#include "Runtime/Animation/Kinetra/SkeletonPose.h"
#include "Runtime/Animation/Tests/KinetraTestSupport.h"

namespace humantest
{
    struct BoneRow
    {
        int32_t bone;    // human bone, -1 for the root
        int32_t parent;  // node
        float x, y, z;   // default local position
    };

    // Node order; left is −x, forward +z, up +y.
    constexpr BoneRow kBones[] = {
        {-1, -1, 0.0f, 0.0f, 0.0f},
        {kinetra::kHips, 0, 0.0f, 1.0f, 0.0f},
        {kinetra::kLeftUpperLeg, 1, -0.1f, 0.0f, 0.0f},
        {kinetra::kLeftLowerLeg, 2, 0.0f, -0.45f, 0.0f},
        {kinetra::kLeftFoot, 3, 0.0f, -0.45f, 0.0f},
        {kinetra::kRightUpperLeg, 1, 0.1f, 0.0f, 0.0f},
        {kinetra::kRightLowerLeg, 5, 0.0f, -0.45f, 0.0f},
        {kinetra::kRightFoot, 6, 0.0f, -0.45f, 0.0f},
        {kinetra::kSpine, 1, 0.0f, 0.1f, 0.0f},
        {kinetra::kChest, 8, 0.0f, 0.15f, 0.0f},
        {kinetra::kUpperChest, 9, 0.0f, 0.15f, 0.0f},
        {kinetra::kNeck, 10, 0.0f, 0.1f, 0.0f},
        {kinetra::kHead, 11, 0.0f, 0.1f, 0.0f},
        {kinetra::kLeftShoulder, 10, -0.05f, 0.05f, 0.0f},
        {kinetra::kLeftUpperArm, 13, -0.1f, 0.0f, 0.0f},
        {kinetra::kLeftLowerArm, 14, -0.3f, 0.0f, 0.0f},
        {kinetra::kLeftHand, 15, -0.25f, 0.0f, 0.0f},
        {kinetra::kRightShoulder, 10, 0.05f, 0.05f, 0.0f},
        {kinetra::kRightUpperArm, 17, 0.1f, 0.0f, 0.0f},
        {kinetra::kRightLowerArm, 18, 0.3f, 0.0f, 0.0f},
        {kinetra::kRightHand, 19, 0.25f, 0.0f, 0.0f},
        {kinetra::kLeftEye, 12, -0.03f, 0.05f, 0.08f},
        {kinetra::kRightEye, 12, 0.03f, 0.05f, 0.08f},
    };
    constexpr uint32_t kNodeCount = sizeof(kBones) / sizeof(kBones[0]);

    // Human, skeleton and default pose in the allocator (freed with it).
    inline kinetra::Human* MakeHuman(kinetra::memory::Allocator& allocator)
    {
        std::vector<int32_t> parents;
        for (const BoneRow& row : kBones)
            parents.push_back(row.parent);
        kinetra::Skeleton* skeleton = kinetratest::MakeSkeleton(parents, allocator, kNodeCount - 1);
        kinetra::SkeletonPose* pose = kinetra::CreateSkeletonPose(*skeleton, allocator);
        kinetra::Human* human = new (allocator.Allocate(sizeof(kinetra::Human), alignof(kinetra::Human))) kinetra::Human();
        human->m_Skeleton.Set(skeleton);
        human->m_SkeletonPose.Set(pose);
        for (uint32_t node = 0; node < kNodeCount; ++node)
        {
            const BoneRow& row = kBones[node];
            pose->m_X[node].t = kinetra::float3(row.x, row.y, row.z);
            if (row.bone < 0)
                continue;
            human->m_HumanBoneIndex[row.bone] = (int32_t)node;
            skeleton->m_Node[node].m_AxesId = (int32_t)node - 1;
            kinetra::Axes& axes = skeleton->m_AxesArray[node - 1];
            axes.m_Type = 1;
            axes.m_Limit.m_Min = kinetra::float3(-1.0f, -1.0f, -1.0f);
            axes.m_Limit.m_Max = kinetra::float3(1.0f, 1.0f, 1.0f);
            axes.m_Length = 0.1f;
            for (uint32_t child = node + 1; child < kNodeCount; ++child)
                if (kBones[child].parent == (int32_t)node)
                {
                    axes.m_Length = sqrtf(kBones[child].x * kBones[child].x + kBones[child].y * kBones[child].y +
                                          kBones[child].z * kBones[child].z);
                    break;
                }
        }
        return human;
    }

    inline int32_t NodeOf(const kinetra::Human& human, int32_t bone) { return human.m_HumanBoneIndex[bone]; }

    // The humanoid with a local and a global pose of its skeleton.
    class HumanFixture : public kinetratest::ConstantFixture
    {
    protected:
        HumanFixture()
            : human(*MakeHuman(allocator)), skeleton(*human.m_Skeleton),
              local(*kinetra::CreateSkeletonPose(skeleton, allocator)), global(*kinetra::CreateSkeletonPose(skeleton, allocator))
        {
        }
        kinetra::Human& human;
        kinetra::Skeleton& skeleton;
        kinetra::SkeletonPose& local;
        kinetra::SkeletonPose& global;
    };

    // The same orientation (q or −q) within tolerance.
    inline void ExpectSameRotation(const kinetra::float4& a, const kinetra::float4& b, float tolerance = 1e-4f)
    {
        const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
        EXPECT_NEAR(fabsf(dot), 1.0f, tolerance) << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x
                                                << ", " << b.y << ", " << b.z << ", " << b.w << ")";
    }

    inline void ExpectNear3(const kinetra::float3& a, float x, float y, float z, float tolerance = 1e-4f)
    {
        EXPECT_NEAR(a.x, x, tolerance);
        EXPECT_NEAR(a.y, y, tolerance);
        EXPECT_NEAR(a.z, z, tolerance);
    }
}
