#pragma once
// [SECTION] The mirror downloaders: one file over HTTP from the first of an ordered list of
// addresses that delivers, with the figures a progress panel shows as text (speed, sizes,
// elapsed time). ProgressDownloader serves the update panel and writes the package with
// SaveFile; TaggedDownloader is its twin for the local file cache, whose callback also gets
// the owner's tag back. Both answer their coroutine unstarted; the caller runs it on a
// behaviour of its choice. No time-out: a request runs until it ends, and disposing of the
// coroutine disposes of the request in flight.
//
// A mirror whose request ends in error is left for the next one; all failing gives one
// callback with null bytes. A mirror that shows no progress within four one-second probes
// (a body without a length) ends the download with null bytes: the remaining mirrors are
// not tried. Starting two downloads on one object mixes their figures. Main thread only.

#include "Game/GameImages.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace System::Collections
{
    class IEnumerator;
}

namespace game
{
    // (bytes or null) -> nothing.
    class BytesDone final : public System::MulticastDelegate, public quorax::DelegateType<BytesDone, void(Ref<Array<uint8_t>>)>
    {
        QUORAX_CLASS(BytesDone, "", "BytesDone", System::MulticastDelegate)
    };

    // (bytes or null, tag) -> nothing.
    class DownloadDone final : public System::MulticastDelegate,
                               public quorax::DelegateType<DownloadDone, void(Ref<Array<uint8_t>>, Ref<System::Object>)>
    {
        QUORAX_CLASS(DownloadDone, "", "DownloadDone", System::MulticastDelegate)
    };

    // (written, error text or null) -> nothing.
    class SaveDone final : public System::MulticastDelegate, public quorax::DelegateType<SaveDone, void(bool, Ref<System::String>)>
    {
        QUORAX_CLASS(SaveDone, "", "SaveDone", System::MulticastDelegate)
    };

    // The figures both downloaders keep, and their texts.
    class DownloadFigures : public System::Object
    {
        QUORAX_CLASS(DownloadFigures, "", "DownloadFigures", System::Object)

    public:
        using Routine = Ref<System::Collections::IEnumerator>;
        // The sampling period as the single-precision constant it is kept in.
        static constexpr double kSamplePeriod = (double)0.1f;
        static constexpr float kProbeSeconds = 1.0f;
        static constexpr int32_t kProbeLimit = 4;
        static constexpr int32_t kUnitStep = 1024;

        DownloadFigures() : totalBytes(0.0), lastProgress(0.0), progress(0.0), elapsed(0.0) {}

        double get_totalBytes() { return totalBytes; }
        void set_totalBytes(double value) { totalBytes = value; }
        double get_lastProgress() { return lastProgress; }
        void set_lastProgress(double value) { lastProgress = value; }
        double get_progress() { return progress; }
        void set_progress(double value) { progress = value; }
        double get_elapsed() { return elapsed; }
        void set_elapsed(double value) { elapsed = value; }

        double get_speed() { return (progress - lastProgress) * totalBytes / kSamplePeriod; }  // bytes per second
        double get_downloaded() { return progress * totalBytes; }
        double get_remaining() { return totalBytes - totalBytes * progress; }
        double get_ratio() { return get_speed() / get_remaining(); }

        // One figure as display text by its key (service_texts); "" for any other key or null.
        Ref<System::String> GetText(Ref<System::String> key);
        // The size with its unit: the value kept before the last step of 1024 that left it
        // above 1, so an exact power of 1024 stays one unit lower.
        static Ref<System::String> FormatSize(double bytes);

        double totalBytes;    // 16: estimated from the first sample that shows progress
        double lastProgress;  // 24
        double progress;      // 32
        double elapsed;       // 40: real seconds since the coroutine started

    protected:
        // The download over the mirrors; the tagged twin's form when tagged. Exactly one
        // callback call at the end (when the callback is not null).
        Routine Fetch(Ref<Array<Ref<System::String>>> addresses, bool tagged, Ref<BytesDone> bytesDone, Ref<DownloadDone> taggedDone);
        virtual Ref<System::Object> DeliveredTag() { return nullptr; }
    };

    class ProgressDownloader final : public DownloadFigures
    {
        QUORAX_CLASS(ProgressDownloader, "", "ProgressDownloader", DownloadFigures)

    public:
        static constexpr int32_t kSaveChunk = 2000000;  // bytes written per frame

        ProgressDownloader() {}
        Routine Download(Ref<Array<Ref<System::String>>> addresses, Ref<BytesDone> done);
        // Writes bytes to path + ".part", one chunk a frame (a last, possibly empty, write
        // closes it), then moves it onto path. done (may be null) hears (true, null), or
        // (false, the error text) after the partial file was removed.
        static Routine SaveFile(Ref<Array<uint8_t>> bytes, Ref<System::String> path, Ref<SaveDone> done);
        static Routine SaveFile(Ref<Array<uint8_t>> bytes, Ref<System::String> path) { return SaveFile(bytes, path, nullptr); }
    };

    class TaggedDownloader final : public DownloadFigures
    {
        QUORAX_CLASS(TaggedDownloader, "", "TaggedDownloader", DownloadFigures)

    public:
        TaggedDownloader() {}
        Routine Download(Ref<Array<Ref<System::String>>> addresses, Ref<DownloadDone> done);

        Ref<System::Object> tag;  // 48: handed back with every callback

    protected:
        Ref<System::Object> DeliveredTag() override { return tag; }
    };
}
