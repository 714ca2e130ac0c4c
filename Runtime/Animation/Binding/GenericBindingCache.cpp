/*
 * Ties animation curves to the values they drive and moves values through those ties.
 * CreateGenericBinding reduces a path and attribute name to hashes; BindFloatCurve and
 * BindPPtrCurve later resolve such a binding against a Transform's game object into a BoundCurve,
 * and the GetBound and SetBound functions read and write through that record. Fields are found in
 * sorted hash lists, built from an object's type tree on first use and kept in the one
 * process-wide cache, per native type or per script class. The cache must be declared, and created
 * by the startup table, before the getter returns anything but null. Script lists are dropped by
 * the loadModules callback once that is registered.
 */
#include "Runtime/Animation/Binding/GenericBindingCache.h"

#include <string.h>

#include <algorithm>

#include "Runtime/Animation/Components/Animator.h"
#include "Runtime/Animation/Kinetra/MuscleCurveNames.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"
#include "Runtime/Objects/Serialize/TransferFlags.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Serialize/TypeTree.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"
#include "Runtime/Scripting/ManagedClasses.h"
#include "Runtime/Scripting/ManagedScript.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace
{
    // The holder is constant-initialized, so it can be named during startup whatever the order of
    // static constructors; the cache inside comes into being only when the startup table creates
    // it.
    constinit RegisteredStatic<GenericBindingCache> s_GenericBindingCache(kMemAnimation, 16);

    // Top bit of a type tree byte offset: set when the offset counts from the managed instance,
    // clear when it counts from the native object. CollectFields strips it before storing the
    // offset.
    enum : uint32_t { kManagedOffsetMark = 0x80000000u };
    constexpr float kBoolThreshold = 0.001f;

    uint32_t CrcOf(const char* text) { return CRC32End(CRC32Update(CRC32Begin(), text, strlen(text))); }

    // Only floats and bools can be driven as plain fields. A UInt8 counts as a bool only when its
    // metadata asks for it, so other byte fields, and integers of any size, stay out of the lists.
    int32_t NativeFieldKind(const TypeTreeIterator& node)
    {
        const uint32_t flags = node.GetNode().metaFlags;
        if ((flags & kDontAnimate) != 0)
            return kBoundNone;
        const char* type = node.GetType();
        if (strcmp(type, "float") == 0)
            return kBoundFloat;
        if (strcmp(type, "bool") == 0 || (strcmp(type, "UInt8") == 0 && (flags & kTreatIntegerValueAsBoolean) != 0))
            return kBoundBool;
        return kBoundNone;
    }

    // A top-level script field holding a reference to an engine class other than Object
    // and ManagedBehaviour: its entry (kind 9), else false.
    bool ScriptReferenceEntry(ScriptingClass* scriptClass, const char* name, uint32_t hash, uint32_t managedSize,
                              FieldBindingEntry& entry)
    {
        // The offset must be non-negative and leave room for a whole reference inside the
        // instance, because SetBoundPPtrValue later writes a pointer there without any further
        // range check.
        ScriptingFieldPtr field = ScriptingClassGetField(scriptClass, name);
        if (field == nullptr)
            return false;
        const int32_t offset = ScriptingFieldGetOffset(field);
        ScriptingClass* fieldClass = ScriptingTypeGetClassOrElementClass(ScriptingFieldGetType(field));
        const TypeRecord* type = fieldClass != nullptr ? NativeTypeForManagedClass(fieldClass) : nullptr;
        if (offset < 0 || (uint32_t)offset + sizeof(ScriptingObjectPtr) > managedSize || type == nullptr ||
            type == ::TypeOf<Object>() || type == ::TypeOf<ManagedBehaviour>())
            return false;
        entry = FieldBindingEntry{hash, offset, kBoundScriptReference, type};
        return true;
    }

    // Cheap filter ahead of the scripting lookup: a node passes when at least one direct child has
    // no children itself. Nodes without children, or whose children all nest deeper, are rejected.
    bool HasLeafChild(const TypeTreeIterator& node)
    {
        for (TypeTreeIterator child = node.FirstChild(); !child.IsNull(); child = child.NextSibling())
        {
            if (child.FirstChild().IsNull())
                return true;
        }
        return false;
    }

    // scriptClass null: fields inside the native object; otherwise fields of the managed
    // instance (offsets marked), up to managedSize.
    void CollectFields(const TypeTreeIterator& parent, uint32_t parentRunning, ScriptingClass* scriptClass,
                       uint32_t managedSize, dynamic_array<FieldBindingEntry>& entries)
    {
        for (TypeTreeIterator node = parent.FirstChild(); !node.IsNull(); node = node.NextSibling())
        {
            uint32_t running = parentRunning;
            // The separator goes in only once a name has been hashed, so the running value equals
            // the hash of the full dotted text. For "m_Size" with a child "x" the steps feed
            // "m_Size", ".", "x", giving what CrcOf returns for "m_Size.x", which is how
            // CreateGenericBinding hashes the attribute.
            if (running != CRC32Begin())
                running = CRC32Update(running, ".", 1);
            const char* name = node.GetName();
            running = CRC32Update(running, name, strlen(name));
            const uint32_t offset = (uint32_t)node.GetByteOffset();
            const int32_t kind = NativeFieldKind(node);
            const uint32_t fieldSize = kind == kBoundFloat ? sizeof(float) : 1u;
            // An offset of all ones means the node has no known place in memory. It must be ruled
            // out before the mark is stripped, since it also has the top bit set.
            if (kind != kBoundNone && offset != 0xFFFFFFFFu)
            {
                const bool managed = (offset & kManagedOffsetMark) != 0;
                const uint32_t at = offset & ~kManagedOffsetMark;
                // Each pass keeps only its own side: native lists take unmarked offsets, script
                // lists take marked ones that fit in the instance. With managedSize 32, a float at
                // 0x80000018 becomes 24, ends at 28 and is kept; one at 0x8000001E would end at 34
                // and is dropped.
                if (scriptClass == nullptr ? !managed : managed && at + fieldSize <= managedSize)
                    entries.push_back(FieldBindingEntry{CRC32End(running), (int32_t)at, kind, nullptr});
            }
            FieldBindingEntry reference;
            // An unchanged starting value in parentRunning means the node is top-level. Nested
            // references never get an entry, because ScriptReferenceEntry looks the name up
            // directly on the script class.
            if (kind == kBoundNone && scriptClass != nullptr && parentRunning == CRC32Begin() && HasLeafChild(node) &&
                ScriptReferenceEntry(scriptClass, name, CRC32End(running), managedSize, reference))
                entries.push_back(reference);
            // The descent happens even for a node that got no entry itself, including one flagged
            // against animation; its children are judged by their own flags.
            CollectFields(node, running, scriptClass, managedSize, entries);
        }
    }

    // Builds the list for one type or class from a sample object. Entries store offsets and no
    // addresses, so the result serves other instances of the same type. A type with nothing to
    // animate still yields a list with count 0; null means only that the allocation was refused.
    FieldBindingList* BuildFieldList(Object& object, ScriptingClass* scriptClass, ScriptingObjectPtr instance)
    {
        TypeTree tree(kMemTempAlloc);
        uint32_t managedSize = 0;
        if (scriptClass == nullptr)
            GenerateTypeTree(object, tree);
        else
        {
            const TypeRecord* type = object.GetTypeRecord();
            managedSize = ScriptingClassGetInstanceSize(scriptClass);
            TypeTreeTransfer transfer(tree, kNoTransferFlags, &object, type->size > 0 ? (size_t)type->size : 0, instance,
                                      managedSize);
            object.TransferTypeTree(transfer);
        }
        dynamic_array<FieldBindingEntry> entries(kMemTempAlloc);
        CollectFields(tree.Root(), CRC32Begin(), scriptClass, managedSize, entries);
        // LookUpField does a binary search, so the order by hash is required. Stability makes
        // duplicates predictable: of two entries with equal hashes, the one met first in the tree
        // walk is the one found.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const FieldBindingEntry& a, const FieldBindingEntry& b) { return a.hash < b.hash; });
        // Header and entries share one block, with the entries right behind the header, so a
        // single FreeWithLabel releases a list. The entries pointer must never be freed by itself.
        void* block = AllocateWithLabel(sizeof(FieldBindingList) + sizeof(FieldBindingEntry) * entries.size(),
                                        alignof(FieldBindingList), kMemAnimation);
        if (block == nullptr)
            return nullptr;
        FieldBindingList* list = static_cast<FieldBindingList*>(block);
        list->scriptClass = scriptClass;
        list->type = object.GetTypeRecord();
        list->count = (uint32_t)entries.size();
        list->entries = reinterpret_cast<FieldBindingEntry*>(list + 1);
        if (!entries.empty())
            memcpy(list->entries, entries.data(), sizeof(FieldBindingEntry) * entries.size());
        return list;
    }

    // Turns a hash into an address: base is the component for native lists and the managed
    // instance for script lists. The returned type tells the caller what kind of value is bound,
    // and null means nothing was. The address points into the live object, so it must not be used
    // after that object is gone.
    const TypeRecord* LookUpField(const FieldBindingList& list, const GenericBinding& binding, uint8_t* base,
                                  Object* target, BoundCurve& bound)
    {
        const FieldBindingEntry* end = list.entries + list.count;
        const FieldBindingEntry* found =
            std::lower_bound(static_cast<const FieldBindingEntry*>(list.entries), end, binding.attribute,
                             [](const FieldBindingEntry& entry, uint32_t hash) { return entry.hash < hash; });
        bound.kind = kBoundNone;
        if (found == end || found->hash != binding.attribute)
            return nullptr;
        // The curve type and field kind must agree: a reference curve cannot land on a float or
        // bool, nor a float curve on a reference, even when the hash matches.
        const bool accepted = binding.isPPtrCurve != 0 ? found->kind == kBoundScriptReference
                                                       : found->kind == kBoundFloat || found->kind == kBoundBool;
        if (!accepted)
        {
            bound.valueAddress = nullptr;
            bound.target = nullptr;
            return nullptr;
        }
        bound.valueAddress = base + found->offset;
        bound.kind = found->kind;
        bound.target = target;
        if (found->kind == kBoundScriptReference)
            return found->type;
        return found->kind == kBoundBool ? ::TypeOf<bool>() : ::TypeOf<float>();
    }

    // Values within 0.001 of zero on either side count as false, the limits included: 0.0005 gives
    // false, 0.4 and -0.5 give true.
    bool ToBool(float value) { return value > kBoolThreshold || value < -kBoolThreshold; }

    // The callback can run while no cache exists, hence the null test.
    void FlushProcessScriptFieldLists()
    {
        if (GenericBindingCache* cache = GetGenericBindingCache())
            cache->FlushScriptFieldLists();
    }
}

