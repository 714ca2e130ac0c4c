// The clip binding set: the union of a clip list's bindings, its order, and each clip's
// index arrays into its own curves.
#include "Runtime/Animation/Kinetra/ClipBindingSet.h"

#include <string.h>

#include <algorithm>
#include <new>
#include <unordered_map>

#include "Runtime/Animation/Data/AnimationClip.h"
#include "Runtime/Animation/Kinetra/BuiltinValues.h"
#include "Runtime/Animation/Kinetra/Clip.h"
#include "Runtime/Animation/Kinetra/ClipMuscleConstant.h"
#include "Runtime/Animation/Kinetra/ClipValues.h"
#include "Runtime/Animation/Kinetra/MuscleClip.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Core/Memory/KinetraAllocator.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/Object.h"

namespace kinetra
{
namespace
{
    enum : int32_t
    {
        kTransformClassID = 4,
        kAnimatorClassID = 95,
        kAnimatorCurveCustomType = 8,  // a muscle or root curve, read through the muscle clip
        kEulerCustomTypeBase = 10,     // an Euler binding's custom type is 10 + its order
    };

    enum TransformAttribute : uint32_t
    {
        kAttributePosition = 1,
        kAttributeRotation = 2,
        kAttributeScale = 3,
        kAttributeEuler = 4,
    };

    enum BindingState : int32_t
    {
        // The numbers matter: SortsBefore puts the higher state first, so animated bindings
        // precede constant ones. While clips are collected a state only rises, from new to
        // constant to animated.
        kStateNew = 0,
        kStateConstant = 2,  // the same constant value in every clip that has it
        kStateAnimated = 3,
    };

    enum BindingKind : int32_t
    {
        // Kinds reuse the value type numbers. An ignored binding gets no slot in the index arrays
        // and no entry in the value constant.
        kKindFloat = kValueTypeFloat,
        kKindPPtr = kValueTypeInt,
        kKindPosition = kValueTypePosition,
        kKindRotation = kValueTypeQuaternion,
        kKindScale = kValueTypeScale,
        kKindIgnored = kValueTypeUnset,
    };

    enum IndexArray
    {
        // The order must match the pointer members of ClipBindings from m_PositionIndex to
        // m_PPtrIndex, since IndexArrays addresses them as one array and kindCounts is indexed the
        // same way.
        kPositions,
        kQuaternions,
        kEulers,
        kEulerOrders,
        kScales,
        kFloats,
        kPPtrs,
        kIndexArrayCount
    };

    // The limit applies to a binding's first curve, the one whose number is stored. A rotation
    // starting at 32767 is still accepted although its other three curves lie beyond.
    constexpr int32_t kMaxCurveOffset = 32767;  // the index arrays are int16

    struct DistinctBinding
    {
        // A copy, so that after sorting the lookup keys can point here and no longer into the
        // clips.
        GenericBinding binding;
        int32_t state;
        int32_t kind;
        // Slot within the binding's kind, counted in sorted order; -1 for an ignored binding.
        int32_t index;
        // The shared value, meaningful while the state is constant. Four floats hold the widest
        // case, a rotation; the others use three or one.
        float values[4];
    };

    struct BindingKey
    {
        // Points at the binding without owning it, so that binding must neither move nor go away
        // while the map holds the key.
        const GenericBinding* binding;
        bool operator==(const BindingKey& other) const
        {
            const GenericBinding& a = *binding;
            const GenericBinding& b = *other.binding;
            return a.path == b.path && a.attribute == b.attribute && a.script == b.script && a.classID == b.classID &&
                   a.customType == b.customType && a.isPPtrCurve == b.isPPtrCurve;
        }
    };

    struct BindingKeyHash
    {
        size_t operator()(const BindingKey& key) const
        {
            // Mixes the same six fields that equality compares, as the map requires equal keys to
            // hash alike. A field added to one must be added to the other.
            const GenericBinding& b = *key.binding;
            uint64_t h = b.path;
            h = h * 0x9E3779B97F4A7C15ull + b.attribute;
            h = h * 0x9E3779B97F4A7C15ull + (uint32_t)b.script;
            h = h * 0x9E3779B97F4A7C15ull + (uint32_t)b.classID;
            h = h * 0x9E3779B97F4A7C15ull + ((uint32_t)b.customType << 8 | b.isPPtrCurve);
            // Folds the high bits into the low ones, which would otherwise see little of the
            // earlier multiplications.
            return (size_t)(h ^ (h >> 29));
        }
    };

