/*
 * Downloads a file from the first address that works, keeping live progress figures, and saves
 * bytes to disk in pieces. Both Download methods hand over to Fetch, which varies its steps by the
 * tagged flag; it updates the object's fields between waits, and GetText turns figures into text
 * by key. Since the fields are shared, two fetches at once on one object would overwrite each
 * other's figures. Outcomes reach the caller through callbacks: null bytes for a failed download,
 * a false flag and a message for a failed save.
 */
#include "Game/Common/Services/ProgressDownloader.h"

#include "Game/Common/GameText.h"
#include "Game/Common/Services/ServiceTexts.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Networking/WebRequest.h"
#include "Platform/ClassLibrary/DateTime.h"
#include "Platform/ClassLibrary/IO/File.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using MorvaEngine::Debug;
    using MorvaEngine::Networking::MorvaWebRequest;
    using System::String;
    namespace texts = service_texts;

    namespace
    {
        // The coroutine's request: disposed of when it is replaced, at the end, and when the
        // coroutine itself is disposed of mid-download.
        struct HeldRequest
        {
            Ref<MorvaWebRequest> request;
            void Release()
            {
                Ref<MorvaWebRequest> r = request;
                // Cleared before Dispose, so a second Release, such as the destructor's, finds
                // nothing to do.
                request = nullptr;
                if (r.Get() == nullptr)
                    return;
                // Errors are logged and go no further: Release also runs in the destructor, and an
                // exception leaving that would end the program.
                try
                {
                    r->Dispose();
                }
                catch (const QuoraxExceptionWrapper& w)
                {
                    Debug::LogError(String::Concat(Text(texts::kLogError), w.Exception()->get_Message()));
                }
            }
            ~HeldRequest() { Release(); }
        };

        Ref<String> Figure(double value, const char* suffix)
        {
            return String::Concat(System::ToString(value, Text(texts::kFigureFormat)), Text(suffix));
        }

        bool Is(const Ref<String>& key, const char* text) { return String::CompareOrdinal(key, Text(text)) == 0; }
    }

    // Keys are tried in turn; a null or unknown one gives an empty text rather than an error.
    Ref<String> DownloadFigures::GetText(Ref<String> key)
    {
        if (key.Get() == nullptr)
            return String::Empty();
        if (Is(key, texts::kSpeedKey))
            return String::Concat(FormatSize(get_speed()), Text(texts::kPerSecond));
        if (Is(key, texts::kTotalKey))
            return FormatSize(totalBytes);
        if (Is(key, texts::kDownloadedKey))
            return FormatSize(get_downloaded());
        if (Is(key, texts::kRemainingKey))
            return FormatSize(get_remaining());
        if (Is(key, texts::kRatioKey))
            return Figure(get_ratio(), texts::kFigureSuffix);
        if (Is(key, texts::kElapsedKey))
            return Figure(elapsed / 1000.0, texts::kFigureSuffix);
        return String::Empty();
    }

    Ref<String> DownloadFigures::FormatSize(double bytes)
    {
        if (bytes <= 0.0)
            return String::Concat(System::ToString(bytes, Text(texts::kFormatA)), Text(texts::kUnits[0]));
        double value = bytes;
        int32_t unit = 0;
        // Keeps the last x above 1. If the step were 1024, 1536 would give x = 1536, then 1.5,
        // then stop: value 1.5 in the second unit. Exactly 1024 would stay in the first unit, as
        // the next x is 1 and not above it. The bound on unit keeps index inside kUnits.
        for (double x = bytes; x > 1.0 && unit < texts::kUnitCount; x /= kUnitStep)
        {
            Debug::Log(String::Concat(Text(texts::kLogSize), System::ToString(x)));
            value = x;
            ++unit;
        }
        // Above 0 and at most 1 takes no step: the first unit.
        const int32_t index = unit == 0 ? 0 : unit - 1;
        return String::Concat(System::ToString(value, Text(texts::kFormatB)), Text(texts::kUnits[index]));
    }

    DownloadFigures::Routine DownloadFigures::Fetch(Ref<Array<Ref<String>>> addresses, bool tagged, Ref<BytesDone> bytesDone,
                                                    Ref<DownloadDone> taggedDone)
    {
        // Keeps the object alive while the coroutine is suspended.
        Ref<DownloadFigures> self(this);
        auto deliver = [&](Ref<Array<uint8_t>> bytes) {
            if (tagged && taggedDone.Get() != nullptr)
                taggedDone->Invoke(bytes, self->DeliveredTag());
            else if (!tagged && bytesDone.Get() != nullptr)
                bytesDone->Invoke(bytes);
        };
        HeldRequest held;
        // Taken once, so elapsed includes the time lost on addresses that failed.
        const float start = MorvaEngine::Time::get_realtimeSinceStartup();
        const int32_t count = addresses.Get() == nullptr ? 0 : addresses->get_Length();
        for (int32_t index = 0; index < count; ++index)
        {
            const Ref<String> address = addresses->at(index);
            const System::DateTime now = System::DateTime::get_Now();
            const Ref<String> dated =
                String::Concat(address, Text(texts::kDateSeparator), tagged ? now.ToString(Text(texts::kShortDateFormat)) : now.ToString());
            // Disposes of the request of an address that failed, before its reference is
            // overwritten.
            held.Release();
            held.request = MorvaWebRequest::Get(dated);
            held.request->set_downloadHandler(New<MorvaEngine::Networking::DownloadHandlerBuffer>());
            if (tagged)
                Debug::Log(String::Concat(Text(texts::kLogRequest), address));
            held.request->Send();
            if (!tagged)
            {
                Debug::Log(String::Concat(Text(texts::kLogRequest), dated));
                // An error here moves on to the next address; a tagged fetch has its error checked
                // after the download loop.
                if (held.request->get_isError())
                {
                    Debug::Log(String::Concat(Text(texts::kLogError), held.request->get_error()));
                    continue;
                }
            }
            // Reset for each address, or the total found for an earlier one would skip the
            // probing.
            self->totalBytes = 0.0;
            for (int32_t waits = 0; self->totalBytes == 0.0;)
            {
                // Out of waits, the whole fetch ends here and the remaining addresses are not
                // tried.
                if (waits == kProbeLimit)
                {
                    Debug::Log(Text(texts::kLogNoProgress));
                    held.Release();
                    deliver(nullptr);
                    co_return;
                }
                if (tagged)
                    Debug::Log(Text(texts::kLogWaiting));
                co_yield New<MorvaEngine::WaitForSeconds>(kProbeSeconds);
                const float p = held.request->get_downloadProgress();
                if (p > 0.0f)
                {
                    // The total is worked out from what has arrived: 250000 bytes at progress 0.25
                    // give 1000000. While no bytes are counted it stays 0 and the probing goes on.
                    self->totalBytes = (double)held.request->get_downloadedBytes() / (double)p;
                    Debug::Log(String::Concat(Text(texts::kLogTotal), System::ToString(self->totalBytes)));
                }
                ++waits;
            }
            while (!(tagged ? held.request->get_isDone() : held.request->get_downloadHandler()->get_isDone()))
            {
                self->elapsed = (double)(MorvaEngine::Time::get_realtimeSinceStartup() - start);
                // Saved before progress is overwritten, so the two fields hold neighbouring
                // samples, about kSamplePeriod apart.
                self->lastProgress = self->progress;
                self->progress = (double)held.request->get_downloadProgress();
                Debug::Log(String::Concat(Text(texts::kLogFigures), System::ToString(self->progress), Text(" "), System::ToString(self->elapsed)));
                co_yield New<MorvaEngine::WaitForSeconds>((float)kSamplePeriod);
            }
            if (held.request->get_isError())
            {
                Debug::Log(String::Concat(Text(texts::kLogError), held.request->get_error()));
                continue;
            }
            // Read before Release, as disposing of the request ends the use of its handler.
            const Ref<Array<uint8_t>> bytes = held.request->get_downloadHandler()->get_data();
            held.Release();
            deliver(bytes);
            co_return;
        }
        // Reached when the list is null or empty or each address failed; the caller still gets its
        // one callback, with null.
        held.Release();
        deliver(nullptr);
    }

    DownloadFigures::Routine ProgressDownloader::Download(Ref<Array<Ref<String>>> addresses, Ref<BytesDone> done)
    {
        return Fetch(addresses, false, done, nullptr);
    }

    DownloadFigures::Routine TaggedDownloader::Download(Ref<Array<Ref<String>>> addresses, Ref<DownloadDone> done)
    {
        return Fetch(addresses, true, nullptr, done);
    }

    // Writes to a part file named after the target and swaps it in at the end, so the old file
    // stays until the new one is written and closed. The error text doubles as the state: null
    // means that all has gone well so far.
    DownloadFigures::Routine ProgressDownloader::SaveFile(Ref<Array<uint8_t>> bytes, Ref<String> path, Ref<SaveDone> done)
    {
        const Ref<String> part = String::Concat(path, Text(texts::kPartSuffix));
        Ref<System::IO::FileStream> file;
        Ref<String> error;
        const int32_t length = bytes.Get() == nullptr ? 0 : bytes->get_Length();
        try
        {
            file = New<System::IO::FileStream>(part, System::IO::FileMode::Create, System::IO::FileAccess::ReadWrite);
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            error = w.Exception()->get_Message();
        }
        for (int32_t written = 0, chunk = kSaveChunk; error.Get() == nullptr;)
        {
            // A length of two and a half chunks writes two whole chunks and a half. An exact
            // multiple ends with a write of length 0.
            const bool more = length >= written + kSaveChunk;
            if (!more)
                chunk = length - written;
            try
            {
                file->Write(bytes, written, chunk);
            }
            catch (const QuoraxExceptionWrapper& w)
            {
                error = w.Exception()->get_Message();
                break;
            }
            written += chunk;
            // Waits after each chunk, so a large file is spread over several frames.
            co_yield nullptr;
            if (!more)
                break;
        }
        try
        {
            if (file.Get() != nullptr)
            {
                if (error.Get() == nullptr)
                    file->Flush();
                // Closed on failure too, since the part file is moved or deleted next.
                file->Dispose();
            }
            if (error.Get() == nullptr)
            {
                // Move does not replace an existing file, so the old one has to go first.
                if (System::IO::File::Exists(path))
                    System::IO::File::Delete(path);
                System::IO::File::Move(part, path);
            }
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            if (error.Get() == nullptr)
                error = w.Exception()->get_Message();
        }
        if (error.Get() != nullptr)
        {
            Debug::LogError(String::Concat(Text(texts::kLogSaveError), path, Text(" "), error));
            // A failed clean-up is ignored so that done is still called, with the first error.
            try
            {
                if (System::IO::File::Exists(part))
                    System::IO::File::Delete(part);
            }
            catch (const QuoraxExceptionWrapper&)
            {
            }
        }
        if (done.Get() != nullptr)
            done->Invoke(error.Get() == nullptr, error);
    }
}

