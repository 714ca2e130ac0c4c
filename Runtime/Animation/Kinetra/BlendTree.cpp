/*
 * Turns the current parameter values into weighted clip records for one tree, and turns those
 * records into playback settings for a state. EvaluateBlendTree pushes weight from the root down:
 * for each inner node ComputeChildWeights reads the parameters and picks one of the
 * Compute...Weights functions, which writes fractions into the shared scratch, and the parent's
 * weight scales them before the next node reuses that buffer. The leaf list and scratch must
 * therefore be created first, and one scratch cannot serve two evaluations at the same time.
 * ResolveStateBlendSettings runs once for a state, and its result goes to GetLeafPlayback with
 * each leaf.
 */
#include "Runtime/Animation/Kinetra/BlendTree.h"

#include <math.h>
#include <string.h>

#include "Runtime/Animation/Data/AnimationClip.h"
#include "Runtime/Animation/Kinetra/BlendTreeConstant.h"
#include "Runtime/Animation/Kinetra/ClipBindingSet.h"
#include "Runtime/Animation/Kinetra/ClipMuscleConstant.h"
#include "Runtime/Animation/Kinetra/ControllerConstant.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Core/Memory/KinetraAllocator.h"

namespace kinetra
{
    namespace
    {
        constexpr float kPi = 3.14159265f;
        constexpr float kNoDirection = -100000.0f;  // below any dot product of unit vectors

        // Memory is zeroed and no constructor runs, so T must be valid as all-zero bytes. A count
        // of 0 also gives null, which is why callers test their capacity before they read null as
        // a failed allocation.
        template<class T>
        T* NewZeroed(memory::Allocator& allocator, uint32_t count)
        {
            if (count == 0)
                return nullptr;
            void* storage = allocator.Allocate(sizeof(T) * count, alignof(T));
            if (storage != nullptr)
                memset(storage, 0, sizeof(T) * count);
            return static_cast<T*>(storage);
        }

        // Accepts null, so the destroy functions can run on an object whose arrays were made only
        // in part or have no entries.
        void Release(memory::Allocator& allocator, void* pointer)
        {
            if (pointer != nullptr)
                allocator.Deallocate(pointer);
        }

        float Length(const Vector2f& v) { return sqrtf(SqrMagnitude(v)); }
        bool IsZero(const Vector2f& v) { return v.x == 0.0f && v.y == 0.0f; }
        // Positive when b lies counter-clockwise of a, negative when clockwise, 0 when the two are
        // collinear or one is zero. The directional blends take their side tests and angle signs
        // from this.
        float Cross(const Vector2f& a, const Vector2f& b) { return a.x * b.y - a.y * b.x; }

        void Fill(float* weights, uint32_t count, float value)
        {
            for (uint32_t i = 0; i < count; ++i)
                weights[i] = value;
        }

        // False, the weights unchanged, when they sum to nothing.
        bool Normalize(float* weights, uint32_t count)
        {
            // The weights are summed completely before the first division, so a refused call has
            // changed nothing and the caller can still choose a fallback.
            float sum = 0.0f;
            for (uint32_t i = 0; i < count; ++i)
                sum += weights[i];
            if (sum <= 0.0f)
                return false;
            for (uint32_t i = 0; i < count; ++i)
                weights[i] /= sum;
            return true;
        }

        // What the freeform kinds read of their data.
        struct FreeformArrays
        {
            // Borrows raw pointers into the constant and copies nothing, so the view must not
            // outlive the data.
            explicit FreeformArrays(const Blend2dDataConstant& data)
                : positions(data.m_ChildPositionArray.Get()), pairs(data.m_ChildPairVectorArray.Get()),
                  inverse(data.m_ChildPairAvgMagInvArray.Get()), neighbours(data.m_ChildNeighborListArray.Get())
            {
            }
            const Vector2f* positions;
            const Vector2f* pairs;     // entry j × n + i for children i and j
            const float* inverse;
            const MotionNeighborList* neighbours;
        };

