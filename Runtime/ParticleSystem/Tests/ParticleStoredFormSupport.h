#pragma once
// Stored-form helpers of the particle tests: a value's bytes, its type tree, the plain,
// byte-swapped and field-by-name reads, and the check that every reader keeps the bytes.

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Objects/Tests/SerializeTestSupport.h"

namespace particletest
{
    template<class T>
    std::vector<uint8_t> Write(T& value)
    {
        dynamic_array<uint8_t> bytes(kMemDefault);
        WriteValueToMemory(value, bytes);
        return serializetest::ToVector(bytes);
    }

    template<class T>
    TypeTree TreeOf(T& value)
    {
        TypeTree tree;
        GenerateTypeTree(value, "Base", tree);
        return tree;
    }

    template<class Kind, class T>
    bool Read(T& value, const std::vector<uint8_t>& bytes)
    {
        const dynamic_array<uint8_t> source = serializetest::ToDynamicArray(bytes);
        return ReadValueFromMemory<Kind>(value, source);
    }

    // Bytes laid out by storedTree, read by field name.
    template<class T>
    void ConvertingRead(T& value, const TypeTree& storedTree, const std::vector<uint8_t>& bytes)
    {
        const dynamic_array<uint8_t> source = serializetest::ToDynamicArray(bytes);
        MemoryCacheReader cacher(source);
        ConvertingReadTransfer transfer(storedTree.Root(), cacher, 0, source.size(), kNoTransferFlags, kMemDefault);
        transfer.Transfer(value, "Base");
        transfer.End();
    }

    // An older value written under the current type name: its tree and bytes.
    template<class Stored, class T>
    void ConvertFrom(Stored& stored, T& value)
    {
        ConvertingRead(value, TreeOf(stored), Write(stored));
    }

    template<class T>
    std::vector<uint8_t> Swapped(T& value)
    {
        std::vector<uint8_t> bytes = Write(value);
        serializetest::ByteOrderFlipper(TreeOf(value), bytes).Run();
        return bytes;
    }

    // Every reader kind gives back a value that writes the same bytes.
    template<class T>
    void ExpectEveryReaderKeepsTheBytes(T& value, const char* what)
    {
        const std::vector<uint8_t> bytes = Write(value);
        T plain, swapped, converted;
        ASSERT_TRUE(Read<BinaryReadTransfer>(plain, bytes)) << what;
        EXPECT_EQ(bytes, Write(plain)) << what;
        ASSERT_TRUE(Read<SwappedBinaryReadTransfer>(swapped, Swapped(value))) << what;
        EXPECT_EQ(bytes, Write(swapped)) << what;
        ConvertingRead(converted, TreeOf(value), bytes);
        EXPECT_EQ(bytes, Write(converted)) << what;
    }
}
