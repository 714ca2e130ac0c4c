/*
 * Tries the addresses in order inside one coroutine and reports the outcome through the delegate.
 */
#include "Game/Common/FileDownloader.h"

#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace game
{
    Ref<System::Collections::IEnumerator> FileDownloader::Download(Ref<Array<Ref<System::String>>> addresses, Ref<DownloadDone> done)
    {
        Ref<FileDownloader> self(this);
        Ref<Array<uint8_t>> bytes;
        // A null or empty array skips the loop, so done still runs, with null bytes.
        for (int32_t i = 0; addresses.Get() != nullptr && i < addresses->get_Length() && bytes.Get() == nullptr; ++i)
        {
            Ref<LoadResult> result = New<LoadResult>();
            // The request is stepped by hand so that each of its yields is passed on to whoever
            // runs this coroutine.
            for (Ref<System::Collections::IEnumerator> inner = BundleManager::WebRequestDownload(addresses->at(i), result); inner->MoveNext();)
                co_yield inner->get_Current();
            if (result->status == LoadResult::kDone)
                bytes = result->bytes;
        }
        if (done.Get() != nullptr)
            done->Invoke(bytes, self->tag);
    }
}

QUORAX_REGISTER(game::DownloadDone, game::kGameImage) {}
QUORAX_REGISTER(game::FileDownloader, game::kGameImage)
{
    QUORAX_FIELD(tag);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Download);
}
