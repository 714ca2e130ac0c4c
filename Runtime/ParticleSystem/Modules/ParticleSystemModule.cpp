/*
 * Builds the entries of the animation property table and supplies the float conversions that
 * bindings use for curve scalars and colour channels. An entry ties a name's hash to a binding
 * object and an index, which the binding later gets back in its get and set calls. The setters
 * here don't wait for jobs; callers run PrepareParticleModuleWrite first.
 */
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/ParticleSystem/Modules/ParticleModuleProperties.h"

#include <string.h>

#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Objects/BaseObjects/TypeRecord.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"

int32_t ParticlePropertyHash(const char* name)
{
    return static_cast<int32_t>(CRC32End(CRC32Update(CRC32Begin(), name, strlen(name))));
}

void AddParticleProperty(ParticlePropertyTable& table, const char* name, IParticleSystemModulePropertyBindings& bindings,
                         bool isSwitch, int index)
{
    const TypeRecord* type = isSwitch ? ::TypeOf<bool>() : ::TypeOf<float>();
    // Just the hash of the name is kept, and the binding is held by pointer, so it must outlive
    // the table.
    table.push_back(ParticlePropertyEntry{ParticlePropertyHash(name), &bindings, type, index});
}

// [SECTION] The common pattern
float GetParticleCurveScalar(const MinMaxCurve& curve)
{
    return curve.GetScalar();
}

void SetParticleCurveScalar(MinMaxCurve& curve, float value)
{
    curve.SetScalar(value);
}

float GetParticleColorChannel(const MinMaxGradient& gradient, int channel)
{
    if (channel < 0 || channel >= kParticleColorChannelCount)
        return 0.0f;
    // Channel 5 reads maxColor[5 - 4], the maximum's green.
    return channel < kParticleMaxColorR ? gradient.minColor[channel] : gradient.maxColor[channel - kParticleMaxColorR];
}

void SetParticleColorChannel(MinMaxGradient& gradient, int channel, float value)
{
    if (channel < 0 || channel >= kParticleColorChannelCount)
        return;
    if (channel < kParticleMaxColorR)
        gradient.minColor[channel] = value;
    else
        gradient.maxColor[channel - kParticleMaxColorR] = value;
}

void PrepareParticleModuleWrite(ParticleSystem& system)
{
    system.SyncJobs(true);
}
