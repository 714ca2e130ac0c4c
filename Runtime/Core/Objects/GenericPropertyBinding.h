#pragma once
// A small table of named float properties that a built-in component hands the animation
// system instead of serialized fields (light colour and range, line width, shadow flags).
// The owning module builds one at start-up, when the animation module is present, registers
// its properties and then the binding itself under its class; it lives for the process.
//
//   binding->RegisterProperty("m_Intensity", floatType, GetIntensity, SetIntensity);
//
// A property is found by the CRC-32 of its attribute name; object-reference curves never bind.

#include <stdint.h>

#include "Runtime/Core/Startup/AnimationBinding.h"

class Object;
struct TypeRecord;

class GenericPropertyBinding : public IAnimationBinding
{
public:
    enum { kMaxProperties = 16 };

    // getter(target, bound curve) -> value; setter(target, value).
    typedef float (*Getter)(Object* target, const BoundCurve& bound);
    typedef void (*Setter)(Object* target, float value);

    // Appends a property. Past kMaxProperties it asserts (debug builds) and is ignored.
    void RegisterProperty(const char* attributeName, const TypeRecord* valueType, Getter getter, Setter setter);
    int GetPropertyCount() const { return m_Count; }

    float GetFloatValue(const BoundCurve& bound) const override;
    void SetFloatValue(const BoundCurve& bound, float value) const override;
    void SetPPtrValue(const BoundCurve& bound, int32_t instanceID) const override;
    int32_t GetPPtrValue(const BoundCurve& bound) const override;
    // Accepts a float curve whose attribute hash is registered, storing the hash.
    bool GenerateBinding(const core::string& attribute, bool pptrCurve, GenericBinding& binding) const override;
    // Stores the property index in bound.bindingData and answers its value type.
    const TypeRecord* BindValue(Object* target, const GenericBinding& binding, BoundCurve& bound) const override;

private:
    int FindProperty(uint32_t nameHash) const;

    uint32_t m_NameHashes[kMaxProperties] = {};
    Getter m_Getters[kMaxProperties] = {};
    Setter m_Setters[kMaxProperties] = {};
    const TypeRecord* m_ValueTypes[kMaxProperties] = {};
    int m_Count = 0;
};
