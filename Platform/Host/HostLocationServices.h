#pragma once
// [SECTION] Location services, reverse geocoding and the Wi-Fi network's facts, in place of
// the platform's location, geocoding and captive-network interfaces. The headless host
// answers what a test set (services on or off, the authorisation status, the networks) and
// delivers the fixes, failures and placemarks a test injects, on the main thread.
//
// Index: [SECTION] Location manager, Reverse geocoding, Wi-Fi network, Test controls.

#include <stddef.h>

namespace host
{
    // [SECTION] Location manager
    struct GeoLocation
    {
        double latitude;
        double longitude;
        double altitude = 0;            // metres
        double horizontalAccuracy = 0;  // metres
        double verticalAccuracy = 0;
        double timestamp = 0;           // seconds since 1970
    };

    // A compass reading: headings in degrees, the raw field in microteslas.
    struct GeoHeading
    {
        double magneticHeading;
        double trueHeading;
        double x, y, z;
        double timestamp;  // seconds since 1970
    };

    class LocationManagerDelegate
    {
    public:
        virtual ~LocationManagerDelegate() {}
        // locations: oldest first; count is at least 1.
        virtual void LocationManagerDidUpdateLocations(const GeoLocation* locations, int count) = 0;
        virtual void LocationManagerDidFail(const char* description) = 0;
        virtual void LocationManagerDidUpdateHeading(const GeoHeading&) {}
        // Whether the platform may show its compass calibration screen.
        virtual bool LocationManagerShouldDisplayHeadingCalibration() { return true; }
    };

    enum LocationAuthorizationStatus
    {
        kLocationNotDetermined = 0,
        kLocationRestricted = 1,
        kLocationDenied = 2,
        kLocationAuthorizedAlways = 3,
        kLocationAuthorizedWhenInUse = 4,
    };

    class LocationManager
    {
    public:
        LocationManager();
        ~LocationManager();
        LocationManager(const LocationManager&) = delete;
        LocationManager& operator=(const LocationManager&) = delete;

        void SetDelegate(LocationManagerDelegate* delegate) { m_Delegate = delegate; }
        void SetBestAccuracyWithoutDistanceFilter() { m_BestAccuracy = true; }
        bool HasBestAccuracy() const { return m_BestAccuracy; }
        void RequestWhenInUseAuthorization();
        void StartUpdatingLocation() { m_Updating = true; }
        void StopUpdatingLocation() { m_Updating = false; }
        bool IsUpdating() const { return m_Updating; }
        void SetDesiredAccuracy(double metres) { m_DesiredAccuracy = metres; }
        double GetDesiredAccuracy() const { return m_DesiredAccuracy; }
        void SetDistanceFilter(double metres) { m_DistanceFilter = metres; }
        double GetDistanceFilter() const { return m_DistanceFilter; }
        void StartUpdatingHeading() { m_UpdatingHeading = true; }
        void StopUpdatingHeading() { m_UpdatingHeading = false; }
        bool IsUpdatingHeading() const { return m_UpdatingHeading; }
        int GetAuthorizationRequestCount() const { return m_AuthorizationRequests; }

        static bool LocationServicesEnabled();
        static LocationAuthorizationStatus AuthorizationStatus();
        static bool HeadingAvailable();

    private:
        friend void DeliverLocations(const GeoLocation*, int);
        friend void DeliverLocationFailure(const char*);
        friend void DeliverHeading(const GeoHeading&);
        LocationManagerDelegate* m_Delegate = nullptr;
        bool m_BestAccuracy = false;
        bool m_Updating = false;
        bool m_UpdatingHeading = false;
        double m_DesiredAccuracy = -1;  // the best accuracy
        double m_DistanceFilter = -1;   // none
        int m_AuthorizationRequests = 0;
        LocationManager* m_Next = nullptr;
    };

    // [SECTION] Reverse geocoding
    // A place; a null field is one the place has no value for.
    struct Placemark
    {
        const char* administrativeArea;
        const char* locality;
        const char* subLocality;
        const char* name;
    };

    // (context, placemarks or null, their count, an error description or null)
    typedef void (*GeocodeCompletion)(void* context, const Placemark* placemarks, int count, const char* error);

    // Starts a reverse geocoding of the location; the completion runs when a test answers it.
    void ReverseGeocodeLocation(const GeoLocation& location, GeocodeCompletion completion, void* context);

    // [SECTION] Wi-Fi network
    // The interface names with network facts; (ssid, bssid) of one, each null when absent.
    // False when the interface is unknown.
    size_t GetSupportedNetworkInterfaceCount();
    const char* GetSupportedNetworkInterface(size_t index);
    bool CopyCurrentNetworkInfo(const char* interfaceName, const char** ssid, const char** bssid);

    // The URL that opens the application's page in the system settings.
    extern const char* const kApplicationSettingsURL;

    // [SECTION] Test controls
    void SetLocationServicesEnabled(bool enabled);  // on at start
    void SetLocationAuthorizationStatus(LocationAuthorizationStatus status);  // not determined at start
    // To every manager that is updating, in creation order.
    void DeliverLocations(const GeoLocation* locations, int count);
    void DeliverLocationFailure(const char* description);
    void SetHeadingAvailable(bool available);  // on at start
    // To every manager that is updating its heading, in creation order.
    void DeliverHeading(const GeoHeading& heading);
    // Geocodings waiting for an answer; the oldest one's location.
    size_t GetPendingGeocodeCount();
    GeoLocation GetPendingGeocodeLocation();
    // Answers the oldest pending geocoding (copies nothing: the texts live for the call).
    bool AnswerGeocode(const Placemark* placemarks, int count, const char* error);
    // ssid or bssid null: that key is absent from the interface's facts.
    void AddNetworkInterface(const char* name, const char* ssid, const char* bssid);
    void ResetLocationServices();
}