        // Null when there is no constant or value set, when the ID is unknown, or when the type
        // differs. The type test matters because m_Index counts within the array of one type: a
        // bool's index would read an unrelated float.
        const ValueConstant* FindParameter(const BlendTreeInput& input, uint32_t id, uint32_t type)
        {
            if (input.m_Constant == nullptr || input.m_Values == nullptr)
                return nullptr;
            const int32_t at = FindValueByID(input.m_Constant, id);
            if (at < 0)
                return nullptr;
            const ValueConstant& entry = input.m_Constant->m_ValueArray[(uint32_t)at];
            return entry.m_Type == type ? &entry : nullptr;
        }

        // Stop minus start time of the clip, with 0 for whatever is missing on the way to it. The
        // result keeps its sign; EvaluateBlendTree takes the absolute value.
        float ClipLength(const ClipSetBindings* clips, uint32_t clipID)
        {
            if (clips == nullptr || clipID >= clips->m_ClipCount || clips->m_Clips[clipID].m_Clip == nullptr)
                return 0.0f;
            const ClipMuscleConstant* muscle = clips->m_Clips[clipID].m_Clip->GetMuscleClip();
            return muscle != nullptr ? muscle->m_StopTime - muscle->m_StartTime : 0.0f;
        }

        // False when a parameter the node's type needs is missing.
        bool ComputeChildWeights(const BlendTreeNodeConstant& node, const BlendTreeInput& input, BlendTreeScratch& scratch)
        {
            const uint32_t count = node.m_ChildCount;
            float* weights = scratch.m_ChildWeights;
            Vector2f p;
            // Direct nodes skip this step because each child has its own parameter. A 1D node
            // reads just x, so p.y is not filled in for it and must not be used there.
            if (node.m_BlendType != kBlendTreeDirect)
            {
                if (!GetBlendFloatParameter(input, node.m_BlendEventID, p.x))
                    return false;
                if (node.m_BlendType != kBlendTree1d && !GetBlendFloatParameter(input, node.m_BlendEventYID, p.y))
                    return false;
            }
            switch (node.m_BlendType)
            {
                case kBlendTree1d:
                    ComputeBlend1dWeights(*node.m_Blend1dData, count, p.x, weights);
                    return true;
                case kBlendTreeSimpleDirectional2d:
                    ComputeSimpleDirectional2dWeights(*node.m_Blend2dData, count, p, weights);
                    return true;
                case kBlendTreeFreeformDirectional2d:
                    ComputeFreeformDirectional2dWeights(*node.m_Blend2dData, count, p, weights, scratch.m_WorkPoints);
                    return true;
                case kBlendTreeFreeformCartesian2d:
                    ComputeFreeformCartesian2dWeights(*node.m_Blend2dData, count, p, weights, scratch.m_WorkPoints);
                    return true;
                case kBlendTreeDirect:
                    ComputeDirectWeights(*node.m_BlendDirectData, count, input, weights);
                    return true;
                // An unknown type counts as a missing parameter, and the caller then gives the
                // children weight 0.
                default:
                    return false;
            }
        }
    }

    // [SECTION] Lifetime
    BlendTreeLeafList* CreateBlendTreeLeafList(uint32_t capacity, memory::Allocator& allocator)
    {
        BlendTreeLeafList* list = NewZeroed<BlendTreeLeafList>(allocator, 1);
        if (list == nullptr)
            return nullptr;
        list->m_Leaves = NewZeroed<BlendTreeLeaf>(allocator, capacity);
        // With a capacity of 0 a null array is the expected result, so only a null for a non-zero
        // capacity undoes the header allocation.
        if (capacity != 0 && list->m_Leaves == nullptr)
        {
            allocator.Deallocate(list);
            return nullptr;
        }
        list->m_Capacity = capacity;
        // Zeroed memory would leave a time scale of 0, which would stop a leaf's playback in
        // GetLeafPlayback.
        for (uint32_t i = 0; i < capacity; ++i)
            list->m_Leaves[i].m_TimeScale = 1.0f;
        return list;
    }

