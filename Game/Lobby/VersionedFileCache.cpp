#include "Game/Lobby/VersionedFileCache.h"
#include "Game/Common/GameText.h"

#include "Game/Common/Services/ProgressDownloader.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/MessageBoxPanel.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/ClientStatics.h"
#include "Game/Lobby/LobbyServices.h"
#include "Game/Requests/HttpApi.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/Queue.h"
#include "Platform/ClassLibrary/IO/File.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/TimeSpan.h"

namespace game
{
    using System::String;
    using StringRef = VersionedFileCache::StringRef;
    using Routine = VersionedFileCache::Routine;
    using MorvaEngine::Debug;

    namespace
    {
        constexpr const char* kTwice = "VersionedFileCache: a second instance is ignored";
        constexpr const char* kCurrentLabels[3] = { "current 0: ", ", 1: ", ", 2: " };
        constexpr const char* kTargetLabels[3] = { "target 0: ", ", 1: ", ", 2: " };
        constexpr const char* kVersionsRead = "VersionedFileCache: version 0 is ";
        constexpr const char* kVersionsReadEnd = " after reading the versions";
        constexpr const char* kChecking = "VersionedFileCache: checking versions";
        constexpr const char* kStale = "VersionedFileCache: dropping target ";
        constexpr const char* kStaleFailed = "VersionedFileCache: the stale file could not be removed: ";
        constexpr const char* kFlagged = "VersionedFileCache: download needed, current ";
        constexpr const char* kUnsafe = "VersionedFileCache: not a usable version name: ";
        constexpr const char* kQueued = "VersionedFileCache: download queued for resource ";
        constexpr const char* kDownloaded = "VersionedFileCache: download ended for resource ";
        constexpr const char* kSaving = "VersionedFileCache: saving ";
        constexpr const char* kNoVersion = "VersionedFileCache: download without a version for resource ";
        constexpr const char* kNoData = "VersionedFileCache: download without data for resource ";
        constexpr const char* kSaved = "VersionedFileCache: saved ";
        constexpr const char* kFolder = "VersionedFileCache: writing into ";
        constexpr const char* kLastChunk = "VersionedFileCache: last chunk ";
        constexpr const char* kWritten = "VersionedFileCache: written ";
        constexpr const char* kClosing = "VersionedFileCache: closing ";
        constexpr const char* kReplacing = "VersionedFileCache: replacing ";
        constexpr const char* kSep = " ";
        constexpr int32_t kStepQueued[3] = { 2, 4, 8 };

        bool Has(const StringRef& s) { return !String::IsNullOrEmpty(s); }
        StringRef Labelled(const char* const labels[3], const StringRef& a, const StringRef& b, const StringRef& c)
        {
            return String::Concat(String::Concat(Text(labels[0]), a, Text(labels[1])), String::Concat(b, Text(labels[2]), c));
        }
    }

    VersionedFileCache::VersionedFileCache()
    {
        pollInterval = 300.0f;
        tasks = New<TaskQueue>();
        idle = true;
        promptIntervalMinutes = 60;
        lastPrompt = System::DateTime::MinValue;
    }

    // [SECTION] Component
    StringRef VersionedFileCache::RootFolder() { return MorvaEngine::Application::get_persistentDataPath(); }

    StringRef VersionedFileCache::CacheRoot() { return String::Concat(RootFolder(), Text(kCacheFolder)); }

    void VersionedFileCache::Init()
    {
        if (instance.Get() != nullptr)
        {
            Debug::LogError(Text(kTwice));
            return;
        }
        versionFilePath = String::Concat(RootFolder(), Text(kVersionsFile));
        folder0 = String::Concat(CacheRoot(), Text(kFolders[0]));
        folder1 = String::Concat(CacheRoot(), Text(kFolders[1]));
        folder2 = String::Concat(CacheRoot(), Text(kFolders[2]));
        instance = Ref<VersionedFileCache>(this);
    }

