#pragma once
// [SECTION] The generic curve binding cache: curves that are not plain transform curves,
// hashed into a GenericBinding and bound to one object's field or a module's property.
//
// Rules of BindFloatCurve, in order: a custom type (20..30) goes to the binding registered
// under it; GameObject: the active flag ("m_IsActive") of any transform but the root (kind
// 7); Animator: answered as float, nothing written (the Animator evaluates those curves
// itself); any other class: the first component of it on the game object, its field found
// by the CRC-32 of its dotted path ("a.b") in the class's sorted field list (kinds 5 float,
// 6 bool); ManagedBehaviour: the same among the managed fields of the game object's first
// behaviour whose instance is of the curve's script class or derives from it. A field list
// is built once per class from its type tree: float, bool and boolean UInt8 fields inside
// the native object (or, for a script, inside the managed instance, bounded by the class's
// instance size) whose meta flags allow animation.
//
// Writes: a bool field or the active flag is true for values beyond ±0.001.
//
// One cache per process (animation label): RegisteredStaticData, created by the engine's
// initialise step and destroyed by its clean-up; while the module runs, a hook in the global
// callbacks' load array flushes the script field lists. Bound records hold raw field addresses;
// their owners drop them when the target goes. Main thread.

#include <stdint.h>

#include "Runtime/Core/Startup/AnimationBinding.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

class ManagedBehaviour;
class Object;
class Transform;
struct ScriptingClass;
struct TypeRecord;

namespace Morva { class Component; }

enum GenericBindingKind : int32_t
{
    kBoundNone = 0,
    kBoundFloat = 5,
    kBoundBool = 6,
    kBoundGameObjectActive = 7,
    kBoundScriptReference = 9,
};

enum : uint8_t
{
    kGenericBindingBuiltinAnimatorCurve = 8,  // the attribute is a built-in curve index
};

enum : uint32_t { kCustomBindingSlotCount = 31 };  // custom binding indices 0 to 30

// A field list of one class: entries sorted by path hash (unsigned).
struct FieldBindingEntry
{
    uint32_t hash;
    int32_t offset;
    int32_t kind;
    const TypeRecord* type;  // the engine class of a reference field
};

struct FieldBindingList
{
    ScriptingClass* scriptClass;  // the script class of a script's list, else null
    const TypeRecord* type;
    uint32_t count;
    FieldBindingEntry* entries;  // in the same block, after the header
};

class GenericBindingCache
{
public:
    GenericBindingCache();
    ~GenericBindingCache();
    GenericBindingCache(const GenericBindingCache&) = delete;
    GenericBindingCache& operator=(const GenericBindingCache&) = delete;

    // Indices 0 to 30; a higher index is refused (false) and nothing changes.
    bool RegisterBinding(const TypeRecord& type, uint32_t index, IAnimationBinding* binding);
    IAnimationBinding* GetBinding(uint32_t index) const { return index < kCustomBindingSlotCount ? m_Bindings[index] : nullptr; }

    GenericBinding CreateGenericBinding(const char* path, const TypeRecord* type, int32_t script, const char* attribute,
                                        bool pptrCurve) const;
    // The value type (float or bool) or null; record filled when bound.
    const TypeRecord* BindFloatCurve(const GenericBinding& binding, Transform& transform, BoundCurve& bound);
    const TypeRecord* BindPPtrCurve(const GenericBinding& binding, Transform& transform, BoundCurve& bound);

    // The class's field list, built on first use from component.
    const FieldBindingList* GetNativeFieldList(Morva::Component& component);
    // The script class's list of managed float, bool and reference fields, built on first use.
    const FieldBindingList* GetScriptFieldList(ManagedBehaviour& behaviour);
    // Frees every script field list (script classes may have changed); native ones stay.
    void FlushScriptFieldLists();

private:
    struct RegistryEntry
    {
        const TypeRecord* type;
        uint32_t index;
    };

    const TypeRecord* BindCustom(const GenericBinding& binding, Transform& transform, BoundCurve& bound);
    const TypeRecord* BindNativeField(const GenericBinding& binding, Transform& transform, BoundCurve& bound);
    const TypeRecord* BindScriptField(const GenericBinding& binding, Transform& transform, BoundCurve& bound);

    dynamic_array<RegistryEntry> m_Registry;
    IAnimationBinding* m_Bindings[kCustomBindingSlotCount];
    dynamic_array<FieldBindingList*> m_NativeLists;  // by runtime type index
    dynamic_array<FieldBindingList*> m_ScriptLists;  // searched in order
    uint32_t m_ActiveFlagHash;
};

// The process cache; null outside the engine's initialise and clean-up steps.
GenericBindingCache* GetGenericBindingCache();
// Registers the cache with the initialise and clean-up steps. Start-up, once.
void DeclareGenericBindingCache();
// The process cache's script-list flush in the global callbacks' load array: the module's
// initialise step installs it, its clean-up removes it.
void RegisterScriptFieldListFlush();
void UnregisterScriptFieldListFlush();

bool IsAnimatorCurveBinding(const GenericBinding& binding);

// [SECTION] Value access through a bound record
float GetBoundFloatValue(const BoundCurve& bound);
// True when the stored value changed (float and bool fields only).
bool SetBoundFloatValue(const BoundCurve& bound, float value);
int32_t GetBoundPPtrValue(const BoundCurve& bound);
bool SetBoundPPtrValue(const BoundCurve& bound, int32_t instanceID);