    void DestroyBlendTreeLeafList(BlendTreeLeafList* list, memory::Allocator& allocator)
    {
        if (list == nullptr)
            return;
        Release(allocator, list->m_Leaves);
        allocator.Deallocate(list);
    }

    BlendTreeScratch* CreateBlendTreeScratch(uint32_t capacity, memory::Allocator& allocator)
    {
        BlendTreeScratch* scratch = NewZeroed<BlendTreeScratch>(allocator, 1);
        if (scratch == nullptr)
            return nullptr;
        scratch->m_NodeWeights = NewZeroed<float>(allocator, capacity);
        scratch->m_ChildWeights = NewZeroed<float>(allocator, capacity);
        scratch->m_NeighborIndices = NewZeroed<int32_t>(allocator, capacity);
        scratch->m_WorkPoints = NewZeroed<Vector2f>(allocator, capacity);
        if (capacity != 0 && (scratch->m_NodeWeights == nullptr || scratch->m_ChildWeights == nullptr ||
                              scratch->m_NeighborIndices == nullptr || scratch->m_WorkPoints == nullptr))
        {
            // The header was zeroed, so arrays that could not be allocated are null here and the
            // normal destroy path frees just the ones that exist.
            DestroyBlendTreeScratch(scratch, allocator);
            return nullptr;
        }
        scratch->m_Capacity = capacity;
        return scratch;
    }

    void DestroyBlendTreeScratch(BlendTreeScratch* scratch, memory::Allocator& allocator)
    {
        if (scratch == nullptr)
            return;
        Release(allocator, scratch->m_NodeWeights);
        Release(allocator, scratch->m_ChildWeights);
        Release(allocator, scratch->m_NeighborIndices);
        Release(allocator, scratch->m_WorkPoints);
        allocator.Deallocate(scratch);
    }

    // [SECTION] Parameters
    bool GetBlendFloatParameter(const BlendTreeInput& input, uint32_t id, float& value)
    {
        const ValueConstant* entry = FindParameter(input, id, kValueTypeFloat);
        // The index is checked against the value set actually passed in, which may hold fewer
        // floats than the constant describes. On failure value is left untouched;
        // ComputeDirectWeights and ResolveStateBlendSettings rely on that to keep their defaults.
        if (entry == nullptr || entry->m_Index >= input.m_Values->m_FloatCount)
            return false;
        value = input.m_Values->m_FloatValues[entry->m_Index];
        return true;
    }

    bool GetBlendBoolParameter(const BlendTreeInput& input, uint32_t id, bool& value)
    {
        const ValueConstant* entry = FindParameter(input, id, kValueTypeBool);
        if (entry == nullptr || entry->m_Index >= input.m_Values->m_BoolCount)
            return false;
        value = input.m_Values->m_BoolValues[entry->m_Index] != 0;
        return true;
    }

    // [SECTION] Child weights
    void ComputeBlend1dWeights(const Blend1dDataConstant& data, uint32_t count, float x, float* weights)
    {
        if (count == 0)
            return;
        const float* t = data.m_ChildThresholdArray.Get();
        // The thresholds must be in ascending order. After the clamp, an x beyond either end gives
        // that end child the full weight. A NaN x becomes t[0], because fmaxf returns its other
        // argument.
        x = fminf(fmaxf(x, t[0]), t[count - 1]);
        for (uint32_t i = 0; i < count; ++i)
        {
            float b;
            if (x >= t[i])
            {
                if (i == count - 1)
                {
                    weights[i] = 1.0f;
                    continue;
                }
                // x lies beyond the next threshold, so the span containing it does not touch this
                // child.
                if (x > t[i + 1])
                {
                    weights[i] = 0.0f;
                    continue;
                }
                b = t[i + 1];
            }
            else
            {
                if (i == 0)
                {
                    weights[i] = 1.0f;
                    continue;
                }
                if (x < t[i - 1])
                {
                    weights[i] = 0.0f;
                    continue;
                }
                b = t[i - 1];
            }
            // b is the threshold on the other side of x, where this child's weight reaches 0. With
            // thresholds 0, 1, 3 and x = 1.5, child 1 has b = 3 and gets (1.5 - 3) / (1 - 3) =
            // 0.75, child 2 has b = 1 and gets 0.5 / 2 = 0.25, and child 0 gets 0. The equality
            // test prevents a division by zero.
            weights[i] = t[i] == b ? 1.0f : (x - b) / (t[i] - b);
        }
    }

