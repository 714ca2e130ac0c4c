#pragma once
// [SECTION] MessageBoxPanel: the game's message box, a screen of the UI framework, filled by
// GameUi::FillMessageBox from its MessageBoxArgs when it opens with one. Its buttons and its
// countdown close it; the panel actions that close every panel leave it (GameUi.h).
//   - The countdown routine steps every 0.1 s while the box is open; a step does nothing
//     while the box's first button is not on the top panel. The first step on top takes the
//     start time; with a positive countdown the label shows the whole seconds left (never
//     below 0), and past the countdown element 0 of the arguments becomes the answer text
//     and the default button is clicked: buttons[0] in mode 1, else the extra button when
//     defaultToExtra is set, else buttons[1]; again every 0.1 s while the box stays open.
//   - AutoAnswer(useExtra) clicks buttons[0] unless the mode is 2; in mode 2 the extra
//     button when asked, else buttons[1]. (The two choices differ on purpose.)
//   - The listener registry: AddListener counts up and binds the target's notice;
//     RemoveListener unbinds it and counts down, also for a target never added.

#include "Game/Common/PanelBase.h"

namespace MorvaEngine::UI
{
    class Text;
}

namespace System
{
    template<class... T> class Action;
    namespace Collections
    {
        class IEnumerator;
    }
}

namespace game
{
    class MessageBoxArgs;
    class UiItem;

    // What a message-box listener is told.
    class MessageBoxListener : public System::Object
    {
        QUORAX_CLASS(MessageBoxListener, "", "MessageBoxListener", System::Object)

    public:
        MessageBoxListener() {}
        virtual void OnBoxNotice() {}
    };

    class MessageBoxPanel : public ScreenBase
    {
        QUORAX_CLASS(MessageBoxPanel, "", "MessageBoxPanel", ScreenBase)

    public:
        static constexpr float kStepSeconds = 0.1f;
        static constexpr int32_t kSecondsPerMode = 15;
        static constexpr const char* kAnswerText = "auto";

        MessageBoxPanel();
        Ref<System::Collections::IEnumerator> CountdownRoutine();
        void AutoAnswer(bool useExtra);
        static void AddListener(Ref<MessageBoxListener> target);
        static void RemoveListener(Ref<MessageBoxListener> target);
        // Opened with a MessageBoxArgs: filled from it (GameUi::FillMessageBox).
        void OnOpen() override;

        int32_t countdown;  // -1: none
        int32_t mode;
        float startTime;
        Ref<Array<Ref<UiItem>>> buttons;
        Ref<UiItem> extraButton;
        Ref<MorvaEngine::UI::Text> countdownLabel;  // may be null
        int32_t defaultToExtra;
        Ref<System::String> boxId;
        Ref<MessageBoxArgs> args;
        bool countdownStarted;
        Ref<MorvaEngine::UI::Text> titleLabel;
        Ref<MorvaEngine::UI::Text> messageLabel;

        static inline int32_t listenerCount = 0;
        static inline quorax::Event<System::Action<>> listeners;

    private:
        void Step();
        void SetAnswer();
    };
}
