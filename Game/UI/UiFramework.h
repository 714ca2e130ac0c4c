#pragma once
// [SECTION] UiFramework: the UI framework's one-time set-up. First cut of Setup (once per
// process; later calls do nothing): the base services' design size (960 x 600 on desktop
// platforms, 960 x 540 elsewhere), noHost when no configuration object is given, the main
// thread, the encoding factory (code page 936), the game's host handler (GameHostHandler)
// and a copy-progress listener (an info line per report while the shared log level is above
// 0); the levelled log's sink (the engine's log), made once. config is the configuration
// object GameUi's initialisation hands in, made when first asked for. GetSharedPanel is the
// shared panel once the framework is set up (null before, or while none is kept);
// OpenSharedPanel records "UiFramework.OpenSharedPanel(<argument count>)" until the
// framework's panels land.

#include "Game/GameImages.h"

namespace System::Text
{
    class Encoding;
}

namespace game
{
    class LevelLogSink;
    class LoadResult;
    class ProgressListener;

    class UiFramework final : public System::Object
    {
        QUORAX_CLASS(UiFramework, "", "UiFramework", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static constexpr float kDesignWidth = 960.0f;
        static constexpr float kDesktopDesignHeight = 600.0f;
        static constexpr float kDeviceDesignHeight = 540.0f;
        static constexpr int32_t kCodePage = 936;

        static void Setup(Ref<System::Object> configuration, Ref<System::String> label);
        static Ref<System::Object> Config();
        static Ref<System::Object> GetSharedPanel() { return setUp ? sharedPanel : Ref<System::Object>(); }
        static void OpenSharedPanel(Ref<Array<Ref<System::Object>>> arguments);

        static inline Ref<System::Object> config;
        static inline bool setUp = false;
        static inline Ref<System::Object> sharedPanel;

    private:
        static Ref<System::Text::Encoding> CreateEncoding();
        static void ForwardLog(int32_t level, Ref<System::String> text);
        static void OnCopyProgress(Ref<System::String> name, Ref<LoadResult> result);
        static inline Ref<LevelLogSink> s_LogSink;
        static inline Ref<ProgressListener> s_CopyListener;
    };
}
