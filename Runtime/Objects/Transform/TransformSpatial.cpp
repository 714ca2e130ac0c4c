// Transform reads and writes in local and world space. World values are computed by
// walking parent slots; a node's world matrix and position are then remembered in the
// hierarchy's world cache until the next change of the hierarchy (TransformWorldCache.h).
#include <math.h>
#include <stddef.h>

#include <atomic>

#include "Runtime/Objects/Transform/TempMemoryHolder.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/Transform/TransformChangeDispatch.h"
#include "Runtime/Objects/Transform/TransformMath.h"
#include "Runtime/Objects/Transform/TransformWorldCache.h"

using namespace TransformMath;

// [SECTION] Euler orders
namespace
{
    // One row per Euler order, holding axis indices (0 is x, 1 is y, 2 is z) in the order in which
    // SetLocalEulerAngles applies them.
    int s_EulerAxes[6][3];
    bool s_EulerAxesFilled = false;
}

void TransformMath::InitializeEulerOrderTables()
{
    // Row 2, {1, 2, 0}, means y is applied first, then z, then x.
    static const int kOrders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};
    for (int order = 0; order < 6; ++order)
        for (int axis = 0; axis < 3; ++axis)
            s_EulerAxes[order][axis] = kOrders[order][axis];
    s_EulerAxesFilled = true;
}

// The table is filled on first use, so callers need not run InitializeEulerOrderTables beforehand.
const int* TransformMath::GetEulerAxisOrder(int order)
{
    if (!s_EulerAxesFilled)
        InitializeEulerOrderTables();
    // The unsigned cast folds both range checks into one: order -1 becomes a huge value, fails the
    // test and gets row 0, as does order 6.
    return s_EulerAxes[(unsigned)order < 6u ? order : 0];
}

// [SECTION] Walks
namespace
{
    // The slots from the root down to slot (inclusive).
    class RootDownChain
    {
    public:
        // Parent links lead only upward, so the chain is walked twice: once to count the levels
        // and once to write the slots from the back. With slot 5 under 2 under root 0, the count
        // is 3 and the result is {0, 2, 5}. World-to-local conversions need this order, because
        // the outermost level has to be undone first.
        RootDownChain(const TransformHierarchy& hierarchy, int32_t slot) : m_Count(CountLevels(hierarchy, slot)), m_Slots(m_Count)
        {
            // Starting at m_Count and decrementing before each write puts slot itself at the last
            // index and the root at index 0.
            int i = m_Count;
            for (int32_t s = slot; s != -1; s = hierarchy.parentIndices[s])
                m_Slots[--i] = s;
        }
        int Count() const { return m_Count; }
        int32_t operator[](int i) { return m_Slots[i]; }

    private:
        // Counts slot itself, so a root gives 1. It is static because it runs in the initializer
        // list, before the object is complete.
        static int CountLevels(const TransformHierarchy& hierarchy, int32_t slot)
        {
            int count = 0;
            for (int32_t s = slot; s != -1; s = hierarchy.parentIndices[s])
                ++count;
            return count;
        }
        // Must stay declared before m_Slots: members are initialized in declaration order, and
        // m_Slots is sized from this count.
        int m_Count;
        TempMemoryHolder<int32_t, 64> m_Slots;
    };

    // p through the levels above slot (slot itself excluded).
    // Slot 0 is the root: a root's walk reads nothing beyond its own entry.
    int32_t ParentOf(const TransformHierarchy& hierarchy, int32_t slot)
    {
        return slot == 0 ? -1 : hierarchy.parentIndices[slot];
    }

    // The point must already be in the space of slot's parent. Levels are applied from the nearest
    // parent up to the root, and a root's point comes back unchanged.
    Vector3f ApplyAncestors(const TransformHierarchy& hierarchy, int32_t slot, Vector3f point)
    {
        int32_t a = ParentOf(hierarchy, slot);
        if (a == -1)
            return point;
        const TransformTRS* entries = hierarchy.LocalTransforms();
        __m128 p = LoadVector3(point);
        for (; a != -1; a = hierarchy.parentIndices[a])
        {
            const TransformTRS& e = entries[a];
            p = ApplyLevel(e.t, e.q, e.s, p);
        }
        return StoreVector3(p);
    }

    // A node's stored position is already expressed in its parent's space, so its own rotation and
    // scale play no part in where it ends up.
    Vector3f CalculatePosition(const TransformHierarchy& hierarchy, int32_t slot)
    {
        return ApplyAncestors(hierarchy, slot, hierarchy.LocalTransforms()[slot].t);
    }

    // Composes rotations from the node upward, parent on the left. Before each step the sign of
    // the parent's scale is worked into the accumulated rotation, because a mirroring parent
    // changes the sense of the rotations below it. WorldToLocalRotation undoes exactly these
    // steps, so the two must change together.
    Quaternionf CalculateRotation(const TransformHierarchy& hierarchy, int32_t slot)
    {
        Quaternionf q = hierarchy.LocalTransforms()[slot].q;
        for (int32_t a = ParentOf(hierarchy, slot); a != -1; a = hierarchy.parentIndices[a])
        {
            const TransformTRS& e = hierarchy.LocalTransforms()[a];
            q = e.q * FlipBySign(q, e.s);
        }
        return q;
    }

    // Does the steps of CalculatePosition and CalculateRotation in a single walk, which saves a
    // second trip up the parents when both values are wanted. It neither reads nor fills the world
    // cache.
    void CalculatePositionAndRotation(const TransformHierarchy& hierarchy, int32_t slot, Vector3f& position, Quaternionf& q)
    {
        const TransformTRS* entries = hierarchy.LocalTransforms();
        __m128 p = LoadVector3(entries[slot].t);
        q = entries[slot].q;
        for (int32_t a = ParentOf(hierarchy, slot); a != -1; a = hierarchy.parentIndices[a])
        {
            const TransformTRS& e = entries[a];
            p = ApplyLevel(e.t, e.q, e.s, p);
            q = e.q * FlipBySign(q, e.s);
        }
        position = StoreVector3(p);
    }

    // The running product stays in registers: M = TRS(A)·M level by level.
    void CalculateLocalToWorld(const TransformHierarchy& hierarchy, int32_t slot, Matrix4x4f& out)
    {
        const TransformTRS* entries = hierarchy.LocalTransforms();
        const TransformTRS& node = entries[slot];
        // The product starts with the node's own level, and each ancestor is then multiplied on
        // the left, so a point meets the node's transform first and the root's last.
        Affine m = LevelAffine(node.t, node.q, node.s);
        for (int32_t a = ParentOf(hierarchy, slot); a != -1; a = hierarchy.parentIndices[a])
        {
            const TransformTRS& e = entries[a];
            m = MultiplyAffine(LevelAffine(e.t, e.q, e.s), m);
        }
        StoreAffine(m, out);
    }

