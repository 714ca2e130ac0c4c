#pragma once
// What the media stand-in's units share (not for callers of the media): the one lock over
// the scripts, pending work, assets, items, players and camera sessions; the live count;
// the clock as the main thread last read it; the audio thread; and the hooks between the
// delivery, the players and the audio. The lock is never held while an observer, a
// callback or a step of a caller runs.

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Media/Media.h"

namespace media
{
    struct PendingWork
    {
        Asset* asset;            // a key load (retained), or
        PlayerItem* item;        // an item's status change
        void (*completion)(void*);
        void* context;
        uint64_t serial;         // the item's: an item made at a freed one's address is another
    };

    struct CameraSession
    {
        CameraCapture* record;
        CameraSessionRecord asked;
        int32_t frameWidth = 0, frameHeight = 0;
        bool hasFrame = false;
        uint32_t color = 0;
        int32_t rotation = 0;
        bool mirrored = false;
    };

    struct MediaState
    {
        std::mutex lock;
        std::map<std::string, MediaScript> scripts;
        std::deque<PendingWork> pending;
        std::vector<std::pair<PlayerItem*, uint64_t>> items;  // alive, with their serials
        uint64_t nextSerial = 1;
        std::vector<Player*> players;  // alive
        std::vector<std::pair<void*, void (*)(void*)>> routeObservers;
        bool sessionActive = false;
        bool viewControllerClassPresent = true;
        uint32_t (*supportedOrientations)() = nullptr;
        bool (*prefersStatusBarHidden)() = nullptr;
        std::vector<CameraDevice> cameras;
        std::vector<CameraSession*> sessions;
        bool camerasAvailable = false;
        bool outputCreationFails = false;
        bool tapCreationFails = false;
        bool tapPullFails = false;
        int64_t tapMaxFrames = 4096;
        // Wakes waiters for an item's audio blocks (destruction).
        std::condition_variable audioIdle;
    };
    MediaState& State();
    void CountLive(int delta);

    // The host clock on the main thread (remembered); elsewhere the time the main thread read
    // last.
    double MediaClock();

    // The audio thread (a serial queue of its own).
    void DispatchAudio(Step step, void* context);
    // The main thread may need a delivery soon (automatic delivery).
    void WantDelivery();
    // The delivery's parts of the other units: true when anything happened.
    bool DeliverTimers();
    bool DeliverPlayers();
    bool AnyTimerAlive();

    // The facts a stand-in movie carries, from movie into a script.
    void ApplyMovieFacts(const MediaScript& movie, MediaScript& into);
    // Reads a whole file; false when it cannot be read.
    bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes);

    struct MediaInternals
    {
        // The audio of the player's item up to its time into blocks for the audio thread
        // (lock held); the jobs are dispatched after.
        static void CollectAudio(Player& player, double position, std::vector<void*>& jobs);
        static void RunAudioJob(void* job);
        static bool DeliverPlayers();
        static void RunSeekCompletion(void* job);
        static void RenderBlock(PlayerItem& item, int64_t frames);
        static int64_t Heard(const PlayerItem& item, size_t track);
        static int64_t Rendered(const PlayerItem& item, size_t track);
    };
}