    bool IsTransform(const GenericBinding& b) { return b.classID == kTransformClassID; }

    // The attribute decides the width for transforms alone; a binding of another class takes one
    // curve whatever its attribute number is.
    int32_t CurveCountOf(const GenericBinding& b) { return IsTransform(b) ? GetTransformCurveCount(b.attribute) : 1; }

    // An Euler binding whose custom type names no order can be bound to nothing.
    bool HasKnownEulerOrder(const GenericBinding& b)
    {
        // Signed arithmetic makes a custom type below 10 negative, so 8 gives -2 and is rejected,
        // while 12 gives order 2. Bindings that are not transform Euler ones pass without this
        // test.
        const int32_t order = (int32_t)b.customType - kEulerCustomTypeBase;
        return !(IsTransform(b) && b.attribute == kAttributeEuler) || (order >= 0 && order < kEulerOrderCount);
    }

    // The curves of one clip: all of them (S + D + C) and the non-constant ones (S + D). A
    // total past 32 bits counts as none.
    struct ClipCurves
    {
        // The zero defaults double as the "no curves" answer: with a total of 0 no binding fits,
        // so the clip adds nothing.
        uint32_t total = 0;
        uint32_t animated = 0;
        const float* constants = nullptr;
    };

    ClipCurves CurvesOf(const ClipMuscleConstant& muscle)
    {
        ClipCurves curves;
        const Clip* clip = muscle.m_Clip.Get();
        if (clip == nullptr)
            return curves;
        // Summed in 64 bits, so large stored counts can't wrap round to a small total that looks
        // valid.
        const uint64_t animated = (uint64_t)clip->m_StreamedClip.curveCount + clip->m_DenseClip.m_CurveCount;
        const uint64_t total = animated + clip->m_ConstantClip.dataSize;
        if (total > UINT32_MAX)
            return curves;
        curves.total = (uint32_t)total;
        curves.animated = (uint32_t)animated;
        // Element 0 belongs to curve S + D, so a reader must subtract the animated count from a
        // curve number first.
        curves.constants = clip->m_ConstantClip.data.Get();
        return curves;
    }

    // Calls visit(binding, offset) for each binding of the clip whose curves lie inside the
    // clip and whose first curve fits an int16 index.
    template<class Visit>
    void ForEachBoundBinding(const AnimationClip& clip, const ClipCurves& curves, Visit visit)
    {
        // Bindings carry no curve number. It is the sum of the widths of the bindings before them,
        // which makes the list's order significant.
        uint64_t offset = 0;
        for (const GenericBinding& binding : clip.m_ClipBindingConstant.genericBindings)
        {
            const uint64_t count = (uint64_t)CurveCountOf(binding);
            // With 10 curves, a rotation at offset 7 would need 7 + 4 = 11 and is left out, while
            // a position there ends exactly at 10 and is visited.
            if (offset + count <= curves.total && offset <= (uint64_t)kMaxCurveOffset && HasKnownEulerOrder(binding))
                visit(binding, (uint32_t)offset);
            // Advances for skipped bindings as well, otherwise the later ones would be matched to
            // the wrong curves.
            offset += count;
        }
    }

    int32_t AttributeGroup(uint32_t attribute)
    {
        // Rotation and Euler share a group because both become quaternion values and draw their
        // slots from one counter.
        switch (attribute)
        {
            case kAttributePosition: return 0;
            case kAttributeRotation:
            case kAttributeEuler: return 1;
            case kAttributeScale: return 2;
            default: return 3;
        }
    }

    uint32_t AttributeForOrder(uint32_t attribute) { return attribute == kAttributeEuler ? kAttributeRotation : attribute; }

