// The bundle manager's downloads: fetches by type, the one-at-a-time queue, retries, one web
// request with its start and stall limits, and what becomes of the bytes.
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/baseFun/TextLineList.h"
#include "Game/Common/debug/LevelLog.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Networking/WWW.h"
#include "Managed/Api/Networking/WebRequest.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/DateTime.h"
#include "Platform/ClassLibrary/Encoding.h"
#include "Platform/ClassLibrary/IO/File.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Game/Common/GameText.h"

namespace game
{
    using System::String;
    using StringRef = BundleManager::StringRef;
    using Routine = BundleManager::Routine;
    using MorvaEngine::WWW;
    using MorvaEngine::Networking::MorvaWebRequest;

    namespace
    {
        constexpr const char* kLocalReadFailed = "BundleManager: the local manifest bundle could not be read";
        constexpr const char* kLocalReadWarning = " - local read of type ";
        constexpr const char* kDownloadSeparator = " | ";
        constexpr const char* kFetchNote = "BundleManager: fetch ";
        constexpr const char* kNotCompleted = "BundleManager: download not completed: ";
        constexpr const char* kReceived = "BundleManager: received bytes: ";
        constexpr const char* kDownloadQueued = "BundleManager: queued ";
        constexpr const char* kDownloadSaving = "BundleManager: saving to ";
        constexpr const char* kStored = "BundleManager: stored ";
        constexpr const char* kStoredLength = " bytes: ";
        constexpr const char* kGaveUp = "BundleManager: giving up after attempts: ";
        constexpr const char* kManifestOpenFailed = "BundleManager: the stored manifest bundle could not be opened: ";
        constexpr const char* kShortVersion = "BundleManager: the version text has fewer than three fields: ";
        // WebRequestDownload polls at these rates: every half second before the first byte, then
        // after half a second if progress moved and after a full second if it did not.
        constexpr float kStartPollSeconds = 0.5f;
        constexpr float kMovingPollSeconds = 0.5f;
        constexpr float kStillPollSeconds = 1.0f;
        constexpr float kSlowLocalSeconds = 0.58f;

        StringRef Concat(StringRef a, StringRef b, StringRef c, StringRef d, StringRef e, StringRef f = nullptr)
        {
            return String::Concat(String::Concat(a, b, c), String::Concat(d, e, f));
        }
        bool HasText(const StringRef& s) { return !String::IsNullOrEmpty(s); }

        // Null is accepted, so unused slots of Opened need no test. Managed exceptions stop here
        // because the destructor of Opened calls this, and an exception leaving a destructor would
        // end the process.
        void DisposeQuietly(const Ref<System::IDisposable>& item)
        {
            if (item.Get() == nullptr)
                return;
            try
            {
                item->Dispose();
            }
            catch (const QuoraxExceptionWrapper&)
            {
                // The routine's own outcome is what counts.
            }
        }

        // Disposes what a routine opened on every way out, a disposed routine included.
        struct Opened
        {
            // Fetch puts the WWW or the download buffer in slot 0, the temporary file in slot 1
            // and the target file in slot 2. They are disposed in that order.
            Ref<System::IDisposable> items[3];
            ~Opened()
            {
                for (const Ref<System::IDisposable>& item : items)
                    DisposeQuietly(item);
            }
        };

        // A web request is aborted and released on every way out.
        struct SentRequest
        {
            Ref<MorvaWebRequest> request;
            // Leaving WebRequestDownload by success, stall or exception ends the transfer, so
            // whatever is wanted from the request has to be taken before the routine returns.
            ~SentRequest()
            {
                if (request.Get() == nullptr)
                    return;
                try
                {
                    request->Abort();
                    request->Dispose();
                }
                catch (const QuoraxExceptionWrapper&)
                {
                }
            }
        };

        // FileMode::Create makes a file but not its folder, so the writers call this first. A bare
        // file name has an empty folder part, which CreateDirectory would reject.
        void EnsureFolderOf(const StringRef& path)
        {
            const StringRef folder = System::IO::Path::GetDirectoryName(path);
            if (HasText(folder))
                System::IO::Directory::CreateDirectory(folder);
        }

