#pragma once
// [SECTION] The common pattern of a module's animatable properties.
// A module binding lists its properties once, in its registration order, as a table of
// ParticleModuleProperty rows (where the value lives in the module and how it converts);
// ParticleModuleTableBindings registers the rows and serves the reads and writes:
//   - a switch or bool field reads 1 or 0 and is set on by a value outside [-0.001, 0.001];
//   - "<Module>.<curve>.scalar" is the MinMaxCurve's scalar; writing it rebuilds the curve's
//     polynomial form (the scalar is folded into it);
//   - "<Module>.<gradient>.minColor.r" .. "maxColor.a" is one float of a colour; nothing is
//     rebuilt;
//   - any other float field is read and written as it is (animation setters never clamp).
// Every write first completes the system's pending update and render work, so no job reads
// the module while it changes. An index outside the table reads 0 and writes nothing.
//
//   const ParticleModuleProperty<VelocityModule> kVelocityProperties[] = {
//       ParticleSwitchProperty<VelocityModule>("VelocityModule.enabled"),
//       ParticleCurveProperty("VelocityModule.x.scalar", &VelocityModule::x), ...};

#include <stdint.h>

#include "Runtime/ParticleSystem/Curves/MinMaxCurve.h"
#include "Runtime/ParticleSystem/Curves/MinMaxGradient.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

enum ParticlePropertyKind : uint8_t
{
    kParticlePropertyBool = 0,         // a switch or another bool field
    kParticlePropertyFloat = 1,        // a float field
    kParticlePropertyCurveScalar = 2,  // the scalar of a MinMaxCurve
    kParticlePropertyColorChannel = 3, // one float of a MinMaxGradient's colours
};

// Colour channels of kParticlePropertyColorChannel: minColor r, g, b, a, then maxColor's.
enum ParticlePropertyColorChannel : uint8_t
{
    kParticleMinColorR = 0,
    kParticleMaxColorR = 4,
    kParticleColorChannelCount = 8,
};

template<class Module>
struct ParticleModuleProperty
{
    const char* name;
    ParticlePropertyKind kind;
    bool Module::*boolField;
    float Module::*floatField;
    MinMaxCurve Module::*curve;
    MinMaxGradient Module::*gradient;
    uint8_t channel;  // ParticlePropertyColorChannel
};

template<class Module>
constexpr ParticleModuleProperty<Module> ParticleSwitchProperty(const char* name, bool Module::*field = &Module::enabled)
{
    return ParticleModuleProperty<Module>{name, kParticlePropertyBool, field, nullptr, nullptr, nullptr, 0};
}
template<class Module>
constexpr ParticleModuleProperty<Module> ParticleFloatProperty(const char* name, float Module::*field)
{
    return ParticleModuleProperty<Module>{name, kParticlePropertyFloat, nullptr, field, nullptr, nullptr, 0};
}
template<class Module>
constexpr ParticleModuleProperty<Module> ParticleCurveProperty(const char* name, MinMaxCurve Module::*curve)
{
    return ParticleModuleProperty<Module>{name, kParticlePropertyCurveScalar, nullptr, nullptr, curve, nullptr, 0};
}
template<class Module>
constexpr ParticleModuleProperty<Module> ParticleColorProperty(const char* name, MinMaxGradient Module::*gradient,
                                                               uint8_t channel)
{
    return ParticleModuleProperty<Module>{name, kParticlePropertyColorChannel, nullptr, nullptr, nullptr, gradient, channel};
}

// The pattern's conversions, shared by the table and by bindings written by hand.
float GetParticleCurveScalar(const MinMaxCurve& curve);
void SetParticleCurveScalar(MinMaxCurve& curve, float value);
float GetParticleColorChannel(const MinMaxGradient& gradient, int channel);
void SetParticleColorChannel(MinMaxGradient& gradient, int channel, float value);
// Completes the system's pending update and render work before a module changes.
void PrepareParticleModuleWrite(ParticleSystem& system);

template<class Module>
class ParticleModuleTableBindings : public IParticleSystemModulePropertyBindings
{
public:
    typedef Module& (*ModuleAccessor)(ParticleSystem& system);

    ParticleModuleTableBindings(const ParticleModuleProperty<Module>* properties, int count, ModuleAccessor module)
        : m_Properties(properties), m_Count(count), m_Module(module) {}

    void RegisterProperties(ParticlePropertyTable& table) override
    {
        for (int i = 0; i < m_Count; ++i)
            AddParticleProperty(table, m_Properties[i].name, *this, m_Properties[i].kind == kParticlePropertyBool, i);
    }

    float GetFloatValue(ParticleSystem& system, int index) const override
    {
        if (index < 0 || index >= m_Count)
            return 0.0f;
        const ParticleModuleProperty<Module>& p = m_Properties[index];
        const Module& module = m_Module(system);
        switch (p.kind)
        {
        case kParticlePropertyBool: return ParticlePropertyFromBool(module.*p.boolField);
        case kParticlePropertyFloat: return module.*p.floatField;
        case kParticlePropertyCurveScalar: return GetParticleCurveScalar(module.*p.curve);
        case kParticlePropertyColorChannel: return GetParticleColorChannel(module.*p.gradient, p.channel);
        }
        return 0.0f;
    }

    void SetFloatValue(ParticleSystem& system, int index, float value) const override
    {
        if (index < 0 || index >= m_Count)
            return;
        PrepareParticleModuleWrite(system);
        const ParticleModuleProperty<Module>& p = m_Properties[index];
        Module& module = m_Module(system);
        switch (p.kind)
        {
        case kParticlePropertyBool: module.*p.boolField = ParticlePropertyToBool(value); break;
        case kParticlePropertyFloat: module.*p.floatField = value; break;
        case kParticlePropertyCurveScalar: SetParticleCurveScalar(module.*p.curve, value); break;
        case kParticlePropertyColorChannel: SetParticleColorChannel(module.*p.gradient, p.channel, value); break;
        }
    }

private:
    const ParticleModuleProperty<Module>* m_Properties;
    int m_Count;
    ModuleAccessor m_Module;
};
