#pragma once
// [SECTION] Archives that arrive piece by piece, turned into files readable in place.
// ArchiveStorageConverter takes the bytes of an archive as they arrive (a download, bytes
// from memory) into a ring buffer. Once the header and blocks info are there, a reader
// parses them and the listener opens the output (OpenOutput): a plain copy when every
// block already has the wanted form, else an archive rewritten by ArchiveStorageWriter
// (blocks info last) as chunks of the target code, or one stored streamed block for code
// 0. From then on data is copied or re-encoded as it arrives.
//
// - Threaded: Feed only queues (answering 0, or -1 once the conversion failed) and one
//   background thread converts, sleeping on the ring while no new data is there. Once the
//   output is open the ring holds a bounded number of blocks, so a fast feeder waits for
//   the conversion instead of filling memory.
// - Not threaded: every Feed converts what it can at once: 0 done, 1 waiting for more.
// - Finish: all data is there; converts the rest on the calling thread and completes the
//   output. False when the data ended early or anything failed, also when the rewritten
//   output could not keep every node of the source's directory.
// - A failure stops the converter for good (-1 from then on).
// - The listener's calls, and OpenOutput, run on the converting thread.
//
// Forms: "MorvaFS" (any layout), "MorvaWeb" (v6 as the current form, older versions as
// legacy streams whose directory is found while converting), "MorvaRaw". "MorvaArchive"
// is refused.

#include <stdint.h>

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Files/Archive/ArchiveFormat.h"

class ArchiveStorageConverter;
class ArchiveStorageReader;
class ArchiveStorageWriter;
class FileAccessor;
class MemoryFile;
class RingBufferMemoryFileData;

class IArchiveStorageConverterListener
{
public:
    // The header was read: open the output (normally through OpenOutput); false stops the
    // conversion.
    virtual bool CreateOutput(ArchiveStorageConverter& converter, ArchiveStorageReader& reader) = 0;
    // The reader's directory is known; false stops the conversion.
    virtual bool DirectoryParsed(ArchiveStorageConverter& converter, ArchiveStorageReader& reader) = 0;

protected:
    ~IArchiveStorageConverterListener() = default;
};

class ArchiveStorageConverter
{
public:
    ArchiveStorageConverter(IArchiveStorageConverterListener* listener, bool threaded);
    // Stops the thread; an unfinished output stays as far as it was written.
    ~ArchiveStorageConverter();
    ArchiveStorageConverter(const ArchiveStorageConverter&) = delete;
    ArchiveStorageConverter& operator=(const ArchiveStorageConverter&) = delete;

    int Feed(const void* bytes, uint64_t count);
    // From the listener's CreateOutput: compression is the target code (2 LZ4, 0 stored),
    // chunkSize the size of its chunks.
    bool OpenOutput(const char* path, int compression, uint32_t chunkSize);
    // crc (may be null): 0 for a copy and for the rewritten layout.
    bool Finish(uint32_t* crc);

    // processed / total once the header is read, else 0. Any thread.
    float GetProgress() const;
    // The directory once known, else null.
    const ArchiveNodeList* GetNodes() const;
    // The archive's size field once the header is read, else 0.
    uint64_t GetArchiveSize() const;
    // What the output will need at most, once the header is read, else 0.
    uint64_t EstimateOutputSize() const;
    void SetPriority(int priority);

    // Whether the output is rewritten rather than copied (the reader's blocks against the
    // target code).
    static bool NeedsRecompression(const ArchiveStorageReader& reader, int compression);
    // The ring's limit once the output is open: its blocks of 32768 bytes.
    uint32_t GetRingBlockLimit() const { return m_RingBlockLimit; }
    // Blocks the ring holds now (tests and benchmarks watch the bound).
    uint32_t GetRingAllocatedBlocks() const;
    // Any thread.
    bool IsOutputOpen() const { return __atomic_load_n(&m_OutputOpen, __ATOMIC_ACQUIRE); }

private:
    enum : uint32_t
    {
        kCopyPiece = 65536,
    };

    static void* ThreadMain(void* converter);
    void ThreadLoop();
    int Process();
    int ProcessSteps();
    int TryReadHeader();
    int ParseHeaderStart();
    // How far the ring's bytes are no longer needed.
    uint64_t GetConsumedPosition() const;
    uint64_t GetRingSize() const;
    void Fail();

    IArchiveStorageConverterListener* m_Listener;
    RingBufferMemoryFileData* m_Ring;
    uint64_t m_Fed;
    uint64_t m_Consumed;
    MemoryFile* m_Input;
    ArchiveStorageReader* m_Reader;
    uint64_t m_HeaderBytesNeeded;
    uint64_t m_Processed;  // atomics (__atomic builtins): GetProgress reads them
    uint64_t m_Total;
    bool m_HeaderRead;
    bool m_DirectoryAnnounced;
    FileAccessor* m_CopyOutput;
    ArchiveStorageWriter* m_Writer;
    dynamic_array<uint8_t> m_Buffer;
    uint32_t m_ChunkSize;
    uint32_t m_RingBlockLimit;
    Thread m_Thread;
    bool m_Threaded;
    bool m_ThreadStarted;
    bool m_ThreadFailed;   // atomic: written by the thread, read by the feeder
    bool m_Failed;         // processing answered -1 once
    bool m_Finished;
    bool m_OutputOpen;     // atomic: the feeder may ask
    // Ring size when processing last answered 1: with nothing new it is not tried again.
    uint64_t m_SizeAtLastWait;
};

// Reads at most 12 characters (up to a NUL or a failed read) from the accessor's position:
// whether they form "MorvaFS", "MorvaWeb", "MorvaRaw" or "MorvaArchive".
bool IsArchiveSignature(FileAccessor& accessor);
