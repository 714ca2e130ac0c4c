#pragma once
// What the shader form tests share: binary round trips through memory, converting reads
// of one value's bytes by another tree, tree dumps, and bytes written by hand in either
// byte order (the independent form of what the transfers write).
#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Serialize/TypeTree.h"

namespace ShaderFormTest
{
    template<class T>
    std::vector<uint8_t> Write(T& value, uint32_t flags = kNoTransferFlags)
    {
        dynamic_array<uint8_t> bytes(kMemDefault);
        WriteValueToMemory(value, bytes, flags);
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }

    inline dynamic_array<uint8_t> ToArray(const std::vector<uint8_t>& bytes)
    {
        dynamic_array<uint8_t> source(kMemDefault);
        for (uint8_t b : bytes)
            source.PushBack(b);
        return source;
    }

    // True when the read took exactly the bytes.
    template<class Kind = BinaryReadTransfer, class T>
    bool Read(T& value, const std::vector<uint8_t>& bytes, uint32_t flags = kNoTransferFlags)
    {
        return ReadValueFromMemory<Kind>(value, ToArray(bytes), flags);
    }

    template<class T>
    std::string TreeOf(T& value)
    {
        TypeTree tree;
        GenerateTypeTree(value, "Base", tree);
        return DumpTypeTree(tree, false).c_str();
    }

    // Reads what `stored` writes into `target` by `stored`'s tree, as a file with another
    // layout is read.
    template<class Stored, class Target>
    void ConvertingRead(Stored& stored, Target& target, bool swapped = false)
    {
        TypeTree tree;
        GenerateTypeTree(stored, "Base", tree);
        dynamic_array<uint8_t> bytes(kMemDefault);
        WriteValueToMemory(stored, bytes);
        MemoryCacheReader cacher(bytes);
        ConvertingReadTransfer transfer(tree.Root(), cacher, 0, bytes.size(), swapped ? kSwapEndianess : kNoTransferFlags,
                                        kMemDefault);
        transfer.Transfer(target, "Base");
        transfer.End();
    }

    struct ByteBuilder
    {
        bool big = false;
        std::vector<uint8_t> bytes;

        ByteBuilder& U32(uint32_t v)
        {
            for (int i = 0; i < 4; ++i)
                bytes.push_back((uint8_t)(v >> (big ? 24 - 8 * i : 8 * i)));
            return *this;
        }
        ByteBuilder& I32(int32_t v) { return U32((uint32_t)v); }
        ByteBuilder& U16(uint16_t v)
        {
            for (int i = 0; i < 2; ++i)
                bytes.push_back((uint8_t)(v >> (big ? 8 - 8 * i : 8 * i)));
            return *this;
        }
        ByteBuilder& I64(int64_t v)
        {
            for (int i = 0; i < 8; ++i)
                bytes.push_back((uint8_t)((uint64_t)v >> (big ? 56 - 8 * i : 8 * i)));
            return *this;
        }
        ByteBuilder& F32(float f)
        {
            uint32_t v;
            memcpy(&v, &f, 4);
            return U32(v);
        }
        ByteBuilder& Byte(uint8_t b)
        {
            bytes.push_back(b);
            return *this;
        }
        ByteBuilder& Align()
        {
            while (bytes.size() % 4 != 0)
                bytes.push_back(0);
            return *this;
        }
        // A string: its length, the bytes, padding to 4.
        ByteBuilder& Text(const char* text)
        {
            const size_t n = strlen(text);
            U32((uint32_t)n);
            bytes.insert(bytes.end(), text, text + n);
            return Align();
        }
        // A reference as (file ID, path ID).
        ByteBuilder& Ref(int32_t fileID, int64_t pathID = 0) { return I32(fileID).I64(pathID); }
    };
}