    // Inverting a product reverses its order: (P·N)^-1 is N^-1·P^-1. The walk therefore starts
    // with the node's inverse and multiplies each ancestor's inverse on the right, the opposite
    // side from CalculateLocalToWorld. The result is not remembered, so each call walks again.
    Matrix4x4f CalculateWorldToLocal(const TransformHierarchy& hierarchy, int32_t slot)
    {
        Matrix4x4f m;
        const TransformTRS& node = hierarchy.LocalTransforms()[slot];
        SetInverseTRS(node.t, node.q, node.s, m);
        Matrix4x4f level;
        for (int32_t a = hierarchy.parentIndices[slot]; a != -1; a = hierarchy.parentIndices[a])
        {
            const TransformTRS& e = hierarchy.LocalTransforms()[a];
            SetInverseTRS(e.t, e.q, e.s, level);
            // m is both an input and the output here, so AffineMultiply has to tolerate that
            // overlap. The same goes for the Multiply3x3 calls in this file that write over an
            // operand.
            AffineMultiply(m, level, m);
        }
        return m;
    }

    // Multiplies the rotation-and-scale parts of all levels and leaves translations out. The
    // result can hold shear, when a rotated node sits below a non-uniformly scaled one, so it
    // cannot in general be split back into one rotation and one scale per axis.
    Matrix3x3f CalculateWorldRotationAndScale(const TransformHierarchy& hierarchy, int32_t slot)
    {
        Matrix3x3f w;
        const TransformTRS& node = hierarchy.LocalTransforms()[slot];
        SetRotationScale3x3(node.q, node.s, w);
        Matrix3x3f level;
        for (int32_t a = hierarchy.parentIndices[slot]; a != -1; a = hierarchy.parentIndices[a])
        {
            const TransformTRS& e = hierarchy.LocalTransforms()[a];
            SetRotationScale3x3(e.q, e.s, level);
            Multiply3x3(level, w, w);
        }
        return w;
    }

    // Merges the type bits of the node and its ancestors. Bits accumulate by OR, except the
    // odd-negative one, which toggles: a mirrored node below a mirrored parent is not mirrored in
    // the world.
    uint32_t CombineTransformTypes(const TransformHierarchy& hierarchy, int32_t slot)
    {
        uint32_t t = hierarchy.transformType[slot];
        for (int32_t a = hierarchy.parentIndices[slot]; a != -1; a = hierarchy.parentIndices[a])
        {
            const uint32_t ta = hierarchy.transformType[a];
            // The left half ORs the bits other than the odd-negative one, and the right half XORs
            // that bit alone. If two levels both carry it, the XOR gives 0, while their
            // non-uniform bit stays set.
            t = ((t | ta) & ~(uint32_t)kOddNegativeScaleTransform) | ((t ^ ta) & kOddNegativeScaleTransform);
        }
        // A uniform level combined with a non-uniform one leaves both bits set after the OR.
        // Non-uniform wins, so the uniform bit is dropped.
        if ((t & kNonUniformScaleTransform) != 0)
            t &= ~(uint32_t)kUniformScaleTransform;
        return t;
    }

    // [SECTION] World cache: a hit answers the walk's own bits (TransformWorldCache.h).
    uint32_t GenerationTag(const TransformHierarchy& hierarchy)
    {
        // The generation sits above the flag bits of a record's state, so one comparison checks
        // generation and readiness together. Raising the generation thereby makes the older
        // records miss without touching them.
        return hierarchy.worldGeneration << TransformWorldCache::kGenerationShift;
    }

    bool IsReady(uint32_t state, uint32_t tag, uint32_t readyBit)
    {
        // The bits masked out are the other value's ready bit and the fill bit. A matrix read thus
        // still hits while another thread fills the position of the same record, because that fill
        // does not touch the matrix floats.
        const uint32_t others = (TransformWorldCache::kMatrixReady | TransformWorldCache::kPositionReady |
                                 TransformWorldCache::kFilling) & ~readyBit;
        return (state & ~others) == (tag | readyBit);
    }

    // Takes the record's fill bit unless the value is there or being filled for this
    // generation; published answers the state to release with (the other value of the same
    // generation kept).
    bool BeginFill(TransformWorldCache& record, uint32_t tag, uint32_t readyBit, uint32_t& published)
    {
        // A relaxed load is enough here: the value is a first guess, and the compare-exchange
        // below fails if the state has changed since.
        uint32_t state = record.state.load(std::memory_order_relaxed);
        const bool current = (state >> TransformWorldCache::kGenerationShift) == (tag >> TransformWorldCache::kGenerationShift);
        if (current && (state & (readyBit | TransformWorldCache::kFilling)) != 0)
            return false;
        // Within the same generation the other value's ready bit is kept. From an older generation
        // nothing is kept, as both stored values are stale.
        const uint32_t kept = current ? state : tag;
        // Of several threads that reach this point with the same state, one wins the fill bit and
        // may write the record. The losers simply do not cache, which costs them nothing else,
        // since they have already computed their answer.
        if (!record.state.compare_exchange_strong(state, kept | TransformWorldCache::kFilling, std::memory_order_acquire,
                                                  std::memory_order_relaxed))
            return false;
        // This state lacks the fill bit, so storing it both publishes the value and gives the
        // record free. For a record holding a current position, a matrix fill moves the state from
        // tag|kPositionReady to that plus kFilling, and then to tag|kPositionReady|kMatrixReady.
        published = kept | readyBit;
        return true;
    }

    // Packs the four columns into twelve floats, without their fourth components. LoadCachedMatrix
    // reads the same layout back.
    void StoreCachedMatrix(TransformWorldCache& record, const Affine& m)
    {
        // Overlapping stores, each within the twelve floats; the last three by floats.
        _mm_storeu_ps(record.matrix + 0, m.c0);
        // The stores must run in ascending order. The one for c0 spills its fourth lane into
        // matrix[3], and this one overwrites that with c1.x; likewise c2 repairs matrix[6], and
        // t.x repairs matrix[9].
        _mm_storeu_ps(record.matrix + 3, m.c1);
        _mm_storeu_ps(record.matrix + 6, m.c2);
        const Vector3f t = StoreVector3(m.c3);
        record.matrix[9] = t.x;
        record.matrix[10] = t.y;
        record.matrix[11] = t.z;
    }