    bool SortsBefore(const DistinctBinding& x, const DistinctBinding& y)
    {
        // State comes before everything else, so that constant transforms form one run at the end
        // of the transform list, which a single start index can describe.
        if (x.state != y.state)
            return x.state > y.state;
        const GenericBinding& a = x.binding;
        const GenericBinding& b = y.binding;
        if (IsTransform(a) != IsTransform(b))
            return IsTransform(a);
        if (IsTransform(a))
        {
            // Groups transforms as positions, rotations, scales, then unknown attributes, and
            // orders by path inside a group.
            const int32_t ga = AttributeGroup(a.attribute), gb = AttributeGroup(b.attribute);
            if (ga != gb)
                return ga < gb;
            if (a.path != b.path)
                return a.path < b.path;
            return a.attribute < b.attribute;
        }
        if (a.classID != b.classID)
            return a.classID < b.classID;
        if (a.isPPtrCurve != b.isPPtrCurve)
            return a.isPPtrCurve < b.isPPtrCurve;
        if (a.customType != b.customType)
            return a.customType < b.customType;
        if (a.path != b.path)
            return a.path < b.path;
        if (a.script != b.script)
            return a.script < b.script;
        return AttributeForOrder(a.attribute) < AttributeForOrder(b.attribute);
    }

    BindingKind KindOf(const GenericBinding& b)
    {
        if (IsTransform(b))
        {
            switch (b.attribute)
            {
                case kAttributePosition: return kKindPosition;
                case kAttributeScale: return kKindScale;
                case kAttributeRotation:
                case kAttributeEuler: return kKindRotation;
                // An unknown transform attribute gets no slot, yet it still takes up one curve in
                // its clip.
                default: return kKindIgnored;
            }
        }
        if (b.isPPtrCurve != 0)
            return kKindPPtr;
        // Muscle and root curves get no slot here, but FillClipEntry still counts them towards the
        // clip's curve count.
        if (b.classID == kAnimatorClassID && b.customType == kAnimatorCurveCustomType)
            return kKindIgnored;
        return kKindFloat;
    }

    template<class T>
    T* CopyToAllocator(const dynamic_array<T>& source, memory::Allocator& allocator, bool& failed)
    {
        // Null is returned both for an empty list and for a failed allocation; the flag tells them
        // apart. It is set on failure and never cleared here, so several calls can share one flag
        // and be checked once.
        if (source.empty())
            return nullptr;
        T* copy = static_cast<T*>(allocator.Allocate(source.size() * sizeof(T), alignof(T)));
        if (copy == nullptr)
        {
            failed = true;
            return nullptr;
        }
        memcpy(copy, source.data(), source.size() * sizeof(T));
        return copy;
    }

    int16_t* CreateIndexArray(uint32_t count, memory::Allocator& allocator, bool& failed)
    {
        if (count == 0)
            return nullptr;
        int16_t* array = static_cast<int16_t*>(allocator.Allocate(count * sizeof(int16_t), alignof(int16_t)));
        if (array == nullptr)
        {
            failed = true;
            return nullptr;
        }
        // -1 marks a slot the clip has no curve for. FillClipEntry then overwrites the slots its
        // bindings reach.
        for (uint32_t i = 0; i < count; ++i)
            array[i] = -1;
        return array;
    }

    int16_t** IndexArrays(ClipBindings& entry)
    {
        // Compares the distance from the first to the last member, so an extra member between them
        // stops the build. Two members swapped inside the range would go unnoticed.
        static_assert(offsetof(ClipBindings, m_PPtrIndex) - offsetof(ClipBindings, m_PositionIndex) ==
                          (kIndexArrayCount - 1) * sizeof(int16_t*),
                      "the seven index arrays follow each other");
        return &entry.m_PositionIndex;
    }

    // One more than the largest muscle index that names a curve of the clip.
    int32_t MuscleCurveEnd(const ClipMuscleConstant& muscle, uint32_t total)
    {
        // Negative indices and those past the clip's curves are passed over: 3, -1 and 12 with 10
        // curves give 4. Stays 0 when no index names a curve.
        int32_t end = 0;
        for (int32_t index : muscle.m_IndexArray)
            if (index >= 0 && (uint32_t)index < total)
                end = std::max(end, index + 1);
        return end;
    }

