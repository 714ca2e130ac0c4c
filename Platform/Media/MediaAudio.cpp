// The media stand-in's audio: mixes, their input parameters and processing taps, and the
// audio thread's blocks. A player's audio tracks are rendered up to its time each delivery,
// in blocks; a track with a tap in the item's mix goes through the tap (prepared once,
// processed per block) and is heard as far as the tap leaves its output, any other enabled
// track is heard whole. The source audio is synthetic (SyntheticAudioSample).
#include <math.h>

#include <algorithm>

#include "Platform/Media/Media.h"
#include "Platform/Media/MediaInternals.h"

namespace media
{
    namespace
    {
        // CollectAudio cuts a track's due audio into blocks of at most this many frames.
        // RenderBlock does not use it: there the caller's frame count is one block.
        constexpr int64_t kAudioBlockFrames = 1024;
        constexpr int32_t kTapCreationFailedStatus = -12780;
        constexpr uint32_t kBytesPerSample = 4;

        // Everything RunAudioJob needs, copied while the lock is held, so the audio thread touches
        // the item again only to post its result. The item is not retained: its m_AudioJobs count
        // tells a waiter that jobs still point at it.
        struct AudioJob
        {
            PlayerItem* item;
            AudioMix* mix;  // retained; null without one
            // Position among the audio tracks only, not in the asset's m_Tracks. It indexes the
            // script's audio lists, m_AudioRendered and m_AudioHeard, while trackID is what the
            // mix is searched by.
            size_t track;
            int32_t trackID;
            uint32_t channels;
            double sampleRate;
            int64_t first;
            int64_t frames;
            // The tap limit at the moment the job was made. It matters only for the job that
            // prepares the tap.
            int64_t maxFrames;
        };

        // The script may list fewer formats than track IDs; tracks past the end of the list get
        // the default format.
        AudioTrackFormat TrackFormat(const MediaScript& script, size_t track)
        {
            return track < script.audioTrackFormats.size() ? script.audioTrackFormats[track] : AudioTrackFormat();
        }
    }

    // [SECTION] Input parameters and mixes
    AudioMixInputParameters* AudioMixInputParameters::Create(const AssetTrack* track)
    {
        // A null track yields parameters for ID 0 rather than a failure.
        return CreateForTrackID(track != nullptr ? track->GetTrackID() : 0);
    }

    AudioMixInputParameters* AudioMixInputParameters::CreateForTrackID(int32_t trackID)
    {
        AudioMixInputParameters* parameters = new AudioMixInputParameters();
        parameters->m_TrackID = trackID;
        CountLive(1);
        return parameters;
    }

    AudioMixInputParameters::~AudioMixInputParameters()
    {
        if (m_Tap != nullptr)
            m_Tap->Release();
        CountLive(-1);
    }

