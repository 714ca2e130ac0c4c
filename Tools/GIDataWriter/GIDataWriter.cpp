/*
 * Builds small binary files in memory as byte vectors, with sizes, versions and fill patterns a
 * caller can predict. Block-based kinds are first described as an ObjectFile, which callers may
 * alter before Write flattens it; the visibility, chart, probe and texture builders emit bytes
 * directly. Integers pass through the Append helpers, so they come out little-endian on every
 * host. Counts and lengths given by callers are written as they are, without comparing them with
 * the data that follows.
 */
#include "Tools/GIDataWriter/GIDataWriter.h"

#include <string.h>

namespace gidata
{
    void Append32(Bytes& bytes, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(value >> (8 * i)));
    }

    void Append16(Bytes& bytes, uint16_t value)
    {
        bytes.push_back(uint8_t(value));
        bytes.push_back(uint8_t(value >> 8));
    }

    Bytes Write(const ObjectFile& file)
    {
        Bytes out;
        Append32(out, file.magic);
        Append32(out, file.version);
        out.insert(out.end(), file.header.begin(), file.header.end());
        for (const Block& block : file.blocks)
        {
            Append16(out, block.type);
            Append16(out, block.layout);
            // An override changes only the stated length; the payload below is still written in
            // full, so the two can disagree.
            Append32(out, uint32_t(block.overrideLength ? block.declaredLength : int32_t(block.payload.size())));
            out.insert(out.end(), block.payload.begin(), block.payload.end());
        }
        // Applied last, so the cut can fall inside any field: with cutTo 10, magic, version and
        // two header bytes remain. It only shortens, never pads.
        if (file.cutTo < out.size())
            out.resize(file.cutTo);
        return out;
    }

    namespace
    {
        Bytes IdentifierHeader(size_t size)
        {
            Bytes header(size, 0);
            // Bytes 0 to 15 hold their own index and the rest stay zero; the second test covers
            // headers under 16 bytes.
            for (size_t i = 0; i < 16 && i < size; ++i)
                header[i] = uint8_t(i);
            return header;
        }

        ObjectFile KindFile(uint32_t version, Bytes header, size_t blocks, size_t blockSize)
        {
            ObjectFile file;
            file.version = version;
            file.header = std::move(header);
            for (size_t i = 0; i < blocks; ++i)
            {
                Block block;
                block.type = uint16_t(i + 1);
                // Each block gets its own fill, so mixed-up blocks show: type 1 holds 0x10, type 2
                // holds 0x20.
                block.payload.assign(blockSize, uint8_t(0x10 * (i + 1)));
                file.blocks.push_back(block);
            }
            return file;
        }
    }

    ObjectFile InputWorkspaceFile(size_t blockSize) { return KindFile(gikit::InputWorkspace::kVersion, IdentifierHeader(16), 4, blockSize); }
    ObjectFile MaterialDataFile(size_t blockSize)
    {
        return KindFile(gikit::ClusterAlbedoWorkspaceMaterialData::kVersion, IdentifierHeader(16), 2, blockSize);
    }
    ObjectFile RadSystemCoreFile(int32_t outputWidth, int32_t outputHeight, size_t blockSize)
    {
        Bytes header = IdentifierHeader(48);
        // The sizes sit right after the 16 identifier bytes. memcpy uses host byte order, unlike
        // Append32.
        memcpy(&header[16], &outputWidth, 4);
        memcpy(&header[20], &outputHeight, 4);
        return KindFile(gikit::RadSystemCore::kVersion, header, 4, blockSize);
    }
    ObjectFile RadProbeSetCoreFile(size_t blockSize) { return KindFile(gikit::RadProbeSetCore::kVersion, IdentifierHeader(192), 5, blockSize); }

    Bytes VisibilityFileWithLength(int32_t length, const Bytes& payload)
    {
        Bytes out;
        Append32(out, uint32_t(length));
        out.insert(out.end(), payload.begin(), payload.end());
        return out;
    }
    Bytes VisibilityFile(const Bytes& payload) { return VisibilityFileWithLength(int32_t(payload.size()), payload); }

    Bytes ChartIndexMapFile(int32_t width, int32_t height, const std::vector<int32_t>& texels)
    {
        Bytes out;
        Append32(out, uint32_t(width));
        Append32(out, uint32_t(height));
        for (int32_t t : texels)
            Append32(out, uint32_t(t));
        return out;
    }

    Bytes ProbePositionsFile(uint32_t count, const std::vector<float>& values)
    {
        Bytes out;
        Append32(out, count);
        for (float v : values)
        {
            uint32_t word;
            // Copies the float's bits unchanged; a cast would convert the value.
            memcpy(&word, &v, 4);
            Append32(out, word);
        }
        return out;
    }

    Bytes RGBXTextureFile(int32_t width, int32_t height, const std::vector<uint32_t>& texels, const char* formType)
    {
        Bytes payload(formType, formType + 4);
        const char vers[] = "VERS";
        // Stops at 4 to leave out the array's terminating zero.
        payload.insert(payload.end(), vers, vers + 4);
        Append32(payload, 4);
        Append32(payload, 1);
        const char body[] = "BODY";
        payload.insert(payload.end(), body, body + 4);
        // Counts the four words below plus the texels: 2x2 gives 32 here and 56 for the FORM
        // length, which excludes its own 8-byte prefix.
        Append32(payload, uint32_t(16 + 4 * texels.size()));
        Append32(payload, uint32_t(width));
        Append32(payload, uint32_t(height));
        Append32(payload, 0);
        Append32(payload, 0);
        for (uint32_t t : texels)
            Append32(payload, t);
        Bytes out = {'F', 'O', 'R', 'M'};
        Append32(out, uint32_t(payload.size()));
        out.insert(out.end(), payload.begin(), payload.end());
        return out;
    }
}
