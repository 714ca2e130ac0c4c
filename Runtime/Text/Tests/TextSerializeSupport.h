#pragma once
// Stored-form helpers of the text tests: an object written to and read from memory (plain or
// byte-swapped), its type tree and the tree's top-level fields.

#include <string>
#include <vector>

#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Serialize/TypeTree.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"

namespace texttest
{
    inline std::vector<uint8_t> Write(Object& object)
    {
        dynamic_array<uint8_t> bytes(kMemDefault);
        WriteObjectToMemory(object, bytes);
        return serializetest::ToVector(bytes);
    }

    inline bool Read(Object& object, const std::vector<uint8_t>& bytes, bool swapped = false)
    {
        const dynamic_array<uint8_t> source = serializetest::ToDynamicArray(bytes);
        return ReadObjectFromMemory(object, source, kNoTransferFlags, nullptr, swapped);
    }

    inline TypeTree TreeOf(Object& object)
    {
        TypeTree tree;
        GenerateTypeTree(object, tree);
        return tree;
    }

    // The names and types of the root's fields, in order.
    inline std::vector<std::string> TopLevelFields(const TypeTree& tree)
    {
        std::vector<std::string> fields;
        for (TypeTreeIterator child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
            fields.push_back(std::string(child.GetType()) + " " + child.GetName());
        return fields;
    }
}

#include "Runtime/Objects/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Objects/Serialize/MemoryCacherRead.h"

namespace texttest
{
    // Reads bytes of the given tree's layout by field name.
    inline void ConvertingRead(Object& object, const TypeTree& tree, const std::vector<uint8_t>& stored)
    {
        const dynamic_array<uint8_t> bytes = serializetest::ToDynamicArray(stored);
        MemoryCacheReader cacher(bytes);
        ConvertingReadTransfer transfer(tree.Root(), cacher, 0, bytes.size(), kNoTransferFlags, object.GetMemoryLabel());
        object.TransferConvertingRead(transfer);
        transfer.End();
    }
}