    Affine LoadCachedMatrix(const TransformWorldCache& record)
    {
        Affine m;
        // Each four-float load also picks up the first float of the next column, which ClearW
        // removes.
        m.c0 = ClearW(_mm_loadu_ps(record.matrix + 0));
        m.c1 = ClearW(_mm_loadu_ps(record.matrix + 3));
        m.c2 = ClearW(_mm_loadu_ps(record.matrix + 6));
        // Loading from index 8 covers floats 8 to 11 and stays inside the array, whereas a
        // four-float load from index 9 would read one past its end.
        const __m128 tail = _mm_loadu_ps(record.matrix + 8);  // c2.z, then the translation
        // The shuffle turns {c2.z, tx, ty, tz} into {tx, ty, tz, c2.z}. ClearW then zeroes the
        // last lane, so OR-ing in 1.0 yields the w of a translation column.
        m.c3 = _mm_or_ps(ClearW(_mm_shuffle_ps(tail, tail, _MM_SHUFFLE(0, 3, 2, 1))), _mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f));
        return m;
    }

    // Below the root: the record, else the walk. Out of line, so that a root's read (inline
    // in the callers) needs no stack frame and no call.
    __attribute__((noinline)) void CachedLocalToWorldBelowRoot(const TransformHierarchy& hierarchy, int32_t slot,
                                                               Matrix4x4f& out)
    {
        // The root has no record, so slot 1 uses record 0. This function must therefore not be
        // called with slot 0.
        TransformWorldCache& record = hierarchy.worldCache[slot - 1];
        const uint32_t tag = GenerationTag(hierarchy);
        // The acquire load pairs with the release store below: a thread that sees the ready bit
        // also sees the floats written before it.
        if (IsReady(record.state.load(std::memory_order_acquire), tag, TransformWorldCache::kMatrixReady))
            return StoreAffine(LoadCachedMatrix(record), out);
        // The answer goes to the caller's matrix before the record is tried, so the result does
        // not depend on winning the fill.
        CalculateLocalToWorld(hierarchy, slot, out);
        uint32_t published;
        if (BeginFill(record, tag, TransformWorldCache::kMatrixReady, published))
        {
            StoreCachedMatrix(record, LoadAffine(out));
            record.state.store(published, std::memory_order_release);
        }
    }

    // Follows the same protocol as the matrix read, on the same record. The two values have
    // separate ready bits but share one fill bit, so if another thread is filling the matrix, this
    // position is returned without being remembered.
    __attribute__((noinline)) Vector3f CachedPositionBelowRoot(const TransformHierarchy& hierarchy, int32_t slot)
    {
        TransformWorldCache& record = hierarchy.worldCache[slot - 1];
        const uint32_t tag = GenerationTag(hierarchy);
        if (IsReady(record.state.load(std::memory_order_acquire), tag, TransformWorldCache::kPositionReady))
            return Vector3f(record.position[0], record.position[1], record.position[2]);
        const Vector3f p = CalculatePosition(hierarchy, slot);
        uint32_t published;
        if (BeginFill(record, tag, TransformWorldCache::kPositionReady, published))
        {
            // These plain writes are allowed only between a successful BeginFill and the release
            // store, while this thread holds the fill bit.
            record.position[0] = p.x;
            record.position[1] = p.y;
            record.position[2] = p.z;
            record.state.store(published, std::memory_order_release);
        }
        return p;
    }

    // A root's values are its own entry: it keeps no record, and its matrix is the level's
    // own (the walk's first step, with nothing above).
    __attribute__((always_inline)) inline void CachedLocalToWorld(const TransformHierarchy& hierarchy, int32_t slot,
                                                                  Matrix4x4f& out)
    {
        // Slot 0 must be caught before the record lookup, which would index at -1.
        if (slot != 0)
            return CachedLocalToWorldBelowRoot(hierarchy, slot, out);
        const TransformTRS& root = hierarchy.LocalTransforms()[0];
        StoreAffine(LevelAffine(root.t, root.q, root.s), out);
    }

    __attribute__((always_inline)) inline Vector3f CachedPosition(const TransformHierarchy& hierarchy, int32_t slot)
    {
        if (slot != 0)
            return CachedPositionBelowRoot(hierarchy, slot);
        return hierarchy.LocalTransforms()[0].t;
    }

    // [SECTION] Stores: exact float comparison of the prepared value; equal values are
    // left as they are.
    // A new value is read one float at a time: however the caller stored it, each load
    // then takes its bytes from a single store instead of waiting for the stores to reach
    // the cache.
    // stored is an entry's position or scale, the first three floats of an aligned
    // four-float lane whose fourth is unused: one compare of the three lanes (the answers of
    // three float compares: -0 equals +0, NaN equals nothing) and one store of the lane,
    // its fourth float 0, leave a write one branch.
    static_assert(offsetof(TransformTRS, t) % 16 == 0 && offsetof(TransformTRS, s) % 16 == 0,
                  "position and scale start four-float lanes");
    // Returns whether anything was written, and callers invalidate and notify on that answer. A
    // NaN component counts as a change on each write, even when the same NaN is written again.
    __attribute__((always_inline)) inline bool StoreVector(Vector3f& stored, const Vector3f& value)
    {
        // Gathers {x, y, z, 0}: the unpack gives {x, y, 0, 0}, and the move places z in the third
        // lane.
        const __m128 v =
            _mm_movelh_ps(_mm_unpacklo_ps(_mm_load_ss(&value.x), _mm_load_ss(&value.y)), _mm_load_ss(&value.z));
        float* lane = &stored.x;
        // The mask with 7 ignores the unused fourth lane. Writing (1, 2, 4) over (1, 2, 3) gives
        // equal bits 011, which is 3 and not 7, so the lane is stored.
        if ((_mm_movemask_ps(_mm_cmpeq_ps(_mm_load_ps(lane), v)) & 7) == 7)
            return false;
        _mm_store_ps(lane, v);
        return true;
    }
    // A changed value makes the hierarchy's remembered world values stale.
    __attribute__((always_inline)) inline bool StorePosition(TransformHierarchy& hierarchy, int32_t slot, const Vector3f& p)
    {
        if (!StoreVector(hierarchy.LocalTransforms()[slot].t, p))
            return false;
        // Needed after each real change: without a new generation, the cached matrices and
        // positions of this node and its descendants would still count as current.
        hierarchy.InvalidateWorldCache();
        return true;
    }
    // Compares components, not orientations: q and -q describe the same rotation, yet replacing
    // one by the other counts as a change. Callers pass a normalized quaternion, since the value
    // is stored as given and Conjugate is later used as its inverse.
    __attribute__((always_inline)) inline bool StoreRotation(TransformHierarchy& hierarchy, int32_t slot, const Quaternionf& q)
    {
        TransformTRS& entry = hierarchy.LocalTransforms()[slot];
        if (entry.q.x == q.x && entry.q.y == q.y && entry.q.z == q.z && entry.q.w == q.w)
            return false;
        entry.q = q;
        hierarchy.InvalidateWorldCache();
        return true;
    }
    __attribute__((always_inline)) inline bool StoreScale(TransformHierarchy& hierarchy, int32_t slot, const Vector3f& s)
    {
        TransformTRS& entry = hierarchy.LocalTransforms()[slot];
        if (!StoreVector(entry.s, s))
            return false;
        // The type is derived from the scale and must be refreshed with it, because
        // CombineTransformTypes reads the stored type and does not look at the scale again.
        hierarchy.transformType[slot] = Transform::ComputeTransformType(entry.s);
        hierarchy.InvalidateWorldCache();
        return true;
    }

    // The three masks are nested. Rotating a node also moves its descendants, so a rotation change
    // includes the position systems, and a scale change includes those of position and rotation.
    uint32_t PositionSystems(const TransformHierarchy& h) { return h.positionSystems; }
    uint32_t RotationSystems(const TransformHierarchy& h) { return h.positionSystems | h.rotationSystems; }
    uint32_t ScaleSystems(const TransformHierarchy& h) { return h.positionSystems | h.rotationSystems | h.scaleSystems; }

    // Notifying: mark, send, queue.
    // The tests in front repeat the callees' own early answers, so that the common write
    // (tree marked already, nobody to tell, queued already or nothing to queue) calls nothing.
    // Every call of the inline part below is a tail call, so that a write keeps no
    // registers across calls and needs no stack frame.
    __attribute__((noinline)) void MarkSendAndQueue(TransformHierarchy& hierarchy, int32_t slot, uint32_t systems, int flags)
    {
        // Marking comes before sending, so the subtree's change marks are already in place when
        // the message goes out.
        TransformHierarchy::MarkSubtreeChanged(hierarchy, slot, systems);
        TransformHierarchy::SendTransformChanged(hierarchy, slot, flags);
        // Without a dispatcher the marks remain and the message has been sent, but nothing is
        // queued.
        if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
            dispatch->QueueHierarchy(hierarchy);
    }
    __attribute__((noinline)) void QueueWithDispatcher(TransformHierarchy& hierarchy)
    {
        if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
            dispatch->QueueHierarchy(hierarchy);
    }
    // QueueHierarchy's test is made first on the hierarchy alone: the only non-queueing
    // system is the reserved one, whose bit is fixed, so a hierarchy queued already or
    // without other changes needs neither the dispatcher nor a call.
    __attribute__((always_inline)) inline void Notify(TransformHierarchy& hierarchy, int32_t slot, uint32_t systems, int flags)
    {
        // Any one of three reasons takes the long path: a system not yet in the marked set,
        // someone to tell, or flags left behind by Defer. With systems 0110 and markedSystems
        // 0010, the remainder 0100 is non-zero, so marking is needed.
        if (__builtin_expect(((systems & ~hierarchy.markedSystems) | hierarchy.changeMessageCount | hierarchy.deferredFlags) != 0, 0))
            return MarkSendAndQueue(hierarchy, slot, systems, flags);
        // A queueIndex of -1 means the hierarchy is not queued. The mask drops the reserved
        // system, whose changes alone do not call for queueing.
        if (__builtin_expect(hierarchy.queueIndex == -1 &&
                                 (hierarchy.combinedSystemChanged & ~TransformChangeDispatch::kReservedSystemBit) != 0,
                             0))
            return QueueWithDispatcher(hierarchy);
    }
    // A notifying write of one value: the stale world values, then Notify. The rare wrap
    // of the generation resets the records out of line, so that the common write keeps
    // nothing across a call.
    __attribute__((noinline, cold)) void ResetWorldCacheAndNotify(TransformHierarchy& hierarchy, int32_t slot,
                                                                  uint32_t systems, int flags)
    {
        // Must come before Notify, so that anything which reads world values during the message
        // finds usable records.
        TransformHierarchy::ResetWorldCache(hierarchy);
        Notify(hierarchy, slot, systems, flags);
    }
    __attribute__((always_inline)) inline void InvalidateAndNotify(TransformHierarchy& hierarchy, int32_t slot,
                                                                   uint32_t systems, int flags)
    {
        // Generations are told apart by tag, so reusing a number could make an old record look
        // current. The records are therefore reset when the counter reaches its limit.
        if (__builtin_expect(++hierarchy.worldGeneration == kWorldGenerationLimit, 0))
            return ResetWorldCacheAndNotify(hierarchy, slot, systems, flags);
        Notify(hierarchy, slot, systems, flags);
    }
    // Deferred: mark and leave the flag in the node's byte.
    void Defer(TransformHierarchy& hierarchy, int32_t slot, uint32_t systems, int flag)
    {
        // Marks the systems but neither sends nor queues.
        TransformHierarchy::MarkSubtreeChanged(hierarchy, slot, systems);
        // Flags are OR-ed in, so a deferred position write followed by a deferred rotation write
        // leaves both in the byte.
        hierarchy.changeFlags[slot] |= (uint8_t)flag;
        // Makes the next Notify on this hierarchy take its long path, even if its systems are
        // marked already and no messages are counted.
        hierarchy.deferredFlags = 1;
    }

    // Takes half the angle, as quaternions do: a 90 degree turn about y is passed as 45 degrees in
    // radians and gives about (0, 0.707, 0, 0.707).
    Quaternionf AxisRotation(int axis, float halfAngle)
    {
        const float s = PolynomialSin(halfAngle);
        const float c = PolynomialCos(halfAngle);
        Quaternionf q(0.0f, 0.0f, 0.0f, c);
        q[axis] = s;
        return q;
    }
}

