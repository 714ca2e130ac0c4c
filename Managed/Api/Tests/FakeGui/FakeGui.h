#pragma once
// [SECTION] The fake native immediate-mode GUI: what the managed GUI classes call until the
// engine's GUI core serves them. Per display a GUI state (control-ID counter, hot and
// keyboard control, depth, pixels per point, clip matrix, changed flag, the current event);
// events are the core's GUIEvent records, popped from the process queue; styles and states
// are the core's GUIStyle, GUIStyleState and RectOffset records with their defaults.
// Measuring uses fixed metrics (each character 7 x 14 pixels, word wrap at spaces), and
// every drawing call is recorded.
//
//   FakeGui& gui = FakeGui::Get();
//   gui.Install();                          // after FakeEngine::Install; Reset() between tests
//   gui.RunPass(0, [&] { GUI::Label(...); }, /*instanceID*/ 7, /*layout*/ 1);
//
// RunPass drives what the native driver does for one script: raise the depth, BeginGUI,
// the body, EndGUI (or EndGUIFromException when the body threw), lower the depth; it
// answers whether the event ended used.

#include <atomic>
#include <string>
#include <vector>

#include "Managed/Api/Core/Object.h"
#include "Managed/Api/GUI/Event.h"
#include "Managed/Api/GUI/GUIUtility.h"
#include "Runtime/Core/Managers/GUIEventManager.h"

namespace fake_gui
{
    using namespace quorax;

    constexpr int kDisplayCount = 8;
    constexpr int32_t kButtonHint = 2001146706;
    constexpr float kCharWidth = 7.0f;
    constexpr float kLineHeight = 14.0f;

    struct GuiState
    {
        int32_t nextControlID = 1;
        int32_t hotControl = 0;
        int32_t keyboardControl = 0;
        int32_t depth = 0;
        float pixelsPerPoint = 1.0f;
        float clipMatrix[16] = {};
        bool changed = false;
        bool ignoreInput = false;  // mouse and key events read as ignored (type 11)
        GUIEvent* current = nullptr;
    };

    struct ControlIDCall
    {
        int32_t hint = 0;
        int32_t focus = 0;
        bool hasRect = false;
        float rect[4] = {};
        int32_t id = 0;
    };

    struct DrawCall
    {
        std::string call;  // "Label", "Button", "Toggle", "Draw", "Draw2", "DrawCursor", "DrawWithTextSelection", "PrefixLabel"
        std::string text;  // the content's text ("" for none)
        float rect[4] = {};
        int32_t controlID = 0;
        bool on = false;
        float color[4] = {};      // the cursor colour where one is passed
        float selection[4] = {};  // DrawWithTextSelection's selection colour
        int32_t first = 0, last = 0;
        int32_t isHover = 0, isActive = 0, hasKeyboardFocus = 0, asComposition = 0;
        const void* style = nullptr;
    };

    // Readers of the native records behind a style or a state.
    struct StateColor
    {
        float r, g, b, a;
    };
    StateColor StateColorOf(const void* state);
    const void* StateSlotOf(const void* style, int index);  // 0 normal .. 7 onFocused
    int32_t PaddingOf(const void* style, int side);          // 0 left, 1 right, 2 top, 3 bottom

    // The on-screen keyboard the text field opens: what it was opened with, and what the
    // test makes it answer.
    struct FakeKeyboard
    {
        std::u16string text;
        std::u16string placeholder;
        uint32_t keyboardType = 0, autocorrection = 0, multiline = 0, secure = 0, alert = 0;
        bool done = false;
        bool canceled = false;
        bool active = false;
        bool destroyed = false;
        // The block goes when both let go: the wrapper's finaliser and the fake's reset.
        bool finalized = false;
        bool released = false;
    };

    class FakeGui
    {
    public:
        static FakeGui& Get();
        void Install();
        void Reset();

        GuiState& State(int display = 0) { return m_States[display]; }
        GuiState& Current() { return m_States[m_CurrentDisplay]; }

        // Queues an event for PopEvent (type, mouse position in pixels, modifiers, key, character).
        void QueueEvent(int32_t type, float x = 0, float y = 0, int32_t modifiers = 0, int32_t keyCode = 0, char16_t character = 0,
                        int32_t clickCount = 1);
        // Makes the master event current and fills it with the given type and position.
        void SetCurrentEvent(int32_t type, float x = 0, float y = 0, int32_t modifiers = 0, int32_t keyCode = 0, char16_t character = 0,
                             int32_t clickCount = 1);
        // Raises the depth without a whole pass (for members that only need to be inside one).
        void EnterPass() { ++Current().depth; }
        void LeavePass() { --Current().depth; }

        template<class F>
        bool RunPass(F&& body, int32_t instanceID = 0, int32_t layout = 0)
        {
            Current().nextControlID = 1;  // the same controls get the same IDs in every pass
            EnterPass();
            bool threw = false;
            Ref<System::Exception> failure;
            try
            {
                MorvaEngine::GUIUtility::BeginGUI(0, instanceID, layout);
                body();
            }
            catch (const QuoraxExceptionWrapper& wrapper)
            {
                threw = true;
                failure = wrapper.Exception();
            }
            if (!threw)
                MorvaEngine::GUIUtility::EndGUI(layout);
            else if (!MorvaEngine::GUIUtility::EndGUIFromException(failure))
                ++loggedExceptions;  // the driver logs it against instanceID
            LeavePass();
            GUIEvent* e = Current().current;
            return e != nullptr && e->type == 12;
        }

        // Records
        std::vector<ControlIDCall> controlIDs;
        std::vector<DrawCall> draws;
        int loggedExceptions = 0;
        int exitGUICalls = 0;
        // Written by finalisers on their own thread.
        static inline std::atomic<int> stateCleanups{0};  // GUIStyleState::Cleanup calls
        static inline std::atomic<int> stylesFreed{0};
        static inline std::atomic<int> keyboardsDestroyed{0};  // TouchScreenKeyboard::Destroy calls
        bool textFieldInput = false;
        std::string copyBuffer;
        std::vector<std::string> copyBufferWrites;  // every text written to the copy buffer, in order
        QuoraxGCHandle defaultFont = kQuoraxGCHandleNone;  // what SetDefaultFont received last
        int setDefaultFontCalls = 0;

        // Keyboards opened since the reset, oldest first (owned by the fake).
        std::vector<FakeKeyboard*> keyboards;
        static FakeKeyboard* KeyboardOf(const void* managedKeyboard);
        // The shell's one keyboard: its input line hidden, whether its selection can be read,
        // and the selection (start, length).
        bool keyboardInputHidden = false;
        bool keyboardSelectionReadable = false;
        int32_t keyboardSelection[2] = {};

        // GUILayer.HitTest: what it answers (strong; freed by the reset) and the position it got.
        QuoraxGCHandle hitElement = kQuoraxGCHandleNone;
        float hitPosition[3] = {};

        // Answers
        float nativeLineHeight = kLineHeight;
        float cursorFlashOffset = 0.0f;
        float cursorFlashSpeed = 2.0f;
        int32_t currentDisplay() const { return m_CurrentDisplay; }

        // The default skin of the engine (made on first ask, after the engine's reset).
        Ref<MorvaEngine::Object> DefaultSkin();

    private:
        friend struct GuiNatives;
        GuiState m_States[kDisplayCount];
        int32_t m_CurrentDisplay = 0;
        QuoraxGCHandle m_DefaultSkin = kQuoraxGCHandleNone;
        bool m_Installed = false;
    };
}
