#pragma once
// [SECTION] ParticleSystemModule: the base of the 22 modules, and their animation bindings.
// Every module starts with its enabled switch; a particle system holds all 22 by value in one
// block (ParticleSystemModules.h), and the core runs a module's passes only while enabled.
//
// Each animatable module has one stateless binding object (IParticleSystemModulePropertyBindings)
// that appends its properties to the particle property table (ParticleSystemPropertyBinding.h)
// and reads and writes them on the system it is given. Index 0 is the module's switch: it
// reads 1 or 0 and is set on by a value outside [-0.001, 0.001]. Setters first complete the
// system's pending update. A module with more properties lists them in a table served by
// ParticleModuleTableBindings (ParticleModuleProperties.h): the common get/set pattern.
//
// A step pass (ParticleModulePass) covers particles [from, to) of one update with a time per
// lane; passes work on whole groups of four from an aligned start.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"

class ParticleSystem;
class ParticleSystemParticles;
struct ParticleSystemUpdateData;
struct TypeRecord;

class ParticleSystemModule
{
public:
    ParticleSystemModule() : enabled(false) {}
    virtual ~ParticleSystemModule() {}

    // Every module's stored form starts with its switch, aligned.
    template<class TransferFunction>
    void TransferSwitch(TransferFunction& transfer)
    {
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
    }

    bool enabled;
};

// One pass over particles [from, to) with the seconds of each of four lanes.
struct ParticleModulePass
{
    ParticleSystemUpdateData& data;
    ParticleSystemParticles& particles;
    size_t from;
    size_t to;
    const float* laneTimes;  // 4 floats
};

// [SECTION] Animation bindings
class IParticleSystemModulePropertyBindings;

struct ParticlePropertyEntry
{
    int32_t hash;  // CRC-32 of the property name, compared as a signed value
    IParticleSystemModulePropertyBindings* bindings;
    const TypeRecord* valueType;  // the "bool" record for switches, else the "float" record
    int32_t index;
};
typedef dynamic_array<ParticlePropertyEntry> ParticlePropertyTable;

class IParticleSystemModulePropertyBindings
{
public:
    virtual void RegisterProperties(ParticlePropertyTable& table) = 0;
    // An index outside the module's range reads 0.
    virtual float GetFloatValue(ParticleSystem& system, int index) const = 0;
    // An index outside the module's range changes nothing.
    virtual void SetFloatValue(ParticleSystem& system, int index, float value) const = 0;

protected:
    ~IParticleSystemModulePropertyBindings() {}
};

// The CRC-32 of the name's bytes as written (case matters).
int32_t ParticlePropertyHash(const char* name);
// Appends (hash of name, bindings, the bool or float record, index).
void AddParticleProperty(ParticlePropertyTable& table, const char* name, IParticleSystemModulePropertyBindings& bindings,
                         bool isSwitch, int index);
inline float ParticlePropertyFromBool(bool value) { return value ? 1.0f : 0.0f; }
inline bool ParticlePropertyToBool(float value) { return value < -0.001f || value > 0.001f; }