        // Has to see the address before QueuedDownload appends its tick count, since the address
        // no longer ends in the extension after that.
        bool IsBundleUrl(const StringRef& url)
        {
            return url->EndsWith(String::Concat(QUORAX_STR("."), BundleManager::Extension()));
        }
    }

    // Runs on real time, so a paused or scaled game clock does not stretch the waits. A value of
    // 0.5 ends at the first resume at least half a second after the start; zero or less ends
    // without yielding.
    Routine BundleManager::WaitRealtime(float seconds)
    {
        const float start = MorvaEngine::Time::get_realtimeSinceStartup();
        while (MorvaEngine::Time::get_realtimeSinceStartup() - start < seconds)
            co_yield nullptr;
    }

    // Offline or local mode reads path through WWW and hands the content over by type. Otherwise
    // the bytes come from QueuedDownload, pass through CopyWithProgress if the address names a
    // bundle, and go to ProcessDownloaded unless they already lie on disk. The caller reads the
    // outcome from result->status once the routine has ended.
    Routine BundleManager::Fetch(StringRef url, StringRef path, int32_t type, Ref<LoadResult> result)
    {
        // The routine outlives the call that made it, so it holds its own reference to the manager
        // across the yields.
        Ref<BundleManager> self(this);
        result->status = LoadResult::kFailed;
        if (offlineMode || self->useLocal)
        {
            Opened opened;
            Ref<WWW> www = New<WWW>(String::Concat(Text(kLocalUrlPrefix), path));
            opened.items[0] = www;
            while (!www->get_isDone())
                co_yield nullptr;
            const StringRef error = www->get_error();
            if (!HasText(error))
            {
                result->status = LoadResult::kDone;
                switch (type)
                {
                    case kFetchManifest: self->fetchedBundle = www->get_assetBundle(); break;
                    case kFetchVersion: self->versionText = www->get_text(); break;
                    case kFetchFile: result->status = LoadResult::kSaved; break;
                    case kFetchTextLines: self->textLines->AddLines(www->get_text()); break;
                    default: break;
                }
            }
            else
            {
                if (type == kFetchManifest)
                    LevelLog::Error(Text(kLocalReadFailed));
                LevelLog::Warning(Concat(error, Text(kLocalReadWarning), System::ToString(type), Text(kDownloadSeparator), url));
            }
            co_return;
        }

        Opened opened;
        Ref<DownloadBuffer> buffer = New<DownloadBuffer>();
        opened.items[0] = buffer;
        if (logLevel > 2)
            LevelLog::Warning(Concat(Text(kFetchNote), System::ToString(type), Text(kDownloadSeparator), path, Text(kDownloadSeparator), url));
        // Types other than kFetchFile stay in memory: the empty path leaves savePath empty, and
        // DownloadWithRetry then writes into the buffer.
        if (type != kFetchFile)
            path = String::Empty();
        const bool bundleUrl = IsBundleUrl(url);
        const StringRef temporary = String::Concat(path, Text(kTemporarySuffix));
        StringRef savePath;
        // A bundle goes to the temporary name first, because it is copied into path afterwards and
        // one file cannot be source and target at once. Other files go straight to path.
        if (HasText(path))
            savePath = bundleUrl ? temporary : path;
        // Steps the inner routine by hand and passes each of its yields on, so one coroutine
        // drives the whole chain of nested routines.
        for (Routine inner = self->QueuedDownload(url, buffer, savePath); inner->MoveNext();)
            co_yield inner->get_Current();
        // QueuedDownload also returns normally after giving up, so this flag is what tells success
        // from failure.
        if (!buffer->completed)
        {
            LevelLog::Error(String::Concat(Text(kNotCompleted), path));
            result->status = LoadResult::kFailed;
            co_return;
        }
        result->status = LoadResult::kDone;
        if (logLevel > 2)
            LevelLog::Info(String::Concat(Text(kReceived), System::ToString(buffer->get_Length())));
        // Writing left the position at the end; without the rewind the copy below would read
        // nothing.
        buffer->set_Position(0);

        Ref<Array<uint8_t>> bytes;
        if (bundleUrl)
        {
            StringRef copyName = String::Empty();
            // With a localFolder of data/ the path data/ui.x becomes ui.x; a path outside that
            // folder keeps its full text.
            if (HasText(path))
                copyName = HasText(self->localFolder) && path->StartsWith(self->localFolder) ? path->Substring(self->localFolder->get_Length()) : path;
            if (buffer->toFile)
            {
                Ref<System::IO::FileStream> source = New<System::IO::FileStream>(temporary, System::IO::FileMode::Open, System::IO::FileAccess::Read);
                opened.items[1] = source;
                Ref<System::IO::FileStream> target = New<System::IO::FileStream>(path, System::IO::FileMode::Create);
                opened.items[2] = target;
                for (Routine inner = BaseFun::CopyWithProgress(source, target, BaseFun::GetSharedBuffer(), result, copyName, self->bundleSizes);
                     inner->MoveNext();)
                    co_yield inner->get_Current();
                // Both streams are closed before the delete: the target so its last buffered bytes
                // reach the disk, the source because Windows refuses to delete a file that is held
                // open this way.
                source->Dispose();
                target->Dispose();
                System::IO::File::Delete(temporary);
                result->status = LoadResult::kSaved;
                co_return;
            }
            Ref<System::IO::MemoryStream> inflated = New<System::IO::MemoryStream>();
            for (Routine inner = BaseFun::CopyWithProgress(buffer, inflated, BaseFun::GetSharedBuffer(), result, copyName, self->bundleSizes);
                 inner->MoveNext();)
                co_yield inner->get_Current();
            bytes = inflated->ToArray();
        }
        else
        {
            // DownloadWithRetry has already written a plain file to its final path, so nothing is
            // left to process and the status stays kDone.
            if (HasText(path))
                co_return;
            bytes = buffer->ToArray();
        }
        for (Routine inner = self->ProcessDownloaded(bytes, type, path, result); inner->MoveNext();)
            co_yield inner->get_Current();
    }

