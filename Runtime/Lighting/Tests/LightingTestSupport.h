#pragma once
// What the lighting tests share: light components on game objects of their own (placed,
// aimed, destroyed at the end) and a fake animation module that keeps what the
// light class hands it.

#include <gtest/gtest.h>

#include <math.h>

#include <map>
#include <vector>

#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Startup/IAnimation.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/GfxDevice/Tests/Support/ColorSpaceScope.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Objects/GameManagers/GameManager.h"

namespace lightingtest
{
    // The light looks down its z axis: the transform's rotation turns +z to forward.
    inline void Aim(GameObject& go, const Vector3f& position, const Vector3f& forward)
    {
        Transform& transform = *go.QueryComponent<Transform>();
        transform.SetPosition(position);
        const Vector3f up = fabsf(forward.y) > 0.99f * sqrtf(Dot(forward, forward)) ? Vector3f(1, 0, 0) : Vector3f(0, 1, 0);
        Quaternionf rotation;
        if (LookRotationToQuaternion(forward, up, rotation))
            transform.SetRotation(rotation);
    }

    class LightingFixture : public cameratest::CameraFixture
    {
    protected:
        // A light of that type on a new game object (active unless told), placed and aimed,
        // its settings applied.
        Light* MakeLight(int type, const Vector3f& position = Vector3f(0, 0, 0),
                         const Vector3f& forward = Vector3f(0, 0, 1), bool active = true, const char* name = "Light")
        {
            GameObject* go = CreateGameObjectWithComponents(name, "Transform", nullptr);
            m_GameObjects.push_back(go->GetInstanceID());
            Aim(*go, position, forward);
            if (!active)
                go->SetActive(false);
            Light* light = static_cast<Light*>(AddComponentUnchecked(*go, ::TypeOf<Light>()));
            light->EditLightData().m_Type = type;
            light->ApplySettings();
            return light;
        }

        // A light component not on a game object: no transform, never in the list.
        Light* MakeLooseLight()
        {
            Light* light = static_cast<Light*>(
                Object::CreateInstanceOfType(::TypeOf<Light>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            light->Reset();
            m_Loose.push_back(light->GetInstanceID());
            return light;
        }

        void TearDown() override
        {
            for (InstanceID id : m_Loose)
                if (Object* object = Object::IDToPointer(id))
                    DestroyObjectImmediate(object);
            m_Loose.clear();
            CameraFixture::TearDown();
        }

        // The members of the light list, in its order.
        static std::vector<Light*> ListedLights()
        {
            std::vector<Light*> lights;
            if (LightManager* manager = GetLightManagerPtr())
            {
                const LightManager::LightList& list = manager->GetAllLights();
                for (const Light::LightListNode* node = list.front(); node != nullptr; node = list.next(*node))
                    lights.push_back(node->GetData());
            }
            return lights;
        }

        std::vector<InstanceID> m_Loose;
    };

    // Keeps the bindings it is handed; none of the other operations is reached.
    class FakeAnimation : public IAnimation
    {
    public:
        bool BindSkeletonIndices(Animator&, const uint32_t*, int, int16_t*) override { return false; }
        void RegisterBinding(const TypeRecord& type, int index, IAnimationBinding& binding) override
        {
            types[index] = &type;
            bindings[index] = &binding;
        }
        JobFence* GetEvaluationFence(Animator&) override { return nullptr; }
        Animator* GetAnimator(GameObject&) override { return nullptr; }
        Object& GetAnimatorObject(Animator& animator) override { return *reinterpret_cast<Object*>(&animator); }
        void ComputeSkinPose(const SkinPoseRequest&) override {}

        std::map<int, const TypeRecord*> types;
        std::map<int, IAnimationBinding*> bindings;
    };
}
