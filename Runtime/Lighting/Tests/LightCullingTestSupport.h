#pragma once
// A camera's light culling without a camera, for the culling tests and benchmark: a view
// (eye, direction, perspective, its six planes, the per-light arrays of the culling data),
// the positional lights handed to it as gathering leaves them, the job path of the lighting
// area, and a plain single-threaded loop that makes the same records the way the steps
// describe them (no ranges, no combine) to compare with.
//
//   CullingView view(1000);
//   view.LookFrom(Vector3f(0, 0, 0), Vector3f(0, 0, 1));
//   for (SharedLightData* light : lights) view.AddGathered(*light);
//   ActiveLights jobs, reference;
//   CullWithJobs(view, jobs);
//   view.ResetResults();
//   CullByReference(view, reference);

#include <math.h>
#include <string.h>

#include <vector>

#include "Runtime/Camera/Lighting.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Shaders/Base/DeviceMatrices.h"

namespace lightingtest
{
    class CullingView
    {
    public:
        explicit CullingView(int capacity)
            : m_Lights((size_t)capacity), m_Spheres((size_t)capacity), m_Shadows((size_t)capacity),
              m_Visible((size_t)capacity), m_Fade((size_t)capacity), m_FadeValues((size_t)capacity),
              m_Rects((size_t)capacity * 8), m_EyeMasks((size_t)capacity), m_Records((size_t)capacity)
        {
            LightCullingContext& c = context;
            c.lightCapacity = capacity;
            c.lights = m_Lights.data();
            c.cullingSpheres = m_Spheres.data();
            c.shadowFlags = m_Shadows.data();
            c.visibleIndices = m_Visible.data();
            c.fadeIndices = m_Fade.data();
            c.fadeValues = m_FadeValues.data();
            c.screenRects = reinterpret_cast<float(*)[2][4]>(m_Rects.data());
            c.eyeMasks = m_EyeMasks.data();
            c.records = m_Records.data();
            c.parameters.cullingPlanes = m_Planes;
            c.parameters.cullingPlaneCount = 6;
            c.parameters.cullingMask = 0xFFFFFFFFu;
            LookFrom(Vector3f(0, 0, 0), Vector3f(0, 0, 1));
        }
        ~CullingView() { ReleaseGatheredLights(context); }
        CullingView(const CullingView&) = delete;
        CullingView& operator=(const CullingView&) = delete;

        // A perspective view from eye along forward (unit, not straight up or down) with a
        // vertical field of view in degrees, aspect 1; the near plane is also the clipping
        // distance. The culling plane is set up as the camera's culling sets it.
        void LookFrom(const Vector3f& eye, const Vector3f& forward, float fov = 60.0f, float nearClip = 0.3f,
                      float farClip = 100.0f, float shadowDistance = 50.0f)
        {
            LightCullingParameters& p = context.parameters;
            p.eyePosition = eye;
            p.viewDirection = forward;
            p.nearClip = p.clippingDistance = nearClip;
            p.farClip = farClip;
            p.shadowDistance = shadowDistance;
            // World to a camera looking down its -z: x right, y up.
            const Vector3f z = forward * -1.0f;
            Vector3f x = Cross(Vector3f(0, 1, 0), z);
            x = x * (1.0f / sqrtf(Dot(x, x)));
            const Vector3f y = Cross(z, x);
            Matrix4x4f view;
            view.SetIdentity();
            const Vector3f rows[3] = {x, y, z};
            for (int r = 0; r < 3; ++r)
            {
                view.Get(r, 0) = rows[r].x;
                view.Get(r, 1) = rows[r].y;
                view.Get(r, 2) = rows[r].z;
                view.Get(r, 3) = -Dot(rows[r], eye);
            }
            Matrix4x4f projection;
            projection.SetPerspective(fov, 1.0f, nearClip, farClip);
            p.worldToClip = projection;
            p.worldToClip *= view;
            p.eyeWorldToClip[0] = p.eyeWorldToClip[1] = p.worldToClip;
            Vector4f planes[6];
            ExtractProjectionPlanes(p.worldToClip, planes);
            memcpy(m_Planes, planes, sizeof(m_Planes));
            SetupLightCullingPlane(context);
        }