    void AudioMixInputParameters::Release()
    {
        // fetch_sub returns the count before the subtraction, so 1 means this was the last
        // reference. The acquire-release order makes other threads' earlier writes visible before
        // the delete.
        if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    void AudioMixInputParameters::SetVolume(float volume, const Time& at)
    {
        // A volume set for any time other than zero is ignored, and m_Volume keeps its value.
        if (GetSeconds(at) == 0.0)
            m_Volume = volume;
    }

    void AudioMixInputParameters::SetAudioTapProcessor(AudioProcessingTap* tap)
    {
        // The new tap is retained before the old one is released, so setting the same tap again
        // cannot drop its last reference. Null only detaches the current tap.
        if (tap != nullptr)
            tap->Retain();
        if (m_Tap != nullptr)
            m_Tap->Release();
        m_Tap = tap;
    }

    AudioMix* AudioMix::Create(const std::vector<AudioMixInputParameters*>& parameters)
    {
        AudioMix* mix = new AudioMix();
        // Null entries are left out, which lets FindParameters and the destructor use each pointer
        // unchecked. An entry given twice is retained twice and released twice.
        for (AudioMixInputParameters* p : parameters)
            if (p != nullptr)
            {
                p->Retain();
                mix->m_Parameters.push_back(p);
            }
        CountLive(1);
        return mix;
    }

    AudioMix::~AudioMix()
    {
        for (AudioMixInputParameters* p : m_Parameters)
            p->Release();
        CountLive(-1);
    }

    void AudioMix::Release()
    {
        if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    // With two entries for one track ID the first wins. The result is not retained and lives as
    // long as the mix holds it, so RunAudioJob keeps its own mix reference while using it.
    AudioMixInputParameters* AudioMix::FindParameters(int32_t trackID) const
    {
        for (AudioMixInputParameters* p : m_Parameters)
            if (p->GetTrackID() == trackID)
                return p;
        return nullptr;
    }

    // [SECTION] Taps
    int32_t AudioProcessingTap::Create(const AudioTapCallbacks& callbacks, uint32_t flags, AudioProcessingTap** out)
    {
        if (out == nullptr)
            return kTapCreationFailedStatus;
        *out = nullptr;
        {
            // The lock covers only the read of the flag and is gone before init runs, as callbacks
            // must not run under it.
            std::lock_guard<std::mutex> lock(State().lock);
            if (State().tapCreationFails)
                return kTapCreationFailedStatus;
        }
        AudioProcessingTap* tap = new AudioProcessingTap();
        tap->m_Callbacks = callbacks;
        tap->m_Flags = flags;
        CountLive(1);
        // Callbacks and flags are already stored when init runs, but *out is still null, so init
        // must use the tap it is passed. Whatever it puts into m_Storage stays with the tap.
        if (callbacks.init != nullptr)
            callbacks.init(tap, callbacks.clientInfo, &tap->m_Storage);
        *out = tap;
        return 0;
    }

    void AudioProcessingTap::Release()
    {
        if (m_References.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return;
        // finalize runs on whichever thread drops the last reference, while the tap is still
        // whole, so it can still reach the tap's storage.
        if (m_Callbacks.finalize != nullptr)
            m_Callbacks.finalize(this);
        CountLive(-1);
        delete this;
    }

    // Meant to be called while a block is processed: the track and the first frame come from
    // fields RunAudioJob sets just before it calls process. A failed pull leaves the buffers and
    // both out values untouched.
    int32_t AudioProcessingTap::GetSourceAudio(int64_t frames, AudioBufferList* buffers, uint32_t* flagsOut, int64_t* framesOut)
    {
        {
            std::lock_guard<std::mutex> lock(State().lock);
            if (State().tapPullFails)
                return (int32_t)kTapStatusFailed;
        }
        if (buffers == nullptr || frames < 0)
            return (int32_t)kTapStatusFailed;
        for (uint32_t c = 0; c < buffers->numberBuffers && c < kMaxAudioBuffers; ++c)
        {
            AudioBuffer& buffer = buffers->buffers[c];
            // Room is counted in whole samples: 2048 bytes hold 512, so a request for 1024 frames
            // writes 512 there.
            const int64_t room = (int64_t)(buffer.dataByteSize / kBytesPerSample);
            const int64_t count = std::min(frames, room);
            float* samples = static_cast<float*>(buffer.data);
            for (int64_t f = 0; f < count && samples != nullptr; ++f)
                samples[f] = SyntheticAudioSample((size_t)m_TrackIndex, c, m_FirstFrame + f);
            // The size shrinks to what was written. RunAudioJob reads the first buffer's size
            // afterwards to learn how much is heard.
            buffer.dataByteSize = (uint32_t)(count * kBytesPerSample);
        }
        if (flagsOut != nullptr)
            *flagsOut = 0;
        if (framesOut != nullptr)
            *framesOut = frames;
        return 0;
    }

    float SyntheticAudioSample(size_t audioTrack, uint32_t channel, int64_t frame)
    {
        // For non-negative input the step lies in 0 to 1999, so samples run from -1.0 to 0.999.
        // Track 0, channel 1, frame 10 gives 370 + 1009 = 1379, hence about 0.379. The value
        // depends on the arguments alone, so a block's audio is the same however the track was
        // cut.
        const int64_t step = (frame * 37 + (int64_t)channel * 1009 + (int64_t)audioTrack * 71) % 2000;
        return (float)step / 1000.0f - 1.0f;
    }

    // [SECTION] The audio thread's blocks
    void MediaInternals::CollectAudio(Player& player, double position, std::vector<void*>& jobs)
    {
        // The player must have an item with an asset; neither is checked here.
        PlayerItem* item = player.m_Item;
        const Asset* asset = item->m_Asset;
        const MediaScript& script = asset->m_Script;
        const size_t count = script.audioTrackIds.size();
        // Growing adds zeros and keeps the counts already there.
        item->m_AudioRendered.resize(count, 0);
        item->m_AudioHeard.resize(count, 0);
        size_t audio = 0;
        for (size_t t = 0; t < asset->m_Tracks.size() && audio < count; ++t)
        {
            const AssetTrack* track = asset->m_Tracks[t];
            if (track->m_Type != kMediaTypeAudio)
                continue;
            const size_t index = audio++;
            const AudioTrackFormat format = TrackFormat(script, index);
            // The track's time in whole frames: 0.5 s at 44100 Hz is 22050. Rounding down leaves a
            // partly reached frame for the next delivery.
            const int64_t due = (int64_t)floor(position * format.sampleRate);
            int64_t& rendered = item->m_AudioRendered[index];
            if (due < rendered)
                rendered = due;  // a seek back
            const bool enabled = t < item->m_TrackEnabled.size() && item->m_TrackEnabled[t] != 0;
            // From 1000 rendered to 3500 due, the blocks start at 1000, 2024 and 3048 and hold
            // 1024, 1024 and 452 frames.
            if (enabled)
                for (int64_t first = rendered; first < due; first += kAudioBlockFrames)
                {
                    // One reference per job, so the mix outlives its replacement on the item until
                    // the job has run.
                    if (item->m_Mix != nullptr)
                        item->m_Mix->Retain();
                    jobs.push_back(new AudioJob{item, item->m_Mix, index, track->m_TrackID, format.channels, format.sampleRate, first,
                                                std::min(kAudioBlockFrames, due - first), State().tapMaxFrames});
                    ++item->m_AudioJobs;
                }
            // Disabled tracks advance too, so enabling one later starts at the current time
            // instead of rendering what was missed.
            rendered = due;
        }
    }

    // Renders the next frames of each enabled audio track regardless of the player's time. Unlike
    // CollectAudio it takes the lock itself and makes one job per track, whatever the length.
    void MediaInternals::RenderBlock(PlayerItem& item, int64_t frames)
    {
        std::vector<void*> jobs;
        {
            std::lock_guard<std::mutex> lock(State().lock);
            if (item.m_Asset == nullptr || frames <= 0)
                return;
            const Asset* asset = item.m_Asset;
            const MediaScript& script = asset->m_Script;
            const size_t count = script.audioTrackIds.size();
            item.m_AudioRendered.resize(count, 0);
            item.m_AudioHeard.resize(count, 0);
            size_t audio = 0;
            for (size_t t = 0; t < asset->m_Tracks.size() && audio < count; ++t)
            {
                const AssetTrack* track = asset->m_Tracks[t];
                if (track->m_Type != kMediaTypeAudio)
                    continue;
                const size_t index = audio++;
                // A disabled track is passed over without moving its rendered position, so it
                // resumes where it stopped.
                if (t >= item.m_TrackEnabled.size() || item.m_TrackEnabled[t] == 0)
                    continue;
                const AudioTrackFormat format = TrackFormat(script, index);
                if (item.m_Mix != nullptr)
                    item.m_Mix->Retain();
                jobs.push_back(new AudioJob{&item, item.m_Mix, index, track->m_TrackID, format.channels, format.sampleRate,
                                            item.m_AudioRendered[index], frames, State().tapMaxFrames});
                item.m_AudioRendered[index] += frames;
                ++item.m_AudioJobs;
            }
        }
        // Dispatched after the lock is released, since RunAudioJob takes the same lock and calls
        // the tap's callbacks.
        for (void* job : jobs)
            DispatchAudio(&MediaInternals::RunAudioJob, job);
    }

    void MediaInternals::RunAudioJob(void* data)
    {
        AudioJob* job = static_cast<AudioJob*>(data);
        const AudioMixInputParameters* parameters = job->mix != nullptr ? job->mix->FindParameters(job->trackID) : nullptr;
        AudioProcessingTap* tap = parameters != nullptr ? parameters->GetAudioTapProcessor() : nullptr;
        int64_t heard = job->frames;
        if (tap != nullptr)
        {
            // Runs for the tap's first block only; later blocks keep that preparation even if
            // their format or limit differs. The tap's fields are used without a lock here, which
            // relies on the audio queue being serial.
            if (!tap->m_Prepared)
            {
                if (tap->m_Callbacks.prepare != nullptr)
                    tap->m_Callbacks.prepare(tap, job->maxFrames, AudioFormat{job->sampleRate, job->channels});
                tap->m_Prepared = true;
                tap->m_MaxFrames = job->maxFrames;
            }
            tap->m_TrackIndex = (int32_t)job->track;
            tap->m_FirstFrame = job->first;
            tap->m_Channels = job->channels;
            const uint32_t buffers = std::min<uint32_t>(job->channels, kMaxAudioBuffers);
            // One run of samples per channel, back to back: with two channels and 1024 frames,
            // channel 1 starts at sample 1024 and each buffer is 4096 bytes.
            std::vector<float> scratch((size_t)job->frames * buffers);
            AudioBufferList list = {};
            list.numberBuffers = buffers;
            for (uint32_t c = 0; c < buffers; ++c)
                list.buffers[c] = AudioBuffer{1, (uint32_t)(job->frames * kBytesPerSample), scratch.data() + (size_t)c * job->frames};
            int64_t framesOut = 0;
            uint32_t flagsOut = 0;
            if (tap->m_Callbacks.process != nullptr)
                tap->m_Callbacks.process(tap, job->frames, 0, &list, &framesOut, &flagsOut);
            else
                tap->GetSourceAudio(job->frames, &list, &flagsOut, &framesOut);
            // A tap can shorten the block through framesOut or the first buffer's size, and the
            // smaller counts. With framesOut 1024 and 2048 bytes left, 512 frames are heard; a
            // process callback that sets no framesOut is heard as 0.
            const int64_t left = buffers > 0 ? (int64_t)(list.buffers[0].dataByteSize / kBytesPerSample) : 0;
            heard = std::max<int64_t>(0, std::min(framesOut, left));
        }
        {
            std::lock_guard<std::mutex> lock(State().lock);
            PlayerItem& item = *job->item;
            if (job->track < item.m_AudioHeard.size())
                item.m_AudioHeard[job->track] += heard;
            // Once the count drops and the lock is released, a waiter may destroy the item, so
            // nothing below may touch it.
            --item.m_AudioJobs;
            State().audioIdle.notify_all();
        }
        // Released outside the lock, because the last reference can take the tap with it and run
        // its finalize callback.
        if (job->mix != nullptr)
            job->mix->Release();
        delete job;
    }

    int64_t MediaInternals::Heard(const PlayerItem& item, size_t track)
    {
        std::lock_guard<std::mutex> lock(State().lock);
        // Heard frames only add up; a seek back lowers the rendered count but not this one.
        return track < item.m_AudioHeard.size() ? item.m_AudioHeard[track] : 0;
    }

    int64_t MediaInternals::Rendered(const PlayerItem& item, size_t track)
    {
        std::lock_guard<std::mutex> lock(State().lock);
        return track < item.m_AudioRendered.size() ? item.m_AudioRendered[track] : 0;
    }
}
