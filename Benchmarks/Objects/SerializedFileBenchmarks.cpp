// Serialized-file reads: SerializedFile::ReadObject over a file of 30,000 small objects
// (numbers, a string, a short array, a reference), plain, byte-swapped and converting,
// against a raw sequential read() of the same file; and a file of 64 typeless 1 MiB blobs
// against read(). Aims: at least 1 million objects/s plain, the converting read within 4x
// of the plain read, the swapped read within 1.5x, blobs at 70% of read()'s MB/s or more.
// Files are written once to the temporary folder (the page cache holds them) and read
// through the engine's block cache and asynchronous reads, as the player reads them.
// Quick run: morva_objects_bench --benchmark_filter=SerializedFile --benchmark_min_time=0.5

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Runtime/Core/Managers/AsyncReadManager.h"
#include "Runtime/Core/Startup/EngineVersion.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/EditorExtension.h"
#include "Runtime/Objects/Serialize/SerializedFile.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

// [SECTION] Classes
class SerializedBenchRecord : public EditorExtension
{
    MORVA_OBJECT_CLASS(SerializedBenchRecord, EditorExtension)
    MORVA_DECLARE_TRANSFERS()
public:
    SerializedBenchRecord(MemLabelIdentifier label, CreationMode mode)
        : EditorExtension(label, mode), m_Name(label), m_Values(label) {}

    // The zeros are only starting values. BenchFiles sets each field before it serializes the
    // record, and ReadRecords lets ReadObject overwrite them.
    int32_t m_Count = 0;
    float m_Weight = 0;
    int64_t m_Stamp = 0;
    core::string m_Name;
    dynamic_array<int32_t> m_Values;
    PPtr<Object> m_Target;
};

// One template serves both directions and the type tree, so the order of these calls is the byte
// order of the data. A field added or moved here changes the tree, the object bytes and the sizes
// together.
template<class TransferFunction>
void SerializedBenchRecord::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Count, "m_Count");
    transfer.Transfer(m_Weight, "m_Weight");
    transfer.Transfer(m_Stamp, "m_Stamp");
    transfer.Transfer(m_Name, "m_Name");
    // The name's length varies, so the stream is padded here to a multiple of 4 before the array.
    // A 4-byte count with 6 characters ends at 10 and moves to 12; with 13 characters it ends at
    // 17 and moves to 20. SwapByTree has to skip the same padding.
    transfer.Align();
    transfer.Transfer(m_Values, "m_Values");
    transfer.Transfer(m_Target, "m_Target");
}
MORVA_IMPLEMENT_TRANSFERS(SerializedBenchRecord)
MORVA_ADD_CLASS_ROW(SerializedBenchRecord, "", 31500, 18, false);

class SerializedBenchBlob : public EditorExtension
{
    MORVA_OBJECT_CLASS(SerializedBenchBlob, EditorExtension)
    MORVA_DECLARE_TRANSFERS()
public:
    SerializedBenchBlob(MemLabelIdentifier label, CreationMode mode) : EditorExtension(label, mode), m_Bytes(label) {}

    dynamic_array<uint8_t> m_Bytes;
};

template<class TransferFunction>
void SerializedBenchBlob::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The bytes go through as one block instead of element by element, so there is nothing in them
    // to byte-swap.
    TransferTypelessBytes(transfer, m_Bytes, "m_Bytes");
}
MORVA_IMPLEMENT_TRANSFERS(SerializedBenchBlob)
MORVA_ADD_CLASS_ROW(SerializedBenchBlob, "", 31501, 18, false);

namespace
{
    enum
    {
        kRecordCount = 30000,
        kBlobCount = 64,
        // 1,048,576 bytes; with kBlobCount of 64 the blob file holds 64 MiB of payload.
        kBlobSize = 1 << 20,
        kRawChunk = 64 * 1024,
    };

    // References as (0, local ID) both ways; the persistent manager is not involved.
    class BenchMapper : public PPtrReferenceMapper
    {
    public:
        void InstanceIDToFileReference(InstanceID instanceID, int32_t& fileID, int64_t& pathID) override
        {
            fileID = 0;
            // Widening the ID loses nothing, and the cast back in FileReferenceToInstanceID
            // restores it, because the IDs written here are small (2 to 200).
            pathID = instanceID;
        }
        InstanceID FileReferenceToInstanceID(int32_t, int64_t pathID) override { return (InstanceID)pathID; }
    };