void RegisterScriptFieldListFlush()
{
    GetGlobalCallbacks().loadModules.Register(&FlushProcessScriptFieldLists);
}

void UnregisterScriptFieldListFlush()
{
    GetGlobalCallbacks().loadModules.Unregister(&FlushProcessScriptFieldLists);
}

GenericBindingCache* GetGenericBindingCache()
{
    return s_GenericBindingCache.GetIfExists();
}

void DeclareGenericBindingCache()
{
    GetInitializeAndCleanupTable().RegisterStatic(s_GenericBindingCache, kRegisteredStaticCreateAtInitialize, 0);
}

// The slot array is value-initialized, so a slot nobody registered reads as null, which
// CreateGenericBinding and BindCustom test for. The active flag's hash is computed once here
// because BindFloatCurve compares against it.
GenericBindingCache::GenericBindingCache()
    : m_Registry(kMemAnimation), m_Bindings(), m_NativeLists(kMemAnimation), m_ScriptLists(kMemAnimation), m_ActiveFlagHash(CrcOf("m_IsActive"))
{
}

GenericBindingCache::~GenericBindingCache()
{
    // The native table is indexed by type and has null slots for types that were never bound, so
    // each slot is tested. Custom bindings are not freed here; the cache does not own them.
    for (dynamic_array<FieldBindingList*>* lists : {&m_NativeLists, &m_ScriptLists})
    {
        for (FieldBindingList* list : *lists)
        {
            if (list != nullptr)
                FreeWithLabel(list, kMemAnimation);
        }
    }
}

