// Loading a writer-built file of 10,000 small objects (four numbers, a string, an int
// array): SerializedFile::ReadObject of every object into one reused instance and
// PersistentManager::LoadFileCompletely, against read() of the same bytes in 64 KiB pieces.
// Aims: ReadObject 10 M objects/s, LoadFileCompletely 2 M objects/s; each against the raw
// read in the same run. The file stays in the page cache, the engine's block cache warm.
// Compare in one process with interleaved repetitions:
//   morva_objects_bench --benchmark_filter=FileLoad --benchmark_repetitions=5
//     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Runtime/Core/Managers/AsyncReadManager.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/EditorExtension.h"
#include "Runtime/Objects/Persistence/InstanceIDMap.h"
#include "Runtime/Objects/Persistence/PersistentManager.h"
#include "Runtime/Objects/Serialize/SerializedFile.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Serialize/TypeConversions.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

// Times one serialized file three ways: as raw bytes, object by object into one record, and as a
// whole load through a persistent manager. The record class declares its layout in a single
// Transfer, which serves both the writer that makes the file and the readers that are timed. A
// fixture shared by the three benchmarks writes the file on first use and holds the private
// manager that the whole load goes through. A whole load leaves live objects and an open stream
// behind, so each pass must be followed by DestroyLoaded before the next one starts. Each
// benchmark ends by checking what it read, and reports an error instead of a time when the check
// fails.
class FileLoadBenchRecord : public EditorExtension
{
    MORVA_OBJECT_CLASS(FileLoadBenchRecord, EditorExtension)
    MORVA_DECLARE_TRANSFERS()
public:
    FileLoadBenchRecord(MemLabelIdentifier label, CreationMode mode)
        : EditorExtension(label, mode), m_Name(label), m_Values(label) {}

    int32_t m_Count = 0;
    float m_Weight = 0;
    int64_t m_Stamp = 0;
    double m_Scale = 0;
    core::string m_Name;
    dynamic_array<int32_t> m_Values;
};

// The order of the steps is the layout of the object's data in the file. A field added, removed or
// moved here changes what LoadFixture::Write puts on disk as well as what the benchmarks read
// back.
template<class TransferFunction>
void FileLoadBenchRecord::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Count, "m_Count");
    transfer.Transfer(m_Weight, "m_Weight");
    transfer.Transfer(m_Stamp, "m_Stamp");
    transfer.Transfer(m_Scale, "m_Scale");
    transfer.Transfer(m_Name, "m_Name");
    // The name is 6 or 13 characters long, so the position after it varies; aligning here gives
    // the array the same starting alignment in every object.
    transfer.Align();
    transfer.Transfer(m_Values, "m_Values");
}
MORVA_IMPLEMENT_TRANSFERS(FileLoadBenchRecord)
MORVA_ADD_CLASS_ROW(FileLoadBenchRecord, "", 31502, 18, false);

namespace
{
    const int kObjects = 10000;
    const size_t kRawChunk = 64 * 1024;
    // Serves both as the file's name inside the temporary folder and as the name under which the
    // private manager knows it.
    const char* const kFileName = "records.assets";

