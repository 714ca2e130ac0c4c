/*
 * Reading uses a binary stream so line endings stay as stored, and packing runs the class
 * library's DeflateStream over a memory stream, so no packed file is needed on disk.
 */
#pragma once
// Files for the game's tests: a file's bytes as text, whether it exists, and bytes packed as
// raw deflate data, as the downloads expect them.

#include <string.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Platform/ClassLibrary/IO/Compression/DeflateStream.h"
#include "Platform/ClassLibrary/IO/MemoryStream.h"
#include "Platform/Quorax/Quorax.h"

namespace game_test
{
    // A path that can't be opened gives an empty text, just as an empty file does; FileExists
    // tells the two apart.
    inline std::string ReadFileText(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    inline bool FileExists(const std::string& path) { return std::ifstream(path).good(); }

    inline std::string Deflate(const std::string& bytes)
    {
        using namespace quorax;
        Ref<System::IO::MemoryStream> packed = New<System::IO::MemoryStream>();
        // The last argument leaves packed open when the deflater is disposed, so its bytes can
        // still be taken.
        Ref<System::IO::Compression::DeflateStream> deflater =
            New<System::IO::Compression::DeflateStream>(packed, System::IO::Compression::CompressionMode::Compress, true);
        Ref<Array<uint8_t>> data = Array<uint8_t>::New((int32_t)bytes.size());
        if (!bytes.empty())
            memcpy(data->data(), bytes.data(), bytes.size());
        deflater->Write(data, 0, data->get_Length());
        // Disposing writes out the final compressed block, so it has to come before ToArray.
        deflater->Dispose();
        Ref<Array<uint8_t>> out = packed->ToArray();
        return std::string(reinterpret_cast<const char*>(out->data()), (size_t)out->get_Length());
    }
}
