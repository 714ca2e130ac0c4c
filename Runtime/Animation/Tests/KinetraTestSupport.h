#pragma once
// Test support for the evaluation library and the animation objects' stored forms:
// constants and objects written and read back through each transfer kind (constants with an
// allocator on the transfer), stored forms of older versions, a recording remap, a log
// capture, and builders of small skeletons and poses.

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Animation/Kinetra/ConstantArrays.h"
#include "Runtime/Animation/Kinetra/Skeleton.h"
#include "Runtime/Animation/Kinetra/SkeletonPose.h"
#include "Runtime/Core/Memory/KinetraAllocator.h"
#include "Runtime/Objects/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Objects/Serialize/MemoryCacherRead.h"
#include "Runtime/Objects/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Serialize/TypeTree.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Tools/SerializedFileWriter/TypeTreeBinaryWriter.h"

namespace kinetratest
{
    using serializetest::LogCapture;

    // Counts live blocks; refuses the n-th allocation (from 0) when told.
    class CountingAllocator : public kinetra::memory::Allocator
    {
    public:
        void* Allocate(size_t size, size_t alignment) override
        {
            if (allocations++ == refuseAt)
                return nullptr;
            ++live;
            return m_Inner.Allocate(size, alignment);
        }
        void Deallocate(void* pointer) override
        {
            if (pointer == nullptr)
                return;
            --live;
            m_Inner.Deallocate(pointer);
        }
        int refuseAt = -1;
        int allocations = 0;
        int live = 0;

    private:
        kinetra::memory::KinetraAllocator m_Inner{kMemTest};
    };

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

    inline int32_t I32At(const dynamic_array<uint8_t>& bytes, size_t offset)
    {
        int32_t v;
        memcpy(&v, bytes.data() + offset, 4);
        return v;
    }

    // [SECTION] Objects
    inline dynamic_array<uint8_t> WriteObject(Object& object, uint32_t flags = kNoTransferFlags)
    {
        dynamic_array<uint8_t> bytes(kMemTest);
        WriteObjectToMemory(object, bytes, flags);
        return bytes;
    }

    inline TypeTree ObjectTree(Object& object, uint32_t flags = kNoTransferFlags)
    {
        TypeTree tree(kMemTest);
        GenerateTypeTree(object, tree, flags);
        return tree;
    }

    // By field name against a stored tree, through the object's own entry point.
    inline bool ReadObjectConverting(Object& object, const TypeTree& stored, const dynamic_array<uint8_t>& bytes,
                                     uint32_t flags = kNoTransferFlags)
    {
        MemoryCacheReader cacher(bytes);
        ConvertingReadTransfer transfer(stored.Root(), cacher, 0, bytes.size(), flags, kMemTest);
        object.TransferConvertingRead(transfer);
        transfer.End();
        return !transfer.GetCachedReader().IsOutOfBounds();
    }

    enum ReadKind { kBinary, kSwapped, kConverting, kConvertingSwapped, kReadKindCount };

    // Little-endian bytes of tree read by kind; the swapped kinds read them big-endian.
    inline bool ReadObjectAs(ReadKind kind, Object& target, const TypeTree& tree, const dynamic_array<uint8_t>& bytes,
                             uint32_t flags = kNoTransferFlags)
    {
        switch (kind)
        {
            case kBinary: return ReadObjectFromMemory(target, bytes, flags);
            case kSwapped: return ReadObjectFromMemory(target, Swapped(tree, bytes), flags, nullptr, true);
            case kConverting: return ReadObjectConverting(target, tree, bytes, flags);
            default: return ReadObjectConverting(target, tree, Swapped(tree, bytes), flags | kSwapEndianess);
        }
    }

    // Every instance ID handed over with its meta flags; the result is the ID plus shift.
    struct RecordingRemap : GenerateIDFunctor
    {
        explicit RecordingRemap(InstanceID shift = 0) : shift(shift) {}
        InstanceID GenerateInstanceID(InstanceID oldID, uint32_t metaFlags) override
        {
            seen.push_back({oldID, metaFlags});
            return oldID + shift;
        }
        InstanceID shift;
        std::vector<std::pair<InstanceID, uint32_t>> seen;
    };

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
