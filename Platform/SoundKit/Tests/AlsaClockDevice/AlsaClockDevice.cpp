// A playback device for the sound kit's device-output tests, loaded by ALSA as the PCM type
// "morva_clock": it plays in real time as a sound card does (its position follows the
// clock from the start of playback, a writer waits while its queue is full), so a writer that
// stalls runs it dry and meets a real underrun. What it is given is appended to a file, raw.
//   pcm_type.morva_clock { lib "<this module>" }
//   pcm.name { type morva_clock file "<path>" [format S16_LE] [fail_after <frames>] }
// format keeps it to 16-bit samples (else float or 16-bit); fail_after makes every write
// fail as an unplugged device does once that many frames were played.
// A module ALSA loads names its entry point with the symbol version it checks (PIC builds).
#ifndef PIC
#define PIC 1
#endif
#include <alsa/asoundlib.h>
#include <alsa/pcm_external.h>
#include <errno.h>
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

namespace
{
constexpr unsigned int kMinChannels = 1;
constexpr unsigned int kMaxChannels = 8;
constexpr unsigned int kMinRate = 8000;
constexpr unsigned int kMaxRate = 192000;
constexpr unsigned int kMinPeriodBytes = 64;
constexpr unsigned int kMaxPeriodBytes = 1u << 20;
constexpr unsigned int kMinPeriods = 1;
constexpr unsigned int kMaxPeriods = 64;
constexpr long kNanosecondsPerSecond = 1000000000L;

struct ClockDevice
{
    snd_pcm_ioplug_t io;
    int timer = -1;            // ticks once a period while playing: the poll descriptor
    FILE* out = nullptr;
    bool running = false;
    timespec start = {};       // when playback started
    uint64_t written = 0;      // frames given since the last prepare
    uint64_t failAfter = 0;    // 0: never fails
    uint64_t playedTotal = 0;  // frames played over every start, for fail_after
    uint64_t playedAtStart = 0;
};

uint64_t PlayedSinceStart(const ClockDevice& d)
{
    if (!d.running)
        return 0;
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const double seconds = (double)(now.tv_sec - d.start.tv_sec) + (double)(now.tv_nsec - d.start.tv_nsec) * 1e-9;
    return seconds <= 0.0 ? 0 : (uint64_t)(seconds * (double)d.io.rate);
}

void ArmTimer(ClockDevice& d, bool on)
{
    itimerspec spec = {};
    if (on)
    {
        const long period = (long)((double)d.io.period_size * 1e9 / (double)d.io.rate);
        spec.it_interval.tv_sec = period / kNanosecondsPerSecond;
        spec.it_interval.tv_nsec = period % kNanosecondsPerSecond;
        spec.it_value = spec.it_interval;
    }
    timerfd_settime(d.timer, 0, &spec, nullptr);
}

int Start(snd_pcm_ioplug_t* io)
{
    ClockDevice& d = *static_cast<ClockDevice*>(io->private_data);
    clock_gettime(CLOCK_MONOTONIC, &d.start);
    d.running = true;
    d.playedAtStart = d.playedTotal;
    ArmTimer(d, true);
    return 0;
}

int Stop(snd_pcm_ioplug_t* io)
{
    ClockDevice& d = *static_cast<ClockDevice*>(io->private_data);
    d.playedTotal = d.playedAtStart + PlayedSinceStart(d);
    d.running = false;
    ArmTimer(d, false);
    return 0;
}

int Prepare(snd_pcm_ioplug_t* io)
{
    ClockDevice& d = *static_cast<ClockDevice*>(io->private_data);
    if (d.running)
        Stop(io);
    d.written = 0;
    return 0;
}

// The position in the ring: what the clock says was played, or an underrun when that is
// more than was given.
snd_pcm_sframes_t Pointer(snd_pcm_ioplug_t* io)
{
    ClockDevice& d = *static_cast<ClockDevice*>(io->private_data);
    const uint64_t played = PlayedSinceStart(d);
    if (d.running && played > d.written)
        return -EPIPE;
    return (snd_pcm_sframes_t)(played % io->buffer_size);
}

snd_pcm_sframes_t Transfer(snd_pcm_ioplug_t* io, const snd_pcm_channel_area_t* areas, snd_pcm_uframes_t offset,
                           snd_pcm_uframes_t size)
{
    ClockDevice& d = *static_cast<ClockDevice*>(io->private_data);
    if (d.failAfter != 0 && d.playedAtStart + PlayedSinceStart(d) >= d.failAfter)
        return -ENODEV;
    const size_t frameBytes = (size_t)snd_pcm_format_physical_width(io->format) / 8 * io->channels;
    const uint8_t* data = static_cast<const uint8_t*>(areas[0].addr) + (areas[0].first + offset * areas[0].step) / 8;
    if (d.out != nullptr && fwrite(data, frameBytes, size, d.out) != size)
        return -EIO;
    fflush(d.out);
    d.written += size;
    return (snd_pcm_sframes_t)size;
}

int PollRevents(snd_pcm_ioplug_t* io, struct pollfd* fds, unsigned int count, unsigned short* revents)
{
    ClockDevice& d = *static_cast<ClockDevice*>(io->private_data);
    uint64_t ticks;
    if (count > 0 && (fds[0].revents & POLLIN) != 0)
        (void)!read(d.timer, &ticks, sizeof(ticks));
    // ALSA looks at the room itself once woken; each tick is a period played.
    *revents = (count > 0 && (fds[0].revents & POLLIN) != 0) ? POLLOUT : 0;
    return 0;
}

int Close(snd_pcm_ioplug_t* io)
{
    ClockDevice* d = static_cast<ClockDevice*>(io->private_data);
    if (d->out != nullptr)
        fclose(d->out);
    close(d->timer);
    delete d;
    return 0;
}

snd_pcm_ioplug_callback_t MakeCallbacks()
{
    snd_pcm_ioplug_callback_t callbacks = {};
    callbacks.start = Start;
    callbacks.stop = Stop;
    callbacks.pointer = Pointer;
    callbacks.transfer = Transfer;
    callbacks.close = Close;
    callbacks.prepare = Prepare;
    callbacks.poll_revents = PollRevents;
    return callbacks;
}
const snd_pcm_ioplug_callback_t kCallbacks = MakeCallbacks();

int Constrain(snd_pcm_ioplug_t* io, bool only16)
{
    static const unsigned int kAccess[] = {SND_PCM_ACCESS_RW_INTERLEAVED};
    static const unsigned int kFormats[] = {SND_PCM_FORMAT_FLOAT_LE, SND_PCM_FORMAT_S16_LE};
    static const unsigned int kFormats16[] = {SND_PCM_FORMAT_S16_LE};
    int error;
    if ((error = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_ACCESS, 1, kAccess)) < 0 ||
        (error = only16 ? snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_FORMAT, 1, kFormats16)
                        : snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_FORMAT, 2, kFormats)) < 0 ||
        (error = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_CHANNELS, kMinChannels, kMaxChannels)) < 0 ||
        (error = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_RATE, kMinRate, kMaxRate)) < 0 ||
        (error = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIOD_BYTES, kMinPeriodBytes, kMaxPeriodBytes)) < 0 ||
        (error = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIODS, kMinPeriods, kMaxPeriods)) < 0)
        return error;
    return 0;
}
}  // namespace

