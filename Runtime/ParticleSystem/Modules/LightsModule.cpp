/*
 * Marks a share of newborn particles as lit, turns the marked ones into light records, and offers
 * those records to light culling. Start writes the light bits, UpdateLights reads them and fills
 * the active list in particle order, and AddVisibleLights walks that list. RefreshTemplateLight
 * has to run first, since without a template UpdateLights leaves the active list empty and
 * AddVisibleLights adds nothing. Nodes travel between the active and spare lists by relinking, so
 * the module's reference goes with them and is dropped only when the lists are released. The
 * callback at the end connects the modules to culling.
 */
#include "Runtime/ParticleSystem/Modules/LightsModule.h"

#include <math.h>

#include <algorithm>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Lighting.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Renderers/RenderingCallbacks.h"
#include "Runtime/ParticleSystem/ParticleRandom.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemManager.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"

// A particle's light: the render-side light record plus its place in the module's lists.
class ParticleLightNode : public SharedLightData
{
public:
    // Starts as a full copy of the template record and unlinked; the caller puts it on a list.
    explicit ParticleLightNode(const SharedLightData& source) : SharedLightData(source) {}

    ParticleLightNode* next = nullptr;
    ParticleLightNode* previous = nullptr;
};

// These two let callers that see only the forward declaration of the node walk a list and read its
// records.
const ParticleLightNode* NextParticleLight(const ParticleLightNode* node) { return node->next; }
const SharedLightData* ParticleLightData(const ParticleLightNode* node) { return node; }

namespace
{
    // Offsets added to a particle's seed, so the range and intensity curves draw different random
    // values. The seed is the particle's own, so a particle gets the same two draws at each update
    // and its light does not flicker.
    enum : uint32_t
    {
        kParticleRandomLightRange = 0xAAA0982Au,
        kParticleRandomLightIntensity = 0x5B5B290Au,
    };
    const float kParticleLightMinimum = 1e-6f;  // range or intensity below it is not handed over

    // The node must be on this very list, as the count drops without a check. Each conditional
    // picks the link to patch: the neighbour's, or the list's own end when there is no neighbour.
    void LightListRemove(ParticleLightList& list, ParticleLightNode* node)
    {
        (node->previous != nullptr ? node->previous->next : list.first) = node->next;
        (node->next != nullptr ? node->next->previous : list.last) = node->previous;
        node->next = node->previous = nullptr;
        --list.count;
    }

    // The node must already be off any other list, because both its links are overwritten. On an
    // empty list it becomes first as well as last.
    void LightListPushBack(ParticleLightList& list, ParticleLightNode* node)
    {
        node->previous = list.last;
        node->next = nullptr;
        (list.last != nullptr ? list.last->next : list.first) = node;
        list.last = node;
        ++list.count;
    }

    void LightListRelease(ParticleLightList& list)
    {
        for (ParticleLightNode* node = list.first; node != nullptr;)
        {
            // The successor is read before Release, which may destroy the node.
            ParticleLightNode* next = node->next;
            // A node that culling still references outlives the list, so its links are cleared
            // rather than left pointing at released neighbours.
            node->next = node->previous = nullptr;
            node->Release();
            node = next;
        }
        list = ParticleLightList();
    }

    // The template's settings onto a node (its per-particle values follow).
    void CopyTemplateSettings(const SharedLightData& from, SharedLightData& to)
    {
        // A reused node may date from an earlier state of the template, so the settings are copied
        // again at each reuse. A setting left out here would keep its old value on reused nodes
        // while new ones, copy-constructed, had the current one.
        to.m_OwnerInstanceID = from.m_OwnerInstanceID;
        to.m_Color = from.m_Color;
        to.m_CullingMask = from.m_CullingMask;
        to.m_Type = from.m_Type;
        to.m_Intensity = from.m_Intensity;
        to.m_Range = from.m_Range;
        to.m_AreaSize = from.m_AreaSize;
        to.m_SpotAngle = from.m_SpotAngle;
        to.m_CookieSize = from.m_CookieSize;
        to.m_RenderMode = from.m_RenderMode;
        to.m_BakingOutput = from.m_BakingOutput;
        to.m_Lightmapping = from.m_Lightmapping;
        to.m_HasCookie = from.m_HasCookie;
        to.m_DrawHalo = from.m_DrawHalo;
        to.m_Cookie = from.m_Cookie;
        to.m_CookieData = from.m_CookieData;
        to.m_ColorTemperature = from.m_ColorTemperature;
        to.m_UseColorTemperature = from.m_UseColorTemperature;
        to.m_Shadows = from.m_Shadows;
        to.m_AreaLightRange = from.m_AreaLightRange;
        to.m_BounceIntensity = from.m_BounceIntensity;
    }