    // Needs the final state of the build: sorted bindings with their slots, a lookup whose keys
    // point at them, and complete counts. All clips get arrays of the same lengths, so a slot
    // means the same binding in each of them.
    bool FillClipEntry(ClipBindings& entry, const AnimationClip& clip, const ClipCurves& curves,
                       const std::unordered_map<BindingKey, uint32_t, BindingKeyHash>& lookup,
                       const dynamic_array<DistinctBinding>& distinct, const uint32_t (&kindCounts)[kIndexArrayCount],
                       memory::Allocator& allocator)
    {
        bool failed = false;
        int16_t** arrays = IndexArrays(entry);
        for (int32_t a = 0; a < kIndexArrayCount; ++a)
            arrays[a] = CreateIndexArray(kindCounts[a], allocator, failed);
        // Arrays that did get allocated stay in the entry; the caller releases them by destroying
        // the whole record.
        if (failed)
            return false;

        uint32_t lastAnimatedEnd = 0;
        // Applies the same filter as the collecting pass, so both agree on which bindings take
        // part and at which offsets.
        ForEachBoundBinding(clip, curves, [&](const GenericBinding& binding, uint32_t offset) {
            const auto found = lookup.find(BindingKey{&binding});
            if (found == lookup.end())
                return;
            const DistinctBinding& d = distinct[found->second];
            // The cast can't lose bits, because the visitor is not called for offsets above 32767.
            const int16_t at = (int16_t)offset;
            switch (d.kind)
            {
                case kKindFloat: entry.m_FloatIndex[d.index] = at; break;
                case kKindPPtr: entry.m_PPtrIndex[d.index] = at; break;
                case kKindPosition: entry.m_PositionIndex[d.index] = at; break;
                case kKindScale: entry.m_ScaleIndex[d.index] = at; break;
                // Rotation and Euler bindings share one slot numbering but fill different arrays.
                // An Euler one writes its curve and order and leaves its quaternion slot at -1,
                // which shows which form the clip has.
                case kKindRotation:
                    if (binding.attribute == kAttributeEuler)
                    {
                        entry.m_EulerIndex[d.index] = at;
                        entry.m_EulerOrder[d.index] = (int16_t)((int32_t)binding.customType - kEulerCustomTypeBase);
                    }
                    else if (binding.attribute == kAttributeRotation)
                        entry.m_QuaternionIndex[d.index] = at;
                    break;
                default: break;
            }
            // Offsets grow from call to call, so the last assignment is the largest end. The state
            // is that of the whole set: a curve constant in this clip still counts if another clip
            // holds a different value.
            if (d.state == kStateAnimated)
                lastAnimatedEnd = offset + (uint32_t)CurveCountOf(binding);
        });
        const ClipMuscleConstant& muscle = *clip.GetMuscleClip();
        // Constant transform curves at the tail are left out of the count, unless a muscle index
        // reaches that far.
        entry.m_CurveCount = std::max((int32_t)lastAnimatedEnd, MuscleCurveEnd(muscle, curves.total));
        return true;
    }

    void FreeIndexArrays(ClipBindings& entry, memory::Allocator& allocator)
    {
        int16_t** arrays = IndexArrays(entry);
        for (int32_t a = 0; a < kIndexArrayCount; ++a)
        {
            if (arrays[a] != nullptr)
                allocator.Deallocate(arrays[a]);
            // Cleared so that freeing the same entry again does nothing.
            arrays[a] = nullptr;
        }
    }

    // One value per clip: on the stack for up to kStackClips clips, in scratch memory above.
    template<class T>
    class PerClip
    {
    public:
        enum : uint32_t { kStackClips = 249 };
        explicit PerClip(uint32_t count) : m_Heap(kMemTempAlloc), m_Data(m_Stack)
        {
            // 249 clips still use the stack array; 250 go to the heap. Both paths set every
            // element to T(), so an element not assigned later reads as null or empty.
            if (count > kStackClips)
            {
                m_Heap.resize(count, T());
                m_Data = m_Heap.data();
            }
            else
                for (uint32_t i = 0; i < count; ++i)
                    m_Stack[i] = T();
        }
        T& operator[](uint32_t i) { return m_Data[i]; }
        T* data() { return m_Data; }

    private:
        T m_Stack[kStackClips];
        dynamic_array<T> m_Heap;
        // May point into the object's own m_Stack, so a PerClip has to stay where it was
        // constructed.
        T* m_Data;
    };

    void FreeIfSet(void* block, memory::Allocator& allocator)
    {
        if (block != nullptr)
            allocator.Deallocate(block);
    }
}

    int32_t GetTransformCurveCount(uint32_t attribute)
    {
        switch (attribute)
        {
            case kAttributeRotation: return 4;
            case kAttributePosition:
            case kAttributeScale:
            case kAttributeEuler: return 3;
            // Also the width of unknown attributes, which keeps the offsets of later bindings
            // defined.
            default: return 1;
        }
    }

