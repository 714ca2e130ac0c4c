/*
 * Turns the curves of an Animation's clips into one array of bound properties and, for each state,
 * a parallel array of curve pointers. BindCurves gathers the distinct keys of path, class,
 * attribute and script in a hash map, resolves each key to an object at or below the component's
 * transform, then walks the clips again to file usable curves under their key's index. The blend
 * passes use that index for both arrays. Keys borrow the clips' strings, so the clips must not
 * change during a binding pass.
 */
#include "Runtime/Animation/Legacy/LegacyCurveBinding.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "Runtime/Animation/Binding/GenericBindingCache.h"
#include "Runtime/Animation/Components/Animation.h"
#include "Runtime/Animation/Data/AnimationClip.h"
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Core/Utilities/XXHash.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Serialize/TypeTree.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"
#include "Runtime/Scripting/ManagedScript.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"

namespace
{
    const uint32_t kLegacyBindingSeed = 0x8F37154Bu;
    const uint32_t kLegacyBindingHashMix = 0x2C9277B5u;
    const uint32_t kLegacyBindingFirstUsedHash = 2;  // 0 and 1 mark free and removed slots
    const char kLegacyRotationAttribute[] = "m_LocalRotation";
    const char kLegacyEulerAttribute[] = "m_LocalEuler";
    const char kLegacyPositionAttribute[] = "m_LocalPosition";
    const char kLegacyScaleAttribute[] = "m_LocalScale";
    const char kLegacyActiveAttribute[] = "m_IsActive";

    // Which clip curve list a bound kind reads: a curve of another list never feeds it.
    enum LegacyCurveFamily
    {
        kLegacyFamilyVector,
        kLegacyFamilyQuaternion,
        kLegacyFamilyFloat,
    };

    // Euler curves are vectors, so only the plain rotation kind reads quaternions. Material,
    // active and reference kinds are all fed by float curves.
    LegacyCurveFamily LegacyFamilyOfKind(int32_t kind)
    {
        if (kind == kLegacyBoundRotation)
            return kLegacyFamilyQuaternion;
        return IsLegacyTransformKind(kind) ? kLegacyFamilyVector : kLegacyFamilyFloat;
    }

    // Identifies one animated property. The hash covers only path and attribute, so the same pair
    // on two classes or scripts starts at the same slot and is told apart by the comparison. The
    // strings are compared as well, so two different names with equal hashes never merge. The
    // path, and a float curve's attribute, point into the clip and are not owned.
    struct LegacyBindingKey
    {
        const char* path;
        const TypeRecord* type;
        const char* attribute;
        Object* script;
        uint32_t hash;

        bool operator==(const LegacyBindingKey& o) const
        {
            return hash == o.hash && type == o.type && script == o.script && strcmp(path, o.path) == 0 &&
                   strcmp(attribute, o.attribute) == 0;
        }
    };

    // Open addressing over key indices; a new key gets the next index. One binding pass.
    class LegacyBindingMap
    {
    public:
        // The capacity is a power of two, as the mask in Probe requires, and at least twice the
        // expected keys: 20 curves lead from 16 over 32 to 64 slots. The free slots left over are
        // what ends a probe for an absent key, so no more than expected keys may be inserted.
        explicit LegacyBindingMap(size_t expected) : m_Keys(kMemTempAlloc), m_Slots(kMemTempAlloc)
        {
            size_t capacity = 16;
            while (capacity < expected * 2)
                capacity *= 2;
            m_Slots.resize(capacity, -1);
            m_Keys.reserve(expected);
        }

        // A key already present returns its existing index, so curves of several states that
        // animate the same property share one record. Indices are dense and follow the order of
        // first appearance.
        int32_t Insert(const LegacyBindingKey& key)
        {
            size_t slot = Probe(key);
            if (m_Slots[slot] < 0)
            {
                m_Slots[slot] = (int32_t)m_Keys.size();
                m_Keys.push_back(key);
            }
            return m_Slots[slot];
        }
        // Gives -1 for an unknown key, since the probe then ends on a free slot.
        int32_t Find(const LegacyBindingKey& key) const { return m_Slots[Probe(key)]; }
        const dynamic_array<LegacyBindingKey>& Keys() const { return m_Keys; }

