#pragma once
// [SECTION] SpriteLoader: picture addresses to sprites, one download at a time. A request
// (address, id, delay in whole seconds, callback) waits out its delay on a one-second tick,
// becomes due in the order it was queued, and is fetched by a loop that pauses 0.5 s between
// downloads: at most two pictures a second. The picture becomes a sprite of the decoded size
// at 100 pixels per unit; a failed download gives the callback a null sprite. Requests come
// from a pool of ten, recycled after their callback; beyond ten in flight a request is made
// outside the pool. Both coroutines run on the game's root behaviour for the life of the
// process. Main thread only.

#include "Game/GameImages.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace System::Collections
{
    class IEnumerator;
    namespace Generic
    {
        template<class T> class List;
    }
}

namespace MorvaEngine
{
    class Sprite;
}

namespace game
{
    // (address, id, sprite or null) -> nothing.
    class SpriteLoaded final : public System::MulticastDelegate,
                               public quorax::DelegateType<SpriteLoaded, void(Ref<System::String>, int32_t, Ref<MorvaEngine::Sprite>)>
    {
        QUORAX_CLASS(SpriteLoaded, "", "SpriteLoaded", System::MulticastDelegate)
    };

    class SpriteRequest final : public System::Object
    {
        QUORAX_CLASS(SpriteRequest, "", "SpriteRequest", System::Object)

    public:
        SpriteRequest() : id(0), delay(0), cancelled(false) {}
        // Skips the download (or drops its result) and the callback. A pool request is reused
        // once its callback has run: a handle kept past that point cancels whichever later
        // request now holds the slot.
        void Cancel() { cancelled = true; }

        int32_t id;
        int32_t delay;
        Ref<System::String> url;
        Ref<MorvaEngine::Sprite> sprite;
        bool cancelled;
        Ref<SpriteLoaded> callback;
    };

    class SpriteLoader final : public System::Object
    {
        QUORAX_CLASS(SpriteLoader, "", "SpriteLoader", System::Object)

    public:
        using Routine = Ref<System::Collections::IEnumerator>;
        static constexpr int32_t kPoolSize = 10;
        static constexpr float kTickSeconds = 1.0f;
        static constexpr float kLoopSeconds = 0.5f;
        static constexpr int32_t kTextureSize = 64;  // before the image gives its own
        static constexpr float kPivot = 0.5f;

        // Made, and its coroutines started on GameRoot, at first use.
        static Ref<SpriteLoader> get_Instance();
        Ref<SpriteRequest> Request(Ref<System::String> url, int32_t id, int32_t delay, Ref<SpriteLoaded> callback);

        // The two loops (forever).
        Routine DelayTick();
        Routine DownloadLoop();
        // Forgets the instance (tests).
        static void ResetForTests() { s_Instance = nullptr; }

        SpriteLoader();

        Ref<System::Collections::Generic::List<Ref<SpriteRequest>>> pending;  // due, taken from the end
        Ref<System::Collections::Generic::List<Ref<SpriteRequest>>> waiting;  // counting their delay
        Ref<Array<Ref<SpriteRequest>>> pool;
        int32_t poolCount;  // slots 0 .. poolCount - 1 are handed out

    private:
        void Release(const Ref<SpriteRequest>& request);
        static inline Ref<SpriteLoader> s_Instance;
    };
}
