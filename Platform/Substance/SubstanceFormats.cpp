// The package and linked-block formats, the size rules and the pattern.
#include <set>

#include "Platform/Substance/SubstanceKitInternal.h"
#include "Platform/Substance/SubstancePackage.h"

using namespace substance_kit;

namespace
{
    // The four magic bytes open a stream and keep the two formats apart: a package handed to the
    // block reader fails at its fourth byte, 'P' against 'L'.
    const char kPackageMagic[4] = {'M', 'S', 'B', 'P'};
    const char kBlockMagic[4] = {'M', 'S', 'B', 'L'};
    // Both writers stamp this one version and both readers demand an exact match, so raising it
    // for one format also turns away existing data of the other.
    const uint32_t kFormatVersion = 1;

    // Taking the array by reference fixes its length at four. A mismatch still moves the reader on
    // by four bytes, so callers give up instead of trying another magic.
    bool ReadMagic(ByteReader& reader, const char (&magic)[4])
    {
        char bytes[4];
        return reader.Raw(bytes, 4) && memcmp(bytes, magic, 4) == 0;
    }

    // Stops at the first float that cannot be read, leaving the later ones as they were.
    bool ReadFloats(ByteReader& reader, float (&values)[4])
    {
        for (float& v : values)
            if (!reader.F32(v))
                return false;
        return true;
    }
}

// [SECTION] Packages
std::vector<uint8_t> WriteSubstancePackage(const SubstancePackage& package)
{
    // The field order here is the format: ReadSubstancePackage must take the same fields in the
    // same order. Nothing is validated while writing, so a zero or repeated UID is written out and
    // only turned away on reading.
    ByteWriter writer;
    writer.Raw(kPackageMagic, 4);
    writer.U32(kFormatVersion);
    writer.U32((uint32_t)package.prototypes.size());
    for (const SubstancePackagePrototype& prototype : package.prototypes)
    {
        writer.String(prototype.name);
        writer.U32((uint32_t)prototype.inputs.size());
        for (const SubstancePackageInput& input : prototype.inputs)
        {
            writer.U32(input.uid);
            writer.U32(input.type);
            writer.String(input.identifier);
            for (float v : input.defaultValue)
                writer.F32(v);
        }
        writer.U32((uint32_t)prototype.outputs.size());
        for (const SubstancePackageOutput& output : prototype.outputs)
        {
            writer.U32(output.uid);
            writer.U32(output.usage);
        }
    }
    return writer.bytes;
}

// Parses into out as it goes and answers true only for a whole, valid package. After a failure out
// may hold the prototypes completed so far, so callers must go by the result and not by what out
// contains.
bool ReadSubstancePackage(const void* bytes, size_t size, SubstancePackage& out)
{
    out.prototypes.clear();
    if (bytes == nullptr)
        return false;
    ByteReader reader(bytes, size);
    uint32_t version = 0, prototypeCount = 0;
    // A prototype takes at least 12 bytes: the name's length, the input count and the output
    // count. With 40 bytes left a count above 3 is refused here, before the loop runs on a made-up
    // number.
    if (!ReadMagic(reader, kPackageMagic) || !reader.U32(version) || version != kFormatVersion ||
        !reader.Count(prototypeCount, 12))
        return false;
    // One set serves the whole package, so a UID may not recur between inputs and outputs, nor
    // between two prototypes.
    std::set<uint32_t> uids;
    for (uint32_t p = 0; p < prototypeCount; ++p)
    {
        SubstancePackagePrototype prototype;
        uint32_t inputCount = 0, outputCount = 0;
        // An input takes at least 28 bytes: UID, type and identifier length at 4 each, plus 16 for
        // the four default floats.
        if (!reader.String(prototype.name) || !reader.Count(inputCount, 28))
            return false;
        for (uint32_t i = 0; i < inputCount; ++i)
        {
            SubstancePackageInput input;
            if (!reader.U32(input.uid) || !reader.U32(input.type) || !reader.String(input.identifier) ||
                !ReadFloats(reader, input.defaultValue))
                return false;
            // The insert's second member is false when the UID was already there. Zero is refused
            // first and so never enters the set.
            if (input.uid == 0 || !IsValidInputType(input.type) || !uids.insert(input.uid).second)
                return false;
            prototype.inputs.push_back(std::move(input));
        }
        if (!reader.Count(outputCount, 8))
            return false;
        for (uint32_t o = 0; o < outputCount; ++o)
        {
            SubstancePackageOutput output;
            if (!reader.U32(output.uid) || !reader.U32(output.usage))
                return false;
            if (output.uid == 0 || !uids.insert(output.uid).second)
                return false;
            prototype.outputs.push_back(output);
        }
        out.prototypes.push_back(std::move(prototype));
    }
    // Remaining() also answers 0 after a failed read, so Failed() has to be asked separately.
    // Bytes left over after the last prototype make the package invalid.
    return !reader.Failed() && reader.Remaining() == 0;
}