    // Affine transform with the translation column; the bottom row is not used, so there is no
    // perspective divide.
    Vector3f LightMulPoint(const Matrix4x4f& m, const Vector3f& v)
    {
        return Vector3f(m.Get(0, 0) * v.x + m.Get(0, 1) * v.y + m.Get(0, 2) * v.z + m.Get(0, 3),
                        m.Get(1, 0) * v.x + m.Get(1, 1) * v.y + m.Get(1, 2) * v.z + m.Get(1, 3),
                        m.Get(2, 0) * v.x + m.Get(2, 1) * v.y + m.Get(2, 2) * v.z + m.Get(2, 3));
    }

    // Leaves out the translation, as suits directions. Scale in the matrix still changes the
    // length, so callers normalize afterwards where it matters.
    Vector3f LightMulVector(const Matrix4x4f& m, const Vector3f& v)
    {
        return Vector3f(m.Get(0, 0) * v.x + m.Get(0, 1) * v.y + m.Get(0, 2) * v.z,
                        m.Get(1, 0) * v.x + m.Get(1, 1) * v.y + m.Get(1, 2) * v.z,
                        m.Get(2, 0) * v.x + m.Get(2, 1) * v.y + m.Get(2, 2) * v.z);
    }

    // Vectors no longer than 1e-5 give the fallback, which avoids dividing by zero for a particle
    // at rest.
    Vector3f LightNormalized(const Vector3f& v, const Vector3f& fallback)
    {
        const float length = sqrtf(SqrMagnitude(v));
        return length > 1e-5f ? v * (1.0f / length) : fallback;
    }

    // +z turned onto the direction, +y up (+x when the direction is along y), at position.
    Matrix4x4f LightFacing(const Vector3f& position, const Vector3f& direction)
    {
        const Vector3f z = LightNormalized(direction, Vector3f(1.0f, 0.0f, 0.0f));
        Vector3f x = Cross(Vector3f(0.0f, 1.0f, 0.0f), z);
        // With z along y the cross product vanishes. For z = (0, 1, 0) the second try gives x =
        // (0, 0, 1), and y then becomes (1, 0, 0).
        if (SqrMagnitude(x) < 1e-10f)
            x = Cross(Vector3f(1.0f, 0.0f, 0.0f), z);
        x = LightNormalized(x, Vector3f(1.0f, 0.0f, 0.0f));
        // z and x are perpendicular unit vectors here, so y has unit length without normalizing.
        const Vector3f y = Cross(z, x);
        Matrix4x4f m = Matrix4x4f::identity;
        for (int r = 0; r < 3; ++r)
        {
            m.Get(r, 0) = x[r];
            m.Get(r, 1) = y[r];
            m.Get(r, 2) = z[r];
            m.Get(r, 3) = position[r];
        }
        return m;
    }
}

// [SECTION] Settings
void LightsModule::ResetDefaults()
{
    enabled = false;
    ratio = 0.0f;
    randomDistribution = true;
    color = true;
    range = true;
    intensity = true;
    // The curves are multipliers, so a constant 1 leaves the template's range and intensity as
    // they are.
    rangeCurve.SetConstant(1.0f);
    intensityCurve.SetConstant(1.0f);
    maxLights = 20;
    m_RatioAccumulator = 0.0f;
    if (m_Template != nullptr)
        m_Template->Release();
    m_Template = nullptr;
    m_TemplateID = 0;
    ClearLights();
}

