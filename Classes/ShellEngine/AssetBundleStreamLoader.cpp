/*
 * Adapts an asset-bundle load to the operation interface of streamed downloads. Bytes fed to the
 * operation go straight to the load, and Integrate() completes it and then drops the operation's
 * own reference. The wrapper's main job is to keep the load's references balanced whether or not
 * it was ever integrated.
 */
#include "Classes/ShellEngine/AssetBundleStreamLoader.h"

#include "Classes/ShellEngine/StreamedBundleLoad.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Files/AssetBundles/AssetBundleLoadOperations.h"

namespace
{
    class AssetBundleStreamOperation final : public StreamedBundleOperation
    {
    public:
        explicit AssetBundleStreamOperation(const char* url)
            : m_Load(new AssetBundleLoadFromStreamAsyncOperation(url))
        {
            // Set in the constructor, before any bytes can be fed.
            m_Load->SetConverterThreaded(true);
        }

        bool IsDone() override { return m_Integrated || m_Load->IsDone(); }
        float GetProgress() override { return m_Load->GetProgress(); }
        int GetPriority() override { return m_Load->GetPriority(); }
        void SetPriority(int priority) override { m_Load->SetPriority(priority); }

        void SetExpectedCRC(uint32_t crc) override { m_Load->SetExpectedCRC(crc); }
        // The load caches under an entry name of the current cache: the location's last part.
        void SetCacheLocation(const core::string& path) override
        {
            // A location such as "Cache/Shared/ab12" gives the key "ab12"; an empty path gives an
            // empty key.
            m_Load->SetCacheKey(path.empty() ? core::string() : GetLastPathNameComponent(path));
        }
        bool FeedStream(const void* bytes, size_t length) override { return m_Load->FeedData(bytes, length); }
        bool FinishStream() override { return m_Load->FinishData(); }
        core::string GetError() override { return m_Load->GetResultMessage(); }

        void Integrate() override
        {
            if (!m_Integrated)
            {
                // Set before the call so that the destructor does not give back the background
                // reference a second time.
                m_Integrated = true;
                m_Load->IntegrateNow();  // gives back the load's background reference
            }
            // Must stay last: this may drop the final reference and destroy the object, after
            // which no member may be touched.
            Release();  // the operation's own reference
        }
        int32_t GetAssetBundleInstanceID() override { return m_Load->GetAssetBundleInstanceID(); }

    protected:
        ~AssetBundleStreamOperation() override
        {
            // Never integrated: the load still holds the reference of its background work.
            if (!m_Integrated)
                m_Load->Release();
            // The reference held since construction. An operation destroyed without integration
            // therefore releases the load twice, an integrated one once.
            m_Load->Release();
        }

    private:
        AssetBundleLoadFromStreamAsyncOperation* m_Load;
        bool m_Integrated = false;
    };
}

StreamedBundleOperation* CreateAssetBundleStreamOperation(const char* url)
{
    return new AssetBundleStreamOperation(url != nullptr ? url : "");
}

void InstallAssetBundleStreamLoader()
{
    // Affects operations created through the factory from here on, so it belongs before the first
    // download.
    SetStreamedBundleOperationFactory(&CreateAssetBundleStreamOperation);
}
