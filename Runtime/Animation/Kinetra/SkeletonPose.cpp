/*
 * Converts skeleton poses between local and global space, for whole poses, for one chain of
 * ancestors, or for rotations alone. The whole-pose functions make one forward pass over the
 * nodes, which works because a parent has a smaller index than its children. The chain functions
 * follow parent links instead: to global goes from the top down through WalkDownToNode, to local
 * goes upward from the node. ComposeWithParent and LocalFromParent hold the two directions of the
 * math, and a change to one needs the matching change in the other. Poses come from the create
 * functions here, which take their size from the skeleton.
 */
#include "Runtime/Animation/Kinetra/SkeletonPose.h"

#include "Runtime/Animation/Kinetra/ConstantArrays.h"
#include "Runtime/Animation/Kinetra/Skeleton.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

namespace kinetra
{
    template<class TransferFunction>
    void SkeletonPose::Transfer(TransferFunction& transfer)
    {
        // The element count has no name of its own in the stored form; it travels with the array
        // through this one call.
        TransferConstantArray(transfer, m_X, m_Count, "m_X");
    }

    namespace
    {
        // Scale components below this magnitude are not inverted (taken as 1).
        constexpr float kPoseMinInvertibleScale = 1e-9f;
        // Ancestors collected per step of a downward walk; longer chains take further steps.
        constexpr int kPoseChainStep = 64;

        // Gives -1 for a root, so a caller must test the result before using it as an index.
        inline int32_t PoseParent(const Skeleton& skeleton, int32_t index) { return skeleton.m_Node[(uint32_t)index].m_ParentId; }

        // The local offset is scaled, then rotated, then moved: a parent at (1, 0, 0) with scale 2
        // and no rotation puts a local (3, 0, 0) at 1 + 2 * 3 = 7. Each field is read before the
        // same field is stored, so global may be the same entry as local.
        inline void ComposeWithParent(const xform& parent, const xform& local, xform& global)
        {
            using namespace math;
            const v4 pq = Load(parent.q);
            const v4 ps = Load(parent.s);
            Store(global.t, Add(Load(parent.t), Rotate(pq, Mul(ps, Load(local.t)))));
            Store(global.q, QuatMul(pq, Load(local.q)));
            Store(global.s, Mul(ps, Load(local.s)));
        }

        // A parent scale of (2, 0, 4) gives (0.5, 1, 0.25): the replacement keeps the division
        // from producing an infinity on a flattened axis.
        inline math::v4 InverseParentScale(const xform& parent)
        {
            using namespace math;
            return Div(Splat(1.0f), ReplaceSmall(Load(parent.s), kPoseMinInvertibleScale, 1.0f));
        }

        // Undoes ComposeWithParent in reverse order: subtract the position, rotate back, then
        // unscale. The 7 of a parent at 1 with scale 2 becomes (7 - 1) / 2 = 3. The conjugate is
        // the inverse rotation for a unit quaternion only, so the parent's q must be of unit
        // length.
        inline void LocalFromParent(const xform& parent, const xform& global, xform& local)
        {
            using namespace math;
            const v4 inverse = InverseParentScale(parent);
            const v4 conjugate = QuatConj(Load(parent.q));
            Store(local.t, Mul(Rotate(conjugate, Sub(Load(global.t), Load(parent.t))), inverse));
            Store(local.q, QuatMul(conjugate, Load(global.q)));
            Store(local.s, Mul(Load(global.s), inverse));
        }

        // Scaling the columns applies scale before rotation, the same order as ComposeWithParent.
        // Without rotation, a scale of (2, 3, 4) gives the columns (2, 0, 0), (0, 3, 0) and (0, 0,
        // 4).
        inline void MatrixFromXform(const xform& x, AffineTransform& m)
        {
            using namespace math;
            const Columns c = RotationColumns(Load(x.q));
            Store(m.m_Column[0], Scale(c.c0, x.s.x));
            Store(m.m_Column[1], Scale(c.c1, x.s.y));
            Store(m.m_Column[2], Scale(c.c2, x.s.z));
            Store(m.m_Column[3], Load(x.t));
        }