    private:
        // Steps forward from the hash's slot, wrapping at the end, until it meets the same key or
        // a free slot. Keys are never removed, so a free slot proves that the key is absent.
        size_t Probe(const LegacyBindingKey& key) const
        {
            const size_t mask = m_Slots.size() - 1;
            size_t slot = key.hash & mask;
            while (m_Slots[slot] >= 0 && !(m_Keys[m_Slots[slot]] == key))
                slot = (slot + 1) & mask;
            return slot;
        }

        dynamic_array<LegacyBindingKey> m_Keys;
        dynamic_array<int32_t> m_Slots;
    };

    LegacyBindingKey LegacyTransformCurveKey(const core::string& path, const char* attribute)
    {
        return {path.c_str(), ::TypeOf<Transform>(), attribute, nullptr, LegacyBindingHash(path.c_str(), attribute)};
    }

    LegacyBindingKey LegacyFloatCurveKey(const FloatCurve& curve)
    {
        return {curve.path.c_str(), curve.classID, curve.attribute.c_str(), curve.script.Get(),
                LegacyBindingHash(curve.path.c_str(), curve.attribute.c_str())};
    }

    // Calls visit(key, curve, family) for each curve of the clip: rotation, Euler, position,
    // scale, then float curves.
    template<class Visit>
    void LegacyForEachClipCurve(AnimationClip& clip, Visit&& visit)
    {
        // Unusable curves are visited too, with the flag false. BindCurves still gives their
        // property a record but stores no curve for it. The curve pointers lead into the clip's
        // own lists, so they hold only while those lists stay in place.
        for (const QuaternionCurve& c : clip.m_RotationCurves)
            visit(LegacyTransformCurveKey(c.path, kLegacyRotationAttribute), IsCurveUsable(c.curve), (const void*)&c.curve,
                  kLegacyFamilyQuaternion);
        for (const Vector3Curve& c : clip.m_EulerCurves)
            visit(LegacyTransformCurveKey(c.path, kLegacyEulerAttribute), IsCurveUsable(c.curve), (const void*)&c.curve,
                  kLegacyFamilyVector);
        for (const Vector3Curve& c : clip.m_PositionCurves)
            visit(LegacyTransformCurveKey(c.path, kLegacyPositionAttribute), IsCurveUsable(c.curve), (const void*)&c.curve,
                  kLegacyFamilyVector);
        for (const Vector3Curve& c : clip.m_ScaleCurves)
            visit(LegacyTransformCurveKey(c.path, kLegacyScaleAttribute), IsCurveUsable(c.curve), (const void*)&c.curve,
                  kLegacyFamilyVector);
        for (const FloatCurve& c : clip.m_FloatCurves)
            visit(LegacyFloatCurveKey(c), IsCurveUsable(c.curve), (const void*)&c.curve, kLegacyFamilyFloat);
    }

    // Colour and vector letters share the numbers 0 to 3; -1 means that the letter names no
    // component.
    int32_t LegacyComponentOfSuffix(char c)
    {
        switch (c)
        {
        case 'r': case 'x': return 0;
        case 'g': case 'y': return 1;
        case 'b': case 'z': return 2;
        case 'a': case 'w': return 3;
        default: return -1;
        }
    }

