#pragma once
// [SECTION] The on-screen keyboard's delegate: one per process. It owns a hidden single-line
// field and a hidden multi-line view, shows the one a request asks for above the system
// keyboard with a Done/Cancel toolbar, follows the keyboard's frame, and reports text,
// selection and state back to the engine (the keyboard functions of HostShell.h, installed
// by InstallKeyboardHandlers). Edits that insert an emoji are refused. Main thread.
//
// Index: [SECTION] Keyboard request, Delegate, Emoji test, Shell functions.

#include <stddef.h>
#include <stdint.h>

#include "Platform/Host/HostGeometry.h"
#include "Platform/Host/HostTextInput.h"
#include "Runtime/Core/Utilities/CoreString.h"

struct HostShellHandlers;
namespace host
{
    struct Notification;
}

// [SECTION] Keyboard request
struct KeyboardParams
{
    const char* text;         // UTF-8, may be null
    const char* placeholder;  // UTF-8
    int64_t keyboardType;
    int64_t autocorrectionType;
    int64_t keyboardAppearance;
    bool multiline;
    bool secure;
};

struct CreateToolbarResult
{
    host::Toolbar* toolbar;
    std::vector<host::ToolbarItem> items;
};

// [SECTION] Delegate
class KeyboardDelegate : public host::TextInputDelegate
{
public:
    // Creates the instance; a second call is an assertion failure.
    static void Initialize();
    // Created on first use.
    static KeyboardDelegate* Instance();
    static bool Exists();
    static void Destroy();  // tests
    // Around interface rotations: a system hide meanwhile is ignored.
    static void StartReorientation();
    static void FinishReorientation();

    KeyboardDelegate();
    ~KeyboardDelegate() override;

    void setKeyboardParams(const KeyboardParams& params);
    void show();
    void hide();
    void textInputDone();
    void textInputCancel();
    void systemHideKeyboard();
    // The keyboard's rect k in the main view, and its origin.
    void positionInput(const host::Rect& keyboard, double x, double y);
    void updateInputHidden();
    void shouldHideInput(bool hide);

    host::Rect queryArea() const;
    void querySelection(int32_t& location, int32_t& length) const;
    core::string getText() const;
    void setText(const char* text);

    bool active() const { return m_Active; }
    bool done() const { return m_Done; }
    bool canceled() const { return m_Canceled; }
    bool canGetSelection() const { return m_CanGetSelection; }
    bool rotating() const { return m_Rotating; }
    int reorientationCount() const { return m_Reorientations; }  // rotations seen (tests)

    host::TextView* textView() const { return m_TextView; }
    host::TextField* textField() const { return m_TextField; }
    host::Toolbar* viewToolbar() const { return m_ViewToolbar; }
    host::Toolbar* fieldToolbar() const { return m_FieldToolbar; }
    host::TextInput* inputView() const { return m_InputView; }
    host::View* editView() const { return m_EditView; }

    // The view inputs are placed on and keyboard frames are converted into; null: the
    // application's main view.
    static void SetMainViewOverride(host::View* view);

    // host::TextInputDelegate
    bool ShouldChangeText(host::TextInput& input, size_t start, size_t length, const std::u16string& replacement) override;
    bool ShouldBeginEditing(host::TextInput& input) override;
    bool ShouldReturn(host::TextInput& input) override;

private:
    CreateToolbarResult createToolbarWithView(host::View* view);
    void setTextInputTraits(host::TextInput& input, const KeyboardParams& params, int64_t autocapitalization);
    void showUI();
    void hideUI();
    void setTextWorkaround(host::TextInput& input, const char* text);
    void keyboardDidShow(const host::PropertyList* userInfo);
    void keyboardDidChangeFrame(const host::PropertyList* userInfo);

    static void OnNotification(void* observer, const host::Notification& notification);
    static void OnDone(void* target);
    static void OnCancel(void* target);

    host::TextView* m_TextView = nullptr;
    host::Toolbar* m_ViewToolbar = nullptr;
    host::TextField* m_TextField = nullptr;
    host::Toolbar* m_FieldToolbar = nullptr;
    host::TextInput* m_InputView = nullptr;
    host::View* m_EditView = nullptr;
    host::Rect m_Area = {};
    core::string m_InitialText;
    int64_t m_KeyboardType = 0;
    bool m_Multiline = false;
    bool m_InputHidden = false;
    bool m_Active = false;
    bool m_Done = false;
    bool m_Canceled = false;
    bool m_Rotating = false;
    bool m_CanGetSelection = false;  // nothing sets it; the engine asks whether a keyboard exists
    int m_Reorientations = 0;
};

// The multi-line input's height for a screen density (dots per inch).
double MultilineInputHeight(float screenDpi);

// [SECTION] Emoji test
// Composed character sequences of UTF-16 text: a surrogate pair, or one unit, each followed
// by the combining marks (U+0300-U+036F, U+20D0-U+20FF, U+FE0F) after it. Returns the length
// of the sequence at offset (0 at the end).
size_t ComposedSequenceLength(const char16_t* text, size_t length, size_t offset);
bool StringContainsEmoji(const char16_t* text, size_t length);

// [SECTION] Shell functions
// Fills the keyboard entries of the shell's handler table.
void InstallKeyboardHandlers(HostShellHandlers& handlers);
