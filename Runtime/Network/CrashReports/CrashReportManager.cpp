#include "Runtime/Network/CrashReports/CrashReportManager.h"

#include "Platform/Host/HostDeviceFacts.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/BuildSettings.h"
#include "Runtime/Core/Managers/PlatformFacts.h"
#include "Runtime/Core/Managers/PlayerSettings.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Core/Utilities/XXHash.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Network/Cloud/CloudServiceHandler.h"
#include "Runtime/Network/Connect/AnalyticsUserId.h"
#include "Runtime/Network/Connect/ConnectEvents.h"
#include "Runtime/Network/Connect/MorvaConnectService.h"
#include "Runtime/Network/Connect/MorvaConnectSettings.h"
#include "Runtime/Network/WebRequest/MorvaWebRequest.h"
#include "Runtime/Network/WebRequest/TransportiPhone.h"
#include "Runtime/Network/WebRequest/UploadHandler.h"
#include "Runtime/Network/Connect/JsonMember.h"
#include "Runtime/Objects/Serialize/JsonWriteTransfer.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

MORVA_ATTACH_CLASS(CrashReportManager, 304);

namespace MorvaEngine
{
namespace CrashReports
{
    namespace
    {
        const char* const kJsonContentType = "application/json";
        const uint64_t kMessageSeed = 0x6d657373u;  // any fixed seeds: keys stay in the process
        const uint64_t kStackSeed = 0x73746163u;

        uint64_t HashPrefix(const core::string& text, size_t limit, uint64_t seed)
        {
            return ComputeXXHash3_64(text.c_str(), text.size() < limit ? text.size() : limit, seed);
        }

    }

    core::string ExceptionReporter::CutOnCharacter(const core::string& text, size_t limit)
    {
        if (text.size() <= limit)
            return text;
        size_t end = limit;
        // Back off continuation bytes (10xxxxxx) so the cut lands before a lead byte.
        while (end > 0 && ((unsigned char)text.c_str()[end] & 0xC0u) == 0x80u)
            --end;
        return core::string(text.c_str(), end, kMemCloudService);
    }

    ExceptionReporter::ExceptionReporter(const core::string& eventUrl, const core::string& projectId, uint64_t sessionId)
        : m_ReportUrl(Format("%s/%s", eventUrl.c_str(), projectId.c_str())), m_ProjectId(projectId), m_SessionId(sessionId)
    {
        const char* device = HostDeviceUniqueIdentifier();
        m_DeviceId = device != nullptr && device[0] != 0 ? device : "unknown";
        if (GetMorvaConnectSettings() != nullptr)
            m_CloudUserId = Connect::GetAnalyticsUserId(CloudWebService::CloudServiceHandler::GetPersistentFolder().c_str(),
                                                        projectId.c_str());
        if (const PlayerSettings* player = GetPlayerSettingsIfExists())
            m_Version = player->bundleVersion;
        if (const BuildSettings* build = GetBuildSettingsPtr())
            m_BuildGuid = Connect::GuidToHexText(build->buildGUID);
        m_Os = GetOperatingSystemString();
        m_Cpu = GetProcessorTypeString();
        m_Gfx = GetGraphicsCaps().rendererString;

        EngineCallbacks& callbacks = GetEngineCallbacks();
        callbacks.playerQuit.Register(nullptr, &FlushHook, this);
        callbacks.exitPlayMode.Register(nullptr, &FlushHook, this);
        callbacks.logCallbacks.Register(nullptr, &LogHook, this);
    }

    ExceptionReporter::~ExceptionReporter()
    {
        Stop();
    }

    void ExceptionReporter::Stop()
    {
        Deactivate();
        if (!m_Registered)
            return;
        m_Registered = false;
        EngineCallbacks& callbacks = GetEngineCallbacks();
        callbacks.playerQuit.Unregister(&FlushHook, this);
        callbacks.exitPlayMode.Unregister(&FlushHook, this);
        callbacks.logCallbacks.Unregister(&LogHook, this);
    }

    void ExceptionReporter::Deactivate()
    {
        if (m_Active.exchange(false, std::memory_order_acq_rel))
            Flush();
    }

    void ExceptionReporter::LogHook(void* reporter, const core::string& message, const core::string& stackTrace, int logType, bool)
    {
        static_cast<ExceptionReporter*>(reporter)->OnLogMessage(message, stackTrace, logType);
    }

    void ExceptionReporter::FlushHook(void* reporter)
    {
        static_cast<ExceptionReporter*>(reporter)->Flush();
    }

    size_t ExceptionReporter::GetReportCount()
    {
        Mutex::AutoLock lock(m_Lock);
        return m_Reports.size();
    }

    void ExceptionReporter::OnLogMessage(const core::string& message, const core::string& stackTrace, int logType)
    {
        if (logType != kLogTypeException || !IsActive() || !m_ExceptionsEnabled)
            return;
        const Key key(HashPrefix(message, kMessageKeyBytes, kMessageSeed), HashPrefix(stackTrace, kStackKeyBytes, kStackSeed));
        Mutex::AutoLock lock(m_Lock);
        auto found = m_Reports.find(key);
        if (found == m_Reports.end())
        {
            ExceptionReport report;
            report.message = message;
            report.stackTrace = stackTrace;
            report.counter = 1;
            Post(report);
            report.counter = 0;
            m_Reports[key] = report;
            if (m_Reports.size() > kMaxDistinctReports)
                Deactivate();
            return;
        }
        found->second.counter++;
        if (found->second.counter > kMaxRepeats || m_Reports.size() > kMaxDistinctReports)
            Deactivate();
    }