    void ComputeSimpleDirectional2dWeights(const Blend2dDataConstant& data, uint32_t count, Vector2f p, float* weights)
    {
        // Weights are cleared first because the paths below write just the children they choose,
        // and the early return for two centres must leave zeros.
        Fill(weights, count, 0.0f);
        if (count == 0)
            return;
        if (count == 1)
        {
            weights[0] = 1.0f;
            return;
        }
        const Vector2f* c = data.m_ChildPositionArray.Get();
        // A zero p has no direction to search by: the first centre child takes everything, or all
        // children share evenly when there is none.
        if (IsZero(p))
        {
            for (uint32_t i = 0; i < count; ++i)
            {
                if (IsZero(c[i]))
                {
                    weights[i] = 1.0f;
                    return;
                }
            }
            Fill(weights, count, 1.0f / (float)count);
            return;
        }

        int32_t centre = -1;
        int32_t a = -1;
        int32_t b = -1;
        float bestA = kNoDirection;
        float bestB = kNoDirection;
        for (uint32_t i = 0; i < count; ++i)
        {
            if (IsZero(c[i]))
            {
                if (centre != -1)
                    return;  // two centres: no weights
                centre = (int32_t)i;
                continue;
            }
            // Only the child direction is normalised. The length of p scales each dot product
            // alike, so the comparison still finds the child nearest in angle.
            const Vector2f u = c[i] / Length(c[i]);
            const float dot = Dot(u, p);
            // Splits the children by side: a becomes the nearest one with p counter-clockwise of
            // it, b the nearest on the other side or collinear with p. Either stays -1 when its
            // side is empty.
            if (Cross(u, p) > 0.0f)
            {
                if (dot > bestA)
                {
                    bestA = dot;
                    a = (int32_t)i;
                }
            }
            else if (dot > bestB)
            {
                bestB = dot;
                b = (int32_t)i;
            }
        }

        float h = 1.0f;
        const float det = a != -1 && b != -1 ? Cross(c[a], c[b]) : 0.0f;
        if (det != 0.0f)  // opposite children leave p to the centre
        {
            // Cramer's rule for p = wa × c[a] + wb × c[b]. With c[a] = (1, 0), c[b] = (0, 1) and p
            // = (0.5, 0.25), det is 1, wa 0.5, wb 0.25, and h keeps the remaining 0.25.
            float wa = (c[b].y * p.x - c[b].x * p.y) / det;
            float wb = (c[a].x * p.y - c[a].y * p.x) / det;
            h = 1.0f - wa - wb;
            // p lies beyond the line through the two children, so their weights are scaled back to
            // a sum of 1: wa = wb = 1 becomes 0.5 each. The sum is above 1 here, so the division
            // is defined.
            if (h < 0.0f)
            {
                h = 0.0f;
                const float sum = wa + wb;
                wa /= sum;
                wb /= sum;
            }
            else if (h > 1.0f)
            {
                // The two weights sum to less than 0, which happens when p is not inside the angle
                // between the children. They are dropped and the whole weight goes to the rest.
                h = 1.0f;
                wa = wb = 0.0f;
            }
            weights[a] = wa;
            weights[b] = wb;
        }
        if (centre != -1)
            weights[centre] = h;
        else
        {
            // Added rather than assigned, so a and b keep their solved shares. In the example
            // above with just those two children, the remaining 0.25 gives 0.625 and 0.375.
            for (uint32_t i = 0; i < count; ++i)
                weights[i] += h / (float)count;
        }
    }

