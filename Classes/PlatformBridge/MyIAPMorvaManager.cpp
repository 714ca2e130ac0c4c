#include "Classes/PlatformBridge/MyIAPMorvaManager.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "Classes/Morva/Utf8Text.h"
#include "Classes/Morva/WWWConnection.h"
#include "Classes/PlatformBridge/BridgeSettings.h"
#include "Platform/Host/HostPlatformQueues.h"
#include "Platform/Host/HostURLOpener.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/TextUtilities.h"

namespace
{
    const char kReceiver[] = "G_instance";
    const char kSeparator[] = "`/|_";
    enum { kPermissionAlertTag = 30, kKindLoginExchange = 1 };
    // The login state is a short text: a reply past this is no answer.
    const uint64_t kLoginReplyLimitBytes = 1u << 20;

    void Log(const std::string& line)
    {
        LogString(line.c_str());
    }

    const std::string& Text(const BridgeText& text)
    {
        static const std::string s_Null("(null)");
        return text ? *text : s_Null;
    }

    BridgeText FromNullable(const char* text)
    {
        return text != nullptr ? BridgeText(std::string(text)) : BridgeText();
    }

    // [SECTION] One HTTP fetch: its own buffer and kind; reports arrive on a web-queue worker.
    struct Fetch
    {
        int kind = 0;
        std::string received;
        int64_t status = 0;
        bool failed = false;
        std::string failure;
        MorvaWWWConnectionDelegate* connection = nullptr;
        Mutex lock;
    };

    void FetchError(void* udata, int64_t code, const char* message)
    {
        Fetch& f = *static_cast<Fetch*>(udata);
        if (code >= 0)
            return;  // an HTTP status: the response report carries it
        Mutex::AutoLock lock(f.lock);
        f.failed = true;
        f.failure = message != nullptr ? message : "";
    }

    void FetchResponse(void* udata, int64_t status, uint64_t, const char* headerText)
    {
        Fetch& f = *static_cast<Fetch*>(udata);
        {
            Mutex::AutoLock lock(f.lock);
            f.status = status;
        }
        // Header values may be cookies or tokens: only the names are logged.
        std::string names;
        if (headerText != nullptr)
            for (const char* line = strchr(headerText, '\n'); line != nullptr && line[1] != 0; line = strchr(line + 1, '\n'))
            {
                const char* colon = strchr(line + 1, ':');
                const char* end = strchr(line + 1, '\n');
                if (colon != nullptr && (end == nullptr || colon < end))
                    names += (names.empty() ? "" : ", ") + std::string(line + 1, colon);
            }
        Log("接收到服务器回应的时候 调用此方法--" + names);
    }

    void FetchData(void* udata, const void* bytes, uint64_t length, uint64_t)
    {
        Fetch& f = *static_cast<Fetch*>(udata);
        Mutex::AutoLock lock(f.lock);
        f.received.append(static_cast<const char*>(bytes), (size_t)length);
    }

    void SendLoginState(const std::string& payload)
    {
        NativeSendMessage(kReceiver, "wx_login_state", payload.c_str());
    }

    // On the main thread: the fetch has ended.
    void FetchEndedOnMain(void* data)
    {
        Fetch* f = static_cast<Fetch*>(data);
        bool failed, success;
        std::string received, failure;
        int64_t status;
        {
            Mutex::AutoLock lock(f->lock);
            failed = f->failed;
            failure = f->failure;
            status = f->status;
            received.swap(f->received);
        }
        success = !failed && status >= 200 && status <= 299;
        if (failed)
            Log("connection error:" + failure);
        else
            Log(Format("数据传输完之后调用 %i", f->kind).c_str());
        if (f->kind == kKindLoginExchange)
        {
            // The player waits for an answer: a failed exchange answers the lobby's failure value.
            if (success)
                SendLoginState(MyIAPMorvaManager::disable_EmojiString(received));
            else
            {
                if (!failed)
                    ErrorString(Format("The sign-in exchange answered status %d; the sign-in failed", (int)status).c_str());
                SendLoginState("0");
            }
        }
        WebRequestConnectionDestroy(f->connection);
        delete f;
    }

    void FetchFinished(void* udata)
    {
        PlatformEventQueueAdd(&FetchEndedOnMain, udata);
    }

    const WebRequestReportSink kFetchSink = {&FetchError, &FetchResponse, &FetchData, &FetchFinished, nullptr};

