/*
 * Registers MorvaAdsManager, which serialises just its base class data, and keeps the one
 * AdsIdRequester that answers listeners with the platform's advertising identifier. The requester
 * is made by the initialisation registry or by an earlier GetAdsIdRequester call, and the
 * registry's cleanup deletes it.
 */
#include "Runtime/Network/Connect/MorvaAdsManager.h"

#include "Runtime/Core/Managers/PlatformFacts.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

MORVA_ATTACH_CLASS(MorvaAdsManager, 292);

template<class TransferFunction>
void MorvaAdsManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

MORVA_IMPLEMENT_TRANSFERS(MorvaAdsManager)

namespace MorvaEngine
{
namespace Connect
{
    namespace
    {
        AdsIdRequester* s_Requester = nullptr;

        void CreateRequester(void*)
        {
            GetAdsIdRequester();
        }

        void DestroyRequester(void*)
        {
            MORVA_DELETE(s_Requester, kMemCloudService);
            // Reset so that a later GetAdsIdRequester makes a new object and does not return the
            // deleted one.
            s_Requester = nullptr;
        }

        InitializeAndCleanupRegistrar s_RequesterRegistrar(&CreateRequester, &DestroyRequester);
    }

    AdsIdRequester& GetAdsIdRequester()
    {
        if (s_Requester == nullptr)
            s_Requester = MORVA_NEW(AdsIdRequester, kMemCloudService)();
        return *s_Requester;
    }

    bool AdsIdRequester::Request(IAdsIdListener* listener)
    {
        {
            Mutex::AutoLock lock(m_Lock);
            m_Pending.push_back(listener);
        }
        AdvertisingIdentifier identifier;
        GetAdvertisingIdentifier(identifier);
        Mutex::AutoLock lock(m_Lock);
        m_AdvertisingId = identifier.identifier;
        m_TrackingEnabled = identifier.trackingEnabled;
        std::list<IAdsIdListener*> pending;
        // The swap empties m_Pending before the calls, so each registration is answered once. The
        // listeners are not owned and are called without a null check.
        pending.swap(m_Pending);
        for (IAdsIdListener* waiting : pending)
            waiting->OnAdsIdReceived(m_AdvertisingId, m_TrackingEnabled, m_Error);
        return true;
    }
}
}
