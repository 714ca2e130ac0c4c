#include "Runtime/Network/Connect/MorvaConnectSettings.h"

#include "Runtime/Network/Connect/MorvaConnectClient.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

MORVA_ATTACH_CLASS(MorvaConnectSettings, 310);

MorvaConnectSettings* GetMorvaConnectSettings()
{
    GameManager* manager = GetGameManagerIfExists(kMorvaConnectSettingsSlot);
    return manager != nullptr && manager->Is<MorvaConnectSettings>() ? static_cast<MorvaConnectSettings*>(manager) : nullptr;
}

// [SECTION] The records
template<class TransferFunction>
void CrashReportingSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_EventUrl, "m_EventUrl");
    transfer.Align();
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Align();
}

void MorvaPurchasingSettings::Reset()
{
    BaseConnectSettings::Reset();
    m_TestMode = false;
}

template<class TransferFunction>
void MorvaPurchasingSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Transfer(m_TestMode, "m_TestMode");
    transfer.Align();
}

void MorvaAnalyticsSettings::Reset()
{
    BaseConnectSettings::Reset();
    m_InitializeOnStartup = true;
    m_TestMode = false;
}

template<class TransferFunction>
void MorvaAnalyticsSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Transfer(m_InitializeOnStartup, "m_InitializeOnStartup");
    transfer.Transfer(m_TestMode, "m_TestMode");
    transfer.Align();
    transfer.Transfer(m_TestEventUrl, "m_TestEventUrl");
    transfer.Align();
    transfer.Transfer(m_TestConfigUrl, "m_TestConfigUrl");
    transfer.Align();
}

void MorvaAdsSettings::Reset()
{
    BaseConnectSettings::Reset();
    m_EnabledPlatforms = kAllPlatforms;
    m_InitializeOnStartup = true;
    m_TestMode = false;
    m_IosGameId.clear();
    m_AndroidGameId.clear();
}

template<class TransferFunction>
void MorvaAdsSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Transfer(m_InitializeOnStartup, "m_InitializeOnStartup");
    transfer.Transfer(m_TestMode, "m_TestMode");
    transfer.Align();
    transfer.Transfer(m_EnabledPlatforms, "m_EnabledPlatforms");
    transfer.Transfer(m_IosGameId, "m_IosGameId");
    transfer.Align();
    transfer.Transfer(m_AndroidGameId, "m_AndroidGameId");
    transfer.Align();
}

template<class TransferFunction>
void PerformanceReportingSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Align();
}

// [SECTION] The manager
MorvaConnectSettings::MorvaConnectSettings(MemLabelIdentifier label, CreationMode mode)
    : GlobalGameManager(label, mode),
      m_Records{&m_CrashReportingSettings, &m_PurchasingSettings, &m_AnalyticsSettings, &m_AdsSettings,
                &m_PerformanceReportingSettings}
{
    for (BaseConnectSettings* record : m_Records)
        record->SetOwner(this);
    MorvaEngine::Connect::GetConnectClient();
}

MorvaConnectSettings::~MorvaConnectSettings()
{
    for (BaseConnectSettings* record : m_Records)
        record->OnOwnerDestroyed();
}

void MorvaConnectSettings::Reset()
{
    Super::Reset();
    m_Enabled = false;
    m_TestMode = false;
    m_TestInitMode = 0;
    for (BaseConnectSettings* record : m_Records)
        record->Reset();
}

template<class TransferFunction>
void MorvaConnectSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Transfer(m_TestMode, "m_TestMode");
    transfer.Align();
    transfer.Transfer(m_TestEventUrl, "m_TestEventUrl");
    transfer.Align();
    transfer.Transfer(m_TestConfigUrl, "m_TestConfigUrl");
    transfer.Align();
    transfer.Transfer(m_TestInitMode, "m_TestInitMode");
    transfer.Transfer(m_CrashReportingSettings, "CrashReportingSettings");
    transfer.Transfer(m_PurchasingSettings, "MorvaPurchasingSettings");
    transfer.Transfer(m_AnalyticsSettings, "MorvaAnalyticsSettings");
    transfer.Transfer(m_AdsSettings, "MorvaAdsSettings");
    transfer.Transfer(m_PerformanceReportingSettings, "PerformanceReportingSettings");
}

MORVA_IMPLEMENT_TRANSFERS(MorvaConnectSettings)