    // [SECTION] Clip entries record
    ClipSetBindings* CreateClipSetBindings(uint32_t clipCount, memory::Allocator& allocator)
    {
        void* memory = allocator.Allocate(sizeof(ClipSetBindings), alignof(ClipSetBindings));
        if (memory == nullptr)
            return nullptr;
        ClipSetBindings* bindings = new (memory) ClipSetBindings{clipCount, nullptr, nullptr, -1, -1, false};
        // With no clips, m_Clips stays null and the record is still valid.
        if (clipCount == 0)
            return bindings;
        bindings->m_Clips = static_cast<ClipBindings*>(allocator.Allocate(clipCount * sizeof(ClipBindings), alignof(ClipBindings)));
        if (bindings->m_Clips == nullptr)
        {
            // The record would be lost to the caller otherwise, as null is all it gets back.
            allocator.Deallocate(bindings);
            return nullptr;
        }
        // Zeroed entries have null index arrays, so the record can be destroyed at any stage of
        // filling.
        memset(bindings->m_Clips, 0, clipCount * sizeof(ClipBindings));
        return bindings;
    }

    void DestroyClipSetBindings(ClipSetBindings* bindings, memory::Allocator& allocator)
    {
        if (bindings == nullptr)
            return;
        // Index arrays go first, then the entries that point to them, then the record itself. The
        // clips and their reference mappings are not freed, as the entries just borrow them.
        for (uint32_t i = 0; i < bindings->m_ClipCount && bindings->m_Clips != nullptr; ++i)
            FreeIndexArrays(bindings->m_Clips[i], allocator);
        FreeIfSet(bindings->m_Clips, allocator);
        DestroyValueArrayConstant(bindings->m_Values, allocator);
        allocator.Deallocate(bindings);
    }

    // [SECTION] Build
    ClipBindingSet* BuildClipBindingSet(const InstanceID* clips, uint32_t clipCount, memory::Allocator& allocator)
    {
        PerClip<AnimationClip*> resolved(clipCount);
        // An ID that resolves to no object, or to one of another type, becomes null. It keeps its
        // place so that clip numbers still match the caller's list.
        for (uint32_t i = 0; i < clipCount; ++i)
            resolved[i] = dynamic_cast<AnimationClip*>(Object::IDToPointer(clips[i]));
        return BuildClipBindingSet(resolved.data(), clipCount, allocator);
    }