namespace substance_kit
{
    // [SECTION] Linked blocks
    std::vector<uint8_t> WriteLinkedBlock(const LinkedBlock& block)
    {
        ByteWriter writer;
        writer.Raw(kBlockMagic, 4);
        writer.U32(kFormatVersion);
        writer.U32(0);  // the length, patched below
        writer.U32((uint32_t)block.inputs.size());
        for (const BlockInput& input : block.inputs)
        {
            writer.U32(input.uid);
            writer.U32(input.type);
            writer.String(input.identifier);
            for (float v : input.defaultValue)
                writer.F32(v);
            writer.U32(input.instance);
        }
        writer.U32((uint32_t)block.constants.size());
        for (const BlockConstant& constant : block.constants)
        {
            writer.U32(constant.uid);
            writer.String(constant.identifier);
            // The cast keeps the bit pattern and the reader casts back, so -1 travels as
            // 0xFFFFFFFF and returns as -1.
            for (int32_t v : constant.values)
                writer.U32((uint32_t)v);
            writer.U32(constant.instance);
        }
        writer.U32((uint32_t)block.sources.size());
        for (const BlockSource& source : block.sources)
        {
            writer.U32(source.uid);
            writer.U32(source.packageUID);
            writer.U32(source.usage);
            writer.U32(source.instance);
        }
        writer.U32((uint32_t)block.outputs.size());
        for (const BlockOutput& output : block.outputs)
        {
            writer.U32(output.uid);
            writer.U32(output.format);
            writer.U32(output.mipmaps);
            // The descriptor goes out as its 68 bytes in memory, not field by field, so changing
            // the struct's layout changes the block format.
            writer.Raw(&output.descriptor, sizeof(output.descriptor));
        }
        // The length covers the whole block, header included, and is known only now. It belongs at
        // byte 8, after magic and version, low byte first: 300 becomes 2C 01 00 00.
        const uint32_t length = (uint32_t)writer.bytes.size();
        for (int i = 0; i < 4; ++i)
            writer.bytes[8 + i] = (uint8_t)(length >> (8 * i));
        return writer.bytes;
    }

    bool ReadLinkedBlock(const void* bytes, size_t size, LinkedBlock& out)
    {
        // Cleared before the first check, so a refused block never leaves an earlier block's
        // contents in out.
        out = LinkedBlock();
        if (bytes == nullptr)
            return false;
        ByteReader reader(bytes, size);
        uint32_t version = 0, length = 0, count = 0;
        // The buffer may be longer than the block: a stated length of 100 in 128 bytes passes and
        // the last 28 are ignored, while in 60 bytes it is refused.
        if (!ReadMagic(reader, kBlockMagic) || !reader.U32(version) || version != kFormatVersion ||
            !reader.U32(length) || length > size)
            return false;
        // The second reader starts again at byte 0 because the stated length counts from there. It
        // is bounded by that length, so no list can run on into bytes behind the block.
        ByteReader body(bytes, length);
        uint8_t header[12];
        // Skips the header already checked. A stated length under 12 fails here, and since a
        // failed reader stays failed, the Count that follows answers false.
        body.Raw(header, sizeof(header));
        if (!body.Count(count, 32))
            return false;
        for (uint32_t i = 0; i < count; ++i)
        {
            BlockInput input;
            // The smallest input is 32 bytes: the package's 28 plus the instance. The type is
            // checked last, once all fields have been read.
            if (!body.U32(input.uid) || !body.U32(input.type) || !body.String(input.identifier) ||
                !ReadFloats(body, input.defaultValue) || !body.U32(input.instance) || !IsValidInputType(input.type))
                return false;
            out.inputs.push_back(std::move(input));
        }
        if (!body.Count(count, 28))
            return false;
        for (uint32_t i = 0; i < count; ++i)
        {
            BlockConstant constant;
            if (!body.U32(constant.uid) || !body.String(constant.identifier))
                return false;
            for (int32_t& v : constant.values)
            {
                uint32_t bits = 0;
                // The result can be ignored: if one value is cut short, the read of the instance
                // below fails as well and the block is refused.
                body.U32(bits);
                v = (int32_t)bits;
            }
            if (!body.U32(constant.instance))
                return false;
            out.constants.push_back(std::move(constant));
        }
        if (!body.Count(count, 16))
            return false;
        for (uint32_t i = 0; i < count; ++i)
        {
            BlockSource source;
            if (!body.U32(source.uid) || !body.U32(source.packageUID) || !body.U32(source.usage) ||
                !body.U32(source.instance))
                return false;
            out.sources.push_back(source);
        }
        // Three 4-byte fields and the 68-byte descriptor make 80 bytes per output, with no
        // variable part.
        if (!body.Count(count, 12 + sizeof(SubstanceShuffleDescriptor)))
            return false;
        for (uint32_t i = 0; i < count; ++i)
        {
            BlockOutput output;
            if (!body.U32(output.uid) || !body.U32(output.format) || !body.U32(output.mipmaps) ||
                !body.Raw(&output.descriptor, sizeof(output.descriptor)) || !IsValidOutputFormat(output.format))
                return false;
            out.outputs.push_back(output);
        }
        return !body.Failed() && body.Remaining() == 0;
    }

