// The converting read: a stored type tree and data laid out by it, read by field name into
// the record of every kind of field (FuzzRecord.h), without and with a read plan, which
// must agree.
// Input: a format byte (version and byte order), the tree's byte count (4 bytes), the tree
// as a serialized file of that version stores it, then the object's data.
#include <string.h>

#include <vector>

#include "Runtime/Objects/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Serialize/TypeTree.h"
#include "Tools/Fuzz/FuzzRecord.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
    const int kVersions[] = { 17, 15, 10, 9 };
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartObjectModel, (*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input(data, size);
    const uint8_t format = input.Byte();
    const int version = kVersions[format % 4];
    const bool swapped = (format & 0x80) != 0;
    size_t treeSize = 0;
    const uint8_t* treeBytes = input.Take(input.U32(), treeSize);

    // Exactly the tree's bytes, so that reads past them are caught.
    const std::vector<uint8_t> treeCopy(treeBytes, treeBytes + treeSize);
    TypeTree tree;
    const uint8_t* cursor = treeCopy.data();
    if (!tree.ReadBinary(&cursor, treeCopy.data() + treeCopy.size(), version, swapped))
        return 0;
    if (cursor < treeCopy.data() || cursor > treeCopy.data() + treeCopy.size())
        fuzz::Fail("the tree reader stopped outside its bytes");

    dynamic_array<uint8_t> objectData(kMemTempAlloc);
    objectData.resize_without_fill(input.Left(), true);
    if (input.Left() != 0)
        memcpy(objectData.data(), input.Rest(), input.Left());
    // Without a plan, then twice with one (the first read checks the types, the next uses
    // what it learned): every read gives the same values and failure state.
    ConvertingReadPlan plan(tree);
    dynamic_array<uint8_t> first(kMemTempAlloc);
    bool firstFailed = false;
    for (int pass = 0; pass < 3; ++pass)
    {
        MemoryCacheReader cacher(objectData);
        fuzz::Record record;
        ConvertingReadTransfer transfer(tree.Root(), cacher, 0, objectData.size(), swapped ? kSwapEndianess : kNoTransferFlags,
                                        kMemTempAlloc);
        if (pass > 0)
            transfer.UsePlan(&plan);
        transfer.TransferWithTypeString(record, "Base", fuzz::Record::GetTypeString(), kNoMetaFlags);
        const bool failed = transfer.GetCachedReader().IsOutOfBounds();
        if (transfer.End() > objectData.size())
            fuzz::Fail("the converting read ended past its data");
        dynamic_array<uint8_t> values(kMemTempAlloc);
        WriteValueToMemory(record, values);
        if (pass == 0)
        {
            first = values;
            firstFailed = failed;
        }
        else if (failed != firstFailed || values.size() != first.size() ||
                 (values.size() != 0 && memcmp(values.data(), first.data(), values.size()) != 0))
        {
            fuzz::Fail("a read through the plan differs from the read without it");
        }
    }
    fuzz::ReleaseFreedShadow();
    return 0;
}