extern "C" SND_PCM_PLUGIN_DEFINE_FUNC(morva_clock)
{
    (void)root;
    if (stream != SND_PCM_STREAM_PLAYBACK)
        return -EINVAL;
    const char* path = nullptr;
    bool only16 = false;
    long failAfter = 0;
    snd_config_iterator_t i, next;
    snd_config_for_each(i, next, conf)
    {
        snd_config_t* entry = snd_config_iterator_entry(i);
        const char* id;
        if (snd_config_get_id(entry, &id) < 0)
            continue;
        if (strcmp(id, "comment") == 0 || strcmp(id, "type") == 0 || strcmp(id, "hint") == 0)
            continue;
        const char* text = nullptr;
        if (strcmp(id, "file") == 0 && snd_config_get_string(entry, &path) >= 0)
            continue;
        if (strcmp(id, "format") == 0 && snd_config_get_string(entry, &text) >= 0)
        {
            only16 = strcmp(text, "S16_LE") == 0;
            continue;
        }
        if (strcmp(id, "fail_after") == 0 && snd_config_get_integer(entry, &failAfter) >= 0)
            continue;
        SNDERR("morva_clock: unknown field %s", id);
        return -EINVAL;
    }
    ClockDevice* d = new ClockDevice();
    d->failAfter = failAfter > 0 ? (uint64_t)failAfter : 0;
    d->timer = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (path != nullptr)
        d->out = fopen(path, "ab");
    if (d->timer < 0 || (path != nullptr && d->out == nullptr))
    {
        if (d->out != nullptr)
            fclose(d->out);
        if (d->timer >= 0)
            close(d->timer);
        delete d;
        return -ENOENT;
    }
    d->io.version = SND_PCM_IOPLUG_VERSION;
    d->io.name = "morva clock device";
    d->io.callback = &kCallbacks;
    d->io.private_data = d;
    d->io.poll_fd = d->timer;
    d->io.poll_events = POLLIN;
    int error = snd_pcm_ioplug_create(&d->io, name, stream, mode);
    if (error < 0)
    {
        Close(&d->io);
        return error;
    }
    if ((error = Constrain(&d->io, only16)) < 0)
    {
        snd_pcm_ioplug_delete(&d->io);
        return error;
    }
    *pcmp = d->io.pcm;
    return 0;
}

extern "C" {
SND_PCM_PLUGIN_SYMBOL(morva_clock);
}
