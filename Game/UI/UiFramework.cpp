#include "Game/UI/UiFramework.h"

#include "Game/Common/CallRecord.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/UI/GameHostHandler.h"
#include "Platform/ClassLibrary/Encoding.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/Threading/Thread.h"

namespace game
{
    using System::String;

    Ref<System::Object> UiFramework::Config()
    {
        if (config.Get() == nullptr)
            config = New<System::Object>();
        return config;
    }

    void UiFramework::Setup(Ref<System::Object> configuration, Ref<String> label)
    {
        if (setUp)
            return;
        setUp = true;
        BaseFun::designWidth = kDesignWidth;
        BaseFun::designHeight = BaseFun::IsDesktopPlatform() ? kDesktopDesignHeight : kDeviceDesignHeight;
        BaseFun::noHost = configuration.Get() == nullptr;
        BaseFun::mainThread = System::Threading::Thread::get_CurrentThread();
        BaseFun::encodingFactory = EncodingFactory::Bind<&UiFramework::CreateEncoding>();
        BaseFun::hostHandler = HostHandler::Bind<&GameHostHandler::HandleRequest>();
        if (s_CopyListener.Get() == nullptr)
        {
            s_CopyListener = ProgressListener::Bind<&UiFramework::OnCopyProgress>();
            BaseFun::AddProgressListener(s_CopyListener);
        }
        if (s_LogSink.Get() == nullptr)
            s_LogSink = LevelLogSink::Bind<&UiFramework::ForwardLog>();
        LevelLog::sink = s_LogSink;
        LevelLog::Info(String::Concat(QUORAX_STR("UiFramework: set up for "), label));
    }

    Ref<System::Text::Encoding> UiFramework::CreateEncoding() { return System::Text::Encoding::GetEncoding(kCodePage); }

    void UiFramework::ForwardLog(int32_t level, Ref<String> text) { LevelLog::EngineSink(level, text); }

    void UiFramework::OnCopyProgress(Ref<String> name, Ref<LoadResult>)
    {
        if (BaseFun::sharedLogLevel > 0)
            LevelLog::Info(String::Concat(QUORAX_STR("UiFramework: copying "), name, QUORAX_STR(" "), System::ToString(BaseFun::copyProgressPercent)));
    }

    void UiFramework::OpenSharedPanel(Ref<Array<Ref<System::Object>>> arguments)
    {
        const int32_t count = arguments.Get() != nullptr ? arguments->get_Length() : 0;
        CallRecord::Add(System::String::Concat(QUORAX_STR("UiFramework.OpenSharedPanel("), System::ToString(count), QUORAX_STR(")")));
    }
}

QUORAX_REGISTER(game::UiFramework, game::kGameImage)
{
    QUORAX_FIELD(config);
    QUORAX_FIELD(setUp);
    QUORAX_FIELD(sharedPanel);
    QUORAX_METHOD(GetSharedPanel);
    QUORAX_METHOD(OpenSharedPanel);
    QUORAX_FIELD(s_LogSink, QUORAX_PRIVATE);
    QUORAX_FIELD(s_CopyListener, QUORAX_PRIVATE);
    QUORAX_METHOD(Setup);
    QUORAX_METHOD(Config);
    QUORAX_METHOD(CreateEncoding, QUORAX_PRIVATE);
    QUORAX_METHOD(ForwardLog, QUORAX_PRIVATE);
    QUORAX_METHOD(OnCopyProgress, QUORAX_PRIVATE);
}