        // Each eye's matrix: the view's, its picture moved sideways by offset[eye] (in
        // normalised device units).
        void SetStereo(float leftOffset, float rightOffset)
        {
            LightCullingParameters& p = context.parameters;
            p.stereo = true;
            const float offsets[2] = {leftOffset, rightOffset};
            for (int eye = 0; eye < 2; ++eye)
            {
                Matrix4x4f shift;
                shift.SetIdentity();
                shift.Get(0, 3) = offsets[eye];  // x' = x + offset w
                p.eyeWorldToClip[eye] = shift;
                p.eyeWorldToClip[eye] *= p.worldToClip;
            }
        }

        // The next slot as gathering fills it: one reference, the culling sphere (spot lights
        // out to the cone's rim), the shadow flag.
        void AddGathered(SharedLightData& light)
        {
            const int slot = context.lightCount++;
            light.Retain();
            m_Lights[(size_t)slot] = &light;
            const Vector3f p = light.GetPosition();
            const float radius = light.m_Type == kLightSpot ? light.m_Range * light.m_InvCosHalfSpotAngle : light.m_Range;
            m_Spheres[(size_t)slot] = Vector4f(p.x, p.y, p.z, radius);
            m_Shadows[(size_t)slot] = light.m_Shadows.m_Type != kShadowNone ? 1 : 0;
        }

        // The lists a culling left, cleared for another run over the same lights.
        void ResetResults()
        {
            context.visibleCount = context.fadeCount = 0;
            memset(m_EyeMasks.data(), 0, m_EyeMasks.size());
        }

        LightCullingContext context{};

    private:
        std::vector<SharedLightData*> m_Lights;
        std::vector<Vector4f> m_Spheres;
        std::vector<uint8_t> m_Shadows;
        std::vector<int32_t> m_Visible;
        std::vector<int32_t> m_Fade;
        std::vector<float> m_FadeValues;
        std::vector<float> m_Rects;
        std::vector<uint8_t> m_EyeMasks;
        std::vector<ActiveLight> m_Records;
        Plane m_Planes[6];
    };

    // The lighting area's path: the range jobs and their combine, waited for, then the
    // positional records appended to out.
    inline void CullWithJobs(CullingView& view, ActiveLights& out)
    {
        ScheduleLightCullingJob(view.context);
        SyncFence(view.context.cullingFence);
        BuildLocalActiveLights(view.context, out);
    }