    void VersionedFileCache::Start()
    {
        StartPromptLoop();
        StartVersionCheck();
    }

    void VersionedFileCache::Update()
    {
        QueueDownloads();
        if (idle && tasks->get_Count() > 0)
        {
            idle = false;
            StartCoroutine(tasks->Dequeue());
        }
    }

    StringRef VersionedFileCache::Folder(int32_t k) { return k == 0 ? folder0 : k == 1 ? folder1 : folder2; }

    StringRef VersionedFileCache::ResourcePath(int32_t k, StringRef version)
    {
        return String::Concat(Folder(k), QUORAX_STR("/"), version, Text(kSuffixes[k]));
    }

    void VersionedFileCache::SetIdle(bool value)
    {
        idle = value;
        if (tasks->get_Count() == 0)
            updateReady = true;
    }

    void VersionedFileCache::StartPolling()
    {
        if (pollingStarted)
            return;
        pollingStarted = true;
        InvokeRepeating(Text(kPollMethod), kFirstPollSeconds, pollInterval);
    }

    void VersionedFileCache::StartPromptLoop() { StartCoroutine(PromptLoop()); }

    void VersionedFileCache::StartVersionCheck() { StartCoroutine(CheckVersions()); }

    void VersionedFileCache::PollUpdate()
    {
        if (updateReady)
            return;
        Ref<PackHead> header = New<MsgHead>(kPollId);
        header->Args = Array<int32_t>::New(1);
        header->Args->at(0) = ClientStatics::alternateServer ? kAlternatePollValue : kPollValue;
        HttpApi::get_Instance()->Send(header, nullptr, HttpApi::ReplyCallback::Bind<&VersionedFileCache::OnPollHttpReply>(Ref<VersionedFileCache>(this)),
                                      false);
    }

    void VersionedFileCache::OnPollHttpReply(Ref<PackHead>, StringRef text) { OnPollReply(!String::Equals(text, Text(HttpApi::kFailureText)), text); }

    void VersionedFileCache::OnPollReply(bool ok, StringRef text)
    {
        int32_t n = 0;
        if (ok && text.Get() != nullptr && !String::Equals(text, Text(kNoData)) && System::TryParse<int32_t>(text, n) && n >= 1 && n != 87)
            updateReady = true;
    }

    // [SECTION] Accessors
    StringRef& VersionedFileCache::Current(int32_t k) { return k == 0 ? currentVersion0 : k == 1 ? currentVersion1 : currentVersion2; }
    StringRef& VersionedFileCache::Target(int32_t k) { return k == 0 ? targetVersion0 : k == 1 ? targetVersion1 : targetVersion2; }
    bool& VersionedFileCache::NeedsDownload(int32_t k) { return k == 0 ? needsDownload0 : k == 1 ? needsDownload1 : needsDownload2; }
    StringRef VersionedFileCache::get_CurrentVersion(int32_t k) { return Current(k); }
    void VersionedFileCache::set_CurrentVersion(int32_t k, StringRef value) { Current(k) = value; }
    StringRef VersionedFileCache::get_TargetVersion(int32_t k) { return Target(k); }
    void VersionedFileCache::set_TargetVersion(int32_t k, StringRef value) { Target(k) = value; }

