#pragma once
// [SECTION] NoticeService: every screen's short messages to the player, in three forms:
//   the plain notice (Show): the text joins the popup's stack of fading labels; a text with
//     the delayed-action marker also starts the root's delayed action;
//   the styled notice (ShowStyled): a fixed label with one style element enabled, the
//     whole notice fading out in 20 steps of 0.1 s of game time; a new one restarts the fade;
//   the timed bar (ShowTimed, HideTimed): a bar sized to its text that hides itself after
//     the given seconds of real time, or stays (-1) until hidden.
// The service lives on a prefab under the root's UI root (EnsureCreated places it); its
// Awake registers it. Without one, get_Instance answers a detached service without UI
// references, whose notices are logged instead of shown. Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace MorvaEngine
{
    class CanvasGroup;
    class RectTransform;
    namespace UI
    {
        class Text;
    }
}

namespace System::Collections
{
    class IEnumerator;
    namespace Generic
    {
        template<class T> class List;
    }
}

namespace game
{
    class NoticePopup;

    class NoticeBar final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(NoticeBar, "", "NoticeBar", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr float kUntilHidden = -1.0f;
        static constexpr float kTextMargin = 150.0f;

        NoticeBar() {}
        void Show(Ref<System::String> text, float seconds);
        void Hide();
        Ref<MorvaEngine::RectTransform> get_rectTransform();  // null when not a rect transform
        void Update();  // engine message: the expiry check, in real time

        Ref<MorvaEngine::UI::Text> text;
        float shownAt;
        float duration;
    };

    class NoticeService : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(NoticeService, "", "NoticeService", MorvaEngine::ManagedBehaviour)

    public:
        using TextList = System::Collections::Generic::List<Ref<System::String>>;
        static constexpr const char* kPrefabName = "ui/NoticeService";
        static constexpr const char* kDelayedActionMarker = "[reconnect]";
        static constexpr const char* kDebugLogPrefix = "notice: ";
        static constexpr const char* kBadStyleWarning = "NoticeService: no notice style of index ";
        static constexpr const char* kNoStyleLog = "NoticeService: fewer than two notice styles, none shown for ";
        static constexpr const char* kDetachedLog = "NoticeService (not placed): ";
        static constexpr int32_t kFallbackStyle = 1;
        static constexpr float kFadeWait = 0.1f;
        static constexpr float kFadeStep = -0.05f;
        static constexpr int32_t kSortingOrder = 1;

        NoticeService() {}

        // The registered live service; else a new one that nothing registers (never null).
        static Ref<NoticeService> get_Instance();
        static void set_Instance(Ref<NoticeService> value);
        // Places the notice prefab under the root's UI root when no live service exists.
        static void EnsureCreated();

        // Engine messages (called by name).
        void Awake();  // registers itself
        void Start();  // its canvas, when it has one, sorts above the screens

        // The plain notice; NullReferenceException for a null text.
        void Show(Ref<System::String> text);
        // An index outside the styles warns and takes style 1.
        void ShowStyled(Ref<System::String> text, int32_t style);
        void ShowTimed(Ref<System::String> text, float seconds);  // -1: until HideTimed
        void HideTimed();
        Ref<System::Collections::IEnumerator> FadeOut();
        // The texts of every plain and styled notice shown so far, oldest first.
        static Ref<TextList> get_ShownTexts();

        Ref<MorvaEngine::CanvasGroup> get_canvasGroup() { return canvasGroup; }
        Ref<MorvaEngine::UI::Text> get_styledText() { return styledText; }
        Ref<Array<Ref<MorvaEngine::Behaviour>>> get_styles() { return styles; }
        Ref<NoticePopup> get_popup() { return popup; }
        Ref<NoticeBar> get_bar() { return bar; }

        // Set in the prefab.
        Ref<MorvaEngine::CanvasGroup> canvasGroup;
        Ref<MorvaEngine::UI::Text> styledText;
        Ref<Array<Ref<MorvaEngine::Behaviour>>> styles;
        Ref<NoticePopup> popup;
        Ref<NoticeBar> bar;

    private:
        static inline Ref<NoticeService> s_Instance;
        static inline Ref<TextList> s_Shown;
    };
}
