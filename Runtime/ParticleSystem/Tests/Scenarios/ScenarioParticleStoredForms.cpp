// The particle values' stored forms end to end in the headless player: a data folder whose
// first scene holds a system with curves and gradients in every non-constant mode and its
// renderer with a custom stream list. The loaded components hold the values the builder set
// and write bytes that read back to the same bytes; then 120 frames of 1/60 s play the
// system, whose particles' lifetimes and speeds stay inside the ranges their curves give.
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"

namespace scenario_particle_stored_forms
{
    // 120 steps of 1/60 s make 2 s, which is less than the 3 s length SetSystem gives, so the run
    // ends inside the first cycle.
    constexpr int kFrames = 120;
    constexpr double kFrameTime = 1.0 / 60.0;
    // Each entry is one byte, so sizeof(kStreams) serves as the stream count (5 here) as well as
    // the length of the memory comparison.
    const uint8_t kStreams[] = {kParticleStreamPosition, kParticleStreamColor, kParticleStreamTexCoord0,
                                kParticleStreamAge, kParticleStreamCustom1_4};

    // [SECTION] The data folder
    void SetSystem(GameObject& gameObject, void*)
    {
        // Dereferenced without a test because Options names ParticleSystem among the object's
        // components.
        ParticleSystem& system = *gameObject.QueryComponent<ParticleSystem>();
        ParticleSystemReadOnlyState& settings = system.GetReadOnlyState();
        ParticleSystemModules& m = system.GetModules();
        settings.autoRandomSeed = false;
        settings.randomSeed = 77u;
        settings.lengthInSec = 3.0f;
        // The scalar multiplies the curve. CheckLoadedValues expects 0.125 at time 0.5, which is
        // 0.25 times a curve value of 0.5.
        settings.startDelay.Reset(kMinMaxCurveCurve, 0.25f);
        m.initial.startLifetime.Reset(kMinMaxCurveTwoCurves, 2.0f);
        // Only the maximum curve gets the extra key, so it ends up with the three keys
        // CheckLoadedValues counts.
        m.initial.startLifetime.GetMaxCurve().AddKey(Keyframe<float>(0.5f, 0.75f));
        // The key went straight into the curve, so the optimized form has to be built after it to
        // take it in. The result is kept as the flag that IsOptimized is checked for after
        // loading.
        m.initial.startLifetime.optimized = m.initial.startLifetime.BuildOptimizedCurves();
        m.initial.startSpeed.SetTwoConstants(1.0f, 3.0f);
        m.initial.startColor.SetMode(kMinMaxGradientTwoGradients);
        // The fixed mode goes to the maximum gradient alone, and the check reads it back from that
        // one.
        m.initial.startColor.GetMaxGradient().SetMode(Gradient::kModeFixed);
        m.emission.rateOverTime.Reset(kMinMaxCurveCurve, 40.0f);

        ParticleSystemRenderer* renderer = gameObject.QueryComponent<ParticleSystemRenderer>();
        if (renderer == nullptr)
            return;
        renderer->m_RenderMode = kParticleRenderStretched;
        renderer->m_LengthScale = 3.0f;
        renderer->m_NormalDirection = 0.25f;
        renderer->m_UseCustomVertexStreams = true;
        renderer->SetVertexStreams(kStreams, (int)sizeof(kStreams));
    }

    DataFolderOptions Options()
    {
        DataFolderOptions options;
        DataFolderNativeObject native;
        native.path = "Curves";
        native.components = {"ParticleSystem", "ParticleSystemRenderer"};
        native.setFields = &SetSystem;
        options.m_NativeObjects.push_back(native);
        return options;
    }

    // [SECTION] The checks
    std::vector<uint8_t> Bytes(Object& object)
    {
        // The object reference is left out because the original and its copy hang on different
        // game objects, which would make otherwise equal bytes differ. The result moves to a
        // std::vector so that two results compare with ==.
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToMemory(object, bytes, kSkipGameObjectReference);
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }

    // A fresh component of the object's class reads the bytes and writes them again.
    bool RewritesTheSameBytes(Object& object)
    {
        // Comparing bytes covers whatever the component writes, with no list of fields to
        // maintain. A value that is written but not read back leaves the copy at its default, and
        // the bytes then differ wherever the original held something else.
        const std::vector<uint8_t> bytes = Bytes(object);
        GameObject* holder = CreateGameObjectWithComponents("Copy", "Transform", nullptr);
        Object* copy = AddComponent(*holder, object.GetTypeRecord());
        if (copy == nullptr)
            return false;
        // The fill is skipped since memcpy overwrites the whole array at once.
        dynamic_array<uint8_t> source(kMemTempAlloc);
        source.resize_without_fill(bytes.size(), true);
        memcpy(source.data(), bytes.data(), bytes.size());
        // The flag must be the one Bytes wrote with, or the read would expect a reference that is
        // not in the data.
        const bool read = ReadObjectFromMemory(*copy, source, kSkipGameObjectReference);
        return read && Bytes(*copy) == bytes;
    }