    ClipBindingSet* BuildClipBindingSet(AnimationClip* const* clips, uint32_t clipCount, memory::Allocator& allocator)
    {
        ClipSetBindings* entries = CreateClipSetBindings(clipCount, allocator);
        if (entries == nullptr)
            return nullptr;
        entries->m_State = kClipSetBindingsBuilt;

        // Which clips take part, and the union of their bindings with each one's constancy.
        PerClip<ClipCurves> curves(clipCount);
        dynamic_array<DistinctBinding> distinct(kMemAnimation);
        std::unordered_map<BindingKey, uint32_t, BindingKeyHash> lookup;
        for (uint32_t c = 0; c < clipCount; ++c)
        {
            AnimationClip* clip = clips[c];
            // Recorded even for a clip that is then skipped, so entry c corresponds to clips[c]. A
            // skipped entry keeps null index arrays and a curve count of 0.
            entries->m_Clips[c].m_Clip = clip;
            if (clip == nullptr || !clip->HasMuscleClip())
                continue;
            const ClipMuscleConstant& muscle = *clip->GetMuscleClip();
            entries->m_HasRootMotion |= HasMotionCurves(muscle) || HasRootCurves(muscle);
            const dynamic_array<PPtr<Object>>& mapping = clip->m_ClipBindingConstant.pptrCurveMapping;
            static_assert(sizeof(PPtr<Object>) == sizeof(int32_t), "the mapping is a table of instance IDs");
            // Points straight into the clip's own mapping, so it holds while the clip lives and
            // its mapping is not resized.
            entries->m_Clips[c].m_PPtrCurveMapping = reinterpret_cast<const uint8_t*>(mapping.data());
            entries->m_Clips[c].m_PPtrCurveMappingSize = (uint32_t)(mapping.size() * sizeof(PPtr<Object>));
            curves[c] = CurvesOf(muscle);
            const ClipCurves& clipCurves = curves[c];

            ForEachBoundBinding(*clip, clipCurves, [&](const GenericBinding& binding, uint32_t offset) {
                auto found = lookup.find(BindingKey{&binding});
                if (found == lookup.end())
                {
                    DistinctBinding fresh{};
                    fresh.binding = binding;
                    fresh.state = kStateNew;
                    distinct.push_back(fresh);
                    // The key refers to the clip's binding and not to the new copy, because
                    // distinct may move its elements when it grows.
                    found = lookup.emplace(BindingKey{&binding}, (uint32_t)(distinct.size() - 1)).first;
                }
                DistinctBinding& d = distinct[found->second];
                // Bindings outside transforms count as animated even on a constant curve, so just
                // transforms can end up constant.
                if (offset < clipCurves.animated || !IsTransform(binding))
                {
                    d.state = kStateAnimated;
                    return;
                }
                const int32_t count = CurveCountOf(binding);
                // With 20 animated curves, offset 23 reads from constants[3]. The visitor has
                // already checked that all the binding's curves lie inside the clip.
                const float* values = clipCurves.constants + (offset - clipCurves.animated);
                // The first clip with the binding supplies the reference value and later ones are
                // compared byte by byte, so 0.0 and -0.0 count as different. A clip lacking the
                // binding doesn't affect the result.
                if (d.state == kStateNew)
                {
                    d.state = kStateConstant;
                    memcpy(d.values, values, count * sizeof(float));
                }
                else if (d.state == kStateConstant && memcmp(d.values, values, count * sizeof(float)) != 0)
                    d.state = kStateAnimated;
            });
        }

        // The keys point into the clips' own lists; rebuild them over the sorted copies.
        std::sort(distinct.begin(), distinct.end(), SortsBefore);
        lookup.clear();

        uint32_t kindCounts[kIndexArrayCount] = {};
        dynamic_array<GenericBinding> floats(kMemAnimation), pptrs(kMemAnimation);
        dynamic_array<TransformBinding> transforms(kMemAnimation);
        dynamic_array<float> constants(kMemAnimation);
        int64_t firstConstantTransform = 0;
        for (uint32_t i = 0; i < distinct.size(); ++i)
        {
            DistinctBinding& d = distinct[i];
            d.kind = KindOf(d.binding);
            // distinct no longer grows or gets reordered from here on, so keys into it stay valid
            // while the clip entries are filled.
            lookup.emplace(BindingKey{&d.binding}, i);
            switch (d.kind)
            {
                case kKindPosition: d.index = (int32_t)kindCounts[kPositions]++; break;
                case kKindScale: d.index = (int32_t)kindCounts[kScales]++; break;
                case kKindRotation: d.index = (int32_t)kindCounts[kQuaternions]++; break;
                case kKindPPtr: d.index = (int32_t)kindCounts[kPPtrs]++; break;
                case kKindFloat: d.index = (int32_t)kindCounts[kFloats]++; break;
                default: d.index = -1; break;
            }
            if (d.kind == kKindPPtr)
                pptrs.push_back(d.binding);
            else if (d.kind == kKindFloat)
                floats.push_back(d.binding);
            else if (d.kind != kKindIgnored)
            {
                transforms.push_back(TransformBinding{d.binding.path, d.binding.attribute});
                // Animated transforms come first, so this ends as the index of the first constant
                // one: five animated and two constant give 5, and with none constant it equals the
                // transform count. Constant values are packed in transform order, so a position
                // followed by a rotation adds 3 + 4 = 7 floats.
                if (d.state == kStateAnimated)
                    firstConstantTransform = (int64_t)transforms.size();
                else
                    for (int32_t v = 0; v < CurveCountOf(d.binding); ++v)
                        constants.push_back(d.values[v]);
            }
        }
        // The quaternion, Euler and order arrays are indexed by the same rotation slot, so they
        // need equal lengths.
        kindCounts[kEulers] = kindCounts[kEulerOrders] = kindCounts[kQuaternions];

        bool failed = false;
        // Stops at the first failure; the entries filled so far are released together below.
        for (uint32_t c = 0; c < clipCount && !failed; ++c)
        {
            const AnimationClip* clip = clips[c];
            if (clip != nullptr && clip->HasMuscleClip())
                failed = !FillClipEntry(entries->m_Clips[c], *clip, curves[c], lookup, distinct, kindCounts, allocator);
        }

        // The value constant: floats, references, then transforms, each type counted apart.
        const uint32_t valueCount = (uint32_t)(floats.size() + pptrs.size() + transforms.size());
        entries->m_Values = failed ? nullptr : CreateValueArrayConstant(kValueTypeFloat, valueCount, allocator);
        failed |= entries->m_Values == nullptr;
        if (!failed)
        {
            ValueConstant* values = entries->m_Values->m_ValueArray.Get();
            uint32_t at = 0;
            // Floats and references are identified by attribute, whereas transforms further down
            // are identified by path.
            for (uint32_t i = 0; i < floats.size(); ++i, ++at)
                values[at].m_ID = floats[i].attribute, values[at].m_Type = kValueTypeFloat, values[at].m_Index = i;
            for (uint32_t i = 0; i < pptrs.size(); ++i, ++at)
                values[at].m_ID = pptrs[i].attribute, values[at].m_Type = kValueTypeInt, values[at].m_Index = i;
            // Counts positions, scales and rotations apart. As transforms is in sorted order, the
            // numbers equal the slots given out above: two positions and a rotation get 0, 1 and
            // 0.
            uint32_t perType[3] = {};
            for (const TransformBinding& t : transforms)
            {
                const uint32_t type = t.m_Attribute == kAttributePosition ? kValueTypePosition
                                      : t.m_Attribute == kAttributeScale  ? kValueTypeScale
                                                                          : kValueTypeQuaternion;
                uint32_t& counter = perType[type == kValueTypePosition ? 0 : type == kValueTypeScale ? 1 : 2];
                values[at].m_ID = t.m_Path, values[at].m_Type = type, values[at].m_Index = counter++;
                ++at;
            }
            const int32_t gravity = FindValueByID(entries->m_Values, GetBuiltinValueID(kBuiltinGravityWeight));
            // Stores the slot within the value's type, not its place in the whole table; -1 when
            // the set has no such value.
            entries->m_GravityWeightIndex = gravity >= 0 ? (int32_t)values[gravity].m_Index : -1;
        }

        void* memory = failed ? nullptr : allocator.Allocate(sizeof(ClipBindingSet), alignof(ClipBindingSet));
        // Value-initialized, so pointers not yet filled are null if a copy below fails and the set
        // has to be destroyed.
        ClipBindingSet* set = memory != nullptr ? new (memory) ClipBindingSet{} : nullptr;
        if (set != nullptr)
        {
            // From here the set owns the entries, and destroying the set releases them as well.
            set->m_ClipBindings = entries;
            set->m_FloatBindingCount = (int64_t)floats.size();
            set->m_FloatBindings = CopyToAllocator(floats, allocator, failed);
            set->m_PPtrBindingCount = (int64_t)pptrs.size();
            set->m_PPtrBindings = CopyToAllocator(pptrs, allocator, failed);
            set->m_FirstConstantTransform = firstConstantTransform;
            set->m_TransformBindingCount = (int64_t)transforms.size();
            set->m_TransformBindings = CopyToAllocator(transforms, allocator, failed);
            set->m_ConstantValueCount = (int64_t)constants.size();
            set->m_ConstantValues = CopyToAllocator(constants, allocator, failed);
            // One test covers the four copies. An empty list also yields a null pointer but leaves
            // the flag alone, so it does not fail the build.
            if (!failed)
                return set;
            DestroyClipBindingSet(set, allocator);
            return nullptr;
        }
        // Reached when no set was created, so the entries still have no other owner.
        DestroyClipSetBindings(entries, allocator);
        return nullptr;
    }

    void DestroyClipBindingSet(ClipBindingSet* set, memory::Allocator& allocator)
    {
        if (set == nullptr)
            return;
        // Takes the allocator the set was built with, since each block goes back to it. The set
        // itself is released last because its members are read until then.
        FreeIfSet(set->m_FloatBindings, allocator);
        FreeIfSet(set->m_PPtrBindings, allocator);
        FreeIfSet(set->m_TransformBindings, allocator);
        FreeIfSet(set->m_ConstantValues, allocator);
        DestroyClipSetBindings(set->m_ClipBindings, allocator);
        allocator.Deallocate(set);
    }
}