    // [SECTION] Versions
    void VersionedFileCache::LoadVersions()
    {
        if (System::IO::File::Exists(versionFilePath))
        {
            Ref<Array<StringRef>> lines = System::IO::File::ReadAllLines(versionFilePath);
            if (lines->get_Length() == 0)
            {
                lines = Array<StringRef>::New(3);
                for (int32_t k = 0; k < 3; ++k)
                    lines->at(k) = Text(kDefaultVersion);
            }
            for (int32_t k = 0; k < 3; ++k)
            {
                if (k < lines->get_Length())
                    Current(k) = lines->at(k);
                if (!Has(Current(k)))
                    Current(k) = Text(kDefaultVersion);
            }
            for (int32_t k = 0; k < 3; ++k)
                if (!Has(Target(k)))
                    Target(k) = Current(k);
            Debug::Log(Labelled(kCurrentLabels, currentVersion0, currentVersion1, currentVersion2));
            Debug::Log(Labelled(kTargetLabels, targetVersion0, targetVersion1, targetVersion2));
        }
        else
            currentVersion0 = Text(kFallbackVersion);
        Debug::Log(String::Concat(Text(kVersionsRead), currentVersion0, Text(kVersionsReadEnd)));
    }

    void VersionedFileCache::WriteVersions()
    {
        Ref<Array<StringRef>> lines = Array<StringRef>::New(3);
        for (int32_t k = 0; k < 3; ++k)
            lines->at(k) = Has(Current(k)) ? Current(k) : Text(kDefaultVersion);
        System::IO::File::WriteAllLines(versionFilePath, lines);
    }

    Routine VersionedFileCache::CheckVersions()
    {
        Ref<VersionedFileCache> self(this);
        self->step = 1;
        self->LoadVersions();
        Debug::Log(Text(kChecking));
        const int32_t code = kVersionCode + (ClientStatics::alternateServer ? 2 : 1);
        Ref<HttpApi::ReplyCallback> reply = HttpApi::ReplyCallback::Bind<&VersionedFileCache::OnVersionReply>(self);
        for (Routine inner = HttpApi::get_Instance()->SendCodeRoutine(code, reply, 1); inner->MoveNext();)
            co_yield inner->get_Current();
    }

    void VersionedFileCache::OnVersionReply(Ref<PackHead>, StringRef text) { OnVersionInfo(!String::Equals(text, Text(HttpApi::kFailureText)), text); }

    void VersionedFileCache::OnVersionInfo(bool ok, StringRef text)
    {
        Ref<VersionRecord> record = text.Get() != nullptr ? PackUtil::FromJson<VersionRecord>(text) : Ref<VersionRecord>();
        if (!ok || record.Get() == nullptr || String::Equals(text, Text(kNoData)))
            return;
        versionInfo = record;
        CompareVersions();
    }

    void VersionedFileCache::CompareVersions()
    {
        if (versionInfo.Get() == nullptr)
            return;
        for (int32_t k = 0; k < 3; ++k)
        {
            const Ref<VersionEntry> entry = versionInfo->entries->at(k);
            const StringRef server = entry->version;
            if (!BaseFun::IsSafeName(server))
            {
                Debug::LogError(String::Concat(Text(kUnsafe), server));
                continue;
            }
            StringRef& target = Target(k);
            const StringRef current = Current(k);
            if (String::CompareOrdinal(target, server) != 0)
            {
                try
                {
                    Debug::Log(String::Concat(Text(kStale), target, Text(kSep), server));
                    // The target is a version this cache chose itself, never unchecked server text.
                    if (BaseFun::IsSafeName(target))
                    {
                        const StringRef stale = ResourcePath(k, target);
                        if (System::IO::File::Exists(stale))
                            System::IO::File::Delete(stale);
                    }
                    target = current;
                }
                catch (const QuoraxExceptionWrapper& w)
                {
                    Debug::LogError(String::Concat(Text(kStaleFailed), w.Exception()->get_Message()));
                }
            }
            if (String::CompareOrdinal(current, server) != 0 && String::CompareOrdinal(target, server) != 0)
            {
                Debug::Log(String::Concat(String::Concat(Text(kFlagged), current, Text(kSep)), String::Concat(server, Text(kSep), target)));
                NeedsDownload(k) = true;
            }
        }
    }

