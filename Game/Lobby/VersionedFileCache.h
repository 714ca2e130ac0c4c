#pragma once
// [SECTION] VersionedFileCache: three downloadable resource files cached under the
// persistent data path, each named after its version; the installed versions in a
// versions file (three lines). Start runs the reminder loop and one version check (60004,
// or 60005 on the alternate server); the reply flags the resources whose server version is
// neither installed nor being fetched. Each frame queues their downloads; while idle the
// oldest task runs; a download is written in chunks of 2,000,000 bytes a frame to a
// temporary file that replaces the target at the end, and the saved version becomes the
// installed one. StartPolling arms the update poll (60006): after 30 s, then every
// pollInterval seconds, until an update is ready; the player is reminded on the lobby
// screens at most once per promptIntervalMinutes.
//   - Server versions become file names: one that is no safe name component counts as no
//     data for its resource.
// Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"
#include "Platform/ClassLibrary/DateTime.h"

namespace System::Collections
{
    class IEnumerator;
    namespace Generic
    {
        template<class T> class Queue;
    }
}

namespace game
{
    class TaggedDownloader;
    class PackHead;

    // One resource's entry of the version information.
    class VersionEntry final : public System::Object
    {
        QUORAX_CLASS(VersionEntry, "", "VersionEntry", System::Object)

    public:
        VersionEntry() {}
        Ref<System::String> version;
        Ref<Array<Ref<System::String>>> files;
    };

    class VersionRecord final : public System::Object
    {
        QUORAX_CLASS(VersionRecord, "", "VersionRecord", System::Object)

    public:
        VersionRecord() {}
        Ref<Array<Ref<VersionEntry>>> entries;
    };

    class VersionedFileCache final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(VersionedFileCache, "", "VersionedFileCache", MorvaEngine::ManagedBehaviour)

    public:
        using StringRef = Ref<System::String>;
        using Routine = Ref<System::Collections::IEnumerator>;
        using TaskQueue = System::Collections::Generic::Queue<Routine>;
        static constexpr int32_t kChunkSize = 2000000;
        static constexpr const char* kVersionsFile = "/versions.txt";
        static constexpr const char* kCacheFolder = "/cache";
        static constexpr const char* kFolders[3] = { "/res0", "/res1", "/res2" };
        static constexpr const char* kSuffixes[3] = { ".res0", ".res1", ".res2" };
        static constexpr const char* kDefaultVersion = "0";
        static constexpr const char* kFallbackVersion = "-1";
        static constexpr const char* kNoData = "nodata";
        static constexpr const char* kTemporarySuffix = ".tmp";
        static constexpr const char* kPollMethod = "PollUpdate";
        static constexpr int32_t kVersionCode = 60003;
        static constexpr int32_t kPollId = 60006;
        static constexpr int32_t kPollValue = 10002;
        static constexpr int32_t kAlternatePollValue = 10302;
        static constexpr float kFirstPollSeconds = 30.0f;

        VersionedFileCache();

        // [SECTION] Component
        void Awake() { Init(); }
        void Start();
        void Update();
        void Init();
        static Ref<VersionedFileCache> get_Instance() { return instance; }
        static void set_Instance(Ref<VersionedFileCache> value) { instance = value; }
        static StringRef RootFolder();
        static StringRef CacheRoot();
        StringRef ResourcePath0(StringRef version) { return ResourcePath(0, version); }
        StringRef ResourcePath1(StringRef version) { return ResourcePath(1, version); }
        StringRef ResourcePath2(StringRef version) { return ResourcePath(2, version); }
        StringRef ResourcePath(int32_t k, StringRef version);
        void SetIdle(bool value);
        void StartPolling();
        void StartPromptLoop();
        void StartVersionCheck();
        void PollUpdate();
        void OnPollReply(bool ok, StringRef text);
        void Unused() {}

        // [SECTION] Versions, downloads, saving
        void LoadVersions();
        void OnVersionInfo(bool ok, StringRef text);
        void CompareVersions();
        void QueueDownloads();
        void OnDownloaded0(Ref<Array<uint8_t>> data, Ref<System::Object> tag) { OnDownloaded(0, data, tag); }
        void OnDownloaded1(Ref<Array<uint8_t>> data, Ref<System::Object> tag) { OnDownloaded(1, data, tag); }
        void OnDownloaded2(Ref<Array<uint8_t>> data, Ref<System::Object> tag) { OnDownloaded(2, data, tag); }
        Routine SaveResource0(Ref<Array<uint8_t>> data, StringRef version) { return SaveResource(0, data, version); }
        Routine SaveResource1(Ref<Array<uint8_t>> data, StringRef version) { return SaveResource(1, data, version); }
        Routine SaveResource2(Ref<Array<uint8_t>> data, StringRef version) { return SaveResource(2, data, version); }
        static Routine WriteFileChunked(Ref<Array<uint8_t>> data, StringRef path);
        Routine CheckVersions();
        Routine PromptLoop();

        // [SECTION] Accessors
        int32_t get_Step() { return step; }
        void set_Step(int32_t value) { step = value; }
        StringRef get_CurrentVersion(int32_t k);
        void set_CurrentVersion(int32_t k, StringRef value);
        StringRef get_TargetVersion(int32_t k);
        void set_TargetVersion(int32_t k, StringRef value);
        bool get_Idle() { return idle; }

        StringRef versionFilePath;
        StringRef folder0, folder1, folder2;
        int32_t step;
        StringRef currentVersion0, currentVersion1, currentVersion2;
        StringRef targetVersion0, targetVersion1, targetVersion2;
        Ref<VersionRecord> versionInfo;
        Ref<TaggedDownloader> downloader;
        bool needsDownload0, needsDownload1, needsDownload2;
        float pollInterval;
        Ref<TaskQueue> tasks;
        bool idle;
        bool pollingStarted;
        int32_t promptIntervalMinutes;
        System::DateTime lastPrompt;
        bool updateReady;

        // The update prompt's box.
        static constexpr const char* kPromptBox = "UpdateReady";
        static constexpr const char* kPromptTitle = "Update";
        static constexpr const char* kPromptText = "A new version is ready. Restart the game to use it.";

    private:
        StringRef& Current(int32_t k);
        StringRef& Target(int32_t k);
        bool& NeedsDownload(int32_t k);
        StringRef Folder(int32_t k);
        void OnDownloaded(int32_t k, Ref<Array<uint8_t>> data, Ref<System::Object> tag);
        Routine SaveResource(int32_t k, Ref<Array<uint8_t>> data, StringRef version);
        void WriteVersions();
        void OnVersionReply(Ref<PackHead> header, StringRef text);
        void OnPollHttpReply(Ref<PackHead> header, StringRef text);

        static inline Ref<VersionedFileCache> instance;
    };
}
