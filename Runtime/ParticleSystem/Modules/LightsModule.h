#pragma once
// [SECTION] LightsModule: real-time lights attached to particles.
// A share (ratio) of the new particles carries a light: by an even pattern with a running
// accumulator, or by a draw of the module's own generator per particle (none with ratio 0).
// The particle's bit in the buffer's light bits says so and moves with the particle.
//
// Threads and order in one frame:
//   RefreshTemplateLight (main, before the job): a counted reference on the template light's
//     record; another template moves every active node to the spare list.
//   Start / UpdateLights (the update job): the bits at birth; then one ParticleLightNode per
//     lit particle in index order, placed at the particle (turned along its motion unless a
//     point light), coloured, and given intensity and range from the template, the particle
//     and the two curves.
//   AddVisibleLights (main, light culling, after the job): spot (0) and point (2) templates
//     hand at most maxLights visible nodes over, lowest particle index first; maxLights 0
//     hands none. Each handed node carries a reference of the culling's own.
// Nodes are pooled: a spare node is reused only while the module holds its one reference, so
// a node the culling still holds never changes. ReleaseAll frees them.
//
// Stored form (no version): the switch (aligned), ratio, light, randomDistribution, color,
// range, intensity (no alignment after the bools), rangeCurve, intensityCurve, maxLights.
// color / range / intensity animate as "LightsModule.useParticleColor", ".sizeAffectsRange"
// and ".alphaAffectsIntensity".

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Camera/Lighting.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/ParticleSystem/Curves/MinMaxCurve.h"
#include "Runtime/ParticleSystem/Modules/ParticleModuleProperties.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

class Light;
class ParticleLightNode;
class ParticleSystemParticles;
class SharedLightData;

// Nodes linked oldest first.
struct ParticleLightList
{
    ParticleLightNode* first = nullptr;
    ParticleLightNode* last = nullptr;
    size_t count = 0;
};
// Walking a list: the node after this one (null at the end) and its light record.
const ParticleLightNode* NextParticleLight(const ParticleLightNode* node);
const SharedLightData* ParticleLightData(const ParticleLightNode* node);

class LightsModule : public ParticleSystemModule
{
public:
    LightsModule() { ResetDefaults(); }
    ~LightsModule() override { ReleaseAll(); }
    LightsModule(const LightsModule&) = delete;
    LightsModule& operator=(const LightsModule&) = delete;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferSwitch(transfer);
        transfer.Transfer(ratio, "ratio");
        transfer.Transfer(light, "light");
        transfer.Transfer(randomDistribution, "randomDistribution");
        transfer.Transfer(color, "color");
        transfer.Transfer(range, "range");
        transfer.Transfer(intensity, "intensity");
        transfer.Transfer(rangeCurve, "rangeCurve");
        transfer.Transfer(intensityCurve, "intensityCurve");
        transfer.Transfer(maxLights, "maxLights");
    }
    static const char* GetTypeString() { return "LightsModule"; }

    // The defaults; also the accumulator, the template and the active nodes (to spare). The
    // template reference and the generator stay.
    void ResetDefaults();
    // ratio to [0, 1], the curves' scalars and maxLights at least 0.
    void CheckConsistency();
    void ResetSeed(uint32_t seed);

    // Main thread, before the update job.
    void RefreshTemplateLight(ParticleSystem& system);
    // The bits of the particles from first to the buffer's count; emitCount of them are new.
    void Start(ParticleSystemParticles& particles, size_t first, size_t emitCount);
    void Update(const ParticleModulePass& pass) { UpdateLights(pass.data, pass.particles); }
    void UpdateLights(const ParticleSystemUpdateData& data, const ParticleSystemParticles& particles);
    // Light culling: nodes of the template's type (LightType) into output, one reference
    // and one count each.
    void AddVisibleLights(int lightType, const LightCullingContext& context, dynamic_array<ActiveLight>& output,
                          int& counter) const;
    // Active nodes, in order, to the front of the spare list.
    void ClearLights();
    // The template and the module's reference on every node.
    void ReleaseAll();

    // The template light's range; 1 without one.
    float GetLightRange() const;
    float GetRangeMultiplier() const { return rangeCurve.GetScalar(); }
    const ParticleLightList& GetActiveLights() const { return m_Active; }
    const ParticleLightList& GetSpareLights() const { return m_Spare; }
    float GetRatioAccumulator() const { return m_RatioAccumulator; }

    float ratio;
    PPtr<Light> light;
    bool randomDistribution;
    bool color;      // useParticleColor
    bool range;      // sizeAffectsRange
    bool intensity;  // alphaAffectsIntensity
    MinMaxCurve rangeCurve;
    MinMaxCurve intensityCurve;
    int32_t maxLights;
    RandomGenerator lightsRandom;

private:
    float m_RatioAccumulator = 0.0f;
    ParticleLightList m_Active;
    ParticleLightList m_Spare;
    SharedLightData* m_Template = nullptr;  // one reference
    int32_t m_TemplateID = 0;
    bool m_MeshRendering = false;  // the renderer draws meshes, taken with the template
};

// The eight properties: the switch, ratio, randomDistribution, useParticleColor,
// sizeAffectsRange, alphaAffectsIntensity, rangeCurve.scalar, intensityCurve.scalar.
class LightsModulePropertyBindings : public ParticleModuleTableBindings<LightsModule>
{
public:
    LightsModulePropertyBindings();
};

// The light culling's hook for every playing system with lights (registered after such a
// system's update; the class clean-up takes it away).
void RegisterParticleLightsCallback();
void UnregisterParticleLightsCallback();