    // [SECTION] Files, assembled as version 17 with one type
    class Sink
    {
    public:
        explicit Sink(bool bigEndian) : m_BigEndian(bigEndian) {}
        template<class T>
        void Put(T value)
        {
            uint8_t b[sizeof(T)];
            memcpy(b, &value, sizeof(T));
            // The value is copied in host order and reversed only for a big-endian sink, which
            // relies on a little-endian host. The 32-bit value 17 then comes out as 00 00 00 11.
            // For one-byte types the loop runs zero times.
            if (m_BigEndian)
                for (size_t i = 0; i < sizeof(T) / 2; ++i)
                    std::swap(b[i], b[sizeof(T) - 1 - i]);
            bytes.insert(bytes.end(), b, b + sizeof(T));
        }
        // The terminating zero is written too, since no length precedes the text.
        void Text(const char* text) { bytes.insert(bytes.end(), text, text + strlen(text) + 1); }
        std::vector<uint8_t> bytes;

    private:
        bool m_BigEndian;
    };

    void Reverse(uint8_t* p, size_t n)
    {
        for (size_t i = 0; i < n / 2; ++i)
            std::swap(p[i], p[n - 1 - i]);
    }

    // Little-endian object data into big-endian, leaf by leaf along the tree.
    size_t SwapByTree(const TypeTreeIterator& node, uint8_t* data, size_t position)
    {
        // The position counts from the start of the object and the return value is the position
        // just after this node, so siblings chain through it. Swapping never changes a size, so
        // offsets computed from the little-endian data stay valid.
        const TypeTreeNode& n = node.GetNode();
        if (n.isArray)
        {
            int32_t count = 0;
            // The count must be read before its bytes are reversed; afterwards it would no longer
            // be a usable loop bound on this host.
            memcpy(&count, data + position, 4);
            Reverse(data + position, 4);
            position += 4;
            // An array node has two children, the size and then the element. The size was handled
            // above, so the element's subtree is walked once per entry, and not at all for an
            // empty array.
            const TypeTreeIterator element = node.FirstChild().NextSibling();
            for (int32_t i = 0; i < count; ++i)
                position = SwapByTree(element, data, position);
        }
        else if (node.FirstChild().IsNull())
        {
            // One-byte leaves, such as characters, have no byte order and are only stepped over.
            if (n.byteSize == 2 || n.byteSize == 4 || n.byteSize == 8)
                Reverse(data + position, (size_t)n.byteSize);
            position += (size_t)n.byteSize;
        }
        else
        {
            for (TypeTreeIterator child = node.FirstChild(); !child.IsNull(); child = child.NextSibling())
                position = SwapByTree(child, data, position);
        }
        // This applies to arrays, leaves and groups alike, after their content. Position 10
        // becomes 12, and 12 stays 12. Without it, every later leaf in the object would be swapped
        // at the wrong place.
        if (n.metaFlags & kAlignBytesFlag)
            position = (position + 3) & ~(size_t)3;
        return position;
    }

