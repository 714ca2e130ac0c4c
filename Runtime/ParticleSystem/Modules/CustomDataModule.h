#pragma once
// [SECTION] CustomDataModule: custom per-particle data streams.
// Fills the particles' two custom data streams (four float arrays each) that the renderer's
// custom vertex streams hand to shaders; the simulation never reads them. Per stream, mode
// 0 writes nothing, 1 a vector of vectorComponentCount (1..4) curves over the particle's
// age (components past the count keep their values), 2 a colour from the gradient as four
// floats (r, g, b, a), neither clamped nor reduced to 8 bits. Any other mode writes nothing
// and reads no curve or gradient.
// Update runs last of a step's modules: vectors over the step's range, colours over every
// particle of the system. Both write whole groups of four (the arrays keep spare entries up
// to the next multiple of four).
// Random values: vector component j of stream i draws with 0x73A7F7BB + 4 i + j, the colour
// of stream i with 0x73A7F7BA - i.
//
// Stored form (no version): the switch, then per stream i "mode<i>", "vectorComponentCount<i>",
// "color<i>", "vector<i>_0" .. "vector<i>_3". Animatable (25): the switch, the eight vector
// scalars "CustomDataModule.vector<i>_<j>.scalar", then per stream the eight colour floats
// "CustomDataModule.color<i>.minColor.r" .. "maxColor.a".

#include <stddef.h>
#include <stdint.h>

#include "Runtime/ParticleSystem/Curves/MinMaxCurve.h"
#include "Runtime/ParticleSystem/Curves/MinMaxGradient.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

class ParticleSystemParticles;

class CustomDataModule : public ParticleSystemModule
{
public:
    enum { kStreams = 2, kMaxComponents = 4 };
    enum Mode : int32_t
    {
        kCustomDataDisabled = 0,
        kCustomDataVector = 1,
        kCustomDataColor = 2,
    };

    CustomDataModule() { ResetDefaults(); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferSwitch(transfer);
        for (int s = 0; s < kStreams; ++s)
        {
            transfer.Transfer(mode[s], kModeNames[s]);
            transfer.Transfer(vectorComponentCount[s], kCountNames[s]);
            transfer.Transfer(colors[s], kColorNames[s]);
            for (int c = 0; c < kMaxComponents; ++c)
                transfer.Transfer(vectors[s][c], kVectorNames[s][c]);
        }
    }
    static const char* GetTypeString() { return "CustomDataModule"; }

    void ResetDefaults()
    {
        enabled = false;
        for (int s = 0; s < kStreams; ++s)
        {
            mode[s] = kCustomDataDisabled;
            vectorComponentCount[s] = kMaxComponents;
            for (MinMaxCurve& component : vectors[s])
                component.SetConstant(0.0f);
            colors[s].Reset(kMinMaxGradientColor);
        }
    }
    // Component counts to [1, 4]; modes stay as they are.
    void CheckConsistency();

    void Update(const ParticleModulePass& pass) { Update(pass.particles, pass.from, pass.to); }
    // first a multiple of four.
    void Update(ParticleSystemParticles& particles, size_t first, size_t end) const;

    int32_t mode[kStreams];  // Mode
    int32_t vectorComponentCount[kStreams];
    MinMaxCurve vectors[kStreams][kMaxComponents];
    MinMaxGradient colors[kStreams];

    // The stored field names.
    static const char* const kModeNames[kStreams];
    static const char* const kCountNames[kStreams];
    static const char* const kColorNames[kStreams];
    static const char* const kVectorNames[kStreams][kMaxComponents];
};

// 0 the switch, 1..8 the vector scalars (stream-major), 9..24 the colours' floats.
class CustomDataModulePropertyBindings : public IParticleSystemModulePropertyBindings
{
public:
    enum { kPropertyCount = 25 };
    void RegisterProperties(ParticlePropertyTable& table) override;
    float GetFloatValue(ParticleSystem& system, int index) const override;
    void SetFloatValue(ParticleSystem& system, int index, float value) const override;
};
