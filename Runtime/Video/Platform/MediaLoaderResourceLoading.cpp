// The platform loader as its asset's resource-loading delegate: the bytes of the clip's range
// of a resource file, asked for through the "morvavideo" scheme, served from the provider
// into pooled buffers that the platform gets without a copy.
#include <algorithm>
#include <string.h>

#include "Runtime/Video/Media/VideoDataProvider.h"
#include "Runtime/Video/Platform/AVFoundationMediaLoader.h"
#include "Runtime/Video/Platform/MediaBufferPool.h"

namespace media_loader_resources
{
    const char kRangeScheme[] = "morvavideo";
    const char kContentType[] = "public.mpeg-4";

    void ReturnPooledBuffer(void* bytes, size_t, void*)
    {
        MediaBufferPool::Release(bytes);
    }
}  // namespace media_loader_resources

bool AVFoundationMediaLoader::ShouldWaitForLoadingOfRequestedResource(media::ResourceLoader&, media::LoadingRequest& request)
{
    // False leaves the request to the platform: it is for another scheme, or there is no provider
    // to read from.
    if (media::GetURLScheme(request.GetURL().c_str()) != media_loader_resources::kRangeScheme || m_DataProvider == nullptr)
        return false;
    if (media::ContentInformationRequest* information = request.GetContentInformationRequest())
    {
        information->contentType = media_loader_resources::kContentType;
        information->contentLength = (int64_t)m_DataProvider->GetSize();
        information->byteRangeAccessSupported = true;
    }
    media::DataRequest* data = request.GetDataRequest();
    if (data == nullptr)
        return true;
    const uint64_t requested = (uint64_t)data->GetRequestedLength();
    uint64_t remaining = requested;
    uint64_t position = (uint64_t)data->GetRequestedOffset();
    bool ok = true;
    for (;;)
    {
        // A chunk is read into one pooled buffer, so kRangeChunkSize must not exceed
        // MediaBufferPool::kBufferSize.
        const uint64_t chunk = std::min<uint64_t>(remaining, kRangeChunkSize);
        void* buffer = MediaBufferPool::Acquire();
        const uint64_t got = buffer != nullptr ? m_DataProvider->ReadAt(position, chunk, buffer) : 0;
        // From here the data object owns the buffer, even after a failed read; its deallocator
        // returns it to the pool when the last reference goes.
        media::Data* bytes = media::Data::CreateNoCopy(buffer, (size_t)got, &media_loader_resources::ReturnPooledBuffer, nullptr);
        // An empty request counts as served, but no bytes for a non-empty chunk is a failure.
        // Short reads are fine: 200 of 300 bytes leaves 100 to read, 200 further on.
        ok = chunk == 0 || got != 0;
        if (ok)
        {
            data->RespondWithData(bytes);
            remaining -= got;
            position += got;
        }
        bytes->Release();
        // Once the tracks are ready, one chunk is served per request.
        if (m_AssetTracksReady.load(std::memory_order_relaxed) || !ok)
            break;
        if (remaining == 0 || request.IsCancelled())
            break;
        // The difference is the number of bytes delivered so far, which bounds the time spent in
        // one call.
        if (requested - remaining >= (uint64_t)kRangeRequestLimit)
            break;
    }
    if (!ok)
        return false;
    request.FinishLoading();
    return true;
}

// Nothing to undo: requests are served within the call above, which polls IsCancelled between
// chunks.
void AVFoundationMediaLoader::DidCancelLoadingRequest(media::ResourceLoader&, media::LoadingRequest&)
{
}