    // [SECTION] Types, formats and sizes
    bool IsValidInputType(uint32_t type) { return type <= kSubstanceInputImage || (type >= 8 && type <= 10); }

    int InputComponentCount(uint32_t type)
    {
        // Indexed by type. Image (5) and the unused codes 6 and 7 hold 0, so a caller looping over
        // components does nothing for them.
        static const int kCounts[11] = {1, 2, 3, 4, 1, 0, 0, 0, 2, 3, 4};
        return type < 11 ? kCounts[type] : 0;
    }

    bool IsIntegerInputType(uint32_t type) { return type == kSubstanceInputInteger || (type >= 8 && type <= 10); }

    bool IsValidOutputFormat(uint32_t format)
    {
        // The codes have gaps (0, 1, 7, 11, 17), so each is named instead of testing a range.
        return format == kSubstanceFormatRGBA8 || format == kSubstanceFormatBC1 || format == kSubstanceFormatPVRTC4 ||
               format == kSubstanceFormatETC1 || format == kSubstanceFormatBC3;
    }

    size_t OutputLevelSize(uint32_t format, int width, int height)
    {
        // Partial blocks count as whole ones: 5x5 pixels need 2x2 blocks, 32 bytes at 8 per block
        // and 64 at 16.
        const size_t blocks = (size_t)((width + 3) / 4) * (size_t)((height + 3) / 4);
        switch (format)
        {
            case kSubstanceFormatRGBA8: return (size_t)width * (size_t)height * 4;
            case kSubstanceFormatBC1:
            case kSubstanceFormatETC1: return blocks * 8;
            case kSubstanceFormatBC3: return blocks * 16;
            case kSubstanceFormatPVRTC4:
                // Each side is raised to 8 on its own before taking 4 bits per pixel: 4x4 gives 32
                // bytes, 16x2 counts as 16x8 and gives 64. The 7 rounds up to whole bytes.
                return ((size_t)(width > 8 ? width : 8) * (size_t)(height > 8 ? height : 8) * 4 + 7) / 8;
            default: return 0;
        }
    }

    int FullMipCount(int width, int height)
    {
        // The longer side decides, since the shorter one stays at 1 once it gets there: 256x64 has
        // 9 levels. Sizes of 1 or less give 1.
        int largest = width > height ? width : height;
        int count = 1;
        while (largest > 1)
        {
            largest >>= 1;
            ++count;
        }
        return count;
    }

    int ImageBytesPerPixel(uint8_t format)
    {
        switch (format)
        {
            case kSubstanceImageRGBA8: return 4;
            case kSubstanceImageRGB8: return 3;
            case kSubstanceImageL8: return 1;
            case kSubstanceImageRGBA16: return 8;
            case kSubstanceImageRGB16: return 6;
            case kSubstanceImageL16: return 2;
            default: return 0;
        }
    }

    // Shifts and odd multipliers spread each input bit over the word, so the low byte PatternValue
    // keeps also depends on the high bits. Each step is reversible, so different inputs give
    // different results; 0 stays 0. Changing a constant changes the pattern's pixels.
    uint32_t Mix(uint32_t h)
    {
        h ^= h >> 16;
        h *= 0x85EBCA6Bu;
        h ^= h >> 13;
        h *= 0xC2B2AE35u;
        h ^= h >> 16;
        return h;
    }

    // The caller supplies the starting hash, so calls can be chained: hashing A and then B from
    // A's result equals hashing both in one run. Size 0 returns the hash unchanged.
    uint32_t Fnv(uint32_t hash, const void* data, size_t size)
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i)
            hash = (hash ^ p[i]) * 16777619u;
        return hash;
    }
}
