/*
 * Turns picture addresses into sprites through two lists and two endless coroutines. Request puts
 * an entry into waiting, DelayTick moves it to pending once its delay has run out, and
 * DownloadLoop fetches it, calls back and returns its pool slot. Both lists take new entries at
 * index 0, so the oldest is at the end. The coroutines share the lists and the pool without locks,
 * relying on running in turn on one thread.
 */
#include "Game/Common/Services/SpriteLoader.h"

#include "Game/Common/GameRoot.h"
#include "Game/Common/GameText.h"
#include "Game/Common/Services/ServiceTexts.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Networking/WWW.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace game
{
    using System::String;
    using RequestList = System::Collections::Generic::List<Ref<SpriteRequest>>;

    SpriteLoader::SpriteLoader() : poolCount(0)
    {
        pending = New<RequestList>();
        waiting = New<RequestList>();
        pool = Array<Ref<SpriteRequest>>::New(kPoolSize);
    }

    Ref<SpriteLoader> SpriteLoader::get_Instance()
    {
        if (s_Instance.Get() != nullptr)
            return s_Instance;
        s_Instance = New<SpriteLoader>();
        const Ref<GameRoot> root = GameRoot::get_Instance();
        if (!MorvaEngine::Object::op_Implicit(root))
        {
            MorvaEngine::Debug::LogError(String::Concat(Text(service_texts::kLogPictureError), Text(service_texts::kLogNoRoot)));
            return s_Instance;
        }
        root->StartCoroutine(s_Instance->DelayTick());
        root->StartCoroutine(s_Instance->DownloadLoop());
        return s_Instance;
    }

    Ref<SpriteRequest> SpriteLoader::Request(Ref<String> url, int32_t id, int32_t delay, Ref<SpriteLoaded> callback)
    {
        Ref<SpriteRequest> request;
        // Slots below poolCount are in use; the one at poolCount is either still null or holds a
        // released request, so the pool fills only as far as demand has reached.
        if (poolCount < kPoolSize)
        {
            if (pool->at(poolCount).Get() == nullptr)
                pool->at(poolCount) = New<SpriteRequest>();
            request = pool->at(poolCount);
            ++poolCount;
        }
        else
            request = New<SpriteRequest>();
        // Every field is set again because a pooled request still carries its last use; a leftover
        // cancelled flag would make the loop skip the new picture.
        request->url = url;
        request->id = id;
        request->delay = delay;
        request->callback = callback;
        request->sprite = nullptr;
        request->cancelled = false;
        waiting->Insert(0, request);
        return request;
    }

    SpriteLoader::Routine SpriteLoader::DelayTick()
    {
        Ref<SpriteLoader> self(this);
        for (;;)
        {
            co_yield New<MorvaEngine::WaitForSeconds>(kTickSeconds);
            // Walking down from the end keeps RemoveAt from shifting entries not yet visited, and
            // moves the oldest first, so requests due on the same tick keep their order.
            for (int32_t i = self->waiting->get_Count() - 1; i >= 0; --i)
            {
                const Ref<SpriteRequest> request = self->waiting->get_Item(i);
                // The test comes before the countdown: a delay of 2 becomes 1, then 0, and the
                // request moves on the third tick. A delay of 0 moves on the next tick.
                if (request->delay <= 0)
                {
                    self->pending->Insert(0, request);
                    self->waiting->RemoveAt(i);
                }
                else
                    request->delay -= 1;
            }
        }
    }

    SpriteLoader::Routine SpriteLoader::DownloadLoop()
    {
        Ref<SpriteLoader> self(this);
        for (;;)
        {
            // Waiting at the top also covers the continue below, so an empty list is looked at
            // twice a second instead of spinning.
            co_yield New<MorvaEngine::WaitForSeconds>(kLoopSeconds);
            if (self->pending->get_Count() == 0)
                continue;
            // The entry stays in the list while it downloads. DelayTick may add others meanwhile,
            // but at index 0, so this one is still last when it is removed below.
            const Ref<SpriteRequest> request = self->pending->get_Item(self->pending->get_Count() - 1);
            Ref<MorvaEngine::Sprite> sprite;
            if (!request->cancelled)
            {
                const Ref<MorvaEngine::WWW> www = New<MorvaEngine::WWW>(request->url);
                while (!www->get_isDone())
                    co_yield nullptr;
                if (String::IsNullOrEmpty(www->get_error()))
                {
                    const Ref<MorvaEngine::Texture2D> texture = New<MorvaEngine::Texture2D>(kTextureSize, kTextureSize);
                    texture->LoadImage(www->get_bytes());
                    const MorvaEngine::Rect rect(0.0f, 0.0f, (float)texture->get_width(), (float)texture->get_height());
                    sprite = MorvaEngine::Sprite::Create(texture, rect, MorvaEngine::Vector2(kPivot, kPivot));
                }
                else
                    MorvaEngine::Debug::Log(String::Concat(Text(service_texts::kLogPictureError), www->get_error()));
            }
            request->sprite = sprite;
            // Checked again because Cancel may have been called during the frames spent
            // downloading.
            if (!request->cancelled && request->callback.Get() != nullptr)
                request->callback->Invoke(request->url, request->id, sprite);
            // Released after the callback, so a request made inside the callback cannot be given
            // this same slot. Cancelled requests come through here too.
            self->Release(request);
            self->pending->RemoveAt(self->pending->get_Count() - 1);
        }
    }

    void SpriteLoader::Release(const Ref<SpriteRequest>& request)
    {
        // Swaps the request with the last one in use, keeping used slots contiguous: with
        // poolCount 3, releasing slot 0 puts slot 2's request there, the released one in slot 2,
        // and leaves poolCount at 2. A request made outside the pool matches no slot and changes
        // nothing.
        for (int32_t i = poolCount - 1; i >= 0; --i)
        {
            if (pool->at(i).Get() != request.Get())
                continue;
            pool->at(i) = pool->at(poolCount - 1);
            pool->at(poolCount - 1) = request;
            --poolCount;
            return;
        }
    }
}

QUORAX_REGISTER(game::SpriteLoaded, game::kGameImage) {}
QUORAX_REGISTER(game::SpriteRequest, game::kGameImage)
{
    QUORAX_FIELD(id);
    QUORAX_FIELD(delay);
    QUORAX_FIELD(url);
    QUORAX_FIELD(sprite);
    QUORAX_FIELD(cancelled);
    QUORAX_FIELD(callback);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Cancel);
}
QUORAX_REGISTER(game::SpriteLoader, game::kGameImage)
{
    QUORAX_FIELD(pending);
    QUORAX_FIELD(waiting);
    QUORAX_FIELD(pool);
    QUORAX_FIELD(poolCount);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(Request);
    QUORAX_METHOD(DelayTick);
    QUORAX_METHOD(DownloadLoop);
}
