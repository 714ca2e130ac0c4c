#pragma once
// Test support for the evaluation library: constants written and read back through each
// transfer kind with an allocator on the transfer, stored forms of older versions, a log
// capture, and builders of small skeletons and poses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Animation/Kinetra/ConstantArrays.h"
#include "Runtime/Animation/Kinetra/Skeleton.h"
#include "Runtime/Animation/Kinetra/SkeletonPose.h"
#include "Runtime/Core/Memory/KinetraAllocator.h"
#include "Runtime/Objects/Serialize/MemoryCacherRead.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Serialize/TypeTree.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Tools/SerializedFileWriter/TypeTreeBinaryWriter.h"

namespace kinetratest
{
    using serializetest::LogCapture;

    // A fresh chained allocator per test, reset at its end.
    class ConstantFixture : public ::testing::Test
    {
    protected:
        ConstantFixture() : allocator(kinetra::memory::ChainedAllocator::kDefaultBlockSize, kMemTest) {}
        kinetra::memory::ChainedAllocator allocator;
    };

    template<class T>
    dynamic_array<uint8_t> WriteConstant(T& value, kinetra::memory::Allocator* allocator = nullptr)
    {
        dynamic_array<uint8_t> bytes(kMemTest);
        MemoryCacheWriter cacher(bytes);
        BinaryWriteTransfer transfer(kNoTransferFlags);
        transfer.SetAllocator(allocator);
        transfer.GetCachedWriter().InitWrite(cacher);
        transfer.Transfer(value, "Base");
        transfer.GetCachedWriter().CompleteWriting();
        return bytes;
    }

    template<class T>
    TypeTree TreeOf(T& value)
    {
        TypeTree tree(kMemTest);
        GenerateTypeTree(value, "Base", tree);
        return tree;
    }

    // True when the read stayed in range and took exactly the bytes.
    template<class Kind, class T>
    bool ReadConstant(T& value, const dynamic_array<uint8_t>& bytes, kinetra::memory::Allocator* allocator)
    {
        MemoryCacheReader cacher(bytes);
        Kind transfer(kNoTransferFlags, nullptr, kMemTest);
        transfer.SetAllocator(allocator);
        transfer.GetCachedReader().InitRead(cacher, 0, bytes.size());
        transfer.Transfer(value, "Base");
        const uint64_t end = transfer.GetCachedReader().End();
        return !transfer.GetCachedReader().IsOutOfBounds() && end == bytes.size();
    }

    // By field name against a stored tree; swapped: the bytes are big-endian.
    template<class T>
    bool ReadConverting(T& value, const TypeTree& stored, const dynamic_array<uint8_t>& bytes,
                        kinetra::memory::Allocator* allocator, bool swapped = false)
    {
        MemoryCacheReader cacher(bytes);
        ConvertingReadTransfer transfer(stored.Root(), cacher, 0, bytes.size(), swapped ? kSwapEndianess : kNoTransferFlags,
                                        kMemTest);
        transfer.SetAllocator(allocator);
        transfer.Transfer(value, "Base");
        transfer.End();
        return !transfer.GetCachedReader().IsOutOfBounds();
    }

    inline dynamic_array<uint8_t> Swapped(const TypeTree& tree, const dynamic_array<uint8_t>& bytes)
    {
        dynamic_array<uint8_t> swapped(bytes);
        EXPECT_TRUE(SwapObjectDataByTree(tree, swapped.data(), swapped.size()));
        return swapped;
    }

    inline std::string Dump(const TypeTree& tree) { return DumpTypeTree(tree).c_str(); }

    // The direct children of the root: "type name version" per line.
    inline std::string TopLevelFields(const TypeTree& tree)
    {
        std::string out;
        for (TypeTreeIterator child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
        {
            out += std::string(child.GetType()) + " " + child.GetName();
            if (child.GetNode().version != 1)
                out += " v" + std::to_string(child.GetNode().version);
            out += "\n";
        }
        return out;
    }

    // A skeleton of parents (identifiers 100 + i) and axesCount default axes.
    inline kinetra::Skeleton* MakeSkeleton(const std::vector<int32_t>& parents, kinetra::memory::Allocator& allocator,
                                           uint32_t axesCount = 0)
    {
        kinetra::Skeleton* skeleton = kinetra::CreateSkeleton((uint32_t)parents.size(), axesCount, allocator);
        for (size_t i = 0; i < parents.size(); ++i)
        {
            skeleton->m_Node[(uint32_t)i].m_ParentId = parents[i];
            skeleton->m_ID[(uint32_t)i] = 100 + (uint32_t)i;
        }
        return skeleton;
    }

    inline kinetra::xform MakeXform(float tx, float ty, float tz, float qx, float qy, float qz, float qw, float sx, float sy,
                                    float sz)
    {
        return kinetra::xform(kinetra::float3(tx, ty, tz), kinetra::float4(qx, qy, qz, qw), kinetra::float3(sx, sy, sz, 1.0f));
    }
}