    // Lets one download run at a time through activeDownloadUrl, where empty text means free.
    // Success is reported through buffer->completed.
    Routine BundleManager::QueuedDownload(StringRef url, Ref<DownloadBuffer> buffer, StringRef savePath)
    {
        if (logLevel > 3)
            LevelLog::Error(String::Concat(Text(kDownloadQueued), url, Text(kDownloadSeparator), savePath));
        if (offlineMode)
            co_return;
        // The tick count makes the address differ between calls, so a cache on the way has no
        // stored answer for it. It is added once, hence all retries of this call share one
        // address.
        url = String::Concat(url, Text(kCacheBustSeparator), System::ToString(System::DateTime::get_Now().get_Ticks()));
        while (HasText(activeDownloadUrl))
        {
            // With a host present, a missing or destroyed coroutine runner ends the wait and
            // nothing is downloaded.
            if (!BaseFun::noHost && !MorvaEngine::Object::op_Implicit(BaseFun::coroutineRunner))
                co_return;
            co_yield nullptr;
        }
        // No yield lies between seeing the text empty and setting it, so two waiting routines on
        // the same thread cannot both get through.
        activeDownloadUrl = url;
        try
        {
            for (Routine inner = DownloadWithRetry(url, buffer, savePath); inner->MoveNext();)
                co_yield inner->get_Current();
        }
        catch (...)
        {
            // Frees the queue before the exception travels on; otherwise later downloads would
            // keep waiting in the loop above.
            activeDownloadUrl = String::Empty();
            throw;
        }
        activeDownloadUrl = String::Empty();
    }

