#pragma once
// What the shadow tests share: a lighting area whose light culling lists one light with a
// shadowed-light entry, so camera culling culls its casters, and the camera over the scene.

#include <math.h>
#include <string.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Lighting.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace cameratest
{
    class ShadowedLightLighting : public ILighting
    {
    public:
        explicit ShadowedLightLighting(const ActiveLight& light) : record(light) {}

        bool HasRealtimeGI() const override { return false; }
        void DynamicEmissionChanged(Renderer&, const ColorRGBAf&) override {}
        int GetActiveLightCount() const override { return 1; }
        int GatherLights(LightCullingContext& context, int& additional) override
        {
            additional = 0;
            return context.lightCount;
        }
        void CullLights(LightCullingContext& context, ActiveLights& out) override
        {
            context.results->shadowedLights.push_back(ShadowedLightCullResult());
            context.results->shadowedLights.back().activeLightIndex = (int)out.lights.size();
            out.lights.push_back(record);
            out.groupCounts[record.lightType == 1 ? kActiveLightsDirectional
                            : record.lightType == 2 ? kActiveLightsPoint
                                                    : kActiveLightsSpot] += 1;
        }
        // Every object's main light is the listed one.
        void AssignForwardLights(const ActiveLights& visible, const ForwardLightEntry*, int, int, bool,
                                 ForwardObjectLights& out, dynamic_array<ForwardObjectLight>&) const override
        {
            memset(&out, 0, sizeof(out));
            if (!visible.lights.empty())
                out.mainLight = ForwardObjectLight{&visible.lights[0], 1.0f};
        }

        ActiveLight record;
    };

    // 10 units above the origin looking down -y (+z up), 60 degrees, grey clear, no HDR or MSAA.
    inline void PlaceAboveLookingDown(Camera& camera)
    {
        camera.SetFov(60.0f);
        camera.SetNear(0.3f);
        camera.SetFar(100.0f);
        camera.SetClearFlags(2);
        camera.SetBackgroundColor(ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
        camera.SetHDR(false);
        camera.SetAllowMSAA(false);
        Transform* transform = camera.GetGameObjectPtr()->QueryComponent<Transform>();
        transform->SetPosition(Vector3f(0.0f, 10.0f, 0.0f));
        const float half = sqrtf(0.5f);
        transform->SetRotation(Quaternionf(half, 0.0f, 0.0f, half));
    }
}