        // Applies the three basis columns only; the fourth lane of c and the translation of p are
        // not used, so a caller that transforms a position adds the translation itself.
        inline math::v4 MatrixTimes(const AffineTransform& p, math::v4 c)
        {
            using namespace math;
            return Add(Add(Mul(Load(p.m_Column[0]), Broadcast<0>(c)), Mul(Load(p.m_Column[1]), Broadcast<1>(c))),
                       Mul(Load(p.m_Column[2]), Broadcast<2>(c)));
        }

        // out must not be parent, whose columns are read again for each result column. Directions
        // take the linear part alone; the last column is a position and gets the parent's
        // translation added.
        inline void MultiplyAffine(const AffineTransform& parent, const AffineTransform& local, AffineTransform& out)
        {
            using namespace math;
            for (int i = 0; i < 3; ++i)
                Store(out.m_Column[i], MatrixTimes(parent, Load(local.m_Column[i])));
            Store(out.m_Column[3], Add(Load(parent.m_Column[3]), MatrixTimes(parent, Load(local.m_Column[3]))));
        }

        // The downward walk of ComputeGlobalNode and ComputeGlobalRotation: the ancestors of
        // index up to a root or stopIndex, then from the top down each node from its parent
        // (Node answers for one node). Chains longer than a step make the top part first.
        template<class NodeStep>
        void WalkDownToNode(const Skeleton& skeleton, int32_t index, int32_t stopIndex, const NodeStep& step)
        {
            // Each call holds up to 64 nodes on the stack. A path of 150 nodes is split into 64,
            // 64 and 22, and the 22 nearest the top are stepped first.
            int32_t chain[kPoseChainStep];
            int count = 0;
            int32_t node = index;
            for (;;)
            {
                // Stored before the stop test, so index itself is stepped even when it is a root
                // or equals stopIndex.
                chain[count++] = node;
                const int32_t parent = PoseParent(skeleton, node);
                // The stop node is still computed from its parent's entry, which must therefore
                // already be valid in the output. A stopIndex that is not on the path has no
                // effect and the walk reaches the root.
                if (parent == -1 || node == stopIndex)
                    break;
                // Tested after the stop condition, so a path of exactly 64 nodes ends without
                // another call, and parent is a real node here.
                if (count == kPoseChainStep)
                {
                    // Must finish before the loop below starts, because the last node in this
                    // chain is computed from the parent's result.
                    WalkDownToNode(skeleton, parent, stopIndex, step);
                    break;
                }
                node = parent;
            }
            while (count > 0)
            {
                // Taking from the end visits the highest ancestor first, so a step finds its
                // parent's result ready.
                const int32_t n = chain[--count];
                step(n, PoseParent(skeleton, n));
            }
        }
    }

    // [SECTION] Lifetime
    SkeletonPose* CreateSkeletonPose(const Skeleton& skeleton, memory::Allocator& allocator)
    {
        SkeletonPose* pose = NewConstant<SkeletonPose>(allocator);
        if (pose == nullptr)
            return nullptr;
        if (skeleton.m_Count != 0)
        {
            xform* entries = NewConstantArray<xform>(allocator, skeleton.m_Count);
            if (entries == nullptr)
            {
                // The header is the only allocation made so far; releasing it keeps a failed
                // creation from leaving anything behind.
                allocator.Deallocate(pose);
                return nullptr;
            }
            // The count is set together with the array, so a pose without entries keeps the 0 of
            // its constructor.
            pose->m_X.Set(entries);
            pose->m_Count = skeleton.m_Count;
        }
        return pose;
    }