// [SECTION] Hierarchy-level conversions
Quaternionf TransformHierarchy::WorldToLocalRotation(const TransformHierarchy& hierarchy, int32_t parentSlot,
                                                     Quaternionf rotation)
{
    // Slot -1 stands for no parent, where world and local space are the same.
    if (parentSlot == -1)
        return rotation;
    RootDownChain chain(hierarchy, parentSlot);
    for (int i = 0; i < chain.Count(); ++i)
    {
        const TransformTRS& e = hierarchy.LocalTransforms()[chain[i]];
        // Reverses one step of CalculateRotation: the level's rotation is removed first and the
        // sign flip undone after it. The conjugate equals the inverse only for unit quaternions,
        // which is why the setters normalize.
        rotation = FlipBySign(Conjugate(e.q) * rotation, e.s);
    }
    return rotation;
}

// Expects the slot of the parent, not of the node whose local position is wanted. Below an
// unrotated root at (10, 0, 0) with scale 2, the world point (14, 0, 0) becomes (2, 0, 0).
Vector3f TransformHierarchy::WorldToLocalPoint(const TransformHierarchy& hierarchy, int32_t parentSlot, Vector3f point)
{
    if (parentSlot == -1)
        return point;
    RootDownChain chain(hierarchy, parentSlot);
    for (int i = 0; i < chain.Count(); ++i)
    {
        const TransformTRS& e = hierarchy.LocalTransforms()[chain[i]];
        point = ApplyLevelInverse(e.t, e.q, e.s, point);
    }
    return point;
}

// Converts both values in place over one chain, so the slots are gathered once. With no parent,
// both are left untouched.
void TransformHierarchy::WorldToLocalPositionAndRotation(const TransformHierarchy& hierarchy, int32_t parentSlot,
                                                         Vector3f& position, Quaternionf& rotation)
{
    if (parentSlot == -1)
        return;
    RootDownChain chain(hierarchy, parentSlot);
    for (int i = 0; i < chain.Count(); ++i)
    {
        const TransformTRS& e = hierarchy.LocalTransforms()[chain[i]];
        position = ApplyLevelInverse(e.t, e.q, e.s, position);
        rotation = FlipBySign(Conjugate(e.q) * rotation, e.s);
    }
}

