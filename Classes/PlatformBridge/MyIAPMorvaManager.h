#pragma once
// [SECTION] The game's device glue: the location, Wi-Fi and address record sent to the
// managed object "G_instance" as "get_hardware_info_callback", the sign-in's login-code
// exchange with the platform web host (its reply goes as "wx_login_state"), the tag of the
// last share, and the text helpers. One shared instance, main thread; the exchange's
// transfer runs on the web queue and its result comes back to the main thread through the
// platform event queue.

#include <stdint.h>

#include <optional>
#include <string>

#include "Platform/Host/HostAlertView.h"
#include "Platform/Host/HostLocationServices.h"

typedef std::optional<std::string> BridgeText;  // nullopt prints as "(null)"

class MyIAPMorvaManager : public host::LocationManagerDelegate, public host::AlertViewDelegate
{
public:
    static MyIAPMorvaManager& sharedManager();

    // Wi-Fi facts, then the permission prompt or the location updates.
    void startdiwei();
    // The sign-in's exchange of an authorisation code: a GET of "<base>/php/a.php?code=<code>"
    // (the code percent-encoded); a refused base, a failed exchange or a reply other than 2xx
    // sends "wx_login_state" "0". From an https base it stays on https through redirects, and
    // its reply may be at most 1 MiB.
    void StartLoginExchange(const char* code);
    // An HTTP fetch of that kind (1: the login-code exchange); each fetch keeps its own
    // buffer and kind.
    void execute(const std::string& url, int kind);

    void LocationManagerDidUpdateLocations(const host::GeoLocation* locations, int count) override;
    void LocationManagerDidFail(const char* description) override;
    void AlertViewDidDismiss(const host::AlertView& alert, int buttonIndex) override;

    // The nine fields joined by "`/|_".
    std::string HardwareRecord() const;
    void SendHardwareRecord() const;

    // Parts split at ":" or "-"; a one-character part gets a leading "0"; joined with ":".
    static std::string standardFormateMAC(const std::string& text);
    // Every character outside the kept ranges removed (invalid UTF-8 reads as U+FFFD, removed).
    static std::string disable_EmojiString(const std::string& text);
    // True for null and for text that is empty once spaces and tabs are trimmed.
    static bool isBlankString(const char* text);
    // text percent-encoded for a query value (all but letters, digits and "-._~").
    static std::string PercentEncode(const std::string& text);

    BridgeText latitude, longitude, wifi_ssid, wifi_bssid, province, city, district, add, phohe_imie;
    int32_t dlx = 0;
    BridgeText biaojifu;  // tag of the last share
    host::LocationManager* locationManager() { return &m_LocationManager; }

    // Tests: the shared instance as a fresh one.
    void ResetForTests();

private:
    MyIAPMorvaManager();
    void init_dingwei();
    static void OnGeocoded(void* context, const host::Placemark* placemarks, int count, const char* error);

    host::LocationManager m_LocationManager;
};
