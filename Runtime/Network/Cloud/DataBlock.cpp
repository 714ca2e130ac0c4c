#include "Runtime/Network/Cloud/DataBlock.h"

#include <string.h>

#include <atomic>

#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Core/Utilities/XXHash.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Network/Cloud/CloudClock.h"
#include "Runtime/Network/Cloud/CloudServiceEvent.h"

namespace MorvaEngine
{
namespace CloudWebService
{
    const char* const kBlockSessionFile = "s";
    const char* const kBlockGroupFile = "g";
    const char* const kBlockEventsFile = "e";
    const char* const kBlockDoneMarker = "d";

    namespace
    {
        std::atomic<uint16_t> g_BlockCounter{0};

        bool ReadWholeFile(const char* path, core::string& out)
        {
            FileAccessor file;
            if (!file.Open(path, kFileOpenRead))
                return false;
            const uint64_t size = file.GetSize();
            out.resize((size_t)size);
            uint64_t read = 0;
            const bool ok = size == 0 || (file.Read(size, out.begin(), &read) && read == size);
            file.Close();
            if (!ok)
                out.resize(0);
            return ok && size != 0;
        }
    }

    uint64_t ReadLeadingNumber(const char* text)
    {
        uint64_t value = 0;
        for (; *text >= '0' && *text <= '9'; ++text)
        {
            const uint64_t digit = (uint64_t)(*text - '0');
            if (value > (UINT64_MAX - digit) / 10)
                break;
            value = value * 10 + digit;
        }
        return value;
    }

    // The length of a leading "(digits)" flags prefix that fits 32 bits, else 0.
    size_t FlagsPrefixLength(const char* line, size_t length, uint32_t& flags)
    {
        if (length < 3 || line[0] != '(')
            return 0;
        uint64_t value = 0;
        size_t at = 1;
        for (; at < length && line[at] >= '0' && line[at] <= '9'; ++at)
        {
            value = value * 10 + (uint64_t)(line[at] - '0');
            if (value > UINT32_MAX)
                return 0;
        }
        if (at == 1 || at == length || line[at] != ')')
            return 0;
        flags = (uint32_t)value;
        return at + 1;
    }

    void ParseEventLine(const char* line, size_t length, int32_t& flags, core::string& text)
    {
        uint32_t value = 0;
        const size_t prefix = FlagsPrefixLength(line, length, value);
        flags = (int32_t)value;
        text.assign(line + prefix, length - prefix);
    }

    bool WriteCloudFile(const char* path, const void* bytes, size_t length)
    {
        // Opening for writing creates the file: a file made empty first and truncated again
        // would have the file system flush it on close.
        FileSystemEntry entry(path);
        FileAccessor file;
        if (!file.Open(entry, kFileOpenWrite))
            return false;
        entry.SetFileFlags(kCloudFileFlagsMask, kCloudFileFlags);
        uint64_t written = 0;
        const bool ok = length == 0 || (file.Write(length, bytes, &written) && written == length);
        return file.Close() && ok;
    }

    bool CreateCloudFolder(const char* path)
    {
        FileSystemEntry entry(path);
        if (!entry.IsExistingDirectory() && !entry.CreateAsDirectory())
            return false;
        entry.SetFileFlags(kCloudFileFlagsMask, kCloudFileFlags);
        return true;
    }

    DataBlock::DataBlock()
        : archiveFolder(kMemCloudService)
        , folderName(kMemCloudService)
        , groupText(kMemCloudService)
        , sessionHeader(kMemCloudService)
        , events(kMemCloudService)
    {
    }

    DataBlock::~DataBlock()
    {
        Reset();
    }

    core::string DataBlock::GetFolderPath() const
    {
        return Format("%s/%s", archiveFolder.c_str(), folderName.c_str());
    }

    core::string DataBlock::GetFilePath(const char* name, const char* file) const
    {
        return Format("%s/%s/%s", archiveFolder.c_str(), name, file);
    }

    void DataBlock::AssignIdIfNone()
    {
        if (blockId != 0)
            return;
        creationTime = (uint32_t)GetWholeSecondsSince1970();
        creationCounter = g_BlockCounter.fetch_add(1, std::memory_order_relaxed);
        blockId = (uint64_t)creationTime * kBlockIdTimeFactor + creationCounter;
    }

    void DataBlock::AppendEvent(CloudEventRecord* record)
    {
        record->Retain();
        events.push_back(record);
        AssignIdIfNone();
        dirty = true;
    }

    bool DataBlock::WriteEventsFile()
    {
        if (events.empty())
            return false;
        core::string text(kMemCloudService);
        for (CloudEventRecord* record : events)
        {
            // Unflagged text that itself opens with a flags prefix keeps an explicit "(0)", or
            // it would read back flagged.
            uint32_t unused = 0;
            if (record->flags != 0 || FlagsPrefixLength(record->text.c_str(), record->text.size(), unused) != 0)
                text += Format("(%u)", (uint32_t)record->flags);  // the reader takes 32 unsigned bits
            text += record->text;
            text += "\n";
        }
        return WriteCloudFile(GetFilePath(folderName.c_str(), kBlockEventsFile).c_str(), text.c_str(), text.size());
    }