    bool IsSpaceSeparatorOrTab(uint32_t c)
    {
        return c == 0x09 || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
               c == 0x205F || c == 0x3000;
    }

    bool IsKept(uint32_t c)
    {
        return (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xBE) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xF900 && c <= 0xFAFF) ||
               (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x2000 && c <= 0x201F) || c == '\r' || c == '\n';
    }

    std::string TrimWhiteAndNewlines(const std::string& text)
    {
        size_t begin = 0, end = text.size();
        while (begin < end && strchr(" \t\r\n\v\f", text[begin]) != nullptr)
            ++begin;
        while (end > begin && strchr(" \t\r\n\v\f", text[end - 1]) != nullptr)
            --end;
        return text.substr(begin, end - begin);
    }
}

// [SECTION] The shared manager
MyIAPMorvaManager& MyIAPMorvaManager::sharedManager()
{
    static MyIAPMorvaManager* s_Manager = new MyIAPMorvaManager;
    return *s_Manager;
}

MyIAPMorvaManager::MyIAPMorvaManager()
{
    ResetForTests();
}

void MyIAPMorvaManager::ResetForTests()
{
    latitude = longitude = wifi_ssid = wifi_bssid = province = city = district = add = phohe_imie = std::string();
    dlx = 0;
    biaojifu.reset();
    init_dingwei();
}

void MyIAPMorvaManager::init_dingwei()
{
    m_LocationManager.StopUpdatingLocation();
    m_LocationManager.SetDelegate(this);
    m_LocationManager.SetBestAccuracyWithoutDistanceFilter();
}

// [SECTION] Location and Wi-Fi
void MyIAPMorvaManager::startdiwei()
{
    const BridgeSettings& settings = GetBridgeSettings();
    std::string interfaces;
    for (size_t i = 0; i < host::GetSupportedNetworkInterfaceCount(); ++i)
    {
        const char* name = host::GetSupportedNetworkInterface(i);
        interfaces += (i == 0 ? "" : ", ") + std::string(name);
        const char* ssid = nullptr;
        const char* bssid = nullptr;
        if (!host::CopyCurrentNetworkInfo(name, &ssid, &bssid))
            continue;
        std::string keys = ssid != nullptr ? "SSID" : "";
        if (bssid != nullptr)
            keys += keys.empty() ? "BSSID" : ", BSSID";
        Log("dici：" + keys);
        if (ssid != nullptr)
            wifi_ssid = std::string(ssid);
        if (bssid != nullptr)
            wifi_bssid = std::string(bssid);
    }
    Log("ifs:" + interfaces);
    wifi_bssid = standardFormateMAC(wifi_bssid.value_or(std::string()));
    if (settings.debugLog)
        Log("ssid:" + Text(wifi_ssid) + "  bssid:" + Text(wifi_bssid));

    const bool enabled = host::LocationManager::LocationServicesEnabled();
    if (!enabled || host::LocationManager::AuthorizationStatus() == host::kLocationDenied)
    {
        Log("设备没有提供定位功能 quanxian");
        dlx = 1;
        host::AlertView alert("温馨提示", "为了更好的体验,请到设置->隐私->定位服务中开启!【Orlavo】定位服务,已便更好的体验游戏!", this, "去设置",
                              "残忍拒绝");
        alert.SetTag(kPermissionAlertTag);
        alert.Show();
    }
    if (enabled)
    {
        Log("requestWhenInUseAuthorization");
        m_LocationManager.RequestWhenInUseAuthorization();
        m_LocationManager.StartUpdatingLocation();
        Log("start gps");
    }
    else
        Log("设备没有提供定位功能");
}

void MyIAPMorvaManager::LocationManagerDidUpdateLocations(const host::GeoLocation* locations, int count)
{
    m_LocationManager.StopUpdatingLocation();
    const host::GeoLocation& last = locations[count - 1];
    latitude = Format("%0.7f", last.latitude).c_str();
    longitude = Format("%0.7f", last.longitude).c_str();
    host::ReverseGeocodeLocation(last, &MyIAPMorvaManager::OnGeocoded, this);
}

void MyIAPMorvaManager::OnGeocoded(void* context, const host::Placemark* placemarks, int count, const char*)
{
    if (placemarks == nullptr || count < 1)
        return;
    MyIAPMorvaManager& m = *static_cast<MyIAPMorvaManager*>(context);
    const host::Placemark& first = placemarks[0];
    m.province = FromNullable(first.administrativeArea);
    m.city = FromNullable(first.locality != nullptr ? first.locality : first.administrativeArea);
    m.district = FromNullable(first.subLocality);
    m.add = FromNullable(first.name);
    m.SendHardwareRecord();
}

