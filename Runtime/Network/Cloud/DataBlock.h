#pragma once
// [SECTION] DataBlock: an ordered list of queued events that share one session header and one
// request format, and the block's folder in the service's archive folder, which keeps unsent
// blocks across restarts. Four live in each DataProducer, one in each DataDispatcher.
//
// Folder "<id>.<xxh>": id = creation seconds since 1970 x 100000 + a process-wide 16-bit
// counter (so two blocks of one second differ), xxh = XXH32 of the session header text with
// the engine seed, 8 lower-case hex digits; only the number before the dot is read back.
// Files:
//   "s"  the session header text, exactly
//   "g"  the group text (request format): only when not empty: "2", or "3|<url>"
//   "e"  one event per line: its JSON + "\n", or "(<flags>)" + JSON + "\n" when flags != 0
//   "d"  empty marker: the dispatcher could not delete the folder after sending it; such a
//        folder is never loaded again
// Every file and folder made here is excluded from the device backup (flags 10, mask 10).
//
// Reading back (outside input: archived folders may be truncated or foreign): "e" is read
// through the caller's buffer in pieces, lines split across pieces are carried, an unfinished
// last line is dropped, and so is a carried line over 1 MiB; "(n)" with n an unsigned 32-bit
// decimal prefixes the flags, anything else is a whole line with flags 0.
//
// Nothing is logged; results say what failed. Used on the cloud worker only.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

namespace MorvaEngine
{
namespace CloudWebService
{
    class CloudEventRecord;
    class DataProducer;

    enum : uint32_t
    {
        kCloudFileFlagsMask = 10,   // the backup-excluded flags
        kCloudFileFlags = 10,
        kBlockIdTimeFactor = 100000,
    };

    extern const char* const kBlockSessionFile;  // "s"
    extern const char* const kBlockGroupFile;    // "g"
    extern const char* const kBlockEventsFile;   // "e"
    extern const char* const kBlockDoneMarker;   // "d"

    // What a failed folder deletion found (the dispatcher's error event).
    struct BlockDeletionReport
    {
        bool folderLocked = false;
        bool eventsResult = false;
        bool eventsLocked = false;
        bool sessionResult = false;
        bool sessionLocked = false;
    };

    class DataBlock
    {
    public:
        enum : size_t { kMaxCarriedLine = 1u << 20 };

        DataBlock();
        ~DataBlock();
        DataBlock(const DataBlock&) = delete;
        DataBlock& operator=(const DataBlock&) = delete;

        // Creates the folder when needed and writes "s" (and "g") when the header changed,
        // then "e". True when the header or the events were written.
        bool Save();
        // Rewrites "e" when the events changed.
        bool SaveEvents();
        // Reads archive/folderName back (the folder name's leading number is the id). True
        // when "e" was read whole or "s" was read.
        bool Load(const char* folderName, char* readBuffer, size_t bufferSize);
        // Deletes the folder with everything in it (twice); when both failed, fills the
        // report, empties what it can, and answers a third try.
        bool Delete(const char* folderName);
        // Empties the block for reuse; archive folder, owner and slot index stay.
        void Reset();
        // Releases the first n events (all when fewer).
        void RemoveFirstEvents(size_t n);

        // Appends record (one more reference), gives the block an id when it has none.
        void AppendEvent(CloudEventRecord* record);
        void AssignIdIfNone();

        core::string GetFolderPath() const;
        core::string GetFilePath(const char* folderName, const char* file) const;

        core::string archiveFolder;
        core::string folderName;
        DataProducer* owner = nullptr;
        core::string groupText;
        core::string sessionHeader;
        dynamic_array<CloudEventRecord*> events;
        bool inUse = false;
        bool dirty = false;
        bool headerDirty = false;
        bool heldByDispatcher = false;
        bool timerArmed = false;
        bool timedOut = false;
        uint64_t blockId = 0;
        uint16_t slotIndex = 0;
        uint32_t creationTime = 0;
        uint16_t creationCounter = 0;
        BlockDeletionReport deletionReport;

    private:
        bool WriteEventsFile();
    };

    // The leading decimal number of text (0 when it starts with no digit; stops at 64 bits).
    uint64_t ReadLeadingNumber(const char* text);
    // One "e" line read back: flags and JSON text.
    void ParseEventLine(const char* line, size_t length, int32_t& flags, core::string& text);
    // Writes bytes to path as its whole content: created when missing, backup-excluded.
    bool WriteCloudFile(const char* path, const void* bytes, size_t length);
    // Creates path (one level) when missing and marks it backup-excluded.
    bool CreateCloudFolder(const char* path);
}
}