    template<class T>
    T* NewObject()
    {
        return static_cast<T*>(Object::CreateInstanceOfType(TypeOf<T>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    }

    // The file on disk and a private persistent manager that knows it by name; restores
    // the process's manager afterwards.
    class LoadFixture
    {
    public:
        // The file system and the read thread are started first, if they are not running yet,
        // because writing and loading the file come after. The process's own manager is taken out
        // before the private one is made, and kept for the destructor to put back.
        LoadFixture()
        {
            if (GetFileSystem() == nullptr)
                CreateFileSystem();
            if (!AsyncReadManager::IsRunning())
                CreateAsyncReadManager();
            // The process ID in the folder name keeps two runs at the same time from writing over
            // or deleting each other's file.
            m_Folder = std::filesystem::temp_directory_path() / ("morva_fileload_bench_" + std::to_string(getpid()));
            std::filesystem::create_directories(m_Folder);
            path = (m_Folder / kFileName).string();
            ok = Write();
            m_PreviousManager = SetPersistentManagerForTests(nullptr);
            m_Manager = MORVA_NEW(PathNamePersistentManager, kMemSerialization)(2);
            m_Manager->GetInstanceIDMap().SetHighestID(380000000);
            // Loads ask for the bare file name; the remap leads them to the full path in the
            // temporary folder.
            m_Manager->SetPathRemap(core::string(kFileName), core::string(path.c_str()));
        }
        // Loaded objects go first, while the private manager can still tell which IDs came from
        // the file. The folder is removed last, after the cached file has been closed.
        ~LoadFixture()
        {
            DestroyLoaded();
            MORVA_DELETE(m_Manager, kMemSerialization);
            SetPersistentManagerForTests(m_PreviousManager);
            if (m_PreviousManager != nullptr)
                RegisterTypeConversions();
            AsyncReadManager::CloseCachedFile(core::string(path.c_str()));
            // With an error code the removal reports failure instead of throwing, which would end
            // the program if it happened in a destructor.
            std::error_code ignored;
            std::filesystem::remove_all(m_Folder, ignored);
        }

        // Destroys what the last load made; answers how many objects that was. The stream
        // goes too, so that every load starts from a freshly opened file.
        int DestroyLoaded()
        {
            // The IDs are copied into a separate array before anything is destroyed. An ID that
            // has no live object any more is passed over and not counted.
            dynamic_array<InstanceID> loaded(kMemTempAlloc);
            m_Manager->GetLoadedInstanceIDsAtPath(core::string(kFileName), loaded);
            int count = 0;
            for (InstanceID id : loaded)
                if (Object* object = Object::IDToPointer(id))
                {
                    DestroyObjectImmediate(object, true);
                    ++count;
                }
            m_Manager->UnloadStream(core::string(kFileName));
            return count;
        }

        PersistentManager& Manager() { return *m_Manager; }

        // Stays false until the whole file is on disk and its size is known; the object benchmarks
        // look at it before they load.
        bool ok = false;
        std::string path;
        // Size of the written file, used for the byte rates and to check that the raw read saw the
        // whole file.
        uint64_t fileBytes = 0;

    private:
        // Builds the records, gives them to the writer and destroys them once the file is written.
        // Object i gets local ID i + 1, so the IDs run from 1 to 10000, the range that the
        // ReadObject benchmark walks.
        bool Write()
        {
            SerializedFileWriter writer;
            const int index = writer.AddFile(path.c_str());
            std::vector<FileLoadBenchRecord*> made;
            bool written = true;
            for (int i = 0; i < kObjects; ++i)
            {
                FileLoadBenchRecord* record = NewObject<FileLoadBenchRecord>();
                // The values follow from i alone, so a reader can check them. For i = 5 the record
                // has count 5, weight 2.5, stamp 5242880, scale 1/6, the name "record" and the
                // values 5, 6, 7, 8.
                record->m_Count = i;
                record->m_Weight = (float)i * 0.5f;
                record->m_Stamp = (int64_t)i << 20;
                record->m_Scale = 1.0 / (i + 1);
                record->m_Name.assign(i % 2 ? "record" : "record object");
                for (int v = 0; v < 4; ++v)
                    record->m_Values.push_back(i + v);
                // The call stands left of the && so that it still runs after an earlier failure;
                // one failure is enough to keep the result false.
                written = writer.AddObject(index, *record, i + 1) && written;
                made.push_back(record);
            }
            written = writer.WriteToDisk(index, path.c_str()) && written;
            for (FileLoadBenchRecord* record : made)
                DestroyObjectImmediate(record, true);
            std::error_code error;
            fileBytes = std::filesystem::file_size(path, error);
            return written && !error;
        }

        PersistentManager* m_PreviousManager = nullptr;
        PersistentManager* m_Manager = nullptr;
        std::filesystem::path m_Folder;
    };

    // The fixture is built at the first call, so the file is written once per process whichever
    // benchmark runs first, and is cleaned up at program exit.
    LoadFixture& Fixture()
    {
        static LoadFixture s_Fixture;
        return s_Fixture;
    }

    void BM_FileLoad_RawRead(benchmark::State& state)
    {
        LoadFixture& fixture = Fixture();
        std::vector<uint8_t> buffer(kRawChunk);
        int64_t total = 0;
        for (auto _ : state)
        {
            const int fd = open(fixture.path.c_str(), O_RDONLY);
            ssize_t n = 0;
            // The loop ends at 0 for the end of the file and at -1 for an error. An error leaves
            // the total short, which the check after the loop reports.
            while ((n = read(fd, buffer.data(), buffer.size())) > 0)
                total += n;
            close(fd);
            benchmark::DoNotOptimize(buffer.data());
        }
        if (total != (int64_t)(state.iterations() * fixture.fileBytes))
            state.SkipWithError("the file did not read back");
        state.SetItemsProcessed(state.iterations() * kObjects);
        state.SetBytesProcessed(total);
    }
    BENCHMARK(BM_FileLoad_RawRead)->Unit(benchmark::kMicrosecond)->UseRealTime();

    void BM_FileLoad_ReadObject(benchmark::State& state)
    {
        LoadFixture& fixture = Fixture();
        if (!fixture.ok)
        {
            state.SkipWithError("could not write the file");
            return;
        }
        SerializedFile* file = MORVA_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
        if (file->InitializeRead(fixture.path.c_str(), ResourceImageGroup(), 7168, 2, 0) != 0)
        {
            state.SkipWithError("the file did not open");
            file->Release();
            return;
        }
        // One record takes every object in turn, so creating and destroying objects stays out of
        // the measured time.
        FileLoadBenchRecord* record = NewObject<FileLoadBenchRecord>();
        bool converted = false;
        int64_t checksum = 0;
        for (auto _ : state)
        {
            for (int64_t id = 1; id <= kObjects; ++id)
            {
                file->ReadObject(id, 1, false, nullptr, &converted, *record);
                // Uses the first field and the last array element of each object, so the reads
                // have a visible result. Local ID 1 adds 0 + 3, local ID 2 adds 1 + 4.
                checksum += record->m_Count + record->m_Values[3];
            }
        }
        benchmark::DoNotOptimize(checksum);
        // The record still holds the last object read, local ID 10000, which was written with i =
        // 9999. A size of 4 also shows that reading into a used array replaces its contents
        // instead of adding to them.
        if (converted || record->m_Count != kObjects - 1 || record->m_Values.size() != 4)
            state.SkipWithError("the objects did not read back");
        DestroyObjectImmediate(record, true);
        file->Release();
        state.SetItemsProcessed(state.iterations() * kObjects);
        state.SetBytesProcessed(state.iterations() * (int64_t)fixture.fileBytes);
    }
    BENCHMARK(BM_FileLoad_ReadObject)->Unit(benchmark::kMicrosecond)->UseRealTime();

    void BM_FileLoad_LoadFileCompletely(benchmark::State& state)
    {
        LoadFixture& fixture = Fixture();
        if (!fixture.ok)
        {
            state.SkipWithError("could not write the file");
            return;
        }
        const core::string name(kFileName);
        int loaded = 0;
        for (auto _ : state)
        {
            const int result = fixture.Manager().LoadFileCompletely(name);
            // Destroying the 10,000 objects and dropping the stream are kept out of the load time.
            state.PauseTiming();
            loaded = fixture.DestroyLoaded();
            state.ResumeTiming();
            if (result != 0)
            {
                state.SkipWithError("the file did not open");
                break;
            }
        }
        // The count is overwritten in each pass, so this checks the last load.
        if (loaded != kObjects)
            state.SkipWithError("the file did not load completely");
        state.SetItemsProcessed(state.iterations() * kObjects);
        state.SetBytesProcessed(state.iterations() * (int64_t)fixture.fileBytes);
    }
    BENCHMARK(BM_FileLoad_LoadFileCompletely)->Unit(benchmark::kMicrosecond)->UseRealTime();
}