// The type is kept by address and the binding by pointer, so both must outlive their use by the
// cache. Registering an index again replaces the binding in that slot but keeps the earlier type
// entries, which then lead to the new binding.
bool GenericBindingCache::RegisterBinding(const TypeRecord& type, uint32_t index, IAnimationBinding* binding)
{
    if (index >= kCustomBindingSlotCount)
        return false;
    m_Registry.push_back(RegistryEntry{&type, index});
    m_Bindings[index] = binding;
    return true;
}

GenericBinding GenericBindingCache::CreateGenericBinding(const char* path, const TypeRecord* type, int32_t script,
                                                         const char* attribute, bool pptrCurve) const
{
    GenericBinding binding;
    binding.path = CrcOf(path);
    binding.attribute = CrcOf(attribute);
    binding.customType = 0;
    binding.isPPtrCurve = pptrCurve ? 1 : 0;
    binding.script = script;
    binding.classID = type != nullptr ? type->classID : -1;
    if (!pptrCurve)
    {
        // For a muscle curve the attribute stops being a hash and becomes the index of the muscle
        // curve. The customType set with it is what tells readers which meaning applies.
        if (type == ::TypeOf<Animator>())
        {
            const int32_t index = kinetra::FindMuscleCurveIndex(binding.attribute);
            if (index >= 0)
            {
                binding.attribute = (uint32_t)index;
                binding.customType = kGenericBindingBuiltinAnimatorCurve;
                return binding;
            }
        }
        if (type == nullptr)
            return binding;
    }
    if (type == nullptr)
        return binding;
    const core::string attributeText(attribute);
    // Entries are tried in registration order and the first binding that accepts the attribute
    // wins, so a general type registered early can take attributes from a more derived one
    // registered later. If none accepts, customType stays 0 and the curve resolves as a plain
    // field.
    for (const RegistryEntry& entry : m_Registry)
    {
        IAnimationBinding* custom = m_Bindings[entry.index];
        if (custom != nullptr && type->IsDerivedFrom(entry.type) && custom->GenerateBinding(attributeText, pptrCurve, binding))
        {
            binding.customType = (uint8_t)entry.index;
            break;
        }
    }
    return binding;
}

