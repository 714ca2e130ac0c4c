#pragma once
// Test support: a clip of one transform position, linear from 0 to a point over one second,
// as a dense two-frame muscle clip with its generic binding; a controller of one layer whose
// one state plays a clip; and the test scene of one Animator on such a controller, torn down
// with its assets.

#include <zlib.h>

#include <string.h>

#include <vector>

#include "Runtime/Animation/Avatar/Avatar.h"
#include "Runtime/Animation/Components/Animator.h"
#include "Runtime/Animation/Data/AnimationClip.h"
#include "Runtime/Animation/Data/AnimatorController.h"
#include "Runtime/Animation/Kinetra/ControllerConstant.h"
#include "Runtime/Animation/Tests/AnimationObjectTestSupport.h"
#include "Runtime/Animation/Tests/ControllerTestBuilder.h"
#include "Runtime/Animation/Tests/DirectorTestSupport.h"
#include "Runtime/Animation/Tests/LinearClipBuilder.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Animation/Kinetra/Clip.h"
#include "Runtime/Animation/Kinetra/ClipMuscleConstant.h"
#include "Runtime/Core/Startup/AnimationBinding.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"

namespace animtest
{
    inline uint32_t PathHash(const char* text) { return (uint32_t)crc32(0, (const Bytef*)text, (uInt)strlen(text)); }

    inline AnimationClip* MakeLinearPositionClip(const char* path, const float to[3])
    {
        const uint32_t kTransformClassID = 4;
        const uint32_t kAttributePosition = 1;
        GenericBinding binding;
        binding.path = PathHash(path);
        binding.attribute = kAttributePosition;
        binding.classID = (int32_t)kTransformClassID;
        return MakeLinearClip({binding}, {to[0], to[1], to[2]});
    }

    // One layer at weight 1, one state playing clip 0, no parameters.
    inline AnimatorController* MakeSingleStateController(const char* name, AnimationClip* clip)
    {
        AnimatorController* controller = CreateTestObject<AnimatorController>();
        controller->SetName(name);
        controller->GetAnimationClips().push_back(PPtr<AnimationClip>(clip));
        ControllerTestBuilder build(controller->GetBlobAllocator());
        kinetra::ControllerConstant* c = build.New<kinetra::ControllerConstant>();
        build.Links(c->m_StateMachineArray, c->m_StateMachineCount, {build.Machine({build.State(0, PathHash(name))})});
        build.Links(c->m_LayerArray, c->m_LayerCount, {build.Layer(0, 1.0f)});
        build.Parameters(*c, {});
        controller->SetControllerConstant(c, 64);
        controller->AwakeAfterLoad(0);
        return controller;
    }

    // An Animator on a root game object, its avatar, clip and controller destroyed with it.
    class SingleAnimatorTest : public directortest::DirectorTest, public animationtest::HierarchyBuilder
    {
    protected:
        // The controller of clip on the Animator, after the avatar.
        void StartAnimator(Transform& animatorRoot, bool hierarchy)
        {
            root = &animatorRoot;
            controller = MakeSingleStateController("Base.Play", clip);
            animator = root->GetGameObject().QueryComponent<Animator>();
            animator->m_HasTransformHierarchy = hierarchy;
            animator->SetAvatar(avatar);
            animator->SetRuntimeAnimatorController(controller);
        }
        void TearDown() override
        {
            if (root != nullptr)
                DestroyObjectImmediate(&root->GetGameObject());
            for (Object* object : std::vector<Object*>{controller, clip, avatar})
                if (object != nullptr)
                    DestroyObjectImmediate(object);
            DirectorTest::TearDown();
        }

        Transform* root = nullptr;
        Avatar* avatar = nullptr;
        AnimationClip* clip = nullptr;
        AnimatorController* controller = nullptr;
        Animator* animator = nullptr;
    };
}