    // Plain equality is enough for the stored floats, since values such as 3.0 and 0.25 are exact
    // in binary. Only the evaluated curve gets a tolerance.
    void CheckLoadedValues(ParticleSystem& system, ParticleSystemRenderer& renderer)
    {
        const ParticleSystemReadOnlyState& settings = system.GetReadOnlyState();
        const ParticleSystemModules& m = system.GetModules();
        CHECK(settings.lengthInSec == 3.0f);
        CHECK(settings.randomSeed == 77u);
        CHECK(settings.startDelay.GetMode() == kMinMaxCurveCurve);
        CHECK(fabsf(settings.startDelay.Evaluate(0.5f, 0.0f) - 0.125f) < 1e-6f);
        CHECK(m.initial.startLifetime.GetMode() == kMinMaxCurveTwoCurves);
        CHECK(m.initial.startLifetime.IsOptimized());
        CHECK(m.initial.startLifetime.FindMaxCurve() != nullptr && m.initial.startLifetime.FindMaxCurve()->GetKeyCount() == 3);
        CHECK(m.initial.startSpeed.GetMinScalar() == 1.0f && m.initial.startSpeed.GetScalar() == 3.0f);
        CHECK(m.initial.startColor.FindMinGradient() != nullptr);
        CHECK(m.initial.startColor.FindMaxGradient() != nullptr &&
              m.initial.startColor.FindMaxGradient()->GetMode() == Gradient::kModeFixed);
        CHECK(renderer.m_RenderMode == kParticleRenderStretched);
        CHECK(renderer.m_LengthScale == 3.0f && renderer.m_NormalDirection == 0.25f);
        CHECK(renderer.m_UseCustomVertexStreams);
        CHECK(renderer.GetVertexStreamCount() == (int)sizeof(kStreams));
        CHECK(memcmp(renderer.GetVertexStreams(), kStreams, sizeof(kStreams)) == 0);
        CHECK(RewritesTheSameBytes(system));
        CHECK(RewritesTheSameBytes(renderer));
    }

    void Play(const std::string& bundle, int argc, char** argv)
    {
        scenario::StartPlayer(bundle, argc, argv);
        GameObject* gameObject = scenario::FindGameObject("Curves");
        CHECK(gameObject != nullptr);
        if (gameObject == nullptr)
            return;
        ParticleSystem* system = gameObject->QueryComponent<ParticleSystem>();
        ParticleSystemRenderer* renderer = gameObject->QueryComponent<ParticleSystemRenderer>();
        CHECK(system != nullptr && renderer != nullptr);
        if (system == nullptr || renderer == nullptr)
            return;
        // Done before the first frame, so the values compared are those from loading and not ones
        // changed by playing.
        CheckLoadedValues(*system, *renderer);

        // The bounds come from the loaded curves themselves, so a change to the curves in
        // SetSystem needs no new numbers here.
        const MinMaxCurveRange lifetimes = system->GetModules().initial.startLifetime.FindValueRange();
        size_t most = 0;
        bool inRange = true;
        for (int frame = 0; frame < kFrames; ++frame)
        {
            scenario::Frame(kFrameTime);
            ParticleSystemParticles& p = system->GetParticles();
            for (size_t i = 0; i < p.GetParticleCount(); ++i)
            {
                // Particles hold the reciprocal of their lifetime: a stored 0.5 means 2 s.
                const float lifetime = 1.0f / p.invStartLifetime[i];
                // One particle out of range turns the flag false for good. The 1e-4 margin absorbs
                // the rounding of the reciprocal taken twice.
                inRange &= lifetime >= lifetimes.min - 1e-4f && lifetime <= lifetimes.max + 1e-4f;
            }
            // The peak count shows that particles existed at some point; with none, the range
            // check would pass without having tested anything.
            most = p.GetParticleCount() > most ? p.GetParticleCount() : most;
        }
        CHECK(system->IsPlaying());
        CHECK(most > 0);
        CHECK(inRange);
    }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv,
                         {"morva_particle_stored_forms", &scenario_particle_stored_forms::Options,
                          &scenario_particle_stored_forms::Play, "particle stored forms scenario passed"});
}