void MyIAPMorvaManager::LocationManagerDidFail(const char* description)
{
    Log(std::string("locationManager error:") + (description != nullptr ? description : ""));
}

void MyIAPMorvaManager::AlertViewDidDismiss(const host::AlertView&, int buttonIndex)
{
    if (dlx != 1)
        return;
    if (buttonIndex == 1)
    {
        SendHardwareRecord();
        dlx = 0;
    }
    else if (buttonIndex == 0)
    {
        if (host::IsValidURL(host::kApplicationSettingsURL))
            host::OpenURLWithSystem(host::kApplicationSettingsURL);
        dlx = 0;
    }
}

std::string MyIAPMorvaManager::HardwareRecord() const
{
    const BridgeText* fields[] = {&latitude, &longitude, &wifi_ssid, &wifi_bssid, &province, &city, &district, &add, &phohe_imie};
    std::string record;
    for (size_t i = 0; i < sizeof(fields) / sizeof(fields[0]); ++i)
        record += (i == 0 ? "" : kSeparator) + Text(*fields[i]);
    return record;
}

void MyIAPMorvaManager::SendHardwareRecord() const
{
    NativeSendMessage(kReceiver, "get_hardware_info_callback", HardwareRecord().c_str());
}

// [SECTION] The login-code exchange
void MyIAPMorvaManager::StartLoginExchange(const char* code)
{
    const BridgeSettings& settings = GetBridgeSettings();
    const std::string& base = settings.webHostBase;
    if (!BridgeWebHostUsable(settings))
    {
        // A plain-http base has its one line from BridgeWebHostUsable.
        if (strncasecmp(base.c_str(), "http://", 7) != 0)
            ErrorString(base.empty() ? "The platform web host is not set; the sign-in failed"
                                     : "The platform web host must use https; the sign-in failed");
        SendLoginState("0");
        return;
    }
    std::string address = base;
    while (!address.empty() && address.back() == '/')
        address.pop_back();
    execute(address + "/php/a.php?code=" + PercentEncode(code != nullptr ? code : ""), kKindLoginExchange);
}

void MyIAPMorvaManager::execute(const std::string& url, int kind)
{
    Fetch* f = new Fetch;
    f->kind = kind;
    const std::string address = TrimWhiteAndNewlines(url);
    Log("execute url");
    f->connection = WebRequestConnectionCreateWithSink(f, &kFetchSink, "GET", nullptr, address.c_str());
    if (kind == kKindLoginExchange)
    {
        // The reply is the player's login state: an https host may not hand it to plain http.
        WebRequestConnectionSetHttpsOnly(f->connection, strncasecmp(address.c_str(), "https:", 6) == 0);
        WebRequestConnectionSetBodyLimit(f->connection, kLoginReplyLimitBytes);
    }
    const int timeout = GetBridgeSettings().exchangeTimeoutSeconds;
    WebRequestConnectionStart(f->connection, nullptr, 0, false, timeout > 0 ? (uint32_t)timeout : 0xffffffffu);
}

// [SECTION] Text helpers
std::string MyIAPMorvaManager::standardFormateMAC(const std::string& text)
{
    std::string out, part;
    for (size_t i = 0; i <= text.size(); ++i)
    {
        if (i < text.size() && text[i] != ':' && text[i] != '-')
        {
            part += text[i];
            continue;
        }
        out += part.size() == 1 ? "0" + part : part;
        if (i < text.size())
            out += ':';
        part.clear();
    }
    return out;
}

std::string MyIAPMorvaManager::disable_EmojiString(const std::string& text)
{
    std::string out;
    for (uint32_t c : DecodeUtf8Lenient(text))
        if (IsKept(c))
            AppendUtf8(out, c);
    return out;
}

bool MyIAPMorvaManager::isBlankString(const char* text)
{
    if (text == nullptr)
        return true;
    for (uint32_t c : DecodeUtf8Lenient(text))
        if (!IsSpaceSeparatorOrTab(c))
            return false;
    return true;
}

std::string MyIAPMorvaManager::PercentEncode(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text)
    {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~')
            out += (char)c;
        else
            out += '%', out += kHex[c >> 4], out += kHex[c & 15];
    }
    return out;
}
