#pragma once
// [SECTION] AvatarCache: the players' pictures as sprites by user id. A view asks with the
// user's picture address and a default kind; the answer is the cached picture, or the kind's
// default while the real one downloads in the background. Keys 0 to 3 hold the defaults of
// kinds 0 to 3 and are never evicted (nor is any key below 100).
//   - The service loop (on the shared coroutine runner, started by the constructor; without a
//     runner nothing ever downloads) takes one request a second: one that is due starts its
//     download (several may run at once), one that is not yet due goes to the back. Past 20
//     pictures it evicts up to 5 random user pictures.
//   - A failed download is retried 3 x attempts + 3 seconds later (6, 9, ... 21 s); after
//     the seventh failure the id keeps its fallback (evictable like a user picture).
//   - A downloaded picture becomes a 100-pixels-per-unit sprite over the whole texture (an
//     image that does not decode still gives the texture as loaded); PictureReady tells the
//     id.
// Main thread only; PictureReady's subscription is safe from any thread.

#include "Game/GameImages.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/DateTime.h"

namespace MorvaEngine
{
    class Sprite;
}

namespace System::Collections
{
    class IEnumerator;
    namespace Generic
    {
        template<class K, class V>
        class Dictionary;
        template<class T>
        class List;
    }
}

namespace game
{
    class AvatarCache final : public System::Object
    {
        QUORAX_CLASS(AvatarCache, "", "AvatarCache", System::Object)
        QUORAX_CCTOR(AvatarCache)

    public:
        using StringRef = Ref<System::String>;
        using SpriteRef = Ref<MorvaEngine::Sprite>;
        using ReadyHandler = System::Action<int32_t>;
        static constexpr int32_t kDefaultKinds = 4;
        static constexpr int32_t kKeptKeysBelow = 100;
        static constexpr int32_t kMostPictures = 20;
        static constexpr int32_t kEvictedPerPass = 5;
        static constexpr int32_t kEvictionOdds = 10;  // one in this many keys is marked
        static constexpr int32_t kMostRetries = 5;    // attempts beyond this give up
        static constexpr int32_t kPictureSize = 64;
        static constexpr const char* kDefaultFolders[kDefaultKinds] = { "/head0", "/head1", "/head2", "/head3" };
        static constexpr const char* kDefaultNames[kDefaultKinds] = { "head_0", "head_1", "head_2", "head_3" };
        static constexpr const char* kCreatedMessage = "AvatarCache: created";
        static constexpr const char* kDownloadFailed = "AvatarCache: download failed: ";
        static constexpr const char* kGivingUp = "AvatarCache: giving up, the default picture stays";
        static constexpr const char* kRetrying = "AvatarCache: retrying later";

        // One queued download.
        class AvatarRequest final : public System::Object
        {
            QUORAX_CLASS(AvatarRequest, "", "AvatarRequest", System::Object)

        public:
            AvatarRequest() {}
            int32_t attempts;
            int32_t userId;
            StringRef url;
            SpriteRef fallback;
            System::DateTime notBefore;
        };

        AvatarCache();

        static Ref<AvatarCache> get_Instance();
        static void set_Instance(Ref<AvatarCache> value);

        SpriteRef GetPicture(int32_t userId, StringRef url, int32_t kind);
        void add_PictureReady(Ref<ReadyHandler> handler) { PictureReady.Add(handler); }
        void remove_PictureReady(Ref<ReadyHandler> handler) { PictureReady.Remove(handler); }

        void LoadDefaults();
        Ref<System::Collections::IEnumerator> ServiceLoop();
        // One pass of the loop after its wait (the loop's body).
        void ServiceStep();
        void Evict();
        Ref<System::Collections::IEnumerator> Download(Ref<AvatarRequest> request);

        int32_t get_PendingCount();
        int32_t get_PictureCount();
        bool HasPicture(int32_t key);

        Event<ReadyHandler> PictureReady;

    private:
        Ref<System::Collections::Generic::Dictionary<int32_t, SpriteRef>> pictures;
        Ref<System::Collections::Generic::List<Ref<AvatarRequest>>> pending;
        static inline Ref<AvatarCache> s_Instance;
    };
}