    void VersionedFileCache::QueueDownloads()
    {
        for (int32_t k = 0; k < 3; ++k)
        {
            if (!NeedsDownload(k))
                continue;
            NeedsDownload(k) = false;
            Debug::Log(String::Concat(Text(kQueued), System::ToString(k)));
            step = kStepQueued[k];
            const Ref<VersionEntry> entry = versionInfo->entries->at(k);
            downloader = New<TaggedDownloader>();
            downloader->tag = entry->version;
            Ref<DownloadDone> done = k == 0   ? DownloadDone::Bind<&VersionedFileCache::OnDownloaded0>(Ref<VersionedFileCache>(this))
                                     : k == 1 ? DownloadDone::Bind<&VersionedFileCache::OnDownloaded1>(Ref<VersionedFileCache>(this))
                                              : DownloadDone::Bind<&VersionedFileCache::OnDownloaded2>(Ref<VersionedFileCache>(this));
            tasks->Enqueue(downloader->Download(entry->files, done));
        }
    }

    void VersionedFileCache::OnDownloaded(int32_t k, Ref<Array<uint8_t>> data, Ref<System::Object> tag)
    {
        Debug::Log(String::Concat(Text(kDownloaded), System::ToString(k)));
        if (data.Get() != nullptr)
        {
            Target(k) = As<String>(tag);
            if (Has(Target(k)))
            {
                if (k == 0)
                    step = 7;
                else if (k == 1)
                    step = 5;
                StartCoroutine(SaveResource(k, data, Target(k)));
                Debug::Log(String::Concat(Text(kSaving), Target(k)));
                return;
            }
            Debug::LogError(String::Concat(Text(kNoVersion), System::ToString(k)));
            if (k < 2)
                Target(k) = Current(k);
        }
        else
            Debug::LogError(String::Concat(Text(kNoData), System::ToString(k)));
        SetIdle(true);
    }

    Routine VersionedFileCache::SaveResource(int32_t k, Ref<Array<uint8_t>> data, StringRef version)
    {
        Ref<VersionedFileCache> self(this);
        for (Routine inner = WriteFileChunked(data, self->ResourcePath(k, version)); inner->MoveNext();)
            co_yield inner->get_Current();
        Debug::Log(String::Concat(Text(kSaved), version));
        self->Current(k) = version;
        self->WriteVersions();
        self->SetIdle(true);
    }

    Routine VersionedFileCache::WriteFileChunked(Ref<Array<uint8_t>> data, StringRef path)
    {
        const StringRef folder = System::IO::Path::GetDirectoryName(path);
        Debug::Log(String::Concat(Text(kFolder), folder));
        if (Has(folder) && !System::IO::Directory::Exists(folder))
            System::IO::Directory::CreateDirectory(folder);
        const StringRef temporary = String::Concat(path, Text(kTemporarySuffix));
        Ref<System::IO::FileStream> file = New<System::IO::FileStream>(temporary, System::IO::FileMode::Create, System::IO::FileAccess::ReadWrite);
        int32_t written = 0;
        int32_t chunk = kChunkSize;
        bool more = true;
        while (more)
        {
            if (data->get_Length() < written + kChunkSize)
            {
                chunk = data->get_Length() - written;
                more = false;
                Debug::Log(String::Concat(Text(kLastChunk), System::ToString(chunk)));
            }
            file->Write(data, written, chunk);
            written += chunk;
            Debug::Log(String::Concat(Text(kWritten), System::ToString(written)));
            co_yield nullptr;
        }
        Debug::Log(String::Concat(Text(kClosing), temporary));
        file->Dispose();
        Debug::Log(String::Concat(Text(kReplacing), path));
        if (System::IO::File::Exists(path))
            System::IO::File::Delete(path);
        System::IO::File::Move(temporary, path);
    }

