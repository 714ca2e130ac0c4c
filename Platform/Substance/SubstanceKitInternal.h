#pragma once
// What the linker and the engine share: byte streams, the linked block in memory, the
// output pattern and the call accounting of the test controls.

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "Platform/Substance/SubstanceKit.h"
#include "Platform/Substance/SubstanceKitTest.h"

namespace substance_kit
{
    // [SECTION] Byte streams, little-endian
    class ByteWriter
    {
    public:
        void U32(uint32_t value)
        {
            for (int i = 0; i < 4; ++i)
                bytes.push_back((uint8_t)(value >> (8 * i)));
        }
        void F32(float value)
        {
            uint32_t bits;
            memcpy(&bits, &value, 4);
            U32(bits);
        }
        void String(const std::string& text)
        {
            U32((uint32_t)text.size());
            bytes.insert(bytes.end(), text.begin(), text.end());
        }
        void Raw(const void* data, size_t size)
        {
            const uint8_t* p = static_cast<const uint8_t*>(data);
            bytes.insert(bytes.end(), p, p + size);
        }
        std::vector<uint8_t> bytes;
    };

    // Every read checks the remaining length; once one fails all later ones fail.
    class ByteReader
    {
    public:
        ByteReader(const void* data, size_t size) : m_Data(static_cast<const uint8_t*>(data)), m_Size(size) {}
        bool U32(uint32_t& value)
        {
            if (!Take(4))
                return false;
            value = 0;
            for (int i = 0; i < 4; ++i)
                value |= (uint32_t)m_Data[m_Position - 4 + i] << (8 * i);
            return true;
        }
        bool F32(float& value)
        {
            uint32_t bits;
            if (!U32(bits))
                return false;
            memcpy(&value, &bits, 4);
            return true;
        }
        bool String(std::string& text)
        {
            uint32_t length;
            if (!U32(length) || !Take(length))
                return false;
            text.assign(reinterpret_cast<const char*>(m_Data + m_Position - length), length);
            return true;
        }
        bool Raw(void* out, size_t size)
        {
            if (!Take(size))
                return false;
            memcpy(out, m_Data + m_Position - size, size);
            return true;
        }
        // A count of elements of at least minimumBytes each that can still follow.
        bool Count(uint32_t& count, size_t minimumBytes)
        {
            return U32(count) && (size_t)count <= Remaining() / minimumBytes;
        }
        size_t Position() const { return m_Position; }
        size_t Remaining() const { return m_Failed ? 0 : m_Size - m_Position; }
        bool Failed() const { return m_Failed; }

    private:
        bool Take(size_t size)
        {
            if (m_Failed || size > m_Size - m_Position)
            {
                m_Failed = true;
                return false;
            }
            m_Position += size;
            return true;
        }
        const uint8_t* m_Data;
        size_t m_Size;
        size_t m_Position = 0;
        bool m_Failed = false;
    };

    // [SECTION] The linked block
    struct BlockInput
    {
        uint32_t uid;
        uint32_t type;
        std::string identifier;
        float defaultValue[4];
        uint32_t instance;  // which push the input came from
    };
    struct BlockConstant
    {
        uint32_t uid;
        std::string identifier;
        int32_t values[4];
        uint32_t instance;
    };
    struct BlockSource
    {
        uint32_t uid;         // as linked
        uint32_t packageUID;  // as the package holds it: the pattern's key
        uint32_t usage;
        uint32_t instance;
    };
    struct BlockOutput
    {
        uint32_t uid;
        uint32_t format;
        uint32_t mipmaps;
        SubstanceShuffleDescriptor descriptor;
    };
    struct LinkedBlock
    {
        std::vector<BlockInput> inputs;
        std::vector<BlockConstant> constants;
        std::vector<BlockSource> sources;
        std::vector<BlockOutput> outputs;
    };

    std::vector<uint8_t> WriteLinkedBlock(const LinkedBlock& block);
    // False unless the bytes hold a whole block of the length its header states.
    bool ReadLinkedBlock(const void* bytes, size_t size, LinkedBlock& out);

    bool IsValidInputType(uint32_t type);
    // Values an input type carries: 1-4, 0 for images and unknown types.
    int InputComponentCount(uint32_t type);
    bool IsIntegerInputType(uint32_t type);
    bool IsValidOutputFormat(uint32_t format);
    // Bytes of one level of an output format.
    size_t OutputLevelSize(uint32_t format, int width, int height);
    int FullMipCount(int width, int height);
    // Bytes per pixel of an image format; 0 for codes the kit does not read.
    int ImageBytesPerPixel(uint8_t format);

    // [SECTION] The pattern: a source output's channel c at (x, y) is the low byte of
    // Mix(seed ^ x * 0x9E3779B1 ^ y * 0x85EBCA77 ^ c * 0xC2B2AE3D).
    uint32_t Mix(uint32_t value);
    uint32_t Fnv(uint32_t hash, const void* data, size_t size);
    inline uint8_t PatternValue(uint32_t seed, int x, int y, int channel)
    {
        return (uint8_t)Mix(seed ^ ((uint32_t)x * 0x9E3779B1u) ^ ((uint32_t)y * 0x85EBCA77u) ^
                            ((uint32_t)channel * 0xC2B2AE3Du));
    }

    // [SECTION] Accounting: counts the call and answers the code a test asked it to fail
    // with (0 when it runs normally).
    uint32_t BeginCall(SubstanceKitCall call);
    // The test controls the engine reads during a computation.
    struct ComputationControls
    {
        uint64_t extraCost;
        size_t scratchRequest;  // 0: none
        int64_t unrequestedOutput;  // -1: none
    };
    ComputationControls TakeComputationControls();
    void RecordImageRead(const SubstanceKitImageRead& read);
    void RecordHardwareResources(const SubstanceHardwareResources& record);
    void RecordMemoryPressure();
}
