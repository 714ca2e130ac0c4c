/*
 * Builds archive images in memory as byte strings, for a reader to be tested against. Numbers are
 * written high byte first by the Put helpers, while the Set helpers patch a slot once its value is
 * known. The current form goes from a file list through MakeCurrent, which lays out nodes and
 * blocks, to BuildCurrent, which compresses and serializes them; a caller may alter the
 * description in between. The two legacy builders go straight from files to bytes. Separately, a
 * wrapper around the engine's decompressors records each use in one process-wide set of counters,
 * which keeps its values until Reset.
 */
#include "Runtime/Files/Tests/ArchiveTestBuilder.h"

#include <lz4.h>
#include <lzma.h>
#include <string.h>

#include <chrono>
#include <thread>

#include "Runtime/Core/Memory/MemoryManager.h"

namespace archivetest
{
    // High byte first: 0x1234 is appended as 0x12, 0x34.
    void PutU16(std::string& out, uint16_t value)
    {
        out.push_back(static_cast<char>(value >> 8));
        out.push_back(static_cast<char>(value));
    }

    void PutU32(std::string& out, uint32_t value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<char>(value >> shift));
    }

    void PutU64(std::string& out, uint64_t value)
    {
        PutU32(out, static_cast<uint32_t>(value >> 32));
        PutU32(out, static_cast<uint32_t>(value));
    }

    void PutString(std::string& out, const std::string& text)
    {
        out.append(text);
        out.push_back('\0');
    }

    // Overwrites in place and never grows the string, so the four bytes from at must already
    // exist. The legacy builders put a zero there first and patch it when the layout behind it is
    // settled.
    void SetU32(std::string& out, size_t at, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            out[at + i] = static_cast<char>(value >> (24 - 8 * i));
    }

    void SetU64(std::string& out, size_t at, uint64_t value)
    {
        SetU32(out, at, static_cast<uint32_t>(value >> 32));
        SetU32(out, at + 4, static_cast<uint32_t>(value));
    }

    // The same size and seed give the same text, so a test can rebuild its expected data. Repeated
    // words make it compressible, and the occasional numbers keep it from being purely repetitive.
    std::string CompressibleData(size_t size, uint32_t seed)
    {
        static const char* const words[] = { "tile ", "dragon ", "wind ", "bamboo ", "circle ", "character ",
                                             "flower ", "season ", "east ", "south ", "west ", "north " };
        std::string text;
        // The longest step adds 13 characters, "character " and three digits, to a text still
        // shorter than size, so the 16 spare bytes avoid a reallocation.
        text.reserve(size + 16);
        uint32_t state = seed * 2654435761u + 1;
        while (text.size() < size)
        {
            state = state * 1103515245u + 12345u;
            text.append(words[(state >> 16) % 12]);
            if ((state >> 8) % 7 == 0)
                text.append(std::to_string(state % 1000));
        }
        // The loop may overshoot, so the last word or number is cut to reach exactly size bytes.
        text.resize(size);
        return text;
    }

    std::string RandomData(size_t size, uint32_t seed)
    {
        std::string bytes(size, '\0');
        // The shifts below form a xorshift generator, for which a state of zero would stay zero
        // for good. Adding 7 keeps seed 0 off that point.
        uint64_t state = seed * 0x9E3779B97F4A7C15ull + 7;
        for (size_t i = 0; i < size; ++i)
        {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            bytes[i] = static_cast<char>(state >> 24);
        }
        return bytes;
    }

    // [SECTION] Compression

    std::string CompressLz4(const std::string& data)
    {
        // The result is a bare LZ4 block that records no uncompressed length, so that size has to
        // travel beside it, as it does in the block lists. The buffer gets LZ4's worst-case bound,
        // because incompressible input comes out slightly larger than it went in.
        std::string out(LZ4_compressBound(static_cast<int>(data.size())), '\0');
        const int size = LZ4_compress_default(data.data(), out.data(), static_cast<int>(data.size()),
                                              static_cast<int>(out.size()));
        // LZ4 returns 0 on failure, which turns into an empty string here; callers get no other
        // sign of an error.
        out.resize(size > 0 ? size : 0);
        return out;
    }

    namespace
    {
        // Shared by both LZMA forms. With alone set, the encoder writes its own header; otherwise
        // the property bytes are put in front by hand, since a raw stream carries none. An empty
        // string means that encoding failed.
        std::string EncodeLzma(const std::string& data, uint32_t dictionarySize, bool alone)
        {
            lzma_options_lzma options;
            lzma_lzma_preset(&options, 1);
            options.dict_size = dictionarySize;
            // There is a single lzma_code call and no loop to supply more room, so the buffer must
            // hold the whole result at once. Half as much again plus 1024 bytes leaves room for
            // data that doesn't shrink.
            std::string out(data.size() + data.size() / 2 + 1024, '\0');
            size_t header = 0;
            lzma_stream stream = LZMA_STREAM_INIT;
            if (alone)
            {
                if (lzma_alone_encoder(&stream, &options) != LZMA_OK)
                    return std::string();
            }
            else
            {
                const lzma_filter filters[2] = { { LZMA_FILTER_LZMA1, &options }, { LZMA_VLI_UNKNOWN, nullptr } };
                lzma_properties_encode(filters, reinterpret_cast<uint8_t*>(out.data()));
                // The encoder must start writing behind the 5 property bytes. total_out doesn't
                // count them, so they are added again when the string is trimmed.
                header = 5;
                if (lzma_raw_encoder(&stream, filters) != LZMA_OK)
                    return std::string();
            }
            stream.next_in = reinterpret_cast<const uint8_t*>(data.data());
            stream.avail_in = data.size();
            stream.next_out = reinterpret_cast<uint8_t*>(out.data()) + header;
            stream.avail_out = out.size() - header;
            const lzma_ret finished = lzma_code(&stream, LZMA_FINISH);
            // Anything but LZMA_STREAM_END, running out of room included, leaves an incomplete
            // stream, and that is dropped rather than returned in part.
            out.resize(finished == LZMA_STREAM_END ? header + stream.total_out : 0);
            lzma_end(&stream);
            return out;
        }
    }

    std::string CompressLzma(const std::string& data, uint32_t dictionarySize)
    {
        return EncodeLzma(data, dictionarySize, false);
    }

    std::string CompressLzmaAlone(const std::string& data, uint32_t dictionarySize)
    {
        return EncodeLzma(data, dictionarySize, true);
    }

    namespace
    {
        // Codes other than LZMA and the two LZ4 ones return the data unchanged, which lets a test
        // write a block that carries an unknown code. Both LZ4 codes use the same compressor.
        std::string Compress(const std::string& data, int code)
        {
            if (code == kCompressionLzma)
                return CompressLzma(data);
            if (code == kCompressionLz4 || code == kCompressionLz4HC)
                return CompressLz4(data);
            return data;
        }
    }

    // [SECTION] The current form

    BuiltArchive BuildCurrent(const CurrentArchive& archive)
    {
        BuiltArchive built;
        std::string stored;  // block data
        std::string list;
        for (const BlockSpec& block : archive.blocks)
        {
            // With keepCompressed off, the block's code still goes into its flags although the
            // bytes are plain, and both size fields then agree unless they are overridden.
            const std::string bytes = block.keepCompressed ? Compress(block.data, block.code) : block.data;
            stored.append(bytes);
            // The low six bits hold the code and 0x40 marks a streamed block: a streamed block
            // with code 2 gets 0x42. Each list entry takes 10 bytes, two 32-bit sizes and these
            // 16-bit flags.
            const uint32_t flags = (block.code & 0x3F) | (block.streamed ? 0x40 : 0);
            // An override changes only the number written. The bytes stored and the offsets
            // reported in the result still follow the real data, so a test can make a header
            // disagree with its content.
            PutU32(list, block.uncompressedSizeField >= 0 ? uint32_t(block.uncompressedSizeField) : uint32_t(block.data.size()));
            PutU32(list, block.compressedSizeField >= 0 ? uint32_t(block.compressedSizeField) : uint32_t(bytes.size()));
            PutU16(list, static_cast<uint16_t>(flags));
        }
        // A reference into the result, so the caller also gets the blocks info as it was before
        // compression.
        std::string& info = built.blocksInfo;
        info.assign(16, '\0');
        PutU32(info, static_cast<uint32_t>(archive.blocks.size()));
        info.append(list);
        if (archive.withDirectory)
        {
            PutU32(info, static_cast<uint32_t>(archive.nodes.size()));
            for (const NodeSpec& node : archive.nodes)
            {
                PutU64(info, node.offset);
                PutU64(info, node.size);
                PutU32(info, node.flags);
                PutString(info, node.path);
            }
        }
        const std::string storedInfo = archive.blocksInfoCode == 0 ? info : Compress(info, archive.blocksInfoCode);

        // These are the archive's flags, not a block's: here 0x40 says that a directory follows
        // the block list, and 0x80 that the blocks info sits behind the data.
        uint32_t flags = static_cast<uint32_t>(archive.blocksInfoCode & 0x3F);
        if (archive.withDirectory)
            flags |= 0x40;
        if (archive.blocksInfoAtEnd)
            flags |= 0x80;
        const bool webHeader = archive.signature == "MorvaWeb" && archive.formatVersion == 6;
        // 27 is the sum of the fixed parts: three NULs, the 4-byte version, the 8-byte size and
        // three 4-byte words. With the default strings this gives 5 + 7 + 7 + 27 = 46.
        built.headerLength = archive.engineVersion.size() + archive.engineRevision.size() +
                             (webHeader ? 36 : archive.signature.size() + 27);
        // Worked out before anything is written, because the size field comes ahead of the parts
        // it counts. One stored block of 100 bytes and one node with path "a" give a blocks info
        // of 16 + 4 + 10 + 4 + 22 = 56 bytes, and a total of 46 + 56 + 100 = 202.
        const uint64_t total = built.headerLength + storedInfo.size() + stored.size();

        std::string& out = built.bytes;
        PutString(out, archive.signature);
        PutU32(out, archive.formatVersion);
        PutString(out, archive.engineVersion);
        PutString(out, archive.engineRevision);
        PutU64(out, archive.sizeField >= 0 ? uint64_t(archive.sizeField) : total);
        PutU32(out, archive.compressedBlocksInfoSizeField >= 0 ? uint32_t(archive.compressedBlocksInfoSizeField)
                                                               : uint32_t(storedInfo.size()));
        PutU32(out, archive.uncompressedBlocksInfoSizeField >= 0 ? uint32_t(archive.uncompressedBlocksInfoSizeField)
                                                                 : uint32_t(info.size()));
        PutU32(out, flags);
        // The web rule counts one byte more than the "MorvaWeb" header has.
        out.resize(built.headerLength, '\0');
        // Both offsets are taken from the output just before each part is appended. In the
        // 202-byte example the info lies at 46 and the data at 102; with the info at the end, the
        // data lies at 46 and the info at 146.
        if (archive.blocksInfoAtEnd)
        {
            built.dataOffset = out.size();
            out.append(stored);
            built.blocksInfoOffset = out.size();
            out.append(storedInfo);
        }
        else
        {
            built.blocksInfoOffset = out.size();
            out.append(storedInfo);
            built.dataOffset = out.size();
            out.append(stored);
        }
        return built;
    }

    std::string DataSpaceOf(const std::vector<FileSpec>& files)
    {
        std::string space;
        for (const FileSpec& file : files)
            space.append(file.data);
        return space;
    }

    CurrentArchive MakeCurrent(const std::vector<FileSpec>& files, uint32_t blockSize, int code, bool streamed)
    {
        CurrentArchive archive;
        const std::string space = DataSpaceOf(files);
        uint64_t offset = 0;
        for (const FileSpec& file : files)
        {
            // Node offsets count from the start of the uncompressed data space, so they don't
            // depend on the block size or the code. An empty file gets a node of size 0 that
            // shares its offset with the next file.
            archive.nodes.push_back(NodeSpec{ file.path, offset, file.data.size(), file.flags });
            offset += file.data.size();
        }
        // Blocks are cut without regard to file borders, so one file may span several blocks and
        // one block may hold several files. 10000 bytes at a block size of 4096 give blocks of
        // 4096, 4096 and 1808. blockSize is the loop's step and must not be 0; without data there
        // are no blocks.
        for (size_t at = 0; at < space.size(); at += blockSize)
        {
            BlockSpec block;
            block.data = space.substr(at, blockSize);
            block.code = code;
            block.streamed = streamed;
            archive.blocks.push_back(block);
        }
        return archive;
    }

    // [SECTION] Legacy forms

    std::string LegacyDataSpace(const std::vector<FileSpec>& files)
    {
        std::string directory;
        // The directory's length is needed before its first entry, because file offsets here count
        // from the start of the directory itself. It is 4 bytes for the count, then for each file
        // the path, its NUL and two 32-bit numbers. A lone file "a" makes it 4 + 2 + 8 = 14, so
        // its data starts at 14.
        size_t directorySize = 4;
        for (const FileSpec& file : files)
            directorySize += file.path.size() + 1 + 8;
        PutU32(directory, static_cast<uint32_t>(files.size()));
        uint64_t offset = directorySize;
        for (const FileSpec& file : files)
        {
            PutString(directory, file.path);
            PutU32(directory, static_cast<uint32_t>(offset));
            PutU32(directory, static_cast<uint32_t>(file.data.size()));
            offset += file.data.size();
        }
        return directory + DataSpaceOf(files);
    }

    std::string BuildLegacyStream(const LegacyStream& stream)
    {
        const std::string space = LegacyDataSpace(stream.files);
        // The directory is compressed together with the files as one stream, so a reader has to
        // decompress the beginning before it knows any file name.
        const std::string data = stream.compressed ? CompressLzmaAlone(space, stream.dictionarySize) : space;
        std::string header;
        PutString(header, stream.compressed ? "MorvaWeb" : "MorvaRaw");
        PutU32(header, stream.formatVersion);
        PutString(header, "3.x.x");
        PutString(header, "3.9.4f2");
        // From version 4 on, 20 more bytes come before the fields below, which is why the later
        // slots are remembered by position and not by fixed offsets.
        if (stream.formatVersion >= 4)
        {
            header.append(16, '\x5a');
            PutU32(header, 0xC0FFEE);
        }
        PutU32(header, 0);
        const size_t dataOffsetAt = header.size();
        PutU32(header, 0);
        PutU32(header, stream.leadCount);
        // The real pair of sizes is always the last one. With extraRanges at 2 the count is 3, and
        // the filler pairs (1000, 2000) and (1001, 2001) come before it. leadCount is written as
        // given and isn't tied to this count.
        PutU32(header, stream.extraRanges + 1);
        for (uint32_t i = 0; i < stream.extraRanges; ++i)
        {
            PutU32(header, 1000 + i);
            PutU32(header, 2000 + i);
        }
        PutU32(header, static_cast<uint32_t>(data.size()));
        PutU32(header, static_cast<uint32_t>(space.size()));
        // Version 2 and later have a slot here for the whole file size, patched below. Version 3
        // adds a second word, which stays 0.
        const size_t fileSizeAt = header.size();
        if (stream.formatVersion >= 2)
            PutU32(header, 0);
        if (stream.formatVersion >= 3)
            PutU32(header, 0);
        header.append(3, '\0');  // the data begins a little after the header
        // Patched after the padding is added, so that the offset includes it. For version 3
        // without extra ranges the header takes 59 bytes and the data begins at 62.
        SetU32(header, dataOffsetAt, static_cast<uint32_t>(header.size()));
        // Version 1 has no such slot, and a write at fileSizeAt would land in the padding and run
        // past the end of the header.
        if (stream.formatVersion >= 2)
            SetU32(header, fileSizeAt, static_cast<uint32_t>(header.size() + data.size()));
        return header + data;
    }

    std::string BuildLegacyBlockForm(const LegacyBlockForm& archive)
    {
        const std::string space = DataSpaceOf(archive.files);
        std::vector<std::string> blocks;
        std::vector<uint64_t> sizes;
        // As in MakeCurrent, the block size must be above 0. The uncompressed sizes are kept
        // beside the compressed blocks because the tables below need running totals of both.
        for (size_t at = 0; at < space.size(); at += archive.blockSize)
        {
            const std::string part = space.substr(at, archive.blockSize);
            blocks.push_back(Compress(part, archive.code));
            sizes.push_back(part.size());
        }
        std::string out;
        PutString(out, "MorvaArchive");
        // The position just behind the 8-byte field about to be written, 13 + 8 = 21. The field
        // adds archiveStart to it, so an archive that will sit at 1000 in its file stores 1021.
        const size_t headerPosition = out.size() + 8;
        PutU64(out, archive.archiveStart + headerPosition);
        PutU32(out, archive.formatVersion);
        PutString(out, "4.x.x");
        PutString(out, "4.9.3f2");
        out.append(16, '\0');
        PutU32(out, 0);
        PutU32(out, 0);
        const size_t directoryOffsetAt = out.size();
        PutU32(out, 0);
        const size_t dataOffsetAt = out.size();
        PutU32(out, 0);
        // The directory offset counts from headerPosition and comes to 50 with these fixed
        // strings, whereas the data offset patched later counts from the first byte of the
        // archive.
        SetU32(out, directoryOffsetAt, static_cast<uint32_t>(out.size() - headerPosition));
        PutU32(out, static_cast<uint32_t>(archive.files.size()));
        uint64_t offset = 0;
        for (const FileSpec& file : archive.files)
        {
            PutU64(out, offset);
            PutU64(out, file.data.size());
            PutU32(out, file.flags);
            PutString(out, file.path);
            offset += file.data.size();
        }
        PutU32(out, static_cast<uint32_t>(blocks.size()));
        if (!blocks.empty())
        {
            uint64_t uncompressed = 0, compressed = 0;
            // Both tables hold one entry more than there are blocks, so a block's size is the
            // difference between neighbouring entries. Blocks of 4096 and 904 bytes give 0, 4096,
            // 5000. The closing entry of the second table has code 0, and with no blocks both
            // tables are left out.
            for (size_t i = 0; i <= blocks.size(); ++i)
            {
                PutU64(out, uncompressed);
                if (i < blocks.size())
                    uncompressed += sizes[i];
            }
            for (size_t i = 0; i <= blocks.size(); ++i)
            {
                PutU64(out, compressed);
                PutU32(out, i < blocks.size() ? static_cast<uint32_t>(archive.code) : 0);
                PutU32(out, 0);
                if (i < blocks.size())
                    compressed += blocks[i].size();
            }
        }
        // The data follows the tables directly, so this slot can be filled only once they are
        // complete.
        SetU32(out, dataOffsetAt, static_cast<uint32_t>(out.size()));
        for (const std::string& block : blocks)
            out.append(block);
        return out;
    }

    // [SECTION] Counting decompressors

    void DecompressorCounts::Reset()
    {
        // The delay is cleared too, so a test that wants slow blocks sets it after Reset. Call
        // this while no stream context is alive and no decompressor is running: destroying an
        // older context later would take liveContexts below zero, and the fields are cleared one
        // by one, not as a unit.
        created = 0;
        blocks = 0;
        streamCalls = 0;
        contexts = 0;
        liveContexts = 0;
        largestStreamOutput = 0;
        streamProduced = 0;
        blockDelayMilliseconds = 0;
    }

    DecompressorCounts& Counts()
    {
        // One instance serves all wrappers and threads, which is why its fields are atomic. Counts
        // run on from one test to the next until Reset.
        static DecompressorCounts counts;
        return counts;
    }

    namespace
    {
        // Forwards each call to the wrapped decompressor and passes its results through unchanged.
        // It owns that decompressor and deletes it with the label it was created with.
        class CountingDecompressor : public IDecompressor
        {
        public:
            CountingDecompressor(IDecompressor* inner, MemLabelIdentifier label) : m_Inner(inner), m_Label(label) {}
            ~CountingDecompressor() override { MORVA_DELETE(m_Inner, m_Label); }

            int GetCompressionType() const override { return m_Inner->GetCompressionType(); }
            bool Decompress(const void* source, size_t& sourceSize, void* destination, size_t& destinationSize) override
            {
                ++Counts().blocks;
                // The sleep happens on the calling thread before the real work, so whoever waits
                // for this block sees the whole delay.
                if (const int delay = Counts().blockDelayMilliseconds.load())
                    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
                return m_Inner->Decompress(source, sourceSize, destination, destinationSize);
            }
            bool CreateStreamContext(DecompressionStreamContext*& context) override
            {
                ++Counts().contexts;
                // Noted before the call, since the inner decompressor may fill in the pointer. A
                // call with an existing context counts in contexts but not as another live one,
                // and neither does a failed call.
                const bool fresh = context == nullptr;
                const bool ok = m_Inner->CreateStreamContext(context);
                if (ok && fresh)
                    ++Counts().liveContexts;
                return ok;
            }
            void DestroyStreamContext(DecompressionStreamContext* context) override
            {
                // A null context was never counted as live, so it must not lower the count, though
                // it is still passed on.
                if (context != nullptr)
                    --Counts().liveContexts;
                m_Inner->DestroyStreamContext(context);
            }
            bool DecompressStream(DecompressionStreamContext* context, const void* source, size_t& sourceSize,
                                  void* destination, size_t& destinationSize, int finishMode, int* status) override
            {
                ++Counts().streamCalls;
                uint64_t largest = Counts().largestStreamOutput.load();
                // Raises the maximum without a lock. If another thread changes the value first,
                // the failed exchange reloads largest and the test runs again, so a smaller value
                // never replaces a larger one. It has to come before the inner call, while
                // destinationSize still holds the room offered.
                while (destinationSize > largest && !Counts().largestStreamOutput.compare_exchange_weak(largest, destinationSize)) {}
                const bool ok = m_Inner->DecompressStream(context, source, sourceSize, destination, destinationSize,
                                                          finishMode, status);
                // destinationSize is passed by reference, and its value after a successful call is
                // added as the bytes produced; failed calls add nothing.
                if (ok)
                    Counts().streamProduced += destinationSize;
                return ok;
            }

        private:
            IDecompressor* m_Inner;
            MemLabelIdentifier m_Label;
        };
    }

    IDecompressor* CreateCountingDecompressor(int type, MemLabelIdentifier label)
    {
        IDecompressor* inner = CreateDecompressor(type, label);
        // A type the engine's factory gives nothing for stays null for the caller and isn't
        // counted in created.
        if (inner == nullptr)
            return nullptr;
        ++Counts().created;
        return MORVA_NEW(CountingDecompressor, label)(inner, label);
    }
}
