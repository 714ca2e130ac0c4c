// The clip asset's stored form: bytes through the clip's binary, byte-swapped and converting
// read entry points (the converting read by the tree of a plain or a compressed clip,
// either byte order), then the clip written back: whatever the data, no fault, no read
// past the bytes, and the muscle clip blob never reserves more than the bytes it came in.
//
// Input: byte 0 reader (0 binary, 1 swapped, 2 converting, 3 converting swapped; bit 2: the
// converting read's tree is a compressed clip's), then the data.
#include <string.h>

#include "Runtime/Animation/Data/AnimationClip.h"
#include "Runtime/Objects/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Objects/Serialize/MemoryCacherRead.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Serialize/TypeTree.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
    enum Reader { kBinary, kSwapped, kConverting, kConvertingSwapped, kReaderCount };
    enum : uint8_t { kCompressedTree = 4 };

    template<class Kind, class Entry>
    void ReadBinary(AnimationClip& clip, MemoryCacheReader& cacher, size_t size, Entry entry)
    {
        Kind transfer(kNoTransferFlags, nullptr, kMemTempAlloc);
        transfer.GetCachedReader().InitRead(cacher, 0, size);
        (clip.*entry)(transfer);
        transfer.GetCachedReader().End();
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartObjectModel, (*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input(data, size);
    const uint8_t choice = input.Byte();
    const int reader = choice % kReaderCount;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.resize_without_fill(input.Left(), true);
    if (input.Left() != 0)
        memcpy(bytes.data(), input.Rest(), input.Left());

    {
        AnimationClip clip(kMemTempAlloc);
        MemoryCacheReader cacher(bytes);
        if (reader == kBinary)
            ReadBinary<BinaryReadTransfer>(clip, cacher, bytes.size(), &Object::TransferBinaryRead);
        else if (reader == kSwapped)
            ReadBinary<SwappedBinaryReadTransfer>(clip, cacher, bytes.size(), &Object::TransferSwappedBinaryRead);
        else
        {
            AnimationClip shape(kMemTempAlloc);
            shape.m_Compressed = (choice & kCompressedTree) != 0;
            TypeTree tree;
            GenerateTypeTree(shape, tree);
            ConvertingReadTransfer transfer(tree.Root(), cacher, 0, bytes.size(),
                                            reader == kConvertingSwapped ? kSwapEndianess : kNoTransferFlags, kMemTempAlloc);
            clip.TransferConvertingRead(transfer);
            if (transfer.End() > bytes.size())
                fuzz::Fail("the converting read ended past its data");
        }
        // The blob's first block is its reservation, or a default block for its root.
        if (const kinetra::memory::ChainedAllocator::BlockHeader* first = clip.m_ClipAllocator.GetFirstBlock())
        {
            const size_t limit = bytes.size() > kinetra::memory::ChainedAllocator::kDefaultBlockSize
                                     ? bytes.size()
                                     : (size_t)kinetra::memory::ChainedAllocator::kDefaultBlockSize;
            if (first->payloadSize > limit)
                fuzz::Fail("the muscle clip reserved more than its data");
        }
        dynamic_array<uint8_t> written(kMemTempAlloc);
        WriteObjectToMemory(clip, written);
    }
    fuzz::ReleaseFreedShadow();
    return 0;
}