    void ComputeFreeformDirectional2dWeights(const Blend2dDataConstant& data, uint32_t count, Vector2f p, float* weights,
                                             Vector2f* workPoints)
    {
        const FreeformArrays arrays(data);
        const Vector2f* c = arrays.positions;
        const float* magnitudes = data.m_ChildMagnitudeArray.Get();
        const float length = Length(p);
        for (uint32_t i = 0; i < count; ++i)
        {
            // An angle of 0 stands for no direction, either because p or because the child sits at
            // the origin. This also avoids dividing by a zero length.
            float angle = 0.0f;
            if (!IsZero(p) && !IsZero(c[i]))
            {
                // Rounding can push the quotient slightly past ±1, where acosf returns NaN, hence
                // the clamp.
                const float cosine = fminf(fmaxf(Dot(c[i], p) / (Length(c[i]) * length), -1.0f), 1.0f);
                angle = acosf(cosine);
                if (Cross(c[i], p) < 0.0f)
                    angle = -angle;
            }
            // Holds the signed angle from the child to p and the difference of their magnitudes.
            // This loop must finish before the next one, which also reads the entries of
            // neighbours.
            workPoints[i] = Vector2f(angle, length - magnitudes[i]);
        }
        for (uint32_t i = 0; i < count; ++i)
        {
            // The starting weight falls linearly with the angle: 1 in the child's own direction,
            // 0.5 at a right angle, 0 in the opposite direction.
            float weight = 1.0f - fabsf(workPoints[i].x) / kPi;
            const MotionNeighborList& list = arrays.neighbours[i];
            for (uint32_t n = 0; n < list.m_Count; ++n)
            {
                const uint32_t j = list.m_NeighborArray[n];
                const uint32_t k = i + j * count;
                float vx = arrays.pairs[k].x;
                const float vy = arrays.pairs[k].y;
                float a = workPoints[i].x;
                // A child at the origin has no angle of its own, so the stored pair angle is
                // replaced. If i is the centre, its own angle is 0 and the angle term vanishes
                // from the numerator; if j is the centre, p's angle from i is used on both sides.
                // With p at the origin, a takes the pair's angle instead.
                if (IsZero(c[i]))
                    vx = workPoints[j].x;
                else if (IsZero(c[j]))
                    vx = a;
                else if (vx == 0.0f || IsZero(p))
                    a = vx;
                const float denominator = vy * vy + vx * vx;
                if (denominator == 0.0f)
                    continue;  // no direction between the two
                // Projects p onto the step from child i to neighbour j: 1 when p is at i, falling
                // to 0 as it reaches j. With vy = 0, vx = 2 and a = 0.5 the influence is 1 - 1 / 4
                // = 0.75. The inverse factor scales the magnitude difference before it is compared
                // with vy.
                const float influence = 1.0f - (vy * workPoints[i].y * arrays.inverse[k] + vx * a) / denominator;
                if (influence <= 0.0f)
                {
                    weight = 0.0f;
                    // The weight is the minimum over the neighbours, so nothing later in the list
                    // could raise it again.
                    break;
                }
                weight = fminf(weight, influence);
            }
            weights[i] = weight;
        }
        // Normalize leaves the zeros in place when no child has weight, and the even split then
        // keeps the node's full weight flowing to its children.
        if (!Normalize(weights, count) && count != 0)
            Fill(weights, count, 1.0f / (float)count);
    }

