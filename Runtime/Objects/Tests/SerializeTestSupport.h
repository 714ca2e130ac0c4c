#pragma once
// Test support for the serialization core: a log capture, a memory back end with any block
// size that records what the cursor asks of it, byte helpers, and an object's round trips
// through memory (plain, swapped, by field name).

#include <gtest/gtest.h>

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/Serialize/CachedReader.h"
#include "Runtime/Objects/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Objects/Serialize/MemoryCacherRead.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Serialize/TypeTree.h"

namespace serializetest
{
    // Every log entry while alive (message, postprocessed stack trace and log type) and
    // every console write (formatted); the console stays quiet. The allocator's one-time
    // notice about high addresses (sanitizer builds) is not recorded.
    class LogCapture
    {
    public:
        struct Entry
        {
            std::string message;
            int logType;
            std::string stackTrace;
        };

        LogCapture()
        {
            s_Current = this;
            SetPrintfConsoleHook(OnConsole);
            GetEngineCallbacks().logCallbacks.Register(OnLog);
        }
        ~LogCapture()
        {
            GetEngineCallbacks().logCallbacks.Unregister(OnLog);
            SetPrintfConsoleHook(nullptr);
            s_Current = nullptr;
        }
        LogCapture(const LogCapture&) = delete;
        LogCapture& operator=(const LogCapture&) = delete;

        std::vector<Entry> entries;
        std::vector<std::string> console;

        int Count(const std::string& message) const
        {
            int n = 0;
            for (const Entry& e : entries)
                n += e.message == message;
            return n;
        }
        int CountStartingWith(const std::string& prefix) const
        {
            int n = 0;
            for (const Entry& e : entries)
                n += e.message.compare(0, prefix.size(), prefix) == 0;
            return n;
        }
        int ConsoleCount(const std::string& text) const
        {
            int n = 0;
            for (const std::string& written : console)
                n += written == text;
            return n;
        }
        void Clear()
        {
            entries.clear();
            console.clear();
        }

    private:
        static bool OnConsole(int, const char* format, va_list arguments)
        {
            if (s_Current != nullptr)
            {
                char text[4096];
                vsnprintf(text, sizeof(text), format, arguments);
                s_Current->console.push_back(text);
            }
            return false;
        }
        static void OnLog(const core::string& message, const core::string& stackTrace, int logType, bool)
        {
            if (s_Current != nullptr && strcmp(message.c_str(), "Using memoryadresses from more that 16GB of memory") != 0)
                s_Current->entries.push_back({message.c_str(), logType, stackTrace.c_str()});
        }
        static inline LogCapture* s_Current = nullptr;
    };

    inline std::string CorruptionMessage(const std::string& path)
    {
        return "The file '" + path + "' is corrupted! Remove it and launch morva again!\n[Position out of bounds!]";
    }

    // A byte source in blocks of any size (a multiple of 4) that records direct reads and
    // block locks. Uses the base's GetAddressOfMemory.
    class RecordingCacheReader : public CacheReaderBase
    {
    public:
        struct DirectReadCall
        {
            uint64_t position;
            uint64_t size;
        };

        RecordingCacheReader(const std::vector<uint8_t>& bytes, size_t blockSize) : m_Bytes(bytes), m_BlockSize(blockSize) {}

        void DirectRead(void* destination, uint64_t position, uint64_t size) override
        {
            directReads.push_back({position, size});
            memcpy(destination, m_Bytes.data() + position, (size_t)size);
        }
        void LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end) override
        {
            lockedBlocks.push_back(block);
            ++lockCount;
            const uint64_t start = (uint64_t)block * m_BlockSize;
            if (start >= m_Bytes.size())
            {
                *begin = *end = nullptr;
                return;
            }
            *begin = m_Bytes.data() + start;
            const uint64_t left = m_Bytes.size() - start;
            *end = *begin + (left < m_BlockSize ? left : m_BlockSize);
        }
        void UnlockCacheBlock(int32_t) override { --lockCount; }
        size_t GetCacheSize() const override { return m_BlockSize; }
        core::string GetPathName() const override { return core::string("recording"); }
        uint64_t GetFileLength() const override { return m_Bytes.size(); }