    // Splits an attribute into material index, property name and component. "[1]._Color.g" gives
    // material 1, property "_Color" and vector component 1; without the bracket the index is 0. A
    // name without a suffix is a plain float.
    bool LegacyBindMaterialProperty(const char* attribute, BoundCurve& bound)
    {
        uint32_t materialIndex = 0;
        const char* property = attribute;
        if (attribute[0] == '[')
        {
            const char* dot = strchr(attribute, '.');
            if (dot == nullptr)
                return false;
            materialIndex = (uint32_t)strtoul(attribute + 1, nullptr, 10);
            property = dot + 1;
        }
        uint32_t low = kLegacyBoundMaterialFloat;
        uint32_t component = 0;
        const char* dot = strchr(property, '.');
        const core::string name = dot != nullptr ? core::string(property, dot - property) : core::string(property);
        if (dot != nullptr)
        {
            // The suffix is judged by its first letter and the axis by the attribute's last one:
            // "_MainTex.offset.x" is component 2 of the scale and offset, and any ending other
            // than x gives 3.
            const char* suffix = dot + 1;
            const char last = attribute[strlen(attribute) - 1];
            const int32_t vectorComponent = LegacyComponentOfSuffix(suffix[0]);
            // The letter r counts as a component only when it stands alone; the other letters are
            // accepted whatever follows them.
            if (vectorComponent >= 0 && (suffix[0] != 'r' || suffix[1] == '\0'))
            {
                low = kLegacyBoundMaterialVector;
                component = (uint32_t)vectorComponent;
            }
            else if (suffix[0] == 's')
            {
                low = kLegacyBoundMaterialScaleOffset;
                component = last == 'x' ? 0 : 1;
            }
            else if (suffix[0] == 'o')
            {
                low = kLegacyBoundMaterialScaleOffset;
                component = last == 'x' ? 2 : 3;
            }
            else
                return false;
        }
        const int32_t id = PropertyNameToIndex(name.c_str());
        // Built-in ids and unknown names do not fit the packed kind.
        if (id < 0 || (uint32_t)id > kLegacyMaterialPropertyMask)
            return false;
        bound.bindingData = materialIndex;
        // ApplyLegacyFloat takes these three parts out again with the same shifts and masks. The
        // range check above keeps a large property id from spilling into the component bits.
        bound.kind = (int32_t)(low | ((uint32_t)id << kLegacyMaterialPropertyShift) | (component << kLegacyMaterialComponentShift));
        return true;
    }

    // The type trees of the native classes whose reference fields were looked up: one per
    // class, made on first use and kept until shutdown.
    class LegacyTypeTrees
    {
    public:
        LegacyTypeTrees() : m_Entries(kMemAnimation) {}
        ~LegacyTypeTrees()
        {
            for (Entry& entry : m_Entries)
                MorvaDeleteObject(entry.tree, kMemAnimation);
        }
        // The array holds pointers to separately allocated trees, so a returned reference stays
        // valid when later classes make the array grow. A class's tree is generated from the first
        // object of it that is asked for and then serves all objects of that class.
        const TypeTree& Of(Object& object)
        {
            const TypeRecord* type = object.GetTypeRecord();
            for (const Entry& entry : m_Entries)
                if (entry.type == type)
                    return *entry.tree;
            TypeTree* tree = new (kMemAnimation, alignof(TypeTree), __FILE__, __LINE__) TypeTree(kMemAnimation);
            GenerateTypeTree(object, *tree);
            m_Entries.push_back(Entry{type, tree});
            return *tree;
        }

    private:
        struct Entry
        {
            const TypeRecord* type;
            TypeTree* tree;
        };
        dynamic_array<Entry> m_Entries;
    };
    constinit RegisteredStatic<LegacyTypeTrees> s_LegacyTypeTrees(kMemAnimation, 16, "LegacyTypeTrees", "Animation");
    RegisteredStaticRegistrar s_LegacyTypeTreesRegistrar(s_LegacyTypeTrees, kRegisteredStaticCreateOnFirstUse);

