/*
 * Serialises, creates, copies, searches and validates a skeleton: a node array, an equally long
 * array of node identifiers, and an axes array that nodes refer to by index. One count covers
 * nodes and identifiers, so reading, creation and validation each check that both arrays are
 * there. The index arrays built here link two skeletons by identifier. The parent order that
 * ValidateSkeleton checks is what makes walks up the parents end.
 */
#include "Runtime/Animation/Kinetra/Skeleton.h"

#include "Runtime/Animation/Kinetra/ConstantArrays.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

namespace kinetra
{
    template<class TransferFunction>
    void Skeleton::Transfer(TransferFunction& transfer)
    {
        TransferConstantArray(transfer, m_Node, m_Count, "m_Node");
        // The identifiers get a count of their own: passing m_Count again would let the second
        // read overwrite the node count and hide a mismatch.
        uint32_t idCount = m_Count;
        TransferConstantArray(transfer, m_ID, idCount, "m_ID");
        if constexpr (TransferFunction::IsReading())
        {
            // One count serves both arrays; a stream that disagrees (or lacks one of them)
            // cannot be walked safely.
            const bool missing = m_Count != 0 && (m_Node.IsNull() || m_ID.IsNull());
            if (idCount != m_Count || missing)
            {
                ErrorString(Format("A skeleton stores %u nodes and %u node identifiers; it is refused",
                                   m_Node.IsNull() ? 0u : m_Count, m_ID.IsNull() ? 0u : idCount)
                                .c_str());
                // The message above reads the counts and pointers, so they are cleared only after
                // it. With both emptied, a loop over the nodes does nothing.
                m_Count = 0;
                m_Node.Set(nullptr);
                m_ID.Set(nullptr);
                FailConstantRead(transfer);
            }
        }
        TransferConstantArray(transfer, m_AxesArray, m_AxesCount, "m_AxesArray");
    }

    // [SECTION] Creation and copies
    Skeleton* CreateSkeleton(uint32_t nodeCount, uint32_t axesCount, memory::Allocator& allocator)
    {
        Skeleton* skeleton = NewConstant<Skeleton>(allocator);
        if (skeleton == nullptr)
            return nullptr;
        Node* nodes = NewConstantArray<Node>(allocator, nodeCount);
        uint32_t* ids = NewConstantArray<uint32_t>(allocator, nodeCount);
        Axes* axes = NewConstantArray<Axes>(allocator, axesCount);
        // The pointers go in before the null check so that DestroySkeleton can release whichever
        // allocations succeeded.
        skeleton->m_Node.Set(nodes);
        skeleton->m_ID.Set(ids);
        skeleton->m_AxesArray.Set(axes);
        if ((nodeCount != 0 && (nodes == nullptr || ids == nullptr)) || (axesCount != 0 && axes == nullptr))
        {
            DestroySkeleton(skeleton, allocator);
            return nullptr;
        }
        skeleton->m_Count = nodeCount;
        skeleton->m_AxesCount = axesCount;
        return skeleton;
    }

    void DestroySkeleton(Skeleton* skeleton, memory::Allocator& allocator)
    {
        if (skeleton == nullptr)
            return;
        // The arrays are found through the skeleton, so it is freed last. Each array must be an
        // allocation of its own from this allocator, as CreateSkeleton makes them.
        if (Axes* axes = skeleton->m_AxesArray.Get())
            allocator.Deallocate(axes);
        if (uint32_t* ids = skeleton->m_ID.Get())
            allocator.Deallocate(ids);
        if (Node* nodes = skeleton->m_Node.Get())
            allocator.Deallocate(nodes);
        allocator.Deallocate(skeleton);
    }

    void CopySkeleton(const Skeleton& source, Skeleton& destination)
    {
        // Allocates nothing: destination must already hold arrays with room for the source's
        // counts, and its pointers stay as they are.
        destination.m_Count = source.m_Count;
        for (uint32_t i = 0; i < source.m_Count; ++i)
        {
            destination.m_Node[i] = source.m_Node[i];
            destination.m_ID[i] = source.m_ID[i];
        }
        destination.m_AxesCount = source.m_AxesCount;
        for (uint32_t i = 0; i < source.m_AxesCount; ++i)
            destination.m_AxesArray[i] = source.m_AxesArray[i];
    }

    // [SECTION] Look-ups and index arrays
    int32_t FindSkeletonNode(const Skeleton& skeleton, uint32_t id)
    {
        const uint32_t* ids = skeleton.m_ID.Get();
        const uint32_t count = skeleton.m_Count;
        uint32_t i = 0;
#if KINETRA_SSE
        // Binding scans the identifiers once per transform: four at a time.
        const __m128i wanted = _mm_set1_epi32((int)id);
        for (; i + 4 <= count; i += 4)
        {
            const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ids + i));
            // One bit per matching lane, so the lowest set bit is the first match: hits of 0b0100
            // at i = 4 returns 6. Duplicates thus resolve to the lowest index, as in the loop
            // below, which takes the entries left over from the groups of four.
            const int hits = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(four, wanted)));
            if (hits != 0)
                return (int32_t)(i + (uint32_t)__builtin_ctz((unsigned)hits));
        }
#endif
        for (; i < count; ++i)
        {
            if (ids[i] == id)
                return (int32_t)i;
        }
        return -1;
    }

    void BuildSkeletonIndexArray(const Skeleton& a, const Skeleton& b, int32_t* out)
    {
        for (uint32_t i = 0; i < a.m_Count; ++i)
            out[i] = FindSkeletonNode(b, a.m_ID[i]);
    }

    void BuildSkeletonReverseIndexArray(int32_t* out, const int32_t* indices, const Skeleton& a, const Skeleton& b)
    {
        // Nodes of b without a partner keep this −1. Indices {1, −1, 2} for a three-node b give
        // {−1, 0, 2}; when two nodes of a name the same node of b, the later one stays.
        for (uint32_t i = 0; i < b.m_Count; ++i)
            out[i] = -1;
        for (uint32_t i = 0; i < a.m_Count; ++i)
        {
            if (indices[i] != -1)
                out[indices[i]] = (int32_t)i;
        }
    }

    // [SECTION] Validation
    bool ValidateSkeleton(const Skeleton& skeleton, const char** failure)
    {
        const char* problem = nullptr;
        if (skeleton.m_Count != 0 && (skeleton.m_Node.IsNull() || skeleton.m_ID.IsNull()))
            problem = "a node array is missing";
        else if (skeleton.m_AxesCount != 0 && skeleton.m_AxesArray.IsNull())
            problem = "the axes array is missing";
        else
        {
            const Node* nodes = skeleton.m_Node.Get();
            for (uint32_t i = 0; i < skeleton.m_Count && problem == nullptr; ++i)
            {
                const int32_t parent = nodes[i].m_ParentId;
                // Node 0 must be the root and each later node's parent must have a smaller index,
                // which rules out cycles and a second root.
                if (i == 0 ? parent != -1 : (parent < 0 || (uint32_t)parent >= i))
                    problem = "a node's parent does not come before it";
                else if (nodes[i].m_AxesId < -1 ||
                         (nodes[i].m_AxesId >= 0 && (uint32_t)nodes[i].m_AxesId >= skeleton.m_AxesCount))
                    problem = "a node's axes index is outside the axes array";
            }
        }
        // On success the caller's string becomes null.
        if (failure != nullptr)
            *failure = problem;
        return problem == nullptr;
    }
}

MORVA_EXPORT_TRANSFER_TEMPLATE(kinetra::Skeleton)