const TypeRecord* GenericBindingCache::BindCustom(const GenericBinding& binding, Transform& transform, BoundCurve& bound)
{
    const TypeRecord* type = GetTypeRegistry().FindTypeByClassID(binding.classID);
    IAnimationBinding* custom = GetBinding(binding.customType);
    if (type == nullptr || custom == nullptr)
        return nullptr;
    Object* target = transform.GetGameObject().QueryComponentByType(type);
    if (target == nullptr)
        return nullptr;
    // Binding works on a scratch record so that the caller's record stays untouched when BindValue
    // refuses.
    BoundCurve scratch;
    scratch.valueAddress = nullptr;
    // The slot number doubles as the record's kind. GetBoundFloatValue and its siblings check the
    // built-in kinds first and reach customBinding only for other numbers, so custom slots must
    // not share a number with a built-in kind.
    scratch.kind = binding.customType;
    scratch.customBinding = custom;
    scratch.target = target;
    const TypeRecord* valueType = custom->BindValue(target, binding, scratch);
    if (valueType != nullptr)
        bound = scratch;
    return valueType;
}

// The list follows the component's own type, whatever class the binding names. A list that failed
// to allocate leaves its slot null and is tried again at the next call.
const FieldBindingList* GenericBindingCache::GetNativeFieldList(Morva::Component& component)
{
    const TypeRecord* type = component.GetTypeRecord();
    const size_t index = (size_t)type->runtimeTypeIndex;
    const size_t typeCount = (size_t)GetTypeRegistry().GetRuntimeTypeCount();
    if (m_NativeLists.size() < typeCount)
        m_NativeLists.resize(typeCount, nullptr);
    if (index >= m_NativeLists.size())
        return nullptr;
    if (m_NativeLists[index] == nullptr)
        m_NativeLists[index] = BuildFieldList(component, nullptr, nullptr);
    return m_NativeLists[index];
}

