#pragma once
// What the shadow tests share: a lighting area whose light culling lists one light with a
// shadowed-light entry, so camera culling culls its casters, and the camera over the scene.

#include <math.h>
#include <string.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Lighting.h"
#include "Runtime/Camera/RenderLoops/DrawKey.h"
#include "Runtime/Camera/Tests/ActiveLightTestSupport.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace cameratest
{
    class ShadowedLightLighting : public ILighting
    {
    public:
        // The record is listed with a reference of its own each time the camera culls.
        explicit ShadowedLightLighting(const ActiveLight& light) : record(light) {}

        bool HasRealtimeGI() const override { return false; }
        void DynamicEmissionChanged(Renderer&, const ColorRGBAf&) override {}
        int GetActiveLightCount() const override { return 1; }
        int GatherLights(LightCullingContext& context, ActiveLights&) override
        {
            context.lightCount = 0;
            return 0;
        }
        void CullLights(LightCullingContext& context, ActiveLights& out) override
        {
            context.results->shadowedLights.push_back(ShadowedLightCullResult());
            context.results->shadowedLights.back().activeLightIndex = AppendActiveLight(out, record);
        }
        // Every object's main light is the listed one.
        size_t AssignForwardLights(dynamic_array<uint8_t>& out, const ActiveLights& lights, const ForwardLightEntry*,
                                   int, const RenderNode&, bool, const ForwardLightsParams&, float) const override
        {
            const size_t offset = AppendEmptyForwardLightsBlock(out, nullptr);
            ForwardLightsBlock& block = *reinterpret_cast<ForwardLightsBlock*>(out.data() + offset);
            if (!lights.lights.empty())
                block.mainLight = &lights.lights[0];
            return offset;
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