// Sets a node from world values, with the scale given inside a rotation-and-scale matrix. Position
// and rotation are stored first, because the scale is found by removing the parents' part and then
// the new local rotation from that matrix. Changes are marked but not sent or queued; the return
// value tells the caller whether there was one.
bool TransformHierarchy::SetWorldTRS(TransformHierarchy& hierarchy, int32_t slot, const Vector3f& position,
                                     const Quaternionf& rotation, const Matrix3x3f& rotationAndScale)
{
    const int32_t parent = hierarchy.parentIndices[slot];
    Vector3f p = position;
    Quaternionf q = rotation;
    WorldToLocalPositionAndRotation(hierarchy, parent, p, q);
    q = NormalizeSafe(q);
    TransformTRS& entry = hierarchy.LocalTransforms()[slot];
    const bool positionChanged = StorePosition(hierarchy, slot, p);
    const bool rotationChanged = StoreRotation(hierarchy, slot, q);
    if (positionChanged || rotationChanged)
        MarkSubtreeChanged(hierarchy, slot, PositionSystems(hierarchy) | (rotationChanged ? RotationSystems(hierarchy) : 0));

    // (parent's rotation-and-scale)^-1, level by level, scale components below 1e-9 as 1.
    Matrix3x3f parentInverse = Matrix3x3f::identity;
    Matrix3x3f level;
    // Walks from the parent up to the root, multiplying each inverse on the right, which gives the
    // inverse of the root-to-parent product without a slot list.
    for (int32_t a = parent; a != -1; a = hierarchy.parentIndices[a])
    {
        const TransformTRS& e = hierarchy.LocalTransforms()[a];
        SetInverseRotationScale3x3(e.q, e.s, level);
        Multiply3x3(parentInverse, level, parentInverse);
    }
    Matrix3x3f localRotationAndScale;
    Multiply3x3(parentInverse, rotationAndScale, localRotationAndScale);
    Matrix3x3f inverseLocalRotation;
    // Reads the rotation back from the entry, so StoreRotation must already have run. With the old
    // rotation, the matrix below would not reduce to a scale.
    SetRotation3x3(Conjugate(entry.q), inverseLocalRotation);
    Matrix3x3f scaleMatrix;
    Multiply3x3(inverseLocalRotation, localRotationAndScale, scaleMatrix);
    // Only the diagonal is kept, so shear is lost. For a node without a parent whose matrix is
    // R·diag(2, 3, 4), removing R leaves the diagonal, and the scale is (2, 3, 4).
    const Vector3f scale(scaleMatrix.Get(0, 0), scaleMatrix.Get(1, 1), scaleMatrix.Get(2, 2));
    const bool scaleChanged = StoreScale(hierarchy, slot, scale);
    if (scaleChanged)
        MarkSubtreeChanged(hierarchy, slot, ScaleSystems(hierarchy));
    return positionChanged || rotationChanged || scaleChanged;
}

// [SECTION] Transform type
uint32_t Transform::ComputeTransformType(const Vector3f& s)
{
    // The XOR is non-zero for one or three negative components, the cases that mirror. For (-1,
    // -1, 1) the two signs cancel, as that is a half turn and not a mirror.
    const bool oddNegative = (SignBit(s.x) ^ SignBit(s.y) ^ SignBit(s.z)) != 0;
    // A mirrored scale is classed as non-uniform whatever its sizes, so (-1, -1, -1) never reaches
    // the uniform test.
    if (oddNegative)
        return kNonUniformScaleTransform | kOddNegativeScaleTransform;
    const float e = kTransformTypeEpsilon;
    // All three pairs are compared because closeness does not carry over: x and z can each be
    // within e of y and still be up to 2e apart. A NaN fails the comparisons and ends as
    // non-uniform.
    const bool uniform = fabsf(s.x - s.y) <= e && fabsf(s.y - s.z) <= e && fabsf(s.z - s.x) <= e;
    if (!uniform)
        return kNonUniformScaleTransform;
    // Tested after uniformity, so (1, 1, 1) gives no scale and (2, 2, 2) falls through to uniform.
    if (fabsf(s.x - 1.0f) <= e && fabsf(s.y - 1.0f) <= e && fabsf(s.z - 1.0f) <= e)
        return kNoScaleTransform;
    return kUniformScaleTransform;
}

// [SECTION] Reads on handles
Vector3f Transform::GetPosition(const TransformHierarchyHandle& handle)
{
    // The handle versions dereference the hierarchy without a test, so the handle must be bound to
    // one. Unlike the member reads, they do not build it.
    return CachedPosition(*handle.hierarchy, handle.index);
}

Quaternionf Transform::GetRotation(const TransformHierarchyHandle& handle)
{
    return CalculateRotation(*handle.hierarchy, handle.index);
}

void Transform::GetLocalToWorldMatrix(const TransformHierarchyHandle& handle, Matrix4x4f& out)
{
    CachedLocalToWorld(*handle.hierarchy, handle.index, out);
}

Matrix4x4f Transform::GetWorldToLocalMatrix(const TransformHierarchyHandle& handle)
{
    return CalculateWorldToLocal(*handle.hierarchy, handle.index);
}

Matrix3x3f Transform::GetWorldRotationAndScale(const TransformHierarchyHandle& handle)
{
    return CalculateWorldRotationAndScale(*handle.hierarchy, handle.index);
}

uint32_t Transform::GetTransformType(const TransformHierarchyHandle& handle)
{
    return CombineTransformTypes(*handle.hierarchy, handle.index);
}

// [SECTION] Reads
namespace
{
    // A read of a transform without a hierarchy builds it and reads again. Out of line and
    // reached by a tail call, so that a root's read keeps nothing across a call.
    template<class Read>
    __attribute__((noinline, cold)) auto BuildHierarchyThenRead(const Transform& transform, Read read)
    {
        // A const read may build the hierarchy on first use. The read passed in must test for a
        // hierarchy itself, as the build can fail.
        const_cast<Transform&>(transform).BuildHierarchy();
        return read();
    }
}

// Every member read works on the node; a transform without a hierarchy gets one first. The
// allocation failing is the only way to stay without: then the serialized copy answers.
#define MORVA_TRANSFORM_NODE_OR(fallback)                       \
    const TransformHierarchyHandle handle = GetOrBuildHandle(); \
    if (__builtin_expect(handle.hierarchy == nullptr, 0))       \
        return fallback;                                        \
    TransformHierarchy& hierarchy = *handle.hierarchy;          \
    const int32_t slot = handle.index

// The stored local value is returned directly, with no walk and no cache.
Vector3f Transform::GetLocalPosition() const
{
    MORVA_TRANSFORM_NODE_OR(m_LocalPosition);
    return hierarchy.LocalTransforms()[slot].t;
}