    // The first retry follows at once, later ones wait retryDelaySeconds. A downloadAttemptLimit
    // of 3 means try, try, wait, try, give up; 1 means a single try; zero or less sets no limit.
    Routine BundleManager::DownloadWithRetry(StringRef url, Ref<DownloadBuffer> buffer, StringRef savePath)
    {
        buffer->completed = false;
        Ref<LoadResult> result = New<LoadResult>();
        for (Routine inner = WebRequestDownload(url, result); inner->MoveNext();)
            co_yield inner->get_Current();
        int32_t attempts = 1;
        const auto limitReached = [&attempts] { return downloadAttemptLimit > 0 && attempts >= downloadAttemptLimit; };
        if (result->status != LoadResult::kDone && !limitReached())
        {
            // A fresh result for each attempt keeps status and bytes of the failed one out of the
            // next.
            result = New<LoadResult>();
            for (Routine inner = WebRequestDownload(url, result); inner->MoveNext();)
                co_yield inner->get_Current();
            ++attempts;
        }
        while (result->status != LoadResult::kDone && !limitReached())
        {
            for (Routine inner = WaitRealtime(retryDelaySeconds); inner->MoveNext();)
                co_yield inner->get_Current();
            result = New<LoadResult>();
            for (Routine inner = WebRequestDownload(url, result); inner->MoveNext();)
                co_yield inner->get_Current();
            ++attempts;
        }
        if (result->status != LoadResult::kDone)
        {
            LevelLog::Warning(String::Concat(Text(kGaveUp), System::ToString(attempts), Text(kDownloadSeparator), url));
            co_return;
        }
        buffer->completed = true;
        Ref<System::IO::Stream> written = buffer;
        if (!HasText(savePath))
        {
            buffer->toFile = false;
            buffer->Write(result->bytes, 0, result->bytes->get_Length());
        }
        else
        {
            if (logLevel > 3)
                LevelLog::Info(String::Concat(Text(kDownloadSaving), savePath));
            buffer->toFile = true;
            EnsureFolderOf(savePath);
            Ref<System::IO::FileStream> file = New<System::IO::FileStream>(savePath, System::IO::FileMode::Create);
            try
            {
                file->Write(result->bytes, 0, result->bytes->get_Length());
            }
            catch (...)
            {
                DisposeQuietly(file);
                throw;
            }
            written = file;
        }
        // The length is read before the dispose below, since a closed file stream throws when
        // asked for it.
        LevelLog::Info(String::Concat(Text(kStored), savePath, Text(kStoredLength), System::ToString(written->get_Length())));
        // A file has to be closed here because Fetch may open it next; the buffer stays open
        // because Fetch still reads from it.
        if (written.Get() != buffer.Get())
        {
            written->Flush();
            written->Dispose();
        }
        downloadProgress = 0.0f;
    }

    // Makes one attempt in two phases: wait for the first progress, then follow it until the
    // request is done or has stood still too long. Any status other than kDone makes
    // DownloadWithRetry try again, within its limit.
    Routine BundleManager::WebRequestDownload(StringRef url, Ref<LoadResult> result)
    {
        downloadErrorFlag = false;
        result->status = LoadResult::kFailed;
        ReportProgress(url, 0.01f);
        SentRequest sent;
        sent.request = MorvaWebRequest::Get(url);
        Ref<MorvaWebRequest> request = sent.request;
        request->set_timeout(kRequestTimeoutSeconds);
        request->set_method(QUORAX_STR("GET"));
        // No redirect is followed, so an answer that merely points elsewhere fails the test for
        // 200.
        request->set_redirectLimit(0);
        request->Send();

        float progress = request->get_downloadProgress();
        int32_t polls = 0;
        // The negated test counts zero, a negative value and NaN as not started. At most
        // kStartPolls half-second waits are made; a limit of 4 would allow about two seconds.
        while (!(progress > 0.0f) && polls < kStartPolls)
        {
            for (Routine inner = WaitRealtime(kStartPollSeconds); inner->MoveNext();)
                co_yield inner->get_Current();
            progress = request->get_downloadProgress();
            ReportProgress(url, progress);
            ++polls;
        }
        if (progress > 0.0f)
            ReportProgress(url, progress);
        // The response code comes with the headers, ahead of the body, so a wrong answer is
        // dropped before its body is awaited.
        if (!(progress > 0.0f) || request->get_responseCode() != 200)
        {
            result->status = LoadResult::kTransferFailed;
            co_return;
        }

        bool stalled = false;
        float last = progress;
        // Counts polls in a row without change. Were kStallPolls 3, the waits after the last
        // movement would be 0.5, 1 and 1 second, and the next poll would give up after about 2.5
        // seconds.
        int32_t still = 0;
        while (!request->get_isDone())
        {
            progress = request->get_downloadProgress();
            ReportProgress(url, progress);
            ++still;
            float wait = kStillPollSeconds;
            if (progress != last)
            {
                last = progress;
                still = 0;
                wait = kMovingPollSeconds;
            }
            else if (still >= kStallPolls)
            {
                stalled = true;
                break;
            }
            for (Routine inner = WaitRealtime(wait); inner->MoveNext();)
                co_yield inner->get_Current();
        }
        if (stalled || request->get_isError() || request->get_responseCode() != 200)
        {
            result->status = LoadResult::kTransferFailed;
            co_return;
        }
        result->status = LoadResult::kDone;
        // Taken while sent still holds the request, which its destructor disposes as the routine
        // ends.
        result->bytes = request->get_downloadHandler()->get_data();
    }

