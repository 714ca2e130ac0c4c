// The avatar, avatar mask and override controller assets' stored forms: bytes through each
// asset's binary, byte-swapped and converting read entry points (the converting read by the
// tree of that asset, either byte order), then the consistency check, the after-load step and
// the asset written back. Whatever the data: no fault, no read past the bytes, the avatar's
// blob never reserves more than its bound, and an avatar constant that is kept is walked
// along every index it holds without leaving its arrays.
//
// Input: byte 0 asset (0 avatar, 1 mask, 2 override controller), byte 1 reader (0 binary,
// 1 swapped, 2 converting, 3 converting swapped), then the data.
#include <string.h>

#include "Runtime/Animation/Avatar/Avatar.h"
#include "Runtime/Animation/Avatar/AvatarMask.h"
#include "Runtime/Animation/Controller/AnimatorOverrideController.h"
#include "Runtime/Animation/Kinetra/AvatarConstant.h"
#include "Runtime/Animation/Kinetra/Human.h"
#include "Runtime/Animation/Kinetra/Skeleton.h"
#include "Runtime/Objects/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Objects/Serialize/MemoryCacherRead.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Serialize/TypeTree.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
    using namespace kinetra;

    // The order matches byte 0 of the input and kAssetCount is the modulus: a byte of 5 gives 5 %
    // 3 = 2, the override controller.
    enum Asset { kAvatar, kMask, kOverride, kAssetCount };
    enum Reader { kBinary, kSwapped, kConverting, kConvertingSwapped, kReaderCount };

    // Stores to a volatile can't be optimized away, so the array reads that feed them stay in the
    // build and a bad index really touches memory.
    volatile int32_t s_AssetSink;

    // T must be constructible from a memory label and have the three Transfer entry points. The
    // bytes hold data only; no type tree comes from the input.
    template<class T>
    void ReadAs(T& asset, Reader reader, const dynamic_array<uint8_t>& bytes)
    {
        MemoryCacheReader cacher(bytes);
        if (reader == kBinary || reader == kSwapped)
        {
            if (reader == kBinary)
            {
                BinaryReadTransfer transfer(kNoTransferFlags, nullptr, kMemTempAlloc);
                transfer.GetCachedReader().InitRead(cacher, 0, bytes.size());
                asset.TransferBinaryRead(transfer);
                transfer.GetCachedReader().End();
            }
            else
            {
                SwappedBinaryReadTransfer transfer(kNoTransferFlags, nullptr, kMemTempAlloc);
                transfer.GetCachedReader().InitRead(cacher, 0, bytes.size());
                asset.TransferSwappedBinaryRead(transfer);
                transfer.GetCachedReader().End();
            }
            return;
        }
        // A freshly built asset of the same type serves only to generate the tree, so the input
        // varies the stored values and never the layout they are read by.
        T shape(kMemTempAlloc);
        TypeTree tree;
        GenerateTypeTree(shape, tree);
        ConvertingReadTransfer transfer(tree.Root(), cacher, 0, bytes.size(),
                                        reader == kConvertingSwapped ? kSwapEndianess : kNoTransferFlags, kMemTempAlloc);
        asset.TransferConvertingRead(transfer);
        if (transfer.End() > bytes.size())
            fuzz::Fail("the converting read ended past its data");
    }

    void WriteBack(Object& asset)
    {
        // The written bytes are dropped; what counts is that an asset filled from arbitrary data
        // can be written at all.
        dynamic_array<uint8_t> written(kMemTempAlloc);
        WriteObjectToMemory(asset, written);
    }

    void WalkSkeleton(const OffsetPtr<Skeleton>& pointer)
    {
        if (const Skeleton* skeleton = pointer.Get())
        {
            for (uint32_t i = 0; i < skeleton->m_Count; ++i)
            {
                // A negative parent marks a node without one, and the node's own ID is read
                // instead. With parents {-1, 0, 1} the reads are m_ID[0], m_ID[0] and m_ID[1].
                const int32_t parent = skeleton->m_Node[i].m_ParentId;
                s_AssetSink = parent >= 0 ? (int32_t)skeleton->m_ID[(uint32_t)parent] : (int32_t)skeleton->m_ID[i];
            }
        }
    }

    // Follows the index arrays the way evaluation does, trusting the validation.
    void Walk(const AvatarConstant& avatar)
    {
        WalkSkeleton(avatar.m_AvatarSkeleton);
        // Followed below without a null check, so a kept avatar with a non-negative skeleton index
        // or root motion bone must also have a skeleton.
        const Skeleton* skeleton = avatar.m_AvatarSkeleton.Get();
        for (uint32_t i = 0; i < avatar.m_HumanSkeletonIndexCount; ++i)
        {
            const int32_t node = avatar.m_HumanSkeletonIndexArray[i];
            if (node >= 0)
                s_AssetSink = (int32_t)skeleton->m_ID[(uint32_t)node];
        }
        if (const Human* human = avatar.m_Human.Get())
        {
            WalkSkeleton(human->m_Skeleton);
            // These indices point into the human's own skeleton, while the loop above indexes the
            // avatar's, so they can only be followed when a human is present.
            for (uint32_t i = 0; i < avatar.m_HumanSkeletonReverseIndexCount; ++i)
            {
                const int32_t node = avatar.m_HumanSkeletonReverseIndexArray[i];
                if (node >= 0)
                    s_AssetSink = (int32_t)human->m_Skeleton->m_ID[(uint32_t)node];
            }
        }
        if (avatar.m_RootMotionBoneIndex >= 0)
            s_AssetSink = (int32_t)skeleton->m_ID[(uint32_t)avatar.m_RootMotionBoneIndex];
    }

    void FuzzAvatar(Reader reader, const dynamic_array<uint8_t>& bytes)
    {
        Avatar avatar(kMemTempAlloc);
        ReadAs(avatar, reader, bytes);
        // Measured straight after the read, before the later steps run. No first block means
        // nothing was reserved, so there is nothing to bound.
        if (const memory::ChainedAllocator::BlockHeader* first = avatar.GetAllocator().GetFirstBlock())
        {
            const size_t stored = bytes.size() * Avatar::kBlobBytesPerStoredByte;
            // A small asset may still take one default block, so the limit never drops below that
            // size. Empty data gives stored = 0, and the limit is the default block.
            const size_t limit = stored > memory::ChainedAllocator::kDefaultBlockSize
                                     ? stored
                                     : (size_t)memory::ChainedAllocator::kDefaultBlockSize;
            if (first->payloadSize > limit)
                fuzz::Fail("the avatar blob reserved more than its data");
        }
        avatar.CheckConsistency();
        avatar.AwakeAfterLoad(0);
        // Fetched only after the check and the after-load step, because Walk does no range checks
        // of its own. Without a constant the walk is skipped, but the avatar is still written
        // back.
        if (const AvatarConstant* constant = avatar.GetAvatarConstant())
            Walk(*constant);
        s_AssetSink = avatar.IsHuman() ? 1 : 0;
        WriteBack(avatar);
    }

    void FuzzMask(Reader reader, const dynamic_array<uint8_t>& bytes)
    {
        AvatarMask mask(kMemTempAlloc);
        ReadAs(mask, reader, bytes);
        mask.AwakeAfterLoad(0);
        for (uint32_t part = 0; part < AvatarMask::kBodyPartCount; ++part)
            s_AssetSink = (int32_t)mask.GetBodyPart(part);
        WriteBack(mask);
    }

    void FuzzOverride(Reader reader, const dynamic_array<uint8_t>& bytes)
    {
        AnimatorOverrideController controller(kMemTempAlloc);
        ReadAs(controller, reader, bytes);
        controller.AwakeAfterLoad(0);
        s_AssetSink = (int32_t)controller.GetAnimationClipList().size() + (int32_t)controller.GetAnimationClipsCopy().size();
        s_AssetSink = controller.ResolveHash(1)[0];
        WriteBack(controller);
        // Comes after the write, which still uses the controller; the destructor follows at the
        // end of the scope.
        controller.CleanupBeforeDestroy();
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartObjectModel, (*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The asset byte is taken first, then the reader byte: 4 and 3 pick 4 % 3 = 1, the mask, and
    // the swapped converting read.
    fuzz::Input input(data, size);
    const int asset = input.Byte() % kAssetCount;
    const Reader reader = (Reader)(input.Byte() % kReaderCount);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.resize_without_fill(input.Left(), true);
    // An empty array may have a null data pointer, and memcpy must not be given null even for zero
    // bytes.
    if (input.Left() != 0)
        memcpy(bytes.data(), input.Rest(), input.Left());
    if (asset == kAvatar)
        FuzzAvatar(reader, bytes);
    else if (asset == kMask)
        FuzzMask(reader, bytes);
    else
        FuzzOverride(reader, bytes);
    // The assets were locals of the Fuzz functions, so they are already destroyed here; only bytes
    // is still alive.
    fuzz::ReleaseFreedShadow();
    return 0;
}