void LightsModule::CheckConsistency()
{
    // The upper limit matters to the even pattern in Start: with ratio at most 1, taking 1 off
    // once per particle keeps the accumulator below 1.
    ratio = std::clamp(ratio, 0.0f, 1.0f);
    if (rangeCurve.GetScalar() < 0.0f)
        rangeCurve.SetScalar(0.0f);
    if (intensityCurve.GetScalar() < 0.0f)
        intensityCurve.SetScalar(0.0f);
    maxLights = std::max(maxLights, 0);
}

void LightsModule::ResetSeed(uint32_t seed)
{
    lightsRandom.SetSeed(seed);
    // The even pattern restarts together with the generator, so either mode repeats from the same
    // seed.
    m_RatioAccumulator = 0.0f;
}

float LightsModule::GetLightRange() const
{
    // The effective range is used, the same base value UpdateLights scales for each particle.
    return m_Template != nullptr ? m_Template->GetEffectiveRange() : 1.0f;
}

// [SECTION] Lists
void LightsModule::ClearLights()
{
    // An empty active list has no last node to link through, so it must stop here.
    if (m_Active.first == nullptr)
        return;
    // Splices the whole list in constant time. The nodes just used land in front, where the next
    // UpdateLights looks first, and reference counts do not change.
    m_Active.last->next = m_Spare.first;
    (m_Spare.first != nullptr ? m_Spare.first->previous : m_Spare.last) = m_Active.last;
    m_Spare.first = m_Active.first;
    m_Spare.count += m_Active.count;
    // Only the list header is reset; the nodes now belong to the spare list.
    m_Active = ParticleLightList();
}

void LightsModule::ReleaseAll()
{
    // The nodes lose the module's reference only, so one that culling still holds lives until
    // culling lets it go.
    if (m_Template != nullptr)
        m_Template->Release();
    m_Template = nullptr;
    m_TemplateID = 0;
    LightListRelease(m_Active);
    LightListRelease(m_Spare);
}

// [SECTION] Template and birth
void LightsModule::RefreshTemplateLight(ParticleSystem& system)
{
    // The old reference goes first, so each path below ends with either no template or exactly one
    // reference.
    if (m_Template != nullptr)
        m_Template->Release();
    m_Template = nullptr;
    const ParticleSystemRenderer* renderer = system.GetRenderer();
    m_MeshRendering = renderer != nullptr && renderer->m_RenderMode == kParticleRenderMesh;
    Light* source = light;
    // Without a usable light the template stays null but the stored ID is kept, so the same light
    // coming back does not count as a change.
    if (source == nullptr || source->GetLightData() == nullptr)
        return;
    // The cast is needed because counting a reference modifies the record; the module otherwise
    // only reads it.
    m_Template = const_cast<SharedLightData*>(source->GetLightData());
    m_Template->Retain();
    const int32_t id = (int32_t)source->GetInstanceID();
    // Compares the light's ID and not the record pointer, so only a switch to another light
    // retires the active nodes here.
    if (id != m_TemplateID)
    {
        ClearLights();
        m_TemplateID = id;
    }
}

void LightsModule::Start(ParticleSystemParticles& p, size_t first, size_t emitCount)
{
    const size_t count = p.GetParticleCount();
    // Without light bits for every particle there is nowhere to write, so neither the accumulator
    // nor the generator advances.
    if (!p.usesLights || p.lights.GetBitCount() < count)
        return;
    if (!randomDistribution)
    {
        // Slots past the emitted particles get a cleared bit but do not feed the accumulator,
        // which would otherwise shift the pattern.
        size_t budget = emitCount;
        for (size_t i = first; i < count; ++i)
        {
            bool lit = false;
            if (budget > 0)
            {
                --budget;
                // With ratio 0.25 the sum runs 0.25, 0.5, 0.75, 1.0, so the fourth particle is lit
                // and the sum returns to 0. The remainder carries over to the next call, so small
                // emissions still reach the right share.
                m_RatioAccumulator += ratio;
                if (m_RatioAccumulator >= 1.0f)
                {
                    lit = true;
                    m_RatioAccumulator -= 1.0f;
                }
            }
            p.lights.Set(i, lit);
        }
        return;
    }
    // The test for 0 comes first, so a draw of exactly 0 cannot light a particle and no number is
    // drawn at ratio 0.
    for (size_t i = first; i < count; ++i)
        p.lights.Set(i, ratio != 0.0f && lightsRandom.GetFloat() <= ratio);
}