    std::vector<uint8_t> AssembleFile(const TypeTree& tree, int32_t classID, const std::vector<std::vector<uint8_t>>& objects,
                                      bool bigEndian)
    {
        // The metadata is built first, in a sink of its own, because the header needs its size and
        // the data offset depends on it.
        Sink m(bigEndian);
        m.Text(kEngineReleaseString);
        m.Put<int32_t>(9);
        m.Put<uint8_t>(1);
        m.Put<int32_t>(1);
        m.Put<int32_t>(classID);
        m.Put<uint8_t>(0);
        m.Put<int16_t>(-1);
        for (int i = 0; i < 4; ++i)
            m.Put<uint32_t>(0);
        // Both sizes come ahead of the two tables they describe: the nodes, then the string buffer
        // that the nodes' name offsets point into.
        m.Put<uint32_t>((uint32_t)tree.Nodes().size());
        m.Put<uint32_t>((uint32_t)tree.StringBuffer().size());
        for (const TypeTreeNode& n : tree.Nodes())
        {
            // Put takes its width from the field's declared type, so a changed type in
            // TypeTreeNode would change the layout written here. Writing field by field also keeps
            // struct padding out of the file.
            m.Put(n.version);
            m.Put(n.depth);
            m.Put(n.isArray);
            m.Put(n.typeNameOffset);
            m.Put(n.nameOffset);
            m.Put(n.byteSize);
            m.Put(n.index);
            m.Put(n.metaFlags);
        }
        m.bytes.insert(m.bytes.end(), tree.StringBuffer().begin(), tree.StringBuffer().end());
        m.Put<int32_t>((int32_t)objects.size());
        // Offsets are relative to the start of the data, not of the file, so the table can be
        // written before dataOffset is known.
        uint32_t start = 0;
        for (size_t i = 0; i < objects.size(); ++i)
        {
            // Each entry starts on a multiple of 4. The metadata begins at byte 20 of the file,
            // itself a multiple of 4, so alignment in this sink is also alignment in the file.
            while (m.bytes.size() % 4 != 0)
                m.bytes.push_back(0);
            // IDs run from 1 to the object count, without gaps; the read loops rely on that.
            m.Put<int64_t>((int64_t)i + 1);
            m.Put<uint32_t>(start);
            m.Put<uint32_t>((uint32_t)objects[i].size());
            m.Put<uint32_t>(0);
            // The next object starts at the next multiple of 8: after a 61-byte object at 0, (0 +
            // 61 + 7) & ~7 gives 64. The padding in the data loop below must follow the same rule,
            // or the table would point beside the objects.
            start = (start + (uint32_t)objects[i].size() + 7) & ~7u;
        }
        m.Put<int32_t>(0);
        m.Put<int32_t>(0);
        m.Text("");

        // 20 is the size of the header, five 32-bit values. The sum is rounded up to a multiple of
        // 16: 1,000 bytes of metadata give 1,020, so the data starts at 1,024.
        const uint32_t dataOffset = (uint32_t)((20 + m.bytes.size() + 15) & ~(size_t)15);
        // The header is big-endian in every file, whatever the order of the metadata and objects.
        Sink file(true);
        file.Put<uint32_t>((uint32_t)m.bytes.size());
        file.Put<uint32_t>(0);  // the file size, below
        file.Put<uint32_t>(17);
        file.Put<uint32_t>(dataOffset);
        // Written big-endian, this puts the byte-order flag, 1 or 0, in the first byte, followed
        // by three zero bytes.
        file.Put<uint32_t>(bigEndian ? 0x01000000u : 0);
        file.bytes.insert(file.bytes.end(), m.bytes.begin(), m.bytes.end());
        file.bytes.resize(dataOffset, 0);
        for (const std::vector<uint8_t>& object : objects)
        {
            // Pads to a multiple of 8 counted from dataOffset, which matches the start values in
            // the object table.
            file.bytes.resize((file.bytes.size() - dataOffset + 7) / 8 * 8 + dataOffset, 0);
            const size_t at = file.bytes.size();
            file.bytes.insert(file.bytes.end(), object.begin(), object.end());
            // The swap works on the copy inside the file, so the caller's little-endian objects
            // can be used again for another file.
            if (bigEndian)
                SwapByTree(tree.Root(), file.bytes.data() + at, 0);
        }
        const uint32_t size = (uint32_t)file.bytes.size();
        // Fills the placeholder at bytes 4 to 7 by hand, most significant byte first as in the
        // rest of the header. A size of 0x00123456 is stored as 00 12 34 56.
        for (int i = 0; i < 4; ++i)
            file.bytes[4 + i] = (uint8_t)(size >> (24 - 8 * i));
        return file.bytes;
    }

    std::string WriteTemporary(const std::vector<uint8_t>& bytes, const char* name)
    {
        // The process ID in the name keeps two runs at the same time from overwriting or deleting
        // each other's files.
        const std::string path =
            (std::filesystem::temp_directory_path() / (std::string("morva_bench_") + std::to_string(getpid()) + "_" + name))
                .string();
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
        return path;
    }

    struct BenchFiles
    {
        std::string plain, swapped, converting, blobs;
        uint64_t recordDataBytes = 0;