Quaternionf Transform::GetLocalRotation() const
{
    MORVA_TRANSFORM_NODE_OR(m_LocalRotation);
    return hierarchy.LocalTransforms()[slot].q;
}

Vector3f Transform::GetLocalScale() const
{
    MORVA_TRANSFORM_NODE_OR(m_LocalScale);
    return hierarchy.LocalTransforms()[slot].s;
}

Vector3f Transform::GetPosition() const
{
    const TransformHierarchy* const hierarchy = m_Hierarchy;
    // The lambda tests m_Hierarchy again before calling GetPosition, so a failed build ends in the
    // serialized position instead of an endless recursion.
    if (__builtin_expect(hierarchy == nullptr, 0))
        return BuildHierarchyThenRead(*this, [this] { return m_Hierarchy != nullptr ? GetPosition() : m_LocalPosition; });
    const int32_t slot = m_HierarchyIndex;
    if (slot != 0)
        return CachedPositionBelowRoot(*hierarchy, slot);
    const Vector3f& t = hierarchy->LocalTransforms()[0].t;
    return Vector3f(t.x, t.y, t.z);
}

// Rotations have no place in the world cache, so the cost of each call grows with the node's
// depth.
Quaternionf Transform::GetRotation() const
{
    MORVA_TRANSFORM_NODE_OR(m_LocalRotation);
    return CalculateRotation(hierarchy, slot);
}

void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    const TransformHierarchyHandle handle = GetOrBuildHandle();
    if (handle.hierarchy == nullptr)
    {
        // Without a hierarchy there are no parents to walk, so the local values stand in for the
        // world values.
        position = m_LocalPosition;
        rotation = m_LocalRotation;
        return;
    }
    CalculatePositionAndRotation(*handle.hierarchy, handle.index, position, rotation);
}

void Transform::GetLocalToWorldMatrix(Matrix4x4f& out) const
{
    const TransformHierarchy* const hierarchy = m_Hierarchy;
    if (__builtin_expect(hierarchy == nullptr, 0))
    {
        return BuildHierarchyThenRead(*this, [this, &out] {
            // With a hierarchy now present, this second call takes the normal path. Otherwise the
            // matrix is built from the serialized local values.
            if (m_Hierarchy != nullptr)
                return GetLocalToWorldMatrix(out);
            SetTRS(m_LocalPosition, m_LocalRotation, m_LocalScale, out);
        });
    }
    CachedLocalToWorld(*hierarchy, m_HierarchyIndex, out);
}

Matrix4x4f Transform::GetLocalToWorldMatrix() const
{
    Matrix4x4f m;
    GetLocalToWorldMatrix(m);
    return m;
}

Matrix4x4f Transform::GetWorldToLocalMatrix() const
{
    const TransformHierarchyHandle handle = GetOrBuildHandle();
    if (handle.hierarchy == nullptr)
    {
        Matrix4x4f m;
        SetInverseTRS(m_LocalPosition, m_LocalRotation, m_LocalScale, m);
        return m;
    }
    return CalculateWorldToLocal(*handle.hierarchy, handle.index);
}

// Leaves scale out of the matrix axes only. The position still comes from the full walk, so the
// ancestors' scales continue to affect where the origin lies.
Matrix4x4f Transform::GetLocalToWorldMatrixNoScale() const
{
    Vector3f p;
    Quaternionf q;
    GetPositionAndRotation(p, q);
    Matrix4x4f m;
    SetTRS(p, q, Vector3f(1.0f, 1.0f, 1.0f), m);
    return m;
}

// Inverts the matrix of GetLocalToWorldMatrixNoScale, from the same position and rotation with
// unit scale.
Matrix4x4f Transform::GetWorldToLocalMatrixNoScale() const
{
    Vector3f p;
    Quaternionf q;
    GetPositionAndRotation(p, q);
    Matrix4x4f m;
    SetInverseTRS(p, q, Vector3f(1.0f, 1.0f, 1.0f), m);
    return m;
}

Matrix3x3f Transform::GetWorldRotationAndScale() const
{
    const TransformHierarchyHandle handle = GetOrBuildHandle();
    if (handle.hierarchy == nullptr)
    {
        Matrix3x3f m;
        SetRotationScale3x3(m_LocalRotation, m_LocalScale, m);
        return m;
    }
    return CalculateWorldRotationAndScale(*handle.hierarchy, handle.index);
}

// Removes the world rotation from the left of the rotation-and-scale product. What remains is
// diagonal if no shear arose, and otherwise has non-zero terms off the diagonal. It costs two
// walks, one for each factor.
Matrix3x3f Transform::GetWorldScaleMatrix() const
{
    const Matrix3x3f w = GetWorldRotationAndScale();
    Matrix3x3f inverseRotation;
    SetRotation3x3(Conjugate(GetRotation()), inverseRotation);
    Matrix3x3f m;
    Multiply3x3(inverseRotation, w, m);
    return m;
}

Vector3f Transform::GetLossyScale() const
{
    const Matrix3x3f m = GetWorldScaleMatrix();
    // Dropping the off-diagonal terms is what makes the result lossy. A node of unit scale turned
    // 45 degrees about z, below an unrotated parent of scale (2, 1, 1), gives (1.5, 1.5, 1), while
    // the shear terms of -0.5 are lost.
    return Vector3f(m.Get(0, 0), m.Get(1, 1), m.Get(2, 2));
}

uint32_t Transform::GetTransformType() const
{
    MORVA_TRANSFORM_NODE_OR(ComputeTransformType(m_LocalScale));
    return CombineTransformTypes(hierarchy, slot);
}

// Applies the node's own level first, which brings the point into the parent's space, as
// ApplyAncestors expects.
Vector3f Transform::TransformPoint(const Vector3f& point) const
{
    MORVA_TRANSFORM_NODE_OR(ApplyLevel(m_LocalPosition, m_LocalRotation, m_LocalScale, point));
    const TransformTRS& e = hierarchy.LocalTransforms()[slot];
    return ApplyAncestors(hierarchy, slot, ApplyLevel(e.t, e.q, e.s, point));
}

Vector3f Transform::InverseTransformPoint(const Vector3f& point) const
{
    MORVA_TRANSFORM_NODE_OR(ApplyLevelInverse(m_LocalPosition, m_LocalRotation, m_LocalScale, point));
    // The chain includes the node itself, so the last step removes its own level too.
    // WorldToLocalPoint stops one level earlier because it is given the parent.
    RootDownChain chain(hierarchy, slot);
    Vector3f p = point;
    for (int i = 0; i < chain.Count(); ++i)
    {
        const TransformTRS& e = hierarchy.LocalTransforms()[chain[i]];
        p = ApplyLevelInverse(e.t, e.q, e.s, p);
    }
    return p;
}

