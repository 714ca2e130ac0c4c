#include "Game/Common/AvatarCache.h"
#include "Game/Common/GameText.h"

#include "Game/Common/AssetLoader.h"
#include "Game/Common/GameDefaults.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Networking/WWW.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace game
{
    using MorvaEngine::Sprite;

    namespace
    {
        using StringRef = AvatarCache::StringRef;
    }

    void AvatarCache::StaticConstructor() { s_Instance = New<AvatarCache>(); }

    AvatarCache::AvatarCache()
    {
        pictures = New<System::Collections::Generic::Dictionary<int32_t, SpriteRef>>();
        pending = New<System::Collections::Generic::List<Ref<AvatarRequest>>>();
        LoadDefaults();
        MorvaEngine::Debug::LogError(Text(kCreatedMessage));
        BaseFun::StartCoroutine(ServiceLoop());
    }

    Ref<AvatarCache> AvatarCache::get_Instance()
    {
        TypeInit<AvatarCache>();
        return s_Instance;
    }

    void AvatarCache::set_Instance(Ref<AvatarCache> value)
    {
        TypeInit<AvatarCache>();
        s_Instance = value;
    }

    void AvatarCache::LoadDefaults()
    {
        for (int32_t kind = 0; kind < kDefaultKinds; ++kind)
        {
            const StringRef folder = System::String::Concat(GameDefaults::get_PictureFolder(), Text(kDefaultFolders[kind]));
            pictures->set_Item(kind, As<Sprite>(AssetLoader::Load(folder, Text(kDefaultNames[kind]), 3, false)));
        }
    }

    AvatarCache::SpriteRef AvatarCache::GetPicture(int32_t userId, StringRef url, int32_t kind)
    {
        SpriteRef cached;
        if (pictures->TryGetValue(userId, cached))
            return cached;
        bool queue = false;
        if (!System::String::IsNullOrEmpty(url))
        {
            queue = true;
            for (int32_t i = 0; i < pending->get_Count(); ++i)
                if (pending->get_Item(i)->userId == userId)
                {
                    queue = false;
                    break;
                }
        }
        SpriteRef fallback;
        pictures->TryGetValue(kind, fallback);
        if (queue)
        {
            Ref<AvatarRequest> request = New<AvatarRequest>();
            request->attempts = 0;
            request->userId = userId;
            request->url = url;
            request->fallback = fallback;
            request->notBefore = System::DateTime::get_Now();
            pending->Add(request);
        }
        return fallback;
    }

    Ref<System::Collections::IEnumerator> AvatarCache::ServiceLoop()
    {
        for (;;)
        {
            co_yield New<MorvaEngine::WaitForSeconds>(1.0f);
            ServiceStep();
        }
    }

    void AvatarCache::ServiceStep()
    {
        if (pending->get_Count() > 0)
        {
            Ref<AvatarRequest> request = pending->get_Item(0);
            pending->RemoveAt(0);
            if (request->notBefore < System::DateTime::get_Now())
                BaseFun::StartCoroutine(Download(request));
            else
                pending->Add(request);
        }
        if (pictures->get_Count() > kMostPictures)
            Evict();
    }

    void AvatarCache::Evict()
    {
        Ref<System::Collections::Generic::List<int32_t>> marked = New<System::Collections::Generic::List<int32_t>>();
        for (const auto& entry : *pictures)
        {
            if (entry.key < kKeptKeysBelow)
                continue;
            if (BaseFun::RandomRange(0, kEvictionOdds) == 0)
                marked->Add(entry.key);
            if (marked->get_Count() >= kEvictedPerPass)
                break;
        }
        for (int32_t i = 0; i < marked->get_Count(); ++i)
            pictures->Remove(marked->get_Item(i));
    }

    Ref<System::Collections::IEnumerator> AvatarCache::Download(Ref<AvatarRequest> request)
    {
        if (pictures->ContainsKey(request->userId))
            co_return;
        Ref<MorvaEngine::WWW> www = New<MorvaEngine::WWW>(request->url);
        while (!www->get_isDone())
            co_yield Ref<System::Object>();
        if (pictures->ContainsKey(request->userId))
            co_return;
        const StringRef error = www->get_error();
        if (!System::String::IsNullOrEmpty(error))
        {
            MorvaEngine::Debug::LogWarning(System::String::Concat(Text(kDownloadFailed), error));
            if (request->attempts > kMostRetries)
            {
                MorvaEngine::Debug::LogError(Text(kGivingUp));
                pictures->set_Item(request->userId, request->fallback);
            }
            else
            {
                MorvaEngine::Debug::Log(Text(kRetrying));
                request->attempts += 1;
                request->notBefore = System::DateTime::get_Now().AddSeconds(3.0 * request->attempts + 3.0);
                pending->Add(request);
            }
            co_return;
        }
        Ref<MorvaEngine::Texture2D> texture = New<MorvaEngine::Texture2D>(kPictureSize, kPictureSize, MorvaEngine::TextureFormat::RGBA32, true);
        texture->LoadImage(www->get_bytes());  // an undecodable image keeps the texture as loaded
        const MorvaEngine::Rect whole(0.0f, 0.0f, (float)texture->get_width(), (float)texture->get_height());
        pictures->set_Item(request->userId, Sprite::Create(texture, whole, MorvaEngine::Vector2(0.5f, 0.5f)));
        if (PictureReady)
            PictureReady.Invoke(request->userId);
    }

    int32_t AvatarCache::get_PendingCount() { return pending->get_Count(); }
    int32_t AvatarCache::get_PictureCount() { return pictures->get_Count(); }
    bool AvatarCache::HasPicture(int32_t key) { return pictures->ContainsKey(key); }
}

QUORAX_REGISTER(game::AvatarCache::AvatarRequest, game::kGameImage)
{
    QUORAX_FIELD(attempts);
    QUORAX_FIELD(userId);
    QUORAX_FIELD(url);
    QUORAX_FIELD(fallback);
    QUORAX_FIELD(notBefore);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::AvatarCache, game::kGameImage)
{
    QUORAX_NESTED(game::AvatarCache::AvatarRequest);
    QUORAX_FIELD(PictureReady);
    QUORAX_FIELD(pictures, QUORAX_PRIVATE);
    QUORAX_FIELD(pending, QUORAX_PRIVATE);
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(set_Instance);
    QUORAX_METHOD(GetPicture);
    QUORAX_METHOD(add_PictureReady);
    QUORAX_METHOD(remove_PictureReady);
    QUORAX_METHOD(LoadDefaults, QUORAX_PRIVATE);
    QUORAX_METHOD(ServiceLoop, QUORAX_PRIVATE);
    QUORAX_METHOD(Evict, QUORAX_PRIVATE);
    QUORAX_METHOD(Download, QUORAX_PRIVATE);
}