        std::vector<DirectReadCall> directReads;
        std::vector<int32_t> lockedBlocks;
        int lockCount = 0;

    private:
        std::vector<uint8_t> m_Bytes;
        size_t m_BlockSize;
    };

    // 0, 1, 2, ... 255, 0, 1, ...
    inline std::vector<uint8_t> PatternBytes(size_t n)
    {
        std::vector<uint8_t> bytes(n);
        for (size_t i = 0; i < n; ++i)
            bytes[i] = (uint8_t)i;
        return bytes;
    }

    inline dynamic_array<uint8_t> ToDynamicArray(const std::vector<uint8_t>& bytes)
    {
        dynamic_array<uint8_t> out(kMemDefault);
        out.resize_without_fill(bytes.size(), true);
        if (!bytes.empty())
            memcpy(out.data(), bytes.data(), bytes.size());
        return out;
    }

    inline std::vector<uint8_t> ToVector(const dynamic_array<uint8_t>& bytes)
    {
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }

    // Rewrites little-endian bytes laid out by the tree into the other byte order: every
    // leaf of 2, 4 or 8 bytes is reversed, array counts included; arrays of single bytes
    // and strings stay as they are.
    class ByteOrderFlipper
    {
    public:
        ByteOrderFlipper(const TypeTree& tree, std::vector<uint8_t>& bytes) : m_Tree(tree), m_Bytes(bytes) {}
        void Run() { Walk(m_Tree.Root()); }

    private:
        void Walk(const TypeTreeIterator& node)
        {
            const TypeTreeNode& n = node.GetNode();
            if (n.isArray)
            {
                uint32_t count;
                memcpy(&count, m_Bytes.data() + m_Position, 4);
                Reverse(4);
                const TypeTreeIterator element = node.FirstChild().NextSibling();
                for (uint32_t i = 0; i < count; ++i)
                    Walk(element);
            }
            else if (node.FirstChild().IsNull())
            {
                if (n.byteSize > 1)
                    Reverse(n.byteSize);
                else
                    m_Position += (size_t)n.byteSize;
            }
            else
                for (TypeTreeIterator child = node.FirstChild(); !child.IsNull(); child = child.NextSibling())
                    Walk(child);
            if ((n.metaFlags & kAlignBytesFlag) != 0)
                m_Position = (m_Position + 3) & ~size_t(3);
        }
        void Reverse(int size)
        {
            std::reverse(m_Bytes.begin() + (ptrdiff_t)m_Position, m_Bytes.begin() + (ptrdiff_t)m_Position + size);
            m_Position += (size_t)size;
        }
        const TypeTree& m_Tree;
        std::vector<uint8_t>& m_Bytes;
        size_t m_Position = 0;
    };

    // [SECTION] Object round trips
    inline std::vector<uint8_t> WriteObject(Object& object)
    {
        dynamic_array<uint8_t> bytes(kMemDefault);
        WriteObjectToMemory(object, bytes);
        return ToVector(bytes);
    }

    // True when the read took exactly the bytes.
    inline bool ReadObject(Object& object, const std::vector<uint8_t>& bytes, bool swapped = false)
    {
        const dynamic_array<uint8_t> source = ToDynamicArray(bytes);
        return ReadObjectFromMemory(object, source, kNoTransferFlags, nullptr, swapped);
    }

    inline TypeTree TreeOf(Object& object)
    {
        TypeTree tree;
        GenerateTypeTree(object, tree);
        return tree;
    }

    // Reads bytes laid out by storedTree into the object by field name.
    inline void ConvertingRead(Object& object, const TypeTree& storedTree, const std::vector<uint8_t>& bytes)
    {
        const dynamic_array<uint8_t> source = ToDynamicArray(bytes);
        MemoryCacheReader cacher(source);
        ConvertingReadTransfer transfer(storedTree.Root(), cacher, 0, source.size(), kNoTransferFlags,
                                        object.GetMemoryLabel());
        object.TransferConvertingRead(transfer);
        transfer.End();
    }
}
