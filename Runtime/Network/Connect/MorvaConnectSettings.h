#pragma once
// [SECTION] MorvaConnectSettings (class 310, game-manager slot 22): the project's settings of
// the online services, shipped with the build. Its test mode points the connect client at
// other hosts; the five records switch crash reports, analytics, ads and performance
// reporting on (the purchasing record and the manager's own m_Enabled are stored only).
//
// Stored form, in order (4-byte alignment after each group of booleans, each string and
// each record): m_Enabled, m_TestMode, m_TestEventUrl, m_TestConfigUrl, m_TestInitMode,
// "CrashReportingSettings" {m_EventUrl, m_Enabled}, "MorvaPurchasingSettings" {m_Enabled,
// m_TestMode}, "MorvaAnalyticsSettings" {m_Enabled, m_InitializeOnStartup (true), m_TestMode,
// m_TestEventUrl, m_TestConfigUrl}, "MorvaAdsSettings" {m_Enabled, m_InitializeOnStartup
// (true), m_TestMode, m_EnabledPlatforms (all bits), m_IosGameId, m_AndroidGameId},
// "PerformanceReportingSettings" {m_Enabled}. Reset leaves the test URLs.
//
// Main thread.

#include <stdint.h>

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/GameManagers/GameManager.h"

class MorvaConnectSettings;

class BaseConnectSettings
{
public:
    virtual ~BaseConnectSettings() {}
    void SetOwner(MorvaConnectSettings* owner) { m_Owner = owner; }
    virtual void Reset() { m_Enabled = false; }
    virtual void OnOwnerDestroyed() {}

    MorvaConnectSettings* GetOwner() const { return m_Owner; }

    bool m_Enabled = false;

protected:
    MorvaConnectSettings* m_Owner = nullptr;
};

class CrashReportingSettings : public BaseConnectSettings
{
public:
    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "CrashReportingSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    core::string m_EventUrl;
};

class MorvaPurchasingSettings : public BaseConnectSettings
{
public:
    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "MorvaPurchasingSettings"; }
    void Reset() override;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    bool m_TestMode = false;
};

class MorvaAnalyticsSettings : public BaseConnectSettings
{
public:
    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "MorvaAnalyticsSettings"; }
    void Reset() override;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    bool m_InitializeOnStartup = true;
    bool m_TestMode = false;
    core::string m_TestEventUrl;
    core::string m_TestConfigUrl;
};

class MorvaAdsSettings : public BaseConnectSettings
{
public:
    enum : uint32_t { kAllPlatforms = 0xFFFFFFFFu };
    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "MorvaAdsSettings"; }
    void Reset() override;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    bool m_InitializeOnStartup = true;
    bool m_TestMode = false;
    uint32_t m_EnabledPlatforms = kAllPlatforms;
    core::string m_IosGameId;
    core::string m_AndroidGameId;
};

class PerformanceReportingSettings : public BaseConnectSettings
{
public:
    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "PerformanceReportingSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class MorvaConnectSettings : public GlobalGameManager
{
    MORVA_OBJECT_CLASS(MorvaConnectSettings, GlobalGameManager)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 310 };
    enum { kRecordCount = 5 };

    // Sets the records' owner and makes the connect client when there is none yet.
    MorvaConnectSettings(MemLabelIdentifier label, CreationMode mode);

    void Reset() override;

    CrashReportingSettings& GetCrashReportingSettings() { return m_CrashReportingSettings; }
    MorvaPurchasingSettings& GetPurchasingSettings() { return m_PurchasingSettings; }
    MorvaAnalyticsSettings& GetAnalyticsSettings() { return m_AnalyticsSettings; }
    MorvaAdsSettings& GetAdsSettings() { return m_AdsSettings; }
    PerformanceReportingSettings& GetPerformanceReportingSettings() { return m_PerformanceReportingSettings; }
    BaseConnectSettings* GetRecord(int index) { return index >= 0 && index < kRecordCount ? m_Records[index] : nullptr; }

    bool m_Enabled = false;
    bool m_TestMode = false;
    core::string m_TestEventUrl;
    core::string m_TestConfigUrl;
    int32_t m_TestInitMode = 0;

protected:
    ~MorvaConnectSettings() override;

private:
    CrashReportingSettings m_CrashReportingSettings;
    MorvaPurchasingSettings m_PurchasingSettings;
    MorvaAnalyticsSettings m_AnalyticsSettings;
    MorvaAdsSettings m_AdsSettings;
    PerformanceReportingSettings m_PerformanceReportingSettings;
    BaseConnectSettings* m_Records[kRecordCount];
};

// The manager in slot 22, or null.
MorvaConnectSettings* GetMorvaConnectSettings();