// [SECTION] Nodes
void LightsModule::UpdateLights(const ParticleSystemUpdateData& data, const ParticleSystemParticles& p)
{
    // The active list is rebuilt from nothing each time; doing this before the early return also
    // removes the lights once the template is gone.
    ClearLights();
    if (m_Template == nullptr || !p.usesLights)
        return;
    const SharedLightData& source = *m_Template;
    const ParticleSystemState& state = *data.state;
    const bool world = data.readOnlyState->moveWithTransform == kParticleSimulationWorld;
    // In world simulation the positions are already in world space, so identity is used.
    const Matrix4x4f& toWorld = world ? Matrix4x4f::identity : state.localToWorld;
    const Vector3f& s3 = state.scalingScale;
    // The cube root of the volume scale gives one factor for uneven scaling: (1, 2, 4) gives 2.
    // The floor keeps the factor above 0 when an axis is flattened.
    const float scale = fmaxf(1e-5f, cbrtf(fabsf(s3.x * s3.y * s3.z)));
    const bool pointLight = source.m_Type == kLightPoint;
    const ParticleSystemModules& modules = data.system->GetModules();
    const float baseRange = source.GetEffectiveRange();

    ParticleLightNode* search = m_Spare.first;
    // Takes the smaller of the two counts, so neither the bits nor the particle arrays are read
    // past their end.
    const size_t count = std::min(p.GetParticleCount(), p.lights.GetBitCount());
    for (size_t i = 0; i < count; ++i)
    {
        if (!p.lights.Test(i))
            continue;
        // A spare node only the module holds; the search goes on from there next time.
        while (search != nullptr && search->GetReferenceCount() != 1)
            search = search->next;
        ParticleLightNode* node = search;
        if (node != nullptr)
        {
            // The successor must be saved before the removal, which clears the node's links.
            search = node->next;
            LightListRemove(m_Spare, node);
            CopyTemplateSettings(source, *node);
        }
        else
        {
            // Reached when no free spare is left, so the pool grows to what the lit particles
            // need.
            node = MORVA_NEW(ParticleLightNode, source.GetMemoryLabel())(source);
            // On a failed allocation the lights already built stay active and the remaining
            // particles go without.
            if (node == nullptr)
                return;
        }
        LightListPushBack(m_Active, node);

        const Vector3f position = LightMulPoint(toWorld, Vector3f(p.position[0][i], p.position[1][i], p.position[2][i]));
        Matrix4x4f matrix = Matrix4x4f::identity;
        // A point light shines equally in all directions, so a translation is enough.
        if (pointLight)
        {
            matrix.Get(0, 3) = position.x;
            matrix.Get(1, 3) = position.y;
            matrix.Get(2, 3) = position.z;
        }
        else
        {
            // Motion is the simulated plus the animated velocity; a particle at rest faces the
            // local x axis.
            const Vector3f v(p.velocity[0][i] + p.animatedVelocity[0][i], p.velocity[1][i] + p.animatedVelocity[1][i],
                             p.velocity[2][i] + p.animatedVelocity[2][i]);
            matrix = LightFacing(position, LightMulVector(toWorld, LightNormalized(v, Vector3f(1.0f, 0.0f, 0.0f))));
        }
        Matrix4x4f inverse;
        if (!Matrix4x4f::InvertGeneral3D(matrix, inverse))
            inverse = Matrix4x4f::identity;
        node->SetMatrices(matrix, inverse);

        ParticleSystemParticle record = {};
        // The modules called below work on single records, so this one particle is gathered from
        // the separate arrays.
        ParticleSystemParticles::CopyToRecords(p, &record, 1, i);
        // Age as a fraction of life: lifetime 5 with 4 remaining gives 0.2. A lifetime of 0 counts
        // as age 0.
        const float t = record.startLifetime != 0.0f ? (record.startLifetime - record.remainingLifetime) / record.startLifetime : 0.0f;
        const float rangeFactor = rangeCurve.Evaluate(t, Random01FromSeed(record.randomSeed + kParticleRandomLightRange));
        const float intensityFactor =
            intensityCurve.Evaluate(t, Random01FromSeed(record.randomSeed + kParticleRandomLightIntensity));

        ColorRGBA32 c = record.color;
        // Also needed when only intensity is on, because these modules can change the alpha used
        // below.
        if (color || intensity)
        {
            if (modules.color.enabled)
                modules.color.ApplyToParticle(record, c);
            if (modules.colorBySpeed.enabled)
                modules.colorBySpeed.ApplyToParticle(record, c);
        }
        node->m_Color = color ? ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f) : source.m_Color;
        // Template intensity 2, curve factor 1 and alpha 51 give 2 * 51 / 255 = 0.4.
        node->m_Intensity = intensityFactor * source.m_Intensity * (intensity ? c.a / 255.0f : 1.0f);

        float lightRange = baseRange;
        if (range)
        {
            float size[3] = {record.size[0], record.size[1], record.size[2]};
            if (modules.size.enabled)
                modules.size.ApplyToParticle(record, p.uses3DSize, size);
            if (modules.sizeBySpeed.enabled)
                modules.sizeBySpeed.ApplyToParticle(record, p.uses3DSize, size);
            // Reduces the size to one length: the cube root of all three axes for meshes, the root
            // of width times height otherwise. A 4 by 1 billboard counts as 2.
            const float f = !p.uses3DSize ? size[0] : m_MeshRendering ? cbrtf(size[0] * size[1] * size[2]) : sqrtf(size[0] * size[1]);
            lightRange *= f;
        }
        // Template range 10, size 0.5, curve factor 1 and system scale 2 give a range of 10.
        node->m_Range = scale * rangeFactor * lightRange;
        // Area lights have a second range field, still holding the template's value from the copy,
        // so it is brought into line.
        if (node->m_Type == kLightArea)
            node->m_AreaLightRange = node->m_Range;
    }
}

