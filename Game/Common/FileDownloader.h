#pragma once
// [SECTION] FileDownloader (first cut): one file from the first of its addresses that
// answers, through the bundle manager's web request (its start and stall limits). The task
// is a coroutine, not started; run, it calls back once: the bytes and the tag on the first
// success, or null and the tag when every address failed.

#include "Game/GameImages.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace System::Collections
{
    class IEnumerator;
}

namespace game
{
    // (bytes or null, tag) -> nothing.
    class DownloadDone final : public System::MulticastDelegate,
                               public quorax::DelegateType<DownloadDone, void(Ref<Array<uint8_t>>, Ref<System::Object>)>
    {
        QUORAX_CLASS(DownloadDone, "", "DownloadDone", System::MulticastDelegate)
    };

    class FileDownloader final : public System::Object
    {
        QUORAX_CLASS(FileDownloader, "", "FileDownloader", System::Object)

    public:
        FileDownloader() {}
        Ref<System::Collections::IEnumerator> Download(Ref<Array<Ref<System::String>>> addresses, Ref<DownloadDone> done);

        Ref<System::Object> tag;
    };
}
