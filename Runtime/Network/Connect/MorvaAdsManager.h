#pragma once
// [SECTION] The ads module: MorvaAdsManager (class 292, game-manager slot 17), which the
// project settings hold and which does nothing of its own, and the advertising identifier
// requester the connect client asks for the device's identifier and tracking permission.
// Each request reads the platform again and answers every waiting listener, in order (an
// empty identifier when the device has none). Requests on the main thread; the listener
// list has its own lock, held while the listeners are called.

#include <list>

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/GameManagers/GameManager.h"

namespace MorvaEngine
{
namespace Connect
{
    class IAdsIdListener
    {
    public:
        virtual void OnAdsIdReceived(const core::string& advertisingId, bool trackingEnabled, const core::string& error) = 0;
        virtual ~IAdsIdListener() {}
    };

    class AdsIdRequester
    {
    public:
        // Always true.
        bool Request(IAdsIdListener* listener);

    private:
        core::string m_AdvertisingId;
        bool m_TrackingEnabled = false;
        core::string m_Error;
        std::list<IAdsIdListener*> m_Pending;
        Mutex m_Lock;
    };

    // The one requester (made by the engine's initialisation registry, on first use before).
    AdsIdRequester& GetAdsIdRequester();
}
}

class MorvaAdsManager : public GlobalGameManager
{
    MORVA_OBJECT_CLASS(MorvaAdsManager, GlobalGameManager)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 292 };
    MorvaAdsManager(MemLabelIdentifier label, CreationMode mode) : GlobalGameManager(label, mode) {}

protected:
    ~MorvaAdsManager() override {}
};