// [SECTION] Light culling
void LightsModule::AddVisibleLights(int lightType, const LightCullingContext& context, dynamic_array<ActiveLight>& output,
                                    int& counter) const
{
    // The nodes share the template's type, so one test settles the whole system for this light
    // type.
    if (m_Template == nullptr || m_Template->m_Type != lightType)
        return;
    const LightCullingParameters& parameters = context.parameters;
    if (!IsLightValidForCulling(*m_Template, parameters.cullingMask))
        return;
    int added = 0;
    // Only lights handed over count towards maxLights; dim or out-of-view ones are skipped without
    // using it up.
    for (ParticleLightNode* node = m_Active.first; node != nullptr && added < maxLights; node = node->next)
    {
        if (node->m_Range < kParticleLightMinimum || node->m_Intensity < kParticleLightMinimum)
            continue;
        node->Precalc();
        const Vector3f center = node->GetPosition();
        const float reach = node->GetEffectiveRange();
        // The rim of a spot's cone lies farther away than its range: at range 10 and a 60 degree
        // angle the radius is 10 / cos(30), about 11.5.
        const float radius = node->m_Type == kLightSpot ? reach * node->m_InvCosHalfSpotAngle : reach;
        float outside = 0.0f;
        // Finds the farthest the centre lies behind any culling plane, 0 when inside them all. At
        // 3 units behind, a radius of 2 is dropped and 4 is kept.
        for (int k = 0; k < parameters.cullingPlaneCount; ++k)
            outside = fmaxf(outside, -parameters.cullingPlanes[k].GetDistanceToPoint(center));
        if (!(radius > outside))
            continue;
        const Vector4f sphere(center.x, center.y, center.z, radius);
        float rects[2][4];
        uint8_t eyes = 0;
        ComputeLightScreenRect(parameters, *node, rects, eyes);
        // The record takes the culling's own reference on the node.
        ActiveLight record;
        SetupLocalActiveLight(context, *node, sphere, rects, parameters.stereo, true, 1.0f, record);
        output.push_back(record);
        ++counter;
        ++added;
    }
}