    // The same records by a plain loop over the gathered lights: the in-view spot lights,
    // the in-view point lights (those without a rectangle join the fade band at 1, after
    // the others of the band), then the fade band's spot and point lights.
    inline void CullByReference(CullingView& view, ActiveLights& out)
    {
        LightCullingContext& c = view.context;
        const LightCullingParameters& p = c.parameters;
        std::vector<int> inView[2];
        std::vector<int> band, empty;
        std::vector<float> bandFade;
        float rects[2][4];
        for (int i = 0; i < c.lightCount; ++i)
        {
            const Vector4f& s = c.cullingSpheres[i];
            const Vector3f centre(s.x, s.y, s.z);
            float outside = 0.0f;
            for (int k = 0; k < p.cullingPlaneCount; ++k)
            {
                const float behind = -p.cullingPlanes[k].GetDistanceToPoint(centre);
                outside = behind > outside ? behind : outside;
            }
            const int t = c.lights[i]->m_Type == kLightSpot ? 0 : 1;
            if (s.w > outside)
            {
                uint8_t mask = 0;
                ComputeLightScreenRect(p, *c.lights[i], rects, mask);
                memcpy(c.screenRects[i], rects, sizeof(rects));
                c.eyeMasks[i] = mask;
                (mask != 0 ? inView[t] : empty).push_back(i);
            }
            else if (outside < 2.0f * s.w)
            {
                band.push_back(i);
                bandFade.push_back(1.0f - (outside - s.w) / s.w);
            }
        }
        for (int t = 0; t < 2; ++t)
        {
            for (int i : inView[t])
            {
                ActiveLight record;
                SetupLocalActiveLight(c, *c.lights[i], c.cullingSpheres[i], c.screenRects[i], c.eyeMasks[i] == 3u,
                                      true, 1.0f, record);
                out.lights.push_back(record);
            }
            out.groupCounts[t == 0 ? kActiveLightsSpot : kActiveLightsPoint] = (int32_t)inView[t].size();
        }
        for (int i : empty)
        {
            band.push_back(i);
            bandFade.push_back(1.0f);
        }
        static const float kNoRects[2][4] = {};
        for (int t = 0; t < 2; ++t)
        {
            int count = 0;
            for (size_t k = 0; k < band.size(); ++k)
            {
                const int i = band[k];
                if ((c.lights[i]->m_Type == kLightSpot ? 0 : 1) != t)
                    continue;
                ActiveLight record;
                SetupLocalActiveLight(c, *c.lights[i], c.cullingSpheres[i], kNoRects, false, false, bandFade[k], record);
                out.lights.push_back(record);
                ++count;
            }
            out.groupCounts[t == 0 ? kActiveLightsOffScreenSpot : kActiveLightsOffScreenPoint] = count;
        }
    }

    // Two records alike in every field; false and the first difference's name otherwise.
    inline bool SameActiveLight(const ActiveLight& a, const ActiveLight& b, const char*& field)
    {
        struct Check
        {
            const char* name;
            bool same;
        };
        const Check checks[] = {
            {"light", a.light == b.light},
            {"masks", a.probeOcclusionLightIndex == b.probeOcclusionLightIndex &&
                          a.occlusionMaskChannel == b.occlusionMaskChannel && a.lightmappingMask == b.lightmappingMask &&
                          a.cullingMask == b.cullingMask},
            {"shadowed light", a.shadowedLightIndex == b.shadowedLightIndex},
            {"shadows", a.castsVisibleShadows == b.castsVisibleShadows},
            {"on screen", a.onScreen == b.onScreen && a.offScreen == b.offScreen},
            {"modes", a.bakeMode == b.bakeMode && a.renderMode == b.renderMode && a.type == b.type},
            {"planes", a.intersectsNearPlane == b.intersectsNearPlane && a.reachesFarPlane == b.reachesFarPlane},
            {"bounds", a.bounds.m_Center == b.bounds.m_Center && a.bounds.m_Extent == b.bounds.m_Extent},
            {"rectangles", memcmp(a.screenRects, b.screenRects, sizeof(a.screenRects)) == 0 && a.twoEyes == b.twoEyes},
            {"cookie", a.hasCookie == b.hasCookie && a.cookieData.textureID == b.cookieData.textureID},
            {"sphere", a.cullingSphere == b.cullingSphere && a.positionRange == b.positionRange},
            {"luminance", a.luminance == b.luminance},
            {"fade", a.fade == b.fade},
        };
        for (const Check& check : checks)
            if (!check.same)
            {
                field = check.name;
                return false;
            }
        return true;
    }

    // The job system with that many workers while the scope lasts; as before afterwards.
    class ScopedJobWorkers
    {
    public:
        explicit ScopedJobWorkers(int workers) : m_HadQueue(GetJobQueue() != nullptr)
        {
            if (m_HadQueue)
                ShutdownJobSystem();
            InitializeJobSystem(workers);
        }
        ~ScopedJobWorkers()
        {
            ShutdownJobSystem();
            if (m_HadQueue)
                InitializeJobSystem();
        }
        ScopedJobWorkers(const ScopedJobWorkers&) = delete;
        ScopedJobWorkers& operator=(const ScopedJobWorkers&) = delete;

    private:
        bool m_HadQueue;
    };
}
