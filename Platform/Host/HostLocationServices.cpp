#include "Platform/Host/HostLocationServices.h"

#include <deque>
#include <string>
#include <vector>

namespace host
{
    const char* const kApplicationSettingsURL = "app-settings:";

    namespace
    {
        struct PendingGeocode
        {
            GeoLocation location;
            GeocodeCompletion completion;
            void* context;
        };
        struct NetworkInterface
        {
            std::string name;
            std::string ssid, bssid;
            bool hasSsid, hasBssid;
        };
        struct State
        {
            bool servicesEnabled = true;
            bool headingAvailable = true;
            LocationAuthorizationStatus status = kLocationNotDetermined;
            LocationManager* managers = nullptr;
            std::deque<PendingGeocode> geocodes;
            std::vector<NetworkInterface> interfaces;
        };
        State& S()
        {
            static State* s_State = new State;
            return *s_State;
        }
    }

    LocationManager::LocationManager()
    {
        LocationManager** link = &S().managers;
        while (*link != nullptr)
            link = &(*link)->m_Next;
        *link = this;
    }

    LocationManager::~LocationManager()
    {
        for (LocationManager** link = &S().managers; *link != nullptr; link = &(*link)->m_Next)
            if (*link == this)
            {
                *link = m_Next;
                break;
            }
    }

    void LocationManager::RequestWhenInUseAuthorization()
    {
        ++m_AuthorizationRequests;
    }

    bool LocationManager::LocationServicesEnabled() { return S().servicesEnabled; }
    LocationAuthorizationStatus LocationManager::AuthorizationStatus() { return S().status; }
    bool LocationManager::HeadingAvailable() { return S().headingAvailable; }

    void ReverseGeocodeLocation(const GeoLocation& location, GeocodeCompletion completion, void* context)
    {
        if (completion != nullptr)
            S().geocodes.push_back({location, completion, context});
    }

    size_t GetSupportedNetworkInterfaceCount() { return S().interfaces.size(); }

    const char* GetSupportedNetworkInterface(size_t index)
    {
        return index < S().interfaces.size() ? S().interfaces[index].name.c_str() : nullptr;
    }

    bool CopyCurrentNetworkInfo(const char* interfaceName, const char** ssid, const char** bssid)
    {
        for (const NetworkInterface& i : S().interfaces)
            if (interfaceName != nullptr && i.name == interfaceName)
            {
                *ssid = i.hasSsid ? i.ssid.c_str() : nullptr;
                *bssid = i.hasBssid ? i.bssid.c_str() : nullptr;
                return true;
            }
        return false;
    }

    void SetLocationServicesEnabled(bool enabled) { S().servicesEnabled = enabled; }
    void SetLocationAuthorizationStatus(LocationAuthorizationStatus status) { S().status = status; }
    void SetHeadingAvailable(bool available) { S().headingAvailable = available; }

    void DeliverHeading(const GeoHeading& heading)
    {
        for (LocationManager* m = S().managers; m != nullptr;)
        {
            LocationManager* next = m->m_Next;
            if (m->m_UpdatingHeading && m->m_Delegate != nullptr)
                m->m_Delegate->LocationManagerDidUpdateHeading(heading);
            m = next;
        }
    }

    void DeliverLocations(const GeoLocation* locations, int count)
    {
        if (locations == nullptr || count <= 0)
            return;
        for (LocationManager* m = S().managers; m != nullptr;)
        {
            LocationManager* next = m->m_Next;  // a delegate may stop or destroy its manager
            if (m->m_Updating && m->m_Delegate != nullptr)
                m->m_Delegate->LocationManagerDidUpdateLocations(locations, count);
            m = next;
        }
    }

    void DeliverLocationFailure(const char* description)
    {
        for (LocationManager* m = S().managers; m != nullptr;)
        {
            LocationManager* next = m->m_Next;
            if ((m->m_Updating || m->m_UpdatingHeading) && m->m_Delegate != nullptr)
                m->m_Delegate->LocationManagerDidFail(description != nullptr ? description : "");
            m = next;
        }
    }

    size_t GetPendingGeocodeCount() { return S().geocodes.size(); }

    GeoLocation GetPendingGeocodeLocation()
    {
        return S().geocodes.empty() ? GeoLocation{0, 0} : S().geocodes.front().location;
    }

    bool AnswerGeocode(const Placemark* placemarks, int count, const char* error)
    {
        if (S().geocodes.empty())
            return false;
        const PendingGeocode pending = S().geocodes.front();
        S().geocodes.pop_front();
        pending.completion(pending.context, count > 0 ? placemarks : nullptr, count > 0 ? count : 0, error);
        return true;
    }

    void AddNetworkInterface(const char* name, const char* ssid, const char* bssid)
    {
        NetworkInterface i;
        i.name = name != nullptr ? name : "";
        i.hasSsid = ssid != nullptr, i.ssid = ssid != nullptr ? ssid : "";
        i.hasBssid = bssid != nullptr, i.bssid = bssid != nullptr ? bssid : "";
        S().interfaces.push_back(i);
    }

    void ResetLocationServices()
    {
        S().servicesEnabled = true;
        S().headingAvailable = true;
        S().status = kLocationNotDetermined;
        S().geocodes.clear();
        S().interfaces.clear();
    }
}
