/*
 * Runs a callback ahead of a scene change and downloads pictures as a coroutine. Download does its
 * work across steps: an optional wait, then the request, then one report to the callback, if there
 * is one.
 */
#include "Game/Games/CardGame5/SceneFlow.h"

#include "Game/Common/GameRoot.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Networking/WWW.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace game
{
    void SceneFlow::RunThenLoad(Ref<System::Action<Ref<System::Object>>> callback, Ref<System::Object> argument)
    {
        if (callback.Get() != nullptr)
            callback->Invoke(argument);
        // The load is requested after the callback has returned, so whatever the callback prepares
        // is in place by then.
        GameRoot::LoadScene(Ref<System::String>(QuoraxStringNew(kRecordScene)), 1, System::String::Empty());
    }

    Ref<System::Collections::IEnumerator> PictureLoader::Download(Ref<System::String> address, int32_t id, int32_t delaySeconds,
                                                                  Ref<PictureResultCallback> callback)
    {
        // A delay of 0 or less skips this step, which makes the request the first thing yielded.
        if (delaySeconds > 0)
            co_yield New<MorvaEngine::WaitForSeconds>((float)delaySeconds);
        Ref<MorvaEngine::WWW> request = New<MorvaEngine::WWW>(address);
        co_yield request;
        const bool success = System::String::IsNullOrEmpty(request->get_error());
        Ref<MorvaEngine::Object> picture = success ? Ref<MorvaEngine::Object>(request->get_texture()) : Ref<MorvaEngine::Object>();
        // Error and texture are taken out first, because the request cannot be read once it is
        // disposed.
        request->Dispose();
        if (callback.Get() != nullptr)
            callback->Invoke(address, id, success, picture);
    }
}

QUORAX_REGISTER(game::PictureResultCallback, game::kGameImage) { QUORAX_METHOD(Invoke); }
QUORAX_REGISTER(game::SceneFlow, game::kGameImage) { QUORAX_METHOD(RunThenLoad); }
QUORAX_REGISTER(game::PictureLoader, game::kGameImage) { QUORAX_METHOD(Download); }