    // A material or sprite reference field of a native object: the attribute read as a path
    // of field names in the class's type tree; kind 8 for "PPtr<Material>", 9 for
    // "PPtr<Sprite>", the address the target's own. Scripts' references are no such fields.
    bool LegacyBindReferenceField(Object& target, const char* attribute, BoundCurve& bound)
    {
        if (dynamic_cast<ManagedBehaviour*>(&target) != nullptr)
            return false;
        TypeTreeIterator node = s_LegacyTypeTrees.Get()->Of(target).Root();
        // Each round descends one name, so "a.b" looks up child a and then b below it. A missing
        // name makes the node null, which ends the loop and fails the test after it.
        for (const char* part = attribute; !node.IsNull();)
        {
            const char* dot = strchr(part, '.');
            const core::string name = dot != nullptr ? core::string(part, dot - part) : core::string(part);
            node = node.FindChild(name.c_str());
            if (dot == nullptr)
                break;
            part = dot + 1;
        }
        if (node.IsNull() || node.GetByteOffset() < 0)
            return false;
        const char* type = node.GetType();
        const int32_t kind = strcmp(type, "PPtr<Material>") == 0 ? kLegacyBoundMaterialReference
                             : strcmp(type, "PPtr<Sprite>") == 0 ? kLegacyBoundSpriteReference
                                                                 : kLegacyBoundNone;
        if (kind == kLegacyBoundNone)
            return false;
        // The offset comes from the class's tree but the address belongs to this one object, so
        // the record cannot serve another instance.
        bound.valueAddress = reinterpret_cast<uint8_t*>(&target) + node.GetByteOffset();
        bound.kind = kind;
        return true;
    }

    // Any other class and attribute: the target's float or bool field (the generic binding
    // cache's field lists), else its material or sprite reference field.
    bool LegacyBindObjectField(Object& target, const TypeRecord* targetClass, const char* attribute, BoundCurve& bound)
    {
        // The target must be a component or a GameObject, because whatever is not a component is
        // cast to GameObject unchecked. The cache resolves bindings from a transform, so the
        // target's own transform is passed with an empty path.
        GenericBindingCache* cache = GetGenericBindingCache();
        Morva::Component* component = dynamic_cast<Morva::Component*>(&target);
        Transform* transform = component != nullptr ? component->GetGameObject().QueryTransform()
                                                    : static_cast<GameObject&>(target).QueryTransform();
        if (cache == nullptr || transform == nullptr)
            return false;
        const GenericBinding binding = cache->CreateGenericBinding("", targetClass, 0, attribute, false);
        if (cache->BindFloatCurve(binding, *transform, bound) != nullptr && bound.kind != kLegacyBoundNone)
            return true;
        // The cache lookup had the record to write to, so the target is set again before the
        // second attempt.
        bound.target = &target;
        return LegacyBindReferenceField(target, attribute, bound);
    }

    void LegacyCollectAffected(Transform& transform, const dynamic_array<Transform*>& marked, dynamic_array<Transform*>& out)
    {
        // The walk stops at the topmost marked transform of each branch: if an arm and its hand
        // are both marked, only the arm is listed. Repeated entries in marked do no harm, since
        // the walk meets each transform once.
        if (std::find(marked.begin(), marked.end(), &transform) != marked.end())
        {
            out.push_back(&transform);
            return;
        }
        for (int i = 0; i < transform.GetChildrenCount(); ++i)
            LegacyCollectAffected(transform.GetChild(i), marked, out);
    }

    // An empty list allows the state to drive every transform. Otherwise an entry allows its own
    // transform and, if recursive, those below it: a shoulder listed recursively lets the hand
    // through, but listed plainly it allows only itself. One matching entry is enough.
    bool LegacyMixingTransformsAllow(const AnimationState& state, const Transform& bound)
    {
        const dynamic_array<AnimationState::MixingTransform>& mixing = state.GetMixingTransforms();
        if (mixing.empty())
            return true;
        for (const AnimationState::MixingTransform& entry : mixing)
        {
            if (entry.transformID == bound.GetInstanceID())
                return true;
            const Transform* listed = dynamic_cast<Transform*>(Object::IDToPointer(entry.transformID));
            if (entry.recursive && listed != nullptr && bound.IsChildOf(*listed))
                return true;
        }
        return false;
    }
}

// XOR makes the result independent of which string is the path and which the attribute, and two
// equal strings cancel to the mix constant. Such collisions cost only extra probing in the map,
// because its keys compare the strings.
uint32_t LegacyBindingHash(const char* path, const char* attribute)
{
    const uint32_t hash = ComputeXXHash32(path, strlen(path), kLegacyBindingSeed) ^
                          ComputeXXHash32(attribute, strlen(attribute), kLegacyBindingSeed) ^ kLegacyBindingHashMix;
    return hash < kLegacyBindingFirstUsedHash ? kLegacyBindingFirstUsedHash : hash;
}

