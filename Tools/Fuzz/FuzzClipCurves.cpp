// The curve lists of an animation clip (FuzzClipCurveLists.h): bytes through the binary,
// byte-swapped and converting readers (by the lists' own tree, either byte order), then the
// packed rotation curves unpacked into the clip, packed again and everything written back:
// whatever the data, no fault, and the converting read never ends past the bytes.
//
// Input: byte reader (0 binary, 1 swapped, 2 converting, 3 converting swapped), then the data.
#include <string.h>

#include "Runtime/Objects/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Objects/Serialize/MemoryCacherRead.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Serialize/TypeTree.h"
#include "Tools/Fuzz/FuzzClipCurveLists.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
    enum Reader { kBinary, kSwapped, kConverting, kConvertingSwapped, kReaderCount };

    template<class Kind>
    void ReadBinary(fuzz::ClipCurveLists& lists, MemoryCacheReader& cacher, size_t size)
    {
        Kind transfer(kNoTransferFlags, nullptr, kMemTempAlloc);
        transfer.GetCachedReader().InitRead(cacher, 0, size);
        transfer.Transfer(lists, "Base");
        // A final position past the data is the reader's own corruption report.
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
    const int reader = input.Byte() % kReaderCount;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.resize_without_fill(input.Left(), true);
    if (input.Left() != 0)
        memcpy(bytes.data(), input.Rest(), input.Left());

    {
        fuzz::ClipCurveLists lists;
        MemoryCacheReader cacher(bytes);
        if (reader == kBinary)
            ReadBinary<BinaryReadTransfer>(lists, cacher, bytes.size());
        else if (reader == kSwapped)
            ReadBinary<SwappedBinaryReadTransfer>(lists, cacher, bytes.size());
        else
        {
            TypeTree tree;
            GenerateTypeTree(lists, "Base", tree);
            ConvertingReadTransfer transfer(tree.Root(), cacher, 0, bytes.size(),
                                            reader == kConvertingSwapped ? kSwapEndianess : kNoTransferFlags, kMemTempAlloc);
            transfer.Transfer(lists, "Base");
            if (transfer.End() > bytes.size())
                fuzz::Fail("the converting read ended past its data");
        }

        AnimationClip::DecompressRotationCurves(lists.clip, lists.compressed);
        AnimationClip::CompressRotationCurves(lists.clip, lists.compressed);
        dynamic_array<uint8_t> written(kMemTempAlloc);
        WriteValueToMemory(lists, written);
    }
    fuzz::ReleaseFreedShadow();
    return 0;
}