    bool DataBlock::Save()
    {
        if (folderName.empty())
        {
            AssignIdIfNone();
            const uint32_t hash = ComputeXXHash32(sessionHeader.c_str(), sessionHeader.size());
            folderName = Format("%llu.%08x", (unsigned long long)blockId, hash);
        }
        if (!CreateCloudFolder(GetFolderPath().c_str()))
            return false;
        bool headerResult = true;
        if (headerDirty)
        {
            headerResult = WriteCloudFile(GetFilePath(folderName.c_str(), kBlockSessionFile).c_str(), sessionHeader.c_str(),
                                          sessionHeader.size());
            if (!groupText.empty())
                WriteCloudFile(GetFilePath(folderName.c_str(), kBlockGroupFile).c_str(), groupText.c_str(), groupText.size());
        }
        const bool eventsResult = WriteEventsFile();
        if (headerResult || eventsResult)
        {
            dirty = false;
            headerDirty = false;
            return true;
        }
        return false;
    }

    bool DataBlock::SaveEvents()
    {
        if (!dirty)
            return false;
        if (!WriteEventsFile())
            return false;
        dirty = false;
        return true;
    }

    bool DataBlock::Load(const char* name, char* readBuffer, size_t bufferSize)
    {
        blockId = ReadLeadingNumber(name);
        creationTime = (uint32_t)(blockId / kBlockIdTimeFactor);
        creationCounter = (uint16_t)(blockId % kBlockIdTimeFactor);
        folderName = name;

        bool eventsResult = false;
        FileAccessor file;
        if (readBuffer != nullptr && bufferSize != 0 && file.Open(GetFilePath(name, kBlockEventsFile).c_str(), kFileOpenRead))
        {
            RemoveFirstEvents(events.size());
            core::string carried(kMemCloudService);
            bool dropping = false;  // the carried line grew past its bound
            const uint64_t size = file.GetSize();
            uint64_t total = 0;
            while (total < size)
            {
                const uint64_t want = size - total < bufferSize ? size - total : bufferSize;
                uint64_t got = 0;
                if (!file.Read(want, readBuffer, &got) || got == 0)
                    break;
                total += got;
                size_t start = 0;
                for (size_t i = 0; i < got; ++i)
                {
                    if (readBuffer[i] != '\n')
                        continue;
                    const char* line = readBuffer + start;
                    size_t length = i - start;
                    if (!carried.empty() || dropping)
                    {
                        if (!dropping && carried.size() + length <= kMaxCarriedLine)
                            carried.append(line, length);
                        else
                            dropping = true;
                        line = carried.c_str();
                        length = carried.size();
                    }
                    if (!dropping && length != 0)
                    {
                        CloudEventRecord* record = CloudEventRecord::Create();
                        ParseEventLine(line, length, record->flags, record->text);
                        // "(0)" alone is an empty line, as an empty event would be written.
                        if (record->flags == 0 && record->text.empty())
                            record->Release();
                        else
                            events.push_back(record);
                    }
                    carried.resize(0);
                    dropping = false;
                    start = i + 1;
                }
                if (start < got && !dropping)
                {
                    if (carried.size() + (got - start) <= kMaxCarriedLine)
                        carried.append(readBuffer + start, got - start);
                    else
                    {
                        carried.resize(0);
                        dropping = true;
                    }
                }
            }
            file.Close();
            eventsResult = size != 0 && total == size;
        }

        sessionHeader.resize(0);
        groupText.resize(0);
        const bool sessionResult = ReadWholeFile(GetFilePath(name, kBlockSessionFile).c_str(), sessionHeader);
        ReadWholeFile(GetFilePath(name, kBlockGroupFile).c_str(), groupText);

        if (eventsResult || sessionResult)
        {
            dirty = false;
            headerDirty = false;
            return true;
        }
        return false;
    }

    bool DataBlock::Delete(const char* name)
    {
        deletionReport = BlockDeletionReport();
        const core::string folder = Format("%s/%s", archiveFolder.c_str(), name);
        auto tryDelete = [&folder]() {
            FileSystemEntry entry(folder.c_str());
            if (entry.Exists())
                entry.Delete(true);
            return !entry.Exists();
        };
        if (tryDelete() || tryDelete())
            return true;

        FileSystemEntry folderEntry(folder.c_str());
        deletionReport.folderLocked = folderEntry.IsLocked();
        auto reportFile = [&](const char* file, bool& result, bool& locked) {
            FileSystemEntry entry(GetFilePath(name, file).c_str());
            if (!entry.Exists() || entry.Delete(false))
            {
                result = true;
                return;
            }
            locked = entry.IsLocked();
            FileAccessor accessor;
            if (accessor.Open(entry, kFileOpenReadWrite))
            {
                uint64_t written = 0;
                accessor.Write(1, "\n", &written);
                accessor.Close();
            }
            result = entry.Delete(false);
        };
        reportFile(kBlockEventsFile, deletionReport.eventsResult, deletionReport.eventsLocked);
        reportFile(kBlockSessionFile, deletionReport.sessionResult, deletionReport.sessionLocked);
        return tryDelete();
    }

    void DataBlock::Reset()
    {
        folderName.resize(0);
        groupText.resize(0);
        sessionHeader.resize(0);
        RemoveFirstEvents(events.size());
        inUse = dirty = headerDirty = heldByDispatcher = timerArmed = timedOut = false;
        blockId = 0;
        creationTime = 0;
        creationCounter = 0;
    }

    void DataBlock::RemoveFirstEvents(size_t n)
    {
        if (events.empty())
            return;
        if (n > events.size())
            n = events.size();
        for (size_t i = 0; i < n; ++i)
            events[i]->Release();
        events.erase(events.begin(), events.begin() + n);
        dirty = true;
    }
}
}