// The target is set even when the result is false, so callers must go by the result. Transform and
// GameObject attributes that match no fixed name go on to the general field lookup; material
// attributes do not. For the Material class the target has to be the Renderer, since
// ApplyLegacyFloat fetches the material from it.
bool BindLegacyProperty(Object& target, const TypeRecord* targetClass, const char* attribute, BoundCurve& bound)
{
    bound.target = &target;
    if (targetClass == ::TypeOf<Transform>())
    {
        struct Rule
        {
            const char* attribute;
            int32_t kind;
        };
        static const Rule kRules[] = {
            {kLegacyPositionAttribute, kLegacyBoundPosition},
            {kLegacyScaleAttribute, kLegacyBoundScale},
            {kLegacyRotationAttribute, kLegacyBoundRotation},
            {kLegacyEulerAttribute, kLegacyBoundEuler},
        };
        for (const Rule& rule : kRules)
        {
            if (strcmp(attribute, rule.attribute) == 0)
            {
                bound.kind = rule.kind;
                return true;
            }
        }
    }
    else if (targetClass == ::TypeOf<GameObject>() && strcmp(attribute, kLegacyActiveAttribute) == 0)
    {
        bound.kind = kLegacyBoundGameObjectActive;
        return true;
    }
    else if (targetClass == ::TypeOf<Material>())
        return LegacyBindMaterialProperty(attribute, bound);
    return LegacyBindObjectField(target, targetClass, attribute, bound);
}

// The emptied array also ends a blend pass in progress, since the loops read its size again at
// each step. The dirty flag asks for a new binding.
void Animation::ClearBoundCurves()
{
    m_BoundCurves.clear();
    m_DirtyFlags |= kDirtyRebind;
}