    Routine VersionedFileCache::PromptLoop()
    {
        Ref<VersionedFileCache> self(this);
        for (;;)
        {
            co_yield New<MorvaEngine::WaitForSeconds>(1.0f);
            const int32_t scene = RequestApi::get_Instance()->get_SceneIndex();
            if (!self->updateReady || MessageBoxPanel::listenerCount > 0 || (scene != 1 && scene != 2))
                continue;
            const System::DateTime now = System::DateTime::get_Now();
            if (now.Subtract(self->lastPrompt).get_TotalMinutes() > (double)self->promptIntervalMinutes)
            {
                self->lastPrompt = now;
                GameUtil::ShowMessageBox(Text(kPromptBox), Text(kPromptTitle), Text(kPromptText), -1, 2, Array<Ref<System::Object>>::New(0));
            }
        }
    }
}

QUORAX_REGISTER(game::VersionEntry, game::kGameImage)
{
    QUORAX_FIELD(version);
    QUORAX_FIELD(files);
    QUORAX_CONSTRUCTOR();
}
QUORAX_REGISTER(game::VersionRecord, game::kGameImage)
{
    QUORAX_FIELD(entries);
    QUORAX_CONSTRUCTOR();
}
QUORAX_REGISTER(game::VersionedFileCache, game::kGameImage)
{
    QUORAX_FIELD(versionFilePath);
    QUORAX_FIELD(folder0);
    QUORAX_FIELD(folder1);
    QUORAX_FIELD(folder2);
    QUORAX_FIELD(step);
    QUORAX_FIELD(currentVersion0);
    QUORAX_FIELD(currentVersion1);
    QUORAX_FIELD(currentVersion2);
    QUORAX_FIELD(targetVersion0);
    QUORAX_FIELD(targetVersion1);
    QUORAX_FIELD(targetVersion2);
    QUORAX_FIELD(versionInfo);
    QUORAX_FIELD(downloader);
    QUORAX_FIELD(needsDownload0);
    QUORAX_FIELD(needsDownload1);
    QUORAX_FIELD(needsDownload2);
    QUORAX_FIELD(pollInterval);
    QUORAX_FIELD(tasks);
    QUORAX_FIELD(idle);
    QUORAX_FIELD(pollingStarted);
    QUORAX_FIELD(promptIntervalMinutes);
    QUORAX_FIELD(lastPrompt);
    QUORAX_FIELD(updateReady);
    QUORAX_FIELD(instance, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Awake, QUORAX_PRIVATE);
    QUORAX_METHOD(Start, QUORAX_PRIVATE);
    QUORAX_METHOD(Update, QUORAX_PRIVATE);
    QUORAX_METHOD(Init);
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(set_Instance);
    QUORAX_METHOD(RootFolder);
    QUORAX_METHOD(CacheRoot);
    QUORAX_METHOD(ResourcePath0);
    QUORAX_METHOD(ResourcePath1);
    QUORAX_METHOD(ResourcePath2);
    QUORAX_METHOD(SetIdle);
    QUORAX_METHOD(StartPolling);
    QUORAX_METHOD(StartPromptLoop);
    QUORAX_METHOD(StartVersionCheck);
    QUORAX_METHOD(PollUpdate);
    QUORAX_METHOD(OnPollReply);
    QUORAX_METHOD(Unused);
    QUORAX_METHOD(LoadVersions);
    QUORAX_METHOD(OnVersionInfo);
    QUORAX_METHOD(CompareVersions);
    QUORAX_METHOD(QueueDownloads);
    QUORAX_METHOD(OnDownloaded0);
    QUORAX_METHOD(OnDownloaded1);
    QUORAX_METHOD(OnDownloaded2);
    QUORAX_METHOD(SaveResource0);
    QUORAX_METHOD(SaveResource1);
    QUORAX_METHOD(SaveResource2);
    QUORAX_METHOD(WriteFileChunked);
    QUORAX_METHOD(CheckVersions);
    QUORAX_METHOD(PromptLoop);
    QUORAX_METHOD(get_Step);
    QUORAX_METHOD(set_Step);
    QUORAX_METHOD(get_Idle);
}