        BenchFiles()
        {
            // Both services are created only if they are missing, since another benchmark in the
            // same process may have started them. Nothing here shuts them down.
            if (GetFileSystem() == nullptr)
                CreateFileSystem();
            if (!AsyncReadManager::IsRunning())
                CreateAsyncReadManager();

            SerializedBenchRecord* record = static_cast<SerializedBenchRecord*>(
                Object::CreateInstanceOfType(TypeOf<SerializedBenchRecord>(), 0, kMemBaseObject, kCreateObjectDefault));
            TypeTree tree(kMemTypeTree);
            GenerateTypeTree(*record, tree);
            BenchMapper mapper;
            std::vector<std::vector<uint8_t>> objects;
            for (int i = 0; i < kRecordCount; ++i)
            {
                // Every value follows from i, so the reader can check the result. For i = 3:
                // weight 1.5, stamp 3,145,728, name "record", values 3 to 6 and target 8. From i =
                // 4,096 the stamp no longer fits in 32 bits, so its upper half is in use too.
                record->m_Count = i;
                record->m_Weight = (float)i * 0.5f;
                record->m_Stamp = (int64_t)i << 20;
                record->m_Name.assign(i % 2 ? "record" : "record object");
                record->m_Values.clear();
                for (int v = 0; v < 4; ++v)
                    record->m_Values.push_back(i + v);
                // Gives the even IDs from 2 to 200, repeating every 100 records, and never 0.
                record->m_Target = PPtr<Object>::FromInstanceID((i % 100) * 2 + 2);
                dynamic_array<uint8_t> bytes(kMemDefault);
                WriteObjectToMemory(*record, bytes, kNeedsInstanceIDRemapping, &mapper);
                objects.emplace_back(bytes.begin(), bytes.end());
                // Counts object data alone, without metadata or the padding between objects.
                // ReadRecords reports its bytes from this sum.
                recordDataBytes += bytes.size();
            }
            DeleteObjectInternal(record);
            plain = WriteTemporary(AssembleFile(tree, 31500, objects, false), "records.assets");
            swapped = WriteTemporary(AssembleFile(tree, 31500, objects, true), "records_swapped.assets");
            // Another version of the root: same data, but it no longer equals the class.
            TypeTree older(tree);
            // Only the description in the file differs; the objects are the ones used for the
            // plain file. This is what makes ReadRecords expect the converted flag for this file.
            older.Nodes()[0].version = 2;
            converting = WriteTemporary(AssembleFile(older, 31500, objects, false), "records_converting.assets");

            SerializedBenchBlob* blob = static_cast<SerializedBenchBlob*>(
                Object::CreateInstanceOfType(TypeOf<SerializedBenchBlob>(), 0, kMemBaseObject, kCreateObjectDefault));
            TypeTree blobTree(kMemTypeTree);
            GenerateTypeTree(*blob, blobTree);
            blob->m_Bytes.resize(kBlobSize, 0x5A);
            dynamic_array<uint8_t> blobBytes(kMemDefault);
            WriteObjectToMemory(*blob, blobBytes);
            DeleteObjectInternal(blob);
            // The local vector hides the member of the same name, hence this-> in the next line.
            std::vector<std::vector<uint8_t>> blobs(kBlobCount, std::vector<uint8_t>(blobBytes.begin(), blobBytes.end()));
            this->blobs = WriteTemporary(AssembleFile(blobTree, 31501, blobs, false), "blobs.assets");
        }
        ~BenchFiles()
        {
            for (const std::string* path : {&plain, &swapped, &converting, &blobs})
            {
                // The error_code overload reports a failed removal, such as a file already gone,
                // without throwing out of the destructor.
                std::error_code ignored;
                std::filesystem::remove(*path, ignored);
            }
        }
    };

    BenchFiles& Files()
    {
        // Built on the first call and destroyed at normal process exit, which removes the files.
        // The benchmarks first call this before their timed loops, so writing the files is not
        // measured, and a run that filters them all out writes none.
        static BenchFiles s_Files;
        return s_Files;
    }

    // [SECTION] Reads
    void ReadRecords(benchmark::State& state, const std::string& path, bool expectConverted)
    {
        SerializedFile* file = MORVA_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
        BenchMapper mapper;
        // The file keeps using this mapper while it reads references, so the mapper must stay
        // alive until the last ReadObject. It lives on this stack frame, and the file is released
        // before the function returns.
        file->SetTransferUserData(&mapper);
        if (file->InitializeRead(path.c_str(), ResourceImageGroup(), 7168, 2, 0) != 0)
        {
            state.SkipWithError("the file did not open");
            file->Release();
            return;
        }
        // One record is created outside the timed loop and refilled by every read, so object
        // creation is not part of the result.
        SerializedBenchRecord* record = static_cast<SerializedBenchRecord*>(
            Object::CreateInstanceOfType(TypeOf<SerializedBenchRecord>(), 0, kMemBaseObject, kCreateObjectDefault));
        bool converted = false;
        int64_t checksum = 0;
        for (auto _ : state)
        {
            for (int64_t id = 1; id <= kRecordCount; ++id)
            {
                file->ReadObject(id, 1, false, nullptr, &converted, *record);
                // Uses the first field and the last array element of each object. A pass adds
                // 900,060,000, so a 32-bit sum would overflow in the third pass.
                checksum += record->m_Count + record->m_Values[3];
            }
        }
        benchmark::DoNotOptimize(checksum);
        // The record still holds the last object read, ID 30,000, which was written with a count
        // of 29,999 and four values.
        if (converted != expectConverted || record->m_Count != kRecordCount - 1 || record->m_Values.size() != 4)
            state.SkipWithError("the objects did not read back");
        DeleteObjectInternal(record);
        file->Release();
        state.SetItemsProcessed(state.iterations() * kRecordCount);
        state.SetBytesProcessed(state.iterations() * (int64_t)Files().recordDataBytes);
    }

