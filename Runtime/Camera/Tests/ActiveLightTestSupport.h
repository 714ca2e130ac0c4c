#pragma once
// Light records for the camera tests: a SharedLightData set up the way a light component
// leaves it (type, frame, range, cone, derived values), the active-light record light
// culling makes of it, and a fake lighting area's way of listing one.
//
//   SharedLightData* data = cameratest::NewLightData(kLightPoint, Vector3f(0, 0, 10));
//   ActiveLight record = cameratest::DescribeActiveLight(*data);   // no reference
//   cameratest::AppendActiveLight(out, record);                    // out holds one
//   data->Release();

#include <math.h>

#include "Runtime/Camera/Lighting.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Core/Memory/MemoryManager.h"

namespace cameratest
{
    // The matrix of columns x, y, z and the position as translation.
    inline Matrix4x4f FrameFromAxes(const Vector3f& x, const Vector3f& y, const Vector3f& z, const Vector3f& position)
    {
        Matrix4x4f m;
        m.SetIdentity();
        const Vector3f axes[3] = {x, y, z};
        for (int c = 0; c < 3; ++c)
        {
            m.Get(0, c) = axes[c].x;
            m.Get(1, c) = axes[c].y;
            m.Get(2, c) = axes[c].z;
        }
        m.Get(0, 3) = position.x;
        m.Get(1, 3) = position.y;
        m.Get(2, 3) = position.z;
        return m;
    }

    // A light's frame without scale: x, y and forward as columns, the position as translation.
    inline Matrix4x4f MakeLightFrame(const Vector3f& position, const Vector3f& forward)
    {
        const Vector3f z = forward * (1.0f / sqrtf(Dot(forward, forward)));
        const Vector3f up = fabsf(z.y) > 0.99f ? Vector3f(1.0f, 0.0f, 0.0f) : Vector3f(0.0f, 1.0f, 0.0f);
        Vector3f x = Cross(up, z);
        x = x * (1.0f / sqrtf(Dot(x, x)));
        return FrameFromAxes(x, Cross(z, x), z, position);
    }

    // Reset, then the type, frame, range and cone, the derived values computed; the caller
    // holds the one reference.
    inline SharedLightData* NewLightData(int type, const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f),
                                         const Vector3f& forward = Vector3f(0.0f, 0.0f, 1.0f), float range = 10.0f,
                                         float spotAngle = 30.0f)
    {
        SharedLightData* data = MORVA_NEW(SharedLightData, kMemShadow)(kMemShadow);
        data->Reset();
        data->m_Type = type;
        data->m_Range = range;
        data->m_SpotAngle = spotAngle;
        const Matrix4x4f frame = MakeLightFrame(position, forward);
        Matrix4x4f inverse;
        Matrix4x4f::InvertGeneral3D(frame, inverse);
        data->SetMatrices(frame, inverse);
        data->Precalc();
        return data;
    }

    // The record light culling lists for the light (on screen, full rectangles, fade 1),
    // without a reference of its own.
    inline ActiveLight DescribeActiveLight(const SharedLightData& data)
    {
        ActiveLight a;
        a.light = const_cast<SharedLightData*>(&data);
        a.probeOcclusionLightIndex = data.m_BakingOutput.probeOcclusionLightIndex;
        a.occlusionMaskChannel = data.m_BakingOutput.occlusionMaskChannel;
        a.lightmappingMask = data.m_BakingOutput.lightmappingMask;
        a.castsVisibleShadows = data.m_Shadows.m_Type != kShadowNone;
        a.bakeMode = GetLightBakeMode(data);
        a.cullingMask = data.m_CullingMask;
        a.hasCookie = data.m_HasCookie != 0;
        a.cookieData = data.m_CookieData;
        a.renderMode = data.m_RenderMode;
        a.type = data.m_Type;
        a.luminance = GetLightLuminance(data);
        if (data.m_Type == kLightDirectional)
        {
            a.bounds = AABB(Vector3f(0, 0, 0), Vector3f(INFINITY, INFINITY, INFINITY));
            return a;
        }
        const Vector3f p = data.GetPosition();
        const float range = data.GetEffectiveRange();
        const float radius = data.m_Type == kLightSpot ? range * data.m_InvCosHalfSpotAngle : range;
        a.cullingSphere = Vector4f(p.x, p.y, p.z, radius);
        a.positionRange = Vector4f(p.x, p.y, p.z, range);
        a.bounds = AABB(p, Vector3f(radius, radius, radius));
        return a;
    }

    // The group a record of that light type is listed in (on screen).
    inline int ActiveLightGroupOf(int type)
    {
        return type == kLightDirectional ? kActiveLightsDirectional
               : type == kLightPoint     ? kActiveLightsPoint
                                         : kActiveLightsSpot;
    }

    // Appended with a reference of its own, counted in its type's group; answers its index.
    inline int AppendActiveLight(ActiveLights& out, const ActiveLight& record)
    {
        if (record.light != nullptr)
            record.light->Retain();
        out.lights.push_back(record);
        out.groupCounts[ActiveLightGroupOf(record.type)] += 1;
        return (int)out.lights.size() - 1;
    }
}