    void ComputeFreeformCartesian2dWeights(const Blend2dDataConstant& data, uint32_t count, Vector2f p, float* weights,
                                           Vector2f* workPoints)
    {
        const FreeformArrays arrays(data);
        for (uint32_t i = 0; i < count; ++i)
            workPoints[i] = p - arrays.positions[i];
        for (uint32_t i = 0; i < count; ++i)
        {
            float weight = 1.0f;
            const MotionNeighborList& list = arrays.neighbours[i];
            for (uint32_t n = 0; n < list.m_Count; ++n)
            {
                const uint32_t j = list.m_NeighborArray[n];
                if (j == i)
                    continue;
                // Row j, column i: the pair vector is taken from child i towards neighbour j.
                // Swapping the two would select the entry of the opposite pair.
                const uint32_t k = j * count + i;
                // Only the part of p - ci along the pair vector counts. With a pair vector of (2,
                // 0), an inverse of 0.25 and an offset of (0.5, 3), the influence is 1 - 1 × 0.25
                // = 0.75, whatever the y offset.
                const float influence = 1.0f - Dot(workPoints[i], arrays.pairs[k]) * arrays.inverse[k];
                if (influence < 0.0f)
                {
                    weight = 0.0f;
                    break;
                }
                weight = fminf(weight, influence);
            }
            weights[i] = weight;
        }
        Normalize(weights, count);
    }

    void ComputeDirectWeights(const BlendDirectDataConstant& data, uint32_t count, const BlendTreeInput& input, float* weights)
    {
        const uint32_t* ids = data.m_ChildBlendEventIDArray.Get();
        float total = 0.0f;
        for (uint32_t j = 0; j < count; ++j)
        {
            // Stays 0 for a child without a parameter and for one whose parameter is not found, so
            // a missing parameter silences that child and not the whole node.
            float value = 0.0f;
            if (ids[j] != kNoBlendEvent)
                GetBlendFloatParameter(input, ids[j], value);
            weights[j] = fmaxf(value, 0.0f);
            total += value;
        }
        // Totals up to 1 are kept, so small parameters fade the whole node instead of being scaled
        // up. Values of 1.5 and 0.5 in a normalising node become 0.75 and 0.25; without the flag
        // they stay as they are.
        if (total > 1.0f && data.m_NormalizedBlendValues)
        {
            for (uint32_t j = 0; j < count; ++j)
                weights[j] /= total;
        }
    }

