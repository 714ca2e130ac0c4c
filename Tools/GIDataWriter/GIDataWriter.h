#pragma once
// [SECTION] GIDataWriter: the GI data files as bytes, for tests and fuzz seeds (formats:
// Platform/GIKit/GIKitFormat.md). A kit object file is described by its magic, version,
// raw header and blocks; helpers give each kind's description with one block per slot, so a
// test changes only what it is about (a block's bytes or declared length, the magic, the
// version, a cut at the end).

#include <stdint.h>

#include <string>
#include <vector>

#include "Platform/GIKit/GIKit.h"

namespace gidata
{
    using Bytes = std::vector<uint8_t>;

    struct Block
    {
        uint16_t type = 1;
        uint16_t layout = 5;
        Bytes payload;
        bool overrideLength = false;  // write declaredLength instead of the payload's size
        int32_t declaredLength = 0;
    };

    struct ObjectFile
    {
        uint32_t magic = gikit::kDataFileMagic;
        uint32_t version = 0;
        Bytes header;
        std::vector<Block> blocks;
        size_t cutTo = SIZE_MAX;  // truncate the file to this many bytes
    };

    Bytes Write(const ObjectFile& file);

    // Each kind with its version, a header starting with the identifier bytes 0..15 and
    // one block per slot in file order; block i has type i + 1 and payload blockSize bytes
    // of value 0x10 * (i + 1).
    ObjectFile InputWorkspaceFile(size_t blockSize = 8);
    ObjectFile MaterialDataFile(size_t blockSize = 8);
    ObjectFile RadSystemCoreFile(int32_t outputWidth, int32_t outputHeight, size_t blockSize = 8);
    ObjectFile RadProbeSetCoreFile(size_t blockSize = 8);

    // length defaults to the payload's size.
    Bytes VisibilityFile(const Bytes& payload);
    Bytes VisibilityFileWithLength(int32_t length, const Bytes& payload);
    Bytes ChartIndexMapFile(int32_t width, int32_t height, const std::vector<int32_t>& texels);
    Bytes ProbePositionsFile(uint32_t count, const std::vector<float>& values);
    // FORM "RTEX", VERS 1, BODY; texels as (r, g, b, x) words.
    Bytes RGBXTextureFile(int32_t width, int32_t height, const std::vector<uint32_t>& texels, const char* formType = "RTEX");

    void Append32(Bytes& bytes, uint32_t value);
    void Append16(Bytes& bytes, uint16_t value);
}