// Rotates without scaling or moving. The sizes of the ancestors' scales are ignored but their
// signs count, and the node's own scale is not used at all. Below an unrotated parent of scale
// (-3, 1, 1), an unrotated node turns (1, 0, 0) into (-1, 0, 0).
Vector3f Transform::TransformDirection(const Vector3f& direction) const
{
    MORVA_TRANSFORM_NODE_OR(RotateVectorByQuat(m_LocalRotation, direction));
    Vector3f d = RotateVectorByQuat(hierarchy.LocalTransforms()[slot].q, direction);
    for (int32_t a = hierarchy.parentIndices[slot]; a != -1; a = hierarchy.parentIndices[a])
    {
        const TransformTRS& e = hierarchy.LocalTransforms()[a];
        d = RotateVectorByQuat(e.q, Vector3f(d.x * SignBelowZero(e.s.x), d.y * SignBelowZero(e.s.y), d.z * SignBelowZero(e.s.z)));
    }
    return d;
}

Vector3f Transform::InverseTransformDirection(const Vector3f& direction) const
{
    MORVA_TRANSFORM_NODE_OR(InverseRotateVectorByQuat(m_LocalRotation, direction));
    RootDownChain chain(hierarchy, slot);
    Vector3f d = direction;
    // Stops before the last entry, the node itself. Its scale signs were not applied by
    // TransformDirection, so they must not be undone here.
    for (int i = 0; i + 1 < chain.Count(); ++i)
    {
        const TransformTRS& e = hierarchy.LocalTransforms()[chain[i]];
        // Rotation is undone before the signs, the reverse of the order in TransformDirection.
        const Vector3f r = InverseRotateVectorByQuat(e.q, d);
        d = Vector3f(r.x * SignBelowZero(e.s.x), r.y * SignBelowZero(e.s.y), r.z * SignBelowZero(e.s.z));
    }
    return InverseRotateVectorByQuat(hierarchy.LocalTransforms()[slot].q, d);
}

// Applies scale and rotation at each level but no translation, so the length may change. With no
// rotations, a node of scale 2 under a parent of scale 3 turns (1, 0, 0) into (6, 0, 0).
Vector3f Transform::TransformVector(const Vector3f& vector) const
{
    MORVA_TRANSFORM_NODE_OR(RotateVectorByQuat(m_LocalRotation, Scale(m_LocalScale, vector)));
    const TransformTRS& node = hierarchy.LocalTransforms()[slot];
    Vector3f v = RotateVectorByQuat(node.q, Scale(node.s, vector));
    for (int32_t a = hierarchy.parentIndices[slot]; a != -1; a = hierarchy.parentIndices[a])
    {
        const TransformTRS& e = hierarchy.LocalTransforms()[a];
        v = RotateVectorByQuat(e.q, Scale(e.s, v));
    }
    return v;
}

// [SECTION] Notifying writes
namespace
{
    // A write to a transform without a hierarchy builds it and writes again. Out of line
    // and reached by a tail call, so that the common write keeps nothing across a call
    // and needs no stack frame.
    template<class Write>
    __attribute__((noinline, cold)) void BuildHierarchyThen(Transform& transform, Write write)
    {
        transform.BuildHierarchy();
        // If the build failed, the write is dropped. Retrying regardless would come back here
        // without end.
        if (transform.GetHierarchy() != nullptr)
            write();
    }
}

void Transform::SetLocalPosition(const Vector3f& position)
{
    TransformHierarchy* const node = m_Hierarchy;
    if (__builtin_expect(node == nullptr, 0))
        return BuildHierarchyThen(*this, [this, &position] { SetLocalPosition(position); });
    TransformHierarchy& hierarchy = *node;
    const int32_t slot = m_HierarchyIndex;
    // Uses StoreVector and not StorePosition, because InvalidateAndNotify raises the generation
    // itself.
    if (StoreVector(hierarchy.LocalTransforms()[slot].t, position))
        InvalidateAndNotify(hierarchy, slot, PositionSystems(hierarchy), kPositionChanged);
}

void Transform::SetPosition(const Vector3f& position)
{
    // The empty fallback makes this a plain return: a write that can get no hierarchy is dropped.
    MORVA_TRANSFORM_NODE_OR();
    // The target is converted into the parent's space, and so the comparison with the stored
    // position is made on local values.
    const Vector3f local = TransformHierarchy::WorldToLocalPoint(hierarchy, hierarchy.parentIndices[slot], position);
    if (StorePosition(hierarchy, slot, local))
        Notify(hierarchy, slot, PositionSystems(hierarchy), kPositionChanged);
}

void Transform::SetLocalRotation(const Quaternionf& rotation)
{
    MORVA_TRANSFORM_NODE_OR();
    // Normalizing comes before the comparison, so the stored value is compared with what would
    // really be stored.
    if (StoreRotation(hierarchy, slot, NormalizeSafe(rotation)))
        Notify(hierarchy, slot, RotationSystems(hierarchy), kRotationChanged);
}

void Transform::SetRotation(const Quaternionf& rotation)
{
    MORVA_TRANSFORM_NODE_OR();
    const Quaternionf local = TransformHierarchy::WorldToLocalRotation(hierarchy, hierarchy.parentIndices[slot], rotation);
    if (StoreRotation(hierarchy, slot, NormalizeSafe(local)))
        Notify(hierarchy, slot, RotationSystems(hierarchy), kRotationChanged);
}

void Transform::SetLocalEulerAngles(const Vector3f& degrees, int order)
{
    // The halving is folded into the factor because AxisRotation wants half angles: 90 degrees
    // becomes about 0.785 radians.
    const float kHalfDegreesToRadians = 3.14159265358979323846f / 180.0f * 0.5f;
    const int* axes = GetEulerAxisOrder(order);
    Quaternionf q = Quaternionf::identity;
    for (int i = 0; i < 3; ++i)
    {
        const int axis = axes[i];
        // Multiplying on the left makes later axes act after earlier ones. For order 0 the result
        // is Qz·Qy·Qx, that is x first, then y, then z.
        q = AxisRotation(axis, degrees[axis] * kHalfDegreesToRadians) * q;
    }
    SetLocalRotation(q);
}

// Turns the node in place about a world-space axis of any usable length; its position is not
// changed.
void Transform::RotateAround(const Vector3f& worldAxis, float radians)
{
    MORVA_TRANSFORM_NODE_OR();
    const float squared = SqrMagnitude(worldAxis);
    // An axis too short to normalize becomes zero, which leads to an identity turn.
    Vector3f a = squared > kMinSquaredLength ? worldAxis / sqrtf(squared) : Vector3f(0.0f, 0.0f, 0.0f);
    a *= radians;
    // Theta is the size of the angle, while its sign stays in a. Axis (0, 2, 0) with -1 radian
    // gives a = (0, -1, 0), theta 1, and a quaternion of about (0, -0.479, 0, 0.878).
    const float theta = sqrtf(SqrMagnitude(a));
    Quaternionf rotation = Quaternionf::identity;
    // Skips the division by theta for a zero angle and leaves the identity.
    if (theta != 0.0f)
    {
        const float s = PolynomialSin(theta * 0.5f) / theta;
        rotation = Quaternionf(a.x * s, a.y * s, a.z * s, PolynomialCos(theta * 0.5f));
    }
    // The new turn goes on the left, so it acts in world space after the present rotation. The
    // product is then converted back to the parent's space for storing.
    const Quaternionf world = rotation * CalculateRotation(hierarchy, slot);
    const Quaternionf local = TransformHierarchy::WorldToLocalRotation(hierarchy, hierarchy.parentIndices[slot], world);
    if (StoreRotation(hierarchy, slot, NormalizeSafe(local)))
        Notify(hierarchy, slot, RotationSystems(hierarchy), kRotationChanged);
}

