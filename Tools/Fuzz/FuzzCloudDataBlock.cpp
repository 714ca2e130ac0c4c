// An archived event block folder as a later run reads it back (files another run, a crash or
// a foreign program left): the input is split at 0xFF bytes into the "e", "s" and "g" files;
// its first byte picks the read buffer's size. Read back, every event is one line without a
// line break; saved and read again, the events come back the same.
#include <string.h>
#include <unistd.h>

#include <string>

#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Network/Cloud/CloudServiceEvent.h"
#include "Runtime/Network/Cloud/DataBlock.h"
#include "Runtime/Network/Cloud/DataProducer.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace fuzz_cloud_data_block
{
    using namespace MorvaEngine::CloudWebService;

    std::string g_Archive;

    void WritePart(const std::string& folder, const char* name, const uint8_t* data, size_t size)
    {
        WriteCloudFile((folder + "/" + name).c_str(), data, size);
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartObjectModel, (*argv)[0]);
    fuzz_cloud_data_block::g_Archive = "/tmp/fuzz-cloud-block-" + std::to_string(getpid());
    MorvaEngine::CloudWebService::CreateCloudFolder(fuzz_cloud_data_block::g_Archive.c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace fuzz_cloud_data_block;
    if (size == 0)
        return 0;
    const size_t bufferSize = 1 + data[0] * 8u;
    ++data;
    --size;

    const char* const kFiles[3] = {kBlockEventsFile, kBlockSessionFile, kBlockGroupFile};
    const std::string name = "170000000000001.00000000";
    const std::string folder = g_Archive + "/" + name;
    DataBlock cleaner;
    cleaner.archiveFolder = g_Archive.c_str();
    cleaner.Delete(name.c_str());
    CreateCloudFolder(folder.c_str());
    size_t part = 0, start = 0;
    for (size_t i = 0; i <= size && part < 3; ++i)
        if (i == size || data[i] == 0xFF)
        {
            WritePart(folder, kFiles[part++], data + start, i - start);
            start = i + 1;
        }

    std::string buffer(bufferSize, '\0');
    DataBlock block;
    block.archiveFolder = g_Archive.c_str();
    block.Load(name.c_str(), &buffer[0], bufferSize);
    if (block.blockId != 170000000000001ull)
        fuzz::Fail("the folder name's number is not the block id");
    for (CloudEventRecord* record : block.events)
        if (record->text.empty() && record->flags == 0)
            fuzz::Fail("an empty line became an event");
        else if (memchr(record->text.c_str(), '\n', record->text.size()) != nullptr)
            fuzz::Fail("an event holds a line break");

    // Saved under another name and read again, the same events come back.
    if (!block.events.empty())
    {
        block.folderName = "170000000000002.00000000";
        block.headerDirty = true;
        block.Save();
        DataBlock again;
        again.archiveFolder = g_Archive.c_str();
        again.Load(block.folderName.c_str(), &buffer[0], bufferSize);
        if (again.events.size() != block.events.size())
            fuzz::Fail("a saved block read back with another event count");
        for (size_t i = 0; i < block.events.size(); ++i)
            if (!(again.events[i]->text == block.events[i]->text) || again.events[i]->flags != block.events[i]->flags)
                fuzz::Fail("a saved event read back differently");
        again.Delete(block.folderName.c_str());
    }
    return 0;
}