    Routine BundleManager::ProcessDownloaded(Ref<Array<uint8_t>> bytes, int32_t type, StringRef path, Ref<LoadResult> result)
    {
        Ref<BundleManager> self(this);
        switch (type)
        {
            case kFetchManifest:
            {
                // With localFolder data/, manifestName m and extension x this is data/m.x. The
                // bundle is opened from disk below, so the bytes have to be written first.
                const StringRef file = String::Concat(self->localFolder, self->manifestName, QUORAX_STR("."), Extension());
                if (!offlineMode)
                {
                    EnsureFolderOf(file);
                    System::IO::File::WriteAllBytes(file, bytes);
                }
                const char* prefix = kLocalUrlPrefix;
                // An exact match, so higher levels do not come here. It adds a wait of 0.58
                // seconds and opens the file through the other prefix.
                if (logLevel == 44)
                {
                    for (Routine inner = WaitRealtime(kSlowLocalSeconds); inner->MoveNext();)
                        co_yield inner->get_Current();
                    prefix = kSlowLocalUrlPrefix;
                }
                Opened opened;
                Ref<WWW> www = New<WWW>(String::Concat(Text(prefix), file));
                opened.items[0] = www;
                while (!www->get_isDone())
                    co_yield nullptr;
                const StringRef error = www->get_error();
                if (HasText(error))
                {
                    if (logLevel > 2)
                        LevelLog::Info(String::Concat(Text(kManifestOpenFailed), error));
                    co_return;
                }
                self->fetchedBundle = www->get_assetBundle();
                break;
            }
            case kFetchVersion:
            {
                self->versionText = System::Text::Encoding::get_UTF8()->GetString(bytes);
                Ref<Array<StringRef>> fields = self->versionText->Split(u'|');
                // The text 7|12|3 gives the values 12 and 3; the first field is not parsed. 7|12
                // has two fields, so both values become 0. A field that is no number makes Parse
                // throw, which ends the routine.
                if (fields->get_Length() < 3)
                {
                    self->versionValue1 = 0;
                    self->versionValue2 = 0;
                    LevelLog::Warning(String::Concat(Text(kShortVersion), self->versionText));
                    break;
                }
                self->versionValue1 = System::Parse<int32_t>(fields->at(1));
                self->versionValue2 = System::Parse<int32_t>(fields->at(2));
                break;
            }
            case kFetchFile:
                if (!offlineMode)
                {
                    EnsureFolderOf(path);
                    System::IO::File::WriteAllBytes(path, bytes);
                }
                result->status = LoadResult::kSaved;
                break;
            case kFetchTextLines: self->textLines->AddLines(System::Text::Encoding::get_UTF8()->GetString(bytes)); break;
            default: break;
        }
    }
}

// The two flags carry the outcome from DownloadWithRetry to Fetch: whether the bytes arrived, and
// whether they went to a file or into the buffer itself.
QUORAX_REGISTER(game::DownloadBuffer, game::kBaseFunImage)
{
    QUORAX_FIELD(completed);
    QUORAX_FIELD(toFile);
    QUORAX_CONSTRUCTOR();
}
