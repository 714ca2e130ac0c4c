#pragma once
// [SECTION] How an animation curve reaches a property that a module exposes itself.
// Modules that implement IAnimationBinding (renderers, lights, meshes, particles) register it
// with the animation module through the IAnimation slot (ModuleInterfaces.h) under a custom
// binding index. The animation system hashes each curve's description into a GenericBinding
// (GenerateBinding), then binds it to one target object, filling a BoundCurve (BindValue);
// after that values go through GetFloatValue / SetFloatValue or the PPtr pair.

#include <stdint.h>

#include "Runtime/Core/Utilities/CoreStringFwd.h"

class IAnimationBinding;
class Object;
struct TypeRecord;  // the object model's type record (value types: float, bool, a class)

// A curve description in hashed form (also the clip's serialized binding constant).
struct GenericBinding
{
    uint32_t path = 0;        // CRC-32 path hash of the target transform
    uint32_t attribute = 0;   // CRC-32 of the attribute name, or a built-in index (customType 8)
    int32_t script = 0;       // instance ID of the script for script fields, else 0
    int32_t classID = -1;     // persistent class ID of the target class, -1 none (stored as "typeID")
    uint8_t customType = 0;   // 0 the cache's own rules, 8 built-in animator curve, 20..30 custom binding
    uint8_t isPPtrCurve = 0;  // 1 for object-reference curves

    // 28 bytes in the stream, the script as a reference (AnimationClipBindingConstant.h).
    static constexpr unsigned kMinimumByteSize = 28;
    static const char* GetTypeString() { return "GenericBinding"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferGenericBinding(*this, transfer);
    }
};

// A curve bound to one target. These are the record's leading fields; the animation
// component keeps per-target bookkeeping after them.
struct BoundCurve
{
    union
    {
        void* valueAddress = nullptr;  // where a float or bool field lives
        uint64_t bindingData;          // what a custom binding keeps instead (a property index, a hash)
    };
    int32_t kind = 0;                      // 0 not bound, 5 float, 6 bool, 7 active flag, 9 script reference, 20..30 custom
    IAnimationBinding* customBinding = nullptr;
    Object* target = nullptr;
};

class IAnimationBinding
{
public:
    virtual float GetFloatValue(const BoundCurve& bound) const = 0;
    virtual void SetFloatValue(const BoundCurve& bound, float value) const = 0;
    virtual void SetPPtrValue(const BoundCurve& bound, int32_t instanceID) const = 0;
    virtual int32_t GetPPtrValue(const BoundCurve& bound) const = 0;
    // Accepts the attribute (completing binding) or answers false.
    virtual bool GenerateBinding(const core::string& attribute, bool pptrCurve, GenericBinding& binding) const = 0;
    // The value type the curve drives (float or bool type, or the referenced class), or
    // null when it cannot bind to target.
    virtual const TypeRecord* BindValue(Object* target, const GenericBinding& binding, BoundCurve& bound) const = 0;
    virtual ~IAnimationBinding();

    // Conversions between serialized property paths and curve attributes, for tools; most
    // bindings have none and answer "".
    virtual core::string PropertyPathToAttributeName(Object* target, const core::string& propertyPath) const;
    virtual core::string AttributeToPropertyPath(Object* target, const GenericBinding& binding) const;
};