const TypeRecord* GenericBindingCache::BindNativeField(const GenericBinding& binding, Transform& transform, BoundCurve& bound)
{
    const TypeRecord* type = GetTypeRegistry().FindTypeByClassID(binding.classID);
    if (type == nullptr)
        return nullptr;
    Morva::Component* component = transform.GetGameObject().QueryComponentByType(type);
    if (component == nullptr)
        return nullptr;
    const FieldBindingList* list = GetNativeFieldList(*component);
    if (list == nullptr)
        return nullptr;
    return LookUpField(*list, binding, reinterpret_cast<uint8_t*>(component), component, bound);
}

// Lists are matched by class pointer, and a class without a live instance gets none, since the
// instance is needed to build the tree. The returned pointer is valid only until
// FlushScriptFieldLists runs.
const FieldBindingList* GenericBindingCache::GetScriptFieldList(ManagedBehaviour& behaviour)
{
    ScriptingClass* scriptClass = behaviour.GetClass();
    ScriptingObjectPtr instance = behaviour.GetInstance();
    if (scriptClass == nullptr || instance == nullptr)
        return nullptr;
    for (FieldBindingList* list : m_ScriptLists)
    {
        if (list->scriptClass == scriptClass)
            return list;
    }
    FieldBindingList* list = BuildFieldList(behaviour, scriptClass, instance);
    if (list != nullptr)
        m_ScriptLists.push_back(list);
    return list;
}

// The lists hold class pointers and field offsets that describe the loaded modules, so they are
// thrown away as a whole and rebuilt on demand.
void GenericBindingCache::FlushScriptFieldLists()
{
    for (FieldBindingList* list : m_ScriptLists)
        FreeWithLabel(list, kMemAnimation);
    m_ScriptLists.clear();
}

const TypeRecord* GenericBindingCache::BindScriptField(const GenericBinding& binding, Transform& transform, BoundCurve& bound)
{
    ManagedScript* script = PPtr<ManagedScript>::FromInstanceID(binding.script).Get();
    ScriptingClass* scriptClass = script != nullptr ? script->GetScriptClass() : nullptr;
    if (scriptClass == nullptr)
        return nullptr;
    GameObject& gameObject = transform.GetGameObject();
    ManagedBehaviour* behaviour = nullptr;
    // The first component in game object order with a live instance of the script's class or a
    // subclass is taken; a later exact match does not displace an earlier subclass. The field list
    // is then that of the component's own class, so offsets fit the actual instance.
    for (int i = 0; i < gameObject.GetComponentCount() && behaviour == nullptr; ++i)
    {
        Morva::Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (!component->IsDerivedFrom(*::TypeOf<ManagedBehaviour>()))
            continue;
        ManagedBehaviour* candidate = static_cast<ManagedBehaviour*>(component);
        ScriptingClass* klass = candidate->GetInstance() != nullptr ? candidate->GetClass() : nullptr;
        if (klass != nullptr && (klass == scriptClass || ScriptingClassIsSubclassOf(klass, scriptClass)))
            behaviour = candidate;
    }
    if (behaviour == nullptr)
        return nullptr;
    const FieldBindingList* list = GetScriptFieldList(*behaviour);
    if (list == nullptr)
    {
        bound.kind = kBoundNone;
        return nullptr;
    }
    return LookUpField(*list, binding, reinterpret_cast<uint8_t*>(behaviour->GetInstance()), behaviour, bound);
}

// Tests run from most to least specific: a custom binding first, then the classes with special
// handling, then native fields. A null result means the curve is unbound.
const TypeRecord* GenericBindingCache::BindFloatCurve(const GenericBinding& binding, Transform& transform, BoundCurve& bound)
{
    if (binding.customType != 0)
        return BindCustom(binding, transform, bound);
    if (binding.classID == ::TypeOf<GameObject>()->classID)
    {
        // The root's own active flag is never animated.
        if (binding.attribute != m_ActiveFlagHash || binding.path == 0)
            return nullptr;
        bound.valueAddress = nullptr;
        bound.kind = kBoundGameObjectActive;
        bound.target = &transform.GetGameObject();
        return ::TypeOf<bool>();
    }
    // Reports a float value but leaves the record as it was, so a non-null result here does not
    // mean there is a target to write to.
    if (binding.classID == ::TypeOf<Animator>()->classID)
        return ::TypeOf<float>();
    if (binding.classID == ::TypeOf<ManagedBehaviour>()->classID)
        return BindScriptField(binding, transform, bound);
    return BindNativeField(binding, transform, bound);
}