    // read() of the whole file in 64 KiB pieces.
    void RawRead(benchmark::State& state, const std::string& path, int64_t items)
    {
        std::vector<uint8_t> buffer(kRawChunk);
        int64_t total = 0;
        for (auto _ : state)
        {
            // Opening and closing are inside the timed loop, and a fresh descriptor makes each
            // pass start at the beginning of the file.
            const int fd = open(path.c_str(), O_RDONLY);
            ssize_t n = 0;
            while ((n = read(fd, buffer.data(), buffer.size())) > 0)
                total += n;
            close(fd);
            benchmark::DoNotOptimize(buffer.data());
        }
        state.SetItemsProcessed(state.iterations() * items);
        // The total already covers all iterations, so it is not multiplied again. It counts the
        // whole file, header and metadata included, whereas ReadRecords counts object data only.
        state.SetBytesProcessed(total);
    }
}

static void BM_SerializedFileReadObject(benchmark::State& state)
{
    ReadRecords(state, Files().plain, false);
}
BENCHMARK(BM_SerializedFileReadObject)->Unit(benchmark::kMillisecond);

static void BM_SerializedFileReadObjectSwapped(benchmark::State& state)
{
    // Swapping alone is not a conversion: the file's tree still equals the class, so the flag is
    // expected to stay false.
    ReadRecords(state, Files().swapped, false);
}
BENCHMARK(BM_SerializedFileReadObjectSwapped)->Unit(benchmark::kMillisecond);

static void BM_SerializedFileReadObjectConverting(benchmark::State& state)
{
    ReadRecords(state, Files().converting, true);
}
BENCHMARK(BM_SerializedFileReadObjectConverting)->Unit(benchmark::kMillisecond);

static void BM_SerializedFileRawReadRecords(benchmark::State& state)
{
    RawRead(state, Files().plain, kRecordCount);
}
BENCHMARK(BM_SerializedFileRawReadRecords)->Unit(benchmark::kMillisecond);

static void BM_SerializedFileReadBlobs(benchmark::State& state)
{
    // No mapper is set here, just as the blobs were written without one.
    SerializedFile* file = MORVA_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    if (file->InitializeRead(Files().blobs.c_str(), ResourceImageGroup(), 7168, 2, 0) != 0)
    {
        state.SkipWithError("the file did not open");
        file->Release();
        return;
    }
    SerializedBenchBlob* blob = static_cast<SerializedBenchBlob*>(
        Object::CreateInstanceOfType(TypeOf<SerializedBenchBlob>(), 0, kMemBaseObject, kCreateObjectDefault));
    for (auto _ : state)
    {
        for (int64_t id = 1; id <= kBlobCount; ++id)
            file->ReadObject(id, 1, false, nullptr, nullptr, *blob);
        benchmark::DoNotOptimize(blob->m_Bytes.data());
    }
    // Checks the size and the final byte of the last blob, so a read that stopped short does not
    // pass as a fast one.
    if (blob->m_Bytes.size() != kBlobSize || blob->m_Bytes[kBlobSize - 1] != 0x5A)
        state.SkipWithError("the blobs did not read back");
    DeleteObjectInternal(blob);
    file->Release();
    state.SetItemsProcessed(state.iterations() * kBlobCount);
    state.SetBytesProcessed(state.iterations() * (int64_t)kBlobCount * kBlobSize);
}
BENCHMARK(BM_SerializedFileReadBlobs)->Unit(benchmark::kMillisecond);

static void BM_SerializedFileRawReadBlobs(benchmark::State& state)
{
    // Passing the blob count as items makes the items per second comparable with
    // BM_SerializedFileReadBlobs.
    RawRead(state, Files().blobs, kBlobCount);
}
BENCHMARK(BM_SerializedFileRawReadBlobs)->Unit(benchmark::kMillisecond);