    // [SECTION] Trees
    void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeLeafList& leaves,
                           BlendTreeScratch& scratch, const ClipSetBindings* clips)
    {
        // Clears the clip in each record, so the first one not written below ends the list. When
        // all records are filled there is no end mark, and a reader must also stop at m_Capacity.
        for (uint32_t i = 0; i < leaves.m_Capacity; ++i)
            leaves.m_Leaves[i].m_ClipID = -1;
        leaves.m_AverageDuration = 0.0f;
        // Node weights live in the scratch, so nodes past its capacity are not visited.
        const uint32_t nodes = tree.m_NodeCount <= scratch.m_Capacity ? tree.m_NodeCount : scratch.m_Capacity;
        Fill(scratch.m_NodeWeights, nodes, 0.0f);
        if (nodes != 0)
            scratch.m_NodeWeights[0] = 1.0f;

        float weightSum = 0.0f;
        float duration = 0.0f;
        uint32_t leafIndex = 0;
        uint32_t leafCount = 0;
        for (uint32_t i = 0; i < nodes; ++i)
        {
            const BlendTreeNodeConstant& node = *tree.m_NodeArray[i];
            // Final by now because parents come first in the array; a child stored before its
            // parent would be read while still 0.
            const float w = scratch.m_NodeWeights[i];
            if (node.m_ClipID != kNoBlendClip)
            {
                // Records are packed while leafIndex counts all leaves. With leaf weights 0, 0.4
                // and 0.6, two records are written and they carry leaf indices 1 and 2.
                if (w > 0.0f && leafCount < leaves.m_Capacity)
                {
                    BlendTreeLeaf& leaf = leaves.m_Leaves[leafCount++];
                    leaf.m_Weight = w;
                    leaf.m_ClipID = (int32_t)node.m_ClipID;
                    leaf.m_TimeScale = node.m_Duration != 0.0f ? 1.0f / node.m_Duration : 1.0f;
                    leaf.m_Mirror = node.m_Mirror;
                    leaf.m_CycleOffset = node.m_CycleOffset;
                    leaf.m_LeafIndex = (int32_t)leafIndex;
                    // A clip of length 2 with m_Duration 0.5 and weight 0.4 adds 0.4, and its time
                    // scale is 2. The absolute value keeps a negative m_Duration from shortening
                    // the average, while the time scale above keeps the sign.
                    duration += fabsf(ClipLength(clips, node.m_ClipID) * node.m_Duration) * w;
                    weightSum += w;
                }
                ++leafIndex;
                continue;
            }
            if (node.m_ChildCount == 0)
                continue;
            // The capacity test must come first: ComputeChildWeights writes one entry per child
            // into the scratch without checking its size.
            const bool weighted = node.m_ChildCount <= scratch.m_Capacity && ComputeChildWeights(node, input, scratch);
            for (uint32_t j = 0; j < node.m_ChildCount; ++j)
            {
                const uint32_t child = node.m_ChildIndices[j];
                // Multiplying by the parent's weight makes node weights fractions of the whole
                // tree: a child with 0.5 under a node of weight 0.4 gets 0.2. The products are
                // stored before another node overwrites m_ChildWeights.
                if (child < nodes)
                    scratch.m_NodeWeights[child] = weighted ? scratch.m_ChildWeights[j] * w : 0.0f;
            }
        }
        // With no weighted leaf a duration of 1 replaces 0, so the average stays usable as a
        // divisor. With a single leaf of length 2 at weight 0.5, the sum 1 is divided by 0.5 and
        // gives 2 again.
        if (weightSum == 0.0f)
            duration = 1.0f;
        else if (weightSum < 1.0f)
            duration /= weightSum;
        leaves.m_AverageDuration = duration;
    }

    StateBlendSettings ResolveStateBlendSettings(const StateConstant& state, const BlendTreeInput& input)
    {
        StateBlendSettings settings;
        settings.m_Mirror = state.m_Mirror;
        // An ID of 0 means that no parameter drives the setting. When the ID is set but the
        // parameter is not found, the state's own value stays, since the getter does not write on
        // failure.
        if (state.m_MirrorParamID != 0)
            GetBlendBoolParameter(input, state.m_MirrorParamID, settings.m_Mirror);
        float offset = state.m_CycleOffset;
        if (state.m_CycleOffsetParamID != 0)
            GetBlendFloatParameter(input, state.m_CycleOffsetParamID, offset);
        // A NaN parameter comes out as 0, because fmaxf returns its other argument.
        settings.m_CycleOffset = fminf(fmaxf(offset, 0.0f), 1.0f);
        settings.m_MirrorHalf = settings.m_Mirror ? 0.5f : 0.0f;
        return settings;
    }

    LeafPlayback GetLeafPlayback(const StateConstant& state, const StateBlendSettings& settings, const BlendTreeLeaf& leaf)
    {
        LeafPlayback playback;
        playback.m_Speed = state.m_Speed * leaf.m_TimeScale;
        // Two mirrors cancel out, so a mirrored leaf in a mirrored state plays unmirrored. It
        // still gets the half cycle below, because that depends on the state alone.
        playback.m_Mirror = settings.m_Mirror != leaf.m_Mirror;
        // The sum is not wrapped here and can pass 1: a mirrored state with offset 0.75 and a leaf
        // offset of 0.5 gives 1.75.
        playback.m_CycleOffset = settings.m_MirrorHalf + settings.m_CycleOffset + leaf.m_CycleOffset;
        return playback;
    }
}