namespace
{
    // The playing systems, then the visible particle renderers' systems that are not playing:
    // a system advanced by Simulate is paused and off the playing list, and its lights are
    // still on screen.
    void AddParticleLights(LightCullingContext& context, CullResults& results, dynamic_array<ActiveLight>& output, int& counter,
                           int lightType)
    {
        if (ParticleSystemManager* manager = GetParticleSystemManagerPtr())
            for (ParticleSystem* system : manager->GetActiveSystems())
            {
                const LightsModule& lights = system->GetModules().lights;
                if (lights.enabled)
                    lights.AddVisibleLights(lightType, context, output, counter);
            }
        for (BaseRenderer* visible : results.rendererTypeLists[kRendererParticleSystem])
        {
            Renderer* component = visible != nullptr ? visible->GetRendererComponent() : nullptr;
            ParticleSystem* system = component != nullptr ? static_cast<ParticleSystemRenderer*>(component)->GetParticleSystem() : nullptr;
            // Systems in the manager were handled by the first loop; skipping them keeps their
            // lights from being added twice.
            if (system == nullptr || system->IsInManager())
                continue;
            const LightsModule& lights = system->GetModules().lights;
            if (lights.enabled)
                lights.AddVisibleLights(lightType, context, output, counter);
        }
    }
}

void RegisterParticleLightsCallback()
{
    auto& callbacks = GetRenderingCallbacks().additionalLights;
    // The check makes repeated calls harmless; a second registration would add the lights twice.
    if (!callbacks.IsRegistered(&AddParticleLights))
        callbacks.Register(&AddParticleLights);
}

void UnregisterParticleLightsCallback()
{
    auto& callbacks = GetRenderingCallbacks().additionalLights;
    if (callbacks.IsRegistered(&AddParticleLights))
        callbacks.Unregister(&AddParticleLights);
}

// [SECTION] Animation bindings
namespace
{
    LightsModule& LightsModuleOf(ParticleSystem& system) { return system.GetModules().lights; }

    // Each row ties an animation path to a member. The paths are what clips bind to, so renaming a
    // member must not change its string.
    const ParticleModuleProperty<LightsModule> kLightsModuleProperties[] = {
        ParticleSwitchProperty<LightsModule>("LightsModule.enabled"),
        ParticleFloatProperty("LightsModule.ratio", &LightsModule::ratio),
        ParticleSwitchProperty("LightsModule.randomDistribution", &LightsModule::randomDistribution),
        ParticleSwitchProperty("LightsModule.useParticleColor", &LightsModule::color),
        ParticleSwitchProperty("LightsModule.sizeAffectsRange", &LightsModule::range),
        ParticleSwitchProperty("LightsModule.alphaAffectsIntensity", &LightsModule::intensity),
        ParticleCurveProperty("LightsModule.rangeCurve.scalar", &LightsModule::rangeCurve),
        ParticleCurveProperty("LightsModule.intensityCurve.scalar", &LightsModule::intensityCurve),
    };
}

// The row count comes from the array itself, so a new row needs no change here.
LightsModulePropertyBindings::LightsModulePropertyBindings()
    : ParticleModuleTableBindings<LightsModule>(
          kLightsModuleProperties, (int)(sizeof(kLightsModuleProperties) / sizeof(kLightsModuleProperties[0])), &LightsModuleOf)
{
}
