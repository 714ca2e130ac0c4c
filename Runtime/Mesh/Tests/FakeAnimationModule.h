#pragma once
// An animation module for the mesh tests: game objects given an animator stand-in answer
// it, name hashes map to skeleton nodes through a table, and the pose job writes node n's
// pose as a translation by (0, n + 1, 0) (skin matrices: that translation after the mesh's
// bind pose). Registered bindings are kept by index.

#include <gtest/gtest.h>

#include <atomic>
#include <map>

#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Startup/IAnimation.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"

namespace meshtest
{
    class FakeAnimationModule : public IAnimation
    {
    public:
        // The runtime knows no animator type: any object of the game object stands in for
        // its animator, handed over as the opaque pointer.
        void GiveAnimator(GameObject& gameObject, Object& standIn) { animators[&gameObject] = &standIn; }
        static Animator* AsAnimator(Object& standIn) { return reinterpret_cast<Animator*>(&standIn); }

        bool BindSkeletonIndices(Animator&, const uint32_t* hashes, int count, int16_t* indices) override
        {
            for (int i = 0; i < count; ++i)
            {
                const auto node = skeleton.find(hashes[i]);
                if (node == skeleton.end())
                    return false;
                indices[i] = node->second;
            }
            return true;
        }
        void RegisterBinding(const TypeRecord&, int index, IAnimationBinding& binding) override
        {
            bindings[index] = &binding;
        }
        JobFence* GetEvaluationFence(Animator&) override { return &evaluationFence; }
        Animator* GetAnimator(GameObject& gameObject) override
        {
            const auto found = animators.find(&gameObject);
            return found != animators.end() ? AsAnimator(*found->second) : nullptr;
        }
        Object& GetAnimatorObject(Animator& animator) override { return *reinterpret_cast<Object*>(&animator); }
        void ComputeSkinPose(const SkinPoseRequest& request) override
        {
            for (int i = 0; i < request.boneCount; ++i)
            {
                Matrix4x4f pose;
                pose.SetTranslate(Vector3f(0, (float)request.skeletonIndices[i] + 1.0f, 0));
                if (request.meshData != nullptr)
                    pose *= request.meshData->m_BindPose[(size_t)i];
                request.output[i] = pose;
            }
            lastRequest = request;
            poseJobs.fetch_add(1);
        }

        std::map<GameObject*, Object*> animators;
        std::map<uint32_t, int16_t> skeleton;
        std::map<int, IAnimationBinding*> bindings;
        JobFence evaluationFence;
        std::atomic<int> poseJobs{0};
        SkinPoseRequest lastRequest{};  // read once the pose job was waited for
    };
}