    SkeletonMatrixPose* CreateSkeletonMatrixPose(const Skeleton& skeleton, memory::Allocator& allocator)
    {
        SkeletonMatrixPose* pose = NewConstant<SkeletonMatrixPose>(allocator);
        if (pose == nullptr)
            return nullptr;
        if (skeleton.m_Count != 0)
        {
            // The default constructor of AffineTransform gives the identity entries.
            AffineTransform* entries = NewConstantArray<AffineTransform>(allocator, skeleton.m_Count);
            if (entries == nullptr)
            {
                allocator.Deallocate(pose);
                return nullptr;
            }
            pose->m_X.Set(entries);
            pose->m_Count = skeleton.m_Count;
        }
        return pose;
    }

    void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& allocator)
    {
        if (pose == nullptr)
            return;
        if (xform* entries = pose->m_X.Get())
            allocator.Deallocate(entries);
        allocator.Deallocate(pose);
    }

    void DestroySkeletonMatrixPose(SkeletonMatrixPose* pose, memory::Allocator& allocator)
    {
        if (pose == nullptr)
            return;
        if (AffineTransform* entries = pose->m_X.Get())
            allocator.Deallocate(entries);
        allocator.Deallocate(pose);
    }

    // [SECTION] Copies
    void CopySkeletonPose(const SkeletonPose& source, SkeletonPose& destination)
    {
        const uint32_t count = source.m_Count < destination.m_Count ? source.m_Count : destination.m_Count;
        const xform* from = source.m_X.Get();
        xform* to = destination.m_X.Get();
        for (uint32_t i = 0; i < count; ++i)
            to[i] = from[i];
    }

    // count must not exceed the source's entries, and each index must be a valid destination
    // entry: the -1 that BuildSkeletonIndexArray writes for a missing node is not accepted.
    // Entries that no index names keep their values, and for a repeated index the last one wins.
    void ScatterSkeletonPose(const SkeletonPose& source, SkeletonPose& destination, uint32_t count, const int32_t* indices)
    {
        const xform* from = source.m_X.Get();
        xform* to = destination.m_X.Get();
        for (uint32_t i = 0; i < count; ++i)
            to[indices[i]] = from[i];
    }

    void SkeletonPoseToMatrixPose(const SkeletonPose& source, SkeletonMatrixPose& destination)
    {
        const uint32_t count = source.m_Count < destination.m_Count ? source.m_Count : destination.m_Count;
        for (uint32_t i = 0; i < count; ++i)
            MatrixFromXform(source.m_X[i], destination.m_X[i]);
    }

    // [SECTION] Local and global transforms
    void ComputeGlobalPose(const Skeleton& skeleton, const SkeletonPose& localPose, SkeletonPose& globalPose)
    {
        const xform* local = localPose.m_X.Get();
        xform* global = globalPose.m_X.Get();
        const Node* nodes = skeleton.m_Node.Get();
        // The root has parent -1, which cannot index the array, so it is copied and the loop
        // starts at 1.
        global[0] = local[0];
        // global[parent] is final when node i reads it, since the parent's index is smaller. Entry
        // i is read before it is written, so both arguments may be the same pose.
        for (uint32_t i = 1; i < skeleton.m_Count; ++i)
            ComposeWithParent(global[nodes[i].m_ParentId], local[i], global[i]);
    }

    // A matrix product keeps the shear that a rotated child gets under a non-uniformly scaled
    // parent. An xform cannot hold it, so results can differ from ComputeGlobalPose.
    void ComputeGlobalMatrixPose(const Skeleton& skeleton, const SkeletonPose& localPose, SkeletonMatrixPose& globalPose)
    {
        const xform* local = localPose.m_X.Get();
        AffineTransform* global = globalPose.m_X.Get();
        const Node* nodes = skeleton.m_Node.Get();
        MatrixFromXform(local[0], global[0]);
        for (uint32_t i = 1; i < skeleton.m_Count; ++i)
        {
            AffineTransform localMatrix;
            MatrixFromXform(local[i], localMatrix);
            MultiplyAffine(global[nodes[i].m_ParentId], localMatrix, global[i]);
        }
    }

    void ComputeGlobalNode(const Skeleton& skeleton, const SkeletonPose& localPose, SkeletonPose& globalPose,
                           int32_t index, int32_t stopIndex)
    {
        const xform* local = localPose.m_X.Get();
        xform* global = globalPose.m_X.Get();
        // Touches the entries on the path only; the rest of globalPose stays as it was.
        WalkDownToNode(skeleton, index, stopIndex, [&](int32_t node, int32_t parent) {
            if (parent == -1)
                global[node] = local[node];
            else
                ComposeWithParent(global[parent], local[node], global[node]);
        });
    }

    // Converts the child before its parent, so the parent's entry is still global when it is read,
    // even if both arguments are the same pose.
    void ComputeLocalNodes(const Skeleton& skeleton, const SkeletonPose& globalPose, SkeletonPose& localPose,
                           int32_t index, int32_t stopIndex)
    {
        const xform* global = globalPose.m_X.Get();
        xform* local = localPose.m_X.Get();
        for (int32_t node = index;;)
        {
            const int32_t parent = PoseParent(skeleton, node);
            if (parent == -1)
            {
                local[node] = global[node];
                return;
            }
            LocalFromParent(global[parent], global[node], local[node]);
            // Tested after the conversion, which is what makes stopIndex inclusive.
            if (node == stopIndex)
                return;
            node = parent;
        }
    }

    // [SECTION] Rotations
    void ComputeGlobalRotation(const Skeleton& skeleton, const SkeletonPose& localPose, SkeletonPose& globalPose,
                               int32_t index, int32_t stopIndex)
    {
        using namespace math;
        const xform* local = localPose.m_X.Get();
        xform* global = globalPose.m_X.Get();
        WalkDownToNode(skeleton, index, stopIndex, [&](int32_t node, int32_t parent) {
            // Normalising at each product keeps rounding errors from growing along a long chain.
            // The root's rotation is copied unchanged.
            if (parent == -1)
                global[node].q = local[node].q;
            else
                Store(global[node].q, QuatNormalize(QuatMul(Load(global[parent].q), Load(local[node].q))));
        });
    }

    void ComputeLocalRotation(const Skeleton& skeleton, const SkeletonPose& globalPose, SkeletonPose& localPose,
                              int32_t index, int32_t stopIndex)
    {
        using namespace math;
        const xform* global = globalPose.m_X.Get();
        xform* local = localPose.m_X.Get();
        for (int32_t node = index;;)
        {
            const int32_t parent = PoseParent(skeleton, node);
            if (parent == -1)
            {
                local[node].q = global[node].q;
                return;
            }
            Store(local[node].q, QuatNormalize(QuatMul(QuatConj(Load(global[parent].q)), Load(global[node].q))));
            if (node == stopIndex)
                return;
            node = parent;
        }
    }

    // Starts from the node's own rotation and multiplies each ancestor on the left while going up,
    // so no buffer for the chain is needed.
    float4 GetGlobalRotation(const Skeleton& skeleton, const SkeletonPose& localPose, int32_t index)
    {
        using namespace math;
        const xform* local = localPose.m_X.Get();
        v4 r = Load(local[index].q);
        for (int32_t ancestor = PoseParent(skeleton, index); ancestor >= 0; ancestor = PoseParent(skeleton, ancestor))
        {
            const float3& s = local[ancestor].s;
            const bool nx = SignBitSet(s.x), ny = SignBitSet(s.y), nz = SignBitSet(s.z);
            // An ancestor scale of (-1, 1, 1) flips y and z, which is how a rotation looks through
            // a mirror on x. With all three signs negative nothing flips.
            r = XorSigns(r, SignMask(ny != nz, nx != nz, nx != ny, false));
            r = QuatMul(Load(local[ancestor].q), r);
        }
        float4 result;
        Store(result, r);
        return result;
    }
}

// Transfer is a template defined in this source file, so its instances have to be made here.
MORVA_EXPORT_TRANSFER_TEMPLATE(kinetra::SkeletonPose)
