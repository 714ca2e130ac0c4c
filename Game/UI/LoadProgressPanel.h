#pragma once
// [SECTION] LoadProgressPanel: the full-screen panel over the content loader's work (the
// loader's statics, ContentLoader.h): the overall and current-item bars, the percentage line,
// the status and failure labels and a tip line that changes every 3 s of real time (the
// first at a random index, then in order). Start subscribes to the loader's three events for
// good. While the panel is up the root behaviour (GameRoot) is disabled. Fills are passed on
// as computed, negatives included: the image clamps them. Statuses of kind A and B are those
// that start with the six-character prefixes of load_panel_texts (a shorter one is neither).
// A missing, empty or unreadable marker file means the first run. Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace MorvaEngine::UI
{
    class Image;
    class Text;
}

namespace game
{
    class LoadProgressPanel final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(LoadProgressPanel, "", "LoadProgressPanel", MorvaEngine::ManagedBehaviour)

    public:
        using StringRef = Ref<System::String>;
        static constexpr int32_t kBarCount = 2;
        static constexpr int32_t kOverallBar = 0;
        static constexpr int32_t kItemBar = 1;
        static constexpr int32_t kPercentLabel = 0;
        static constexpr int32_t kNoTip = -1;
        static constexpr float kTipSeconds = 3.0f;
        static constexpr int32_t kReadTextMode = 1;

        LoadProgressPanel();
        void Show(bool on);
        void ShowStatus();
        static bool IsFirstRun();
        void Start();
        void Update();
        void OnStage(Ref<System::Object> stage);
        void OnProgress(Ref<System::Object> sender, float value);
        void OnFinished(StringRef status, bool ok);

        // The holder the request services and the platform bridge hide it through.
        static inline Ref<LoadProgressPanel> Instance;

        Ref<Array<Ref<MorvaEngine::UI::Image>>> bars;
        Ref<Array<Ref<MorvaEngine::UI::Text>>> labels;
        Ref<MorvaEngine::GameObject> doneObject;
        Ref<MorvaEngine::GameObject> busyObject;
        Ref<MorvaEngine::UI::Text> errorLabel;
        Ref<MorvaEngine::UI::Text> statusLabel;
        Ref<MorvaEngine::UI::Text> tipLabel;
        StringRef currentItem;
        bool isFirstRun;
        bool shown;
        float lastTipTime;
        int32_t tipIndex;
        Ref<Array<StringRef>> tips;

    private:
        static bool HasPrefix(StringRef status, const char* prefix);
        static float Round2(float value);
    };
}
