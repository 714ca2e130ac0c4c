#pragma once
// [SECTION] NoiseModule: turbulence from a noise field.
// Each step adds to animatedVelocity the curl of three fractal noise samples (Noise/
// PerlinNoise.h) taken at the particle's position, so the particles are displaced while their
// own velocity stays. quality 0..2 samples one-, two- or three-dimensional noise; strength
// curves (per axis with separateAxes) scale the result over the particle's life, divided by
// the frequency with damping; remap curves reshape it when remapEnabled. The field scrolls
// along the sample's last used coordinate by scrollSpeed on the system's regular steps only;
// each system samples its own region, offset by three draws of its randomSeed.
//
// One call is cut into J = (n + 499) / 500 jobs, each ceil(n / J) rounded up to a multiple of
// 4; a single job runs on the calling thread, more are scheduled as one group and waited for
// (the waiting thread helps, so update jobs that wait never starve the workers). The job list
// and records stay on the stack up to 41 jobs.
//
// An octave weight sum of zero (an animated octaveMultiplier below 0) would divide by it: such
// a step adds nothing. Stored form: enabled (aligned), strength, strengthY, strengthZ,
// separateAxes (aligned), frequency, damping (aligned), octaves, octaveMultiplier, octaveScale,
// quality, scrollSpeed, remap, remapY, remapZ, remapEnabled; no version. scrollOffset is not
// stored.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/ParticleSystem/Curves/MinMaxCurve.h"
#include "Runtime/ParticleSystem/Modules/ParticleModuleProperties.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

extern const char* const kNoiseDimensionsError;

class NoiseModule : public ParticleSystemModule
{
public:
    NoiseModule() { ResetDefaults(); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferSwitch(transfer);
        transfer.Transfer(strength, "strength");
        transfer.Transfer(strengthY, "strengthY");
        transfer.Transfer(strengthZ, "strengthZ");
        transfer.Transfer(separateAxes, "separateAxes");
        transfer.Align();
        transfer.Transfer(frequency, "frequency");
        transfer.Transfer(damping, "damping");
        transfer.Align();
        transfer.Transfer(octaves, "octaves");
        transfer.Transfer(octaveMultiplier, "octaveMultiplier");
        transfer.Transfer(octaveScale, "octaveScale");
        transfer.Transfer(quality, "quality");
        transfer.Transfer(scrollSpeed, "scrollSpeed");
        transfer.Transfer(remap, "remap");
        transfer.Transfer(remapY, "remapY");
        transfer.Transfer(remapZ, "remapZ");
        transfer.Transfer(remapEnabled, "remapEnabled");
    }
    static const char* GetTypeString() { return "NoiseModule"; }

    // The remap curves become the line from (0, -1) to (1, 1).
    void ResetDefaults();
    // The curves' scalars into [-100000, 100000], frequency into [0.0001, 100000], octaves
    // into [1, 4], octaveMultiplier into [0, 1], octaveScale into [1, 4], quality into [0, 2].
    void CheckConsistency();
    // Where the initial module is re-seeded.
    void ResetScroll() { scrollOffset = 0.0f; }

    // animatedVelocity of [from, to) += the noise velocity; firstPass: the system's regular
    // step (the only one that scrolls); time: the system's time within its cycle.
    void Update(const ParticleModulePass& pass, bool firstPass, float time);

    // The jobs of a call over n particles.
    struct JobLayout
    {
        size_t count;
        size_t length;  // a multiple of 4; the last job may be shorter
    };
    static JobLayout GetJobLayout(size_t n);

    MinMaxCurve strength;
    MinMaxCurve strengthY;
    MinMaxCurve strengthZ;
    MinMaxCurve scrollSpeed;
    MinMaxCurve remap;
    MinMaxCurve remapY;
    MinMaxCurve remapZ;
    float frequency;
    bool separateAxes;
    bool damping;
    int32_t octaves;
    float octaveMultiplier;
    float octaveScale;
    int32_t quality;
    bool remapEnabled;
    float scrollOffset;  // not stored
};

// 0 the switch, 1..3 the strength scalars, 4 frequency, 5 damping, 6 octaveMultiplier,
// 7 octaveScale, 8 the scrollSpeed scalar, 9..11 the remap scalars.
class NoiseModulePropertyBindings : public ParticleModuleTableBindings<NoiseModule>
{
public:
    NoiseModulePropertyBindings();
};