    int ExceptionReporter::Flush()
    {
        Mutex::AutoLock lock(m_Lock);
        int posted = 0;
        for (const auto& entry : m_Reports)
        {
            if (entry.second.counter == 0)
                continue;
            Post(entry.second);
            ++posted;
        }
        m_Reports.clear();
        return posted;
    }

    core::string ExceptionReporter::ToJson(const ExceptionReport& report) const
    {
        JsonWriteTransfer writer;
        Connect::PutJsonMember(writer, m_ProjectId, "project_id");
        Connect::PutJsonMember(writer, m_DeviceId, "deviceid");
        Connect::PutJsonMember(writer, m_CloudUserId, "clouduserid");
        Connect::PutJsonMember(writer, Connect::GetSdkVersionText(), "sdk_ver");
        Connect::PutJsonMember(writer, (int32_t)Connect::kPlatformId, "platformid");
        Connect::PutJsonMember(writer, m_SessionId, "sessionid");
        Connect::PutJsonMember(writer, CutOnCharacter(report.message, kMaxMessageBytes), "message");
        Connect::PutJsonMember(writer, CutOnCharacter(report.stackTrace, kMaxStackBytes), "stack_trace");
        Connect::PutJsonMember(writer, m_Version, "version");
        Connect::PutJsonMember(writer, m_BuildGuid, "build_guid");
        Connect::PutJsonMember(writer, m_Os, "os");
        Connect::PutJsonMember(writer, m_Cpu, "cpu");
        Connect::PutJsonMember(writer, m_Gfx, "gfx");
        Connect::PutJsonMember(writer, report.counter, "counter");
        core::string text(kMemCloudService);
        writer.OutputToString(text, JsonWriteTransfer::kOutputCompact);
        return text;
    }

    void ExceptionReporter::Post(const ExceptionReport& report)
    {
        if (!IsWebRequestSystemInitialized())
            return;  // the report is lost
        const core::string text = ToJson(report);
        MorvaWebRequest* request = MorvaWebRequest::Create();
        if (request == nullptr)
            return;
        UploadHandlerRaw* upload = UploadHandlerRaw::Create(text.c_str(), text.size());
        upload->SetContentType(core::string(kJsonContentType));
        request->SetUrl(m_ReportUrl);
        request->SetMethod(kWebRequestMethodPost);
        request->SetRequestHeader(core::string("Content-Type"), core::string(kJsonContentType));
        request->SetUploadHandler(upload);
        upload->Release();
        request->Begin();
        request->Release();
    }
}
}

using namespace MorvaEngine::CrashReports;

CrashReportManager* GetCrashReportManager()
{
    GameManager* manager = GetGameManagerIfExists(kCrashReportManagerSlot);
    return manager != nullptr && manager->Is<CrashReportManager>() ? static_cast<CrashReportManager*>(manager) : nullptr;
}

CrashReportManager::CrashReportManager(MemLabelIdentifier label, CreationMode mode) : GlobalGameManager(label, mode)
{
    GetEngineCallbacks().playerSessionStateChanged.Register(nullptr, &SessionHook, this);
}

CrashReportManager::~CrashReportManager()
{
    GetEngineCallbacks().playerSessionStateChanged.Unregister(&SessionHook, this);
    DestroyReporter();
}

template<class TransferFunction>
void CrashReportManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

MORVA_IMPLEMENT_TRANSFERS(CrashReportManager)

void CrashReportManager::SessionHook(void* manager, int state, unsigned long long sessionId, unsigned long long)
{
    static_cast<CrashReportManager*>(manager)->OnSessionStateChanged(state, sessionId);
}

void CrashReportManager::DestroyReporter()
{
    MORVA_DELETE(m_Reporter, kMemCloudService);
    m_Reporter = nullptr;
}

void CrashReportManager::OnSessionStateChanged(int state, uint64_t sessionId)
{
    using namespace MorvaEngine::Connect;
    if (state == kSessionStopped)
        DestroyReporter();
    else if (state == kSessionPaused)
    {
        if (m_Reporter != nullptr)
            m_Reporter->Flush();
    }
    else if (state == kSessionStarted && m_Reporter == nullptr)
    {
        const PlayerSettings* player = GetPlayerSettingsIfExists();
        MorvaConnectSettings* settings = GetMorvaConnectSettings();
        if (player == nullptr || player->cloudProjectId.empty() || settings == nullptr ||
            !settings->GetCrashReportingSettings().m_Enabled)
            return;
        m_Reporter = MORVA_NEW(ExceptionReporter, kMemCloudService)(settings->GetCrashReportingSettings().m_EventUrl,
                                                                     player->cloudProjectId, sessionId);
    }
}