void Transform::SetLocalScale(const Vector3f& scale)
{
    MORVA_TRANSFORM_NODE_OR();
    // Sends all three flags for a scale change, whereas the deferred version leaves only the scale
    // flag.
    if (StoreScale(hierarchy, slot, scale))
        Notify(hierarchy, slot, ScaleSystems(hierarchy), kPositionChanged | kRotationChanged | kScaleChanged);
}

void Transform::SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    MORVA_TRANSFORM_NODE_OR();
    Vector3f p = position;
    Quaternionf q = rotation;
    TransformHierarchy::WorldToLocalPositionAndRotation(hierarchy, hierarchy.parentIndices[slot], p, q);
    // The two stores are separate statements on purpose: joined directly by ||, a changed position
    // would keep the rotation from being stored.
    const bool positionChanged = StorePosition(hierarchy, slot, p);
    const bool rotationChanged = StoreRotation(hierarchy, slot, NormalizeSafe(q));
    // One notification covers both values. It carries both flags even if one value changed, while
    // the systems are narrowed to what did change.
    if (positionChanged || rotationChanged)
        Notify(hierarchy, slot, rotationChanged ? RotationSystems(hierarchy) : PositionSystems(hierarchy),
               kPositionChanged | kRotationChanged);
}

void Transform::SetLocalPositionRotationAndScale(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    MORVA_TRANSFORM_NODE_OR();
    const bool positionChanged = StorePosition(hierarchy, slot, position);
    const bool rotationChanged = StoreRotation(hierarchy, slot, NormalizeSafe(rotation));
    const bool scaleChanged = StoreScale(hierarchy, slot, scale);
    if (!positionChanged && !rotationChanged && !scaleChanged)
        return;
    // Picks the widest mask needed. As the masks are nested, a scale change simply replaces the
    // choice made here.
    uint32_t systems = rotationChanged ? RotationSystems(hierarchy) : PositionSystems(hierarchy);
    if (scaleChanged)
        systems = ScaleSystems(hierarchy);
    Notify(hierarchy, slot, systems,
           scaleChanged ? (kPositionChanged | kRotationChanged | kScaleChanged) : (kPositionChanged | kRotationChanged));
}

void Transform::MoveLocalPointToWorldPosition(const Vector3f& localPoint, const Vector3f& worldTarget)
{
    // Shifts the position by the distance the point still has to travel. With the node at (1, 0,
    // 0), its point at (3, 0, 0) and the target at (5, 0, 0), the new position is (3, 0, 0).
    SetPosition(worldTarget - TransformPoint(localPoint) + GetPosition());
}

// [SECTION] Deferred writes
void Transform::SetLocalPositionDeferred(const Vector3f& position)
{
    MORVA_TRANSFORM_NODE_OR();
    // World reads see the new value at once, since the store invalidates the cache. What is put
    // off is the message, through the flag that Defer leaves.
    if (StorePosition(hierarchy, slot, position))
        Defer(hierarchy, slot, PositionSystems(hierarchy), kPositionChanged);
}

void Transform::SetLocalRotationDeferred(const Quaternionf& rotation)
{
    MORVA_TRANSFORM_NODE_OR();
    if (StoreRotation(hierarchy, slot, NormalizeSafe(rotation)))
        Defer(hierarchy, slot, RotationSystems(hierarchy), kRotationChanged);
}

void Transform::SetLocalScaleDeferred(const Vector3f& scale)
{
    MORVA_TRANSFORM_NODE_OR();
    if (StoreScale(hierarchy, slot, scale))
        Defer(hierarchy, slot, ScaleSystems(hierarchy), kScaleChanged);
}

// [SECTION] Silent writes
void Transform::SetPositionSilently(const Vector3f& position)
{
    MORVA_TRANSFORM_NODE_OR();
    const Vector3f local = TransformHierarchy::WorldToLocalPoint(hierarchy, hierarchy.parentIndices[slot], position);
    // Systems are still marked as changed, but no message is sent, no flag is left and nothing is
    // queued here.
    if (StorePosition(hierarchy, slot, local))
        TransformHierarchy::MarkSubtreeChanged(hierarchy, slot, PositionSystems(hierarchy));
}

void Transform::SetRotationSilently(const Quaternionf& rotation)
{
    MORVA_TRANSFORM_NODE_OR();
    const Quaternionf local = TransformHierarchy::WorldToLocalRotation(hierarchy, hierarchy.parentIndices[slot], rotation);
    // Marks with the rotation mask, which includes the position systems, just as the notifying
    // version does.
    if (StoreRotation(hierarchy, slot, NormalizeSafe(local)))
        TransformHierarchy::MarkSubtreeChanged(hierarchy, slot, RotationSystems(hierarchy));
}

void Transform::SetLocalPositionRotationAndScaleSilently(const Vector3f& position, const Quaternionf& rotation,
                                                         const Vector3f& scale)
{
    MORVA_TRANSFORM_NODE_OR();
    const bool positionChanged = StorePosition(hierarchy, slot, position);
    const bool rotationChanged = StoreRotation(hierarchy, slot, NormalizeSafe(rotation));
    const bool scaleChanged = StoreScale(hierarchy, slot, scale);
    if (!positionChanged && !rotationChanged && !scaleChanged)
        return;
    uint32_t systems = rotationChanged ? RotationSystems(hierarchy) : PositionSystems(hierarchy);
    if (scaleChanged)
        systems = ScaleSystems(hierarchy);
    // A single marking walk covers all three stores, which is why the mask is settled first.
    TransformHierarchy::MarkSubtreeChanged(hierarchy, slot, systems);
}

void Transform::SetPositionAndRotationSilently(const Vector3f& position, const Quaternionf& rotation)
{
    MORVA_TRANSFORM_NODE_OR();
    Vector3f p = position;
    Quaternionf q = rotation;
    // p and q are converted in place, so from here on they hold local values.
    TransformHierarchy::WorldToLocalPositionAndRotation(hierarchy, hierarchy.parentIndices[slot], p, q);
    const bool positionChanged = StorePosition(hierarchy, slot, p);
    const bool rotationChanged = StoreRotation(hierarchy, slot, NormalizeSafe(q));
    if (positionChanged || rotationChanged)
        TransformHierarchy::MarkSubtreeChanged(hierarchy, slot,
                                               rotationChanged ? RotationSystems(hierarchy) : PositionSystems(hierarchy));
}