// References can be driven through custom bindings and script fields only; native component fields
// are never bound as references by themselves.
const TypeRecord* GenericBindingCache::BindPPtrCurve(const GenericBinding& binding, Transform& transform, BoundCurve& bound)
{
    if (binding.customType != 0)
        return BindCustom(binding, transform, bound);
    if (binding.classID == ::TypeOf<ManagedBehaviour>()->classID)
        return BindScriptField(binding, transform, bound);
    return nullptr;
}

bool IsAnimatorCurveBinding(const GenericBinding& binding)
{
    return binding.classID == ::TypeOf<Animator>()->classID && binding.customType == kGenericBindingBuiltinAnimatorCurve;
}

// Reads the current value as a float, with bools and active flags as 1 or 0. A record of no
// built-in kind reads 0 if its customBinding is null, so records must start with that pointer
// cleared.
float GetBoundFloatValue(const BoundCurve& bound)
{
    switch (bound.kind)
    {
        case kBoundFloat: return *static_cast<const float*>(bound.valueAddress);
        case kBoundBool: return *static_cast<const uint8_t*>(bound.valueAddress) != 0 ? 1.0f : 0.0f;
        case kBoundGameObjectActive: return static_cast<GameObject*>(bound.target)->IsSelfActive() ? 1.0f : 0.0f;
        default: return bound.customBinding != nullptr ? bound.customBinding->GetFloatValue(bound) : 0.0f;
    }
}

// The result says whether memory behind valueAddress changed. Active flags and custom bindings are
// passed on to their owner and report false, even if the value did change there.
bool SetBoundFloatValue(const BoundCurve& bound, float value)
{
    switch (bound.kind)
    {
        case kBoundGameObjectActive:
            static_cast<GameObject*>(bound.target)->SetActive(ToBool(value));
            return false;
        case kBoundBool:
        {
            uint8_t& stored = *static_cast<uint8_t*>(bound.valueAddress);
            // The byte is normalized to 0 or 1 before comparing: a stored 1 driven with 0.4 stays
            // 1 and reports no change, while a stored 2 becomes 1 and reports one.
            const uint8_t next = ToBool(value) ? 1 : 0;
            const bool changed = stored != next;
            stored = next;
            return changed;
        }
        case kBoundFloat:
        {
            float& stored = *static_cast<float*>(bound.valueAddress);
            // An exact comparison, so the smallest difference counts as a change. A NaN compares
            // unequal to everything and reports a change on every write.
            const bool changed = stored != value;
            stored = value;
            return changed;
        }
        default:
            if (bound.customBinding != nullptr)
                bound.customBinding->SetFloatValue(bound, value);
            return false;
    }
}

int32_t GetBoundPPtrValue(const BoundCurve& bound)
{
    if (bound.kind == kBoundScriptReference)
        return ScriptingWrapperGetInstanceID(*static_cast<ScriptingObjectPtr*>(bound.valueAddress));
    return bound.customBinding != nullptr ? bound.customBinding->GetPPtrValue(bound) : 0;
}

bool SetBoundPPtrValue(const BoundCurve& bound, int32_t instanceID)
{
    if (bound.kind == kBoundScriptReference)
    {
        // An ID that resolves to no object stores null, which clears the field. Change is judged
        // by wrapper identity, so writing the wrapper already stored reports false.
        Object* object = PPtr<Object>::FromInstanceID(instanceID).Get();
        ScriptingObjectPtr wrapper = object != nullptr ? GetOrCreateManagedWrapper(object) : nullptr;
        ScriptingObjectPtr& stored = *static_cast<ScriptingObjectPtr*>(bound.valueAddress);
        const bool changed = stored != wrapper;
        stored = wrapper;  // the collector does not move objects and needs no barrier
        return changed;
    }
    if (bound.customBinding != nullptr)
        bound.customBinding->SetPPtrValue(bound, instanceID);
    return false;
}