QUORAX_REGISTER(game::BytesDone, game::kGameImage) {}
QUORAX_REGISTER(game::DownloadDone, game::kGameImage) {}
QUORAX_REGISTER(game::SaveDone, game::kGameImage) {}
QUORAX_REGISTER(game::DownloadFigures, game::kGameImage)
{
    QUORAX_FIELD(totalBytes);
    QUORAX_FIELD(lastProgress);
    QUORAX_FIELD(progress);
    QUORAX_FIELD(elapsed);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_totalBytes);
    QUORAX_METHOD(set_totalBytes);
    QUORAX_METHOD(get_lastProgress);
    QUORAX_METHOD(set_lastProgress);
    QUORAX_METHOD(get_progress);
    QUORAX_METHOD(set_progress);
    QUORAX_METHOD(get_elapsed);
    QUORAX_METHOD(set_elapsed);
    QUORAX_METHOD(GetText);
    QUORAX_METHOD(FormatSize);
}
QUORAX_REGISTER(game::ProgressDownloader, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Download);
    // Registered with its full signature, so a changed parameter has to be changed here too.
    QUORAX_OVERLOAD(SaveFile, game::DownloadFigures::Routine(Ref<Array<uint8_t>>, Ref<System::String>, Ref<game::SaveDone>));
}
QUORAX_REGISTER(game::TaggedDownloader, game::kGameImage)
{
    QUORAX_FIELD(tag);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Download);
}