void Animation::BindCurves()
{
    m_DirtyFlags &= ~kDirtyRebind;
    // Makes CollectActiveStates see any non-empty list as changed, so that it computes the state
    // masks for the new records.
    m_ActiveStateCount = 0;
    GameObject* gameObject = GetGameObjectPtr();
    Transform* root = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    if (root == nullptr)
        return;

    // Duplicates are counted as well, which gives an upper limit for the distinct keys and so a
    // map that is large enough.
    size_t curveCount = 0;
    for (AnimationState* state : m_States)
    {
        if (AnimationClip* clip = state->GetClip())
            curveCount += clip->m_RotationCurves.size() + clip->m_EulerCurves.size() + clip->m_PositionCurves.size() +
                          clip->m_ScaleCurves.size() + clip->m_FloatCurves.size();
    }
    LegacyBindingMap map(curveCount);
    // Every key is inserted before anything is resolved, because the record array and all the
    // state tables take their size from the final key count.
    for (AnimationState* state : m_States)
    {
        if (AnimationClip* clip = state->GetClip())
            LegacyForEachClipCurve(*clip, [&](const LegacyBindingKey& key, bool, const void*, LegacyCurveFamily) { map.Insert(key); });
    }

    const dynamic_array<LegacyBindingKey>& keys = map.Keys();
    // Clearing before the resize makes every record a fresh default one. A key that cannot be
    // resolved keeps that record, so the indices still match the map.
    m_BoundCurves.clear();
    m_BoundCurves.resize(keys.size(), LegacyBoundCurve());
    m_AffectedTransforms.clear();
    m_TransformChangeMask = 0;
    dynamic_array<Transform*> marked(kMemTempAlloc);
    dynamic_array<Transform*> boundTransforms(kMemTempAlloc);
    boundTransforms.resize(keys.size(), nullptr);

    GenericBindingCache* cache = GetGenericBindingCache();
    for (size_t i = 0; i < keys.size(); ++i)
    {
        const LegacyBindingKey& key = keys[i];
        // An empty path means the component's own object; a path that leads nowhere leaves the key
        // unbound.
        Transform* transform = key.path[0] == '\0' ? root : root->FindRelative(key.path);
        if (transform == nullptr)
            continue;
        LegacyBoundCurve record;
        bool bound = false;
        if (key.type == ::TypeOf<GameObject>())
            bound = BindLegacyProperty(transform->GetGameObject(), key.type, key.attribute, record);
        else if (key.type == ::TypeOf<Transform>())
            bound = BindLegacyProperty(*transform, key.type, key.attribute, record);
        else if (key.type == ::TypeOf<Material>())
        {
            // Material curves are bound to the Renderer on the object found by the path; without
            // one they stay unbound.
            Renderer* renderer = transform->GetGameObject().QueryComponent<Renderer>();
            bound = renderer != nullptr && BindLegacyProperty(*renderer, key.type, key.attribute, record);
        }
        else if (cache != nullptr && key.type != nullptr)
        {
            const GenericBinding binding = cache->CreateGenericBinding(
                key.path, key.type, key.script != nullptr ? key.script->GetInstanceID() : 0, key.attribute, false);
            bound = cache->BindFloatCurve(binding, *transform, record) != nullptr && record.kind != kLegacyBoundNone;
        }
        if (!bound || record.target == nullptr)
            continue;
        if (key.type != nullptr && key.type->IsDerivedFrom(::TypeOf<Transform>()))
        {
            // Comparing without the terminating zero makes this a prefix test, so
            // "m_LocalRotation.x" or "m_LocalEulerAngles" also counts as a rotation change.
            if (strncmp(key.attribute, kLegacyRotationAttribute, sizeof(kLegacyRotationAttribute) - 1) == 0 ||
                strncmp(key.attribute, kLegacyEulerAttribute, sizeof(kLegacyEulerAttribute) - 1) == 0)
                m_TransformChangeMask |= kRotationChanged;
            else if (strncmp(key.attribute, kLegacyPositionAttribute, sizeof(kLegacyPositionAttribute) - 1) == 0)
                m_TransformChangeMask |= kPositionChanged;
            else if (strncmp(key.attribute, kLegacyScaleAttribute, sizeof(kLegacyScaleAttribute) - 1) == 0)
                m_TransformChangeMask |= kScaleChanged;
            if (m_TransformChangeMask != 0)
                marked.push_back(transform);
        }
        // The id is kept beside the pointer so that LegacyFieldWriteAwake can tell whether the
        // target still exists before it calls it.
        record.targetInstanceID = record.target->GetInstanceID();
        m_BoundCurves[i] = record;
        boundTransforms[i] = transform;
    }
    LegacyCollectAffected(*root, marked, m_AffectedTransforms);

    for (AnimationState* state : m_States)
    {
        // States without a clip get a table as well, filled with nulls, so every table is as long
        // as m_BoundCurves. The state receives it before it is filled; the entries are written
        // through the same pointer afterwards.
        AnimationState::SampledCurves* table = MORVA_NEW(AnimationState::SampledCurves, kMemAnimation)(kMemAnimation);
        table->resize(keys.size(), nullptr);
        state->SetSampledCurves(table);
        AnimationClip* clip = state->GetClip();
        if (clip == nullptr)
            continue;
        LegacyForEachClipCurve(*clip, [&](const LegacyBindingKey& key, bool usable, const void* curve, LegacyCurveFamily family) {
            if (!usable)
                return;
            // If a clip has two usable curves for the same property, they find the same index and
            // the later one visited replaces the earlier.
            const int32_t index = map.Find(key);
            if (index < 0)
                return;
            const LegacyBoundCurve& record = m_BoundCurves[index];
            // A float curve named like a transform property never feeds a transform record.
            if (record.kind != kLegacyBoundNone && LegacyFamilyOfKind(record.kind) != family)
                return;
            // The mixing list restricts only transform properties; a state's float, material and
            // active curves pass whatever it contains. A refused curve leaves null in the table,
            // so the state takes no part in that property and the others share its weight.
            if (IsLegacyTransformKind(record.kind) && !LegacyMixingTransformsAllow(*state, *boundTransforms[index]))
                return;
            (*table)[index] = curve;
        });
    }
    m_ActiveStateCount = 0;
}
