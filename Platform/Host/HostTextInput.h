#pragma once
// [SECTION] Text inputs in place of the phone's text widgets: a single-line field and a
// multi-line view with their text (UTF-16, as the platform counts offsets), selection,
// placeholder, input traits, first-responder state and a delegate that may refuse an edit;
// toolbars with custom-view and system items; injected system-keyboard frames. Tests type,
// paste and tap Return, Done and Cancel through the free functions below. Main thread.
//
// Index: [SECTION] Traits and delegate, Text inputs, Toolbar, Typing and taps, Keyboard frames.

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "Platform/Host/HostViews.h"

namespace host
{
    class PropertyList;
    class TextInput;

    // [SECTION] Traits and delegate
    // The platform's enumeration values, kept as given.
    struct TextInputTraits
    {
        int64_t keyboardType = 0;
        int64_t autocorrectionType = 0;
        int64_t autocapitalizationType = 0;
        int64_t keyboardAppearance = 0;
        int64_t returnKeyType = 0;  // 9: done
        bool secureTextEntry = false;
    };

    class TextInputDelegate
    {
    public:
        virtual ~TextInputDelegate() = default;
        // Whether the units [start, start + length) may be replaced by the replacement.
        virtual bool ShouldChangeText(TextInput& input, size_t start, size_t length, const std::u16string& replacement)
        {
            (void)input, (void)start, (void)length, (void)replacement;
            return true;
        }
        virtual bool ShouldBeginEditing(TextInput& input) { (void)input; return true; }
        // Return on a single-line field.
        virtual bool ShouldReturn(TextInput& input) { (void)input; return true; }
    };

    // [SECTION] Text inputs
    class TextInput : public View
    {
    public:
        explicit TextInput(const Rect& frame);
        ~TextInput() override;

        // UTF-8 in and out; setting the text puts the caret at its end.
        void SetText(const char* utf8);
        core::string GetText() const;
        const std::u16string& GetText16() const { return m_Text; }
        void SetPlaceholder(const char* utf8) { m_Placeholder = utf8 != nullptr ? utf8 : ""; }
        const core::string& GetPlaceholder() const { return m_Placeholder; }

        // Offsets in UTF-16 units, clamped to the text.
        void SetSelection(size_t start, size_t end);
        size_t GetSelectionStart() const { return m_SelectionStart; }
        size_t GetSelectionEnd() const { return m_SelectionEnd; }
        void SelectAll() { SetSelection(0, m_Text.size()); }
        // Replaces the selection without asking the delegate; the caret follows the insertion.
        void InsertText(const std::u16string& text);

        TextInputTraits traits;
        double fontSize = 0.0;
        TextInputDelegate* delegate = nullptr;

        // The delegate may refuse to begin editing.
        bool BecomeFirstResponder();
        void ResignFirstResponder();
        bool IsFirstResponder() const { return s_FirstResponder == this; }
        static TextInput* GetFirstResponder() { return s_FirstResponder; }

    protected:
        virtual void DidEndEditing() {}

    private:
        std::u16string m_Text;
        core::string m_Placeholder;
        size_t m_SelectionStart = 0;
        size_t m_SelectionEnd = 0;
        static inline TextInput* s_FirstResponder = nullptr;
    };

    extern const char kTextFieldTextDidEndEditingNotification[];

    class TextField : public TextInput
    {
    public:
        explicit TextField(const Rect& frame) : TextInput(frame) {}
        int32_t borderStyle = 0;      // 3: rounded rectangle
        int32_t clearButtonMode = 0;  // 1: while editing

    protected:
        // Posts kTextFieldTextDidEndEditingNotification with the field as sender.
        void DidEndEditing() override;
    };

    class TextView : public TextInput
    {
    public:
        explicit TextView(const Rect& frame) : TextInput(frame) {}
        View* inputAccessoryView = nullptr;  // not owned
    };

    // [SECTION] Toolbar
    enum
    {
        kBarButtonSystemItemDone = 0,
        kBarButtonSystemItemCancel = 1,
    };

    struct ToolbarItem
    {
        View* customView;  // null for a system item
        int32_t systemItem;
        void (*action)(void* target);
        void* target;
    };

    class Toolbar : public View
    {
    public:
        explicit Toolbar(const Rect& frame) : View(frame) {}
        // A custom-view item's view becomes a subview.
        void SetItems(const std::vector<ToolbarItem>& items);
        const std::vector<ToolbarItem>& GetItems() const { return m_Items; }
        // Runs the action of the first system item of that kind; false when there is none.
        bool Tap(int32_t systemItem);

    private:
        std::vector<ToolbarItem> m_Items;
    };

    // [SECTION] Typing and taps (into the first responder)
    // The text replaces the selection unless the delegate refuses; false when refused or when
    // nothing is first responder. A paste is one edit, refused or made whole.
    bool TypeText(const char* utf8);
    bool Paste(const char* utf8);
    // The keyboard's delete key: the selection, or the character before the caret, goes
    // unless the delegate refuses; false when refused, when there is nothing to delete or
    // nothing is first responder.
    bool DeleteBackward();
    // Return on a single-line field: its delegate's ShouldReturn answer (false without one).
    bool TapReturn();
    // Done or Cancel of the toolbar on screen with the first responder: the text view's input
    // accessory view, or the toolbar the field sits in.
    bool TapDone();
    bool TapCancel();

    // [SECTION] Keyboard frames
    extern const char kKeyboardDidShowNotification[];
    extern const char kKeyboardWillHideNotification[];
    extern const char kKeyboardDidChangeFrameNotification[];
    // Posts the notification with the keyboard's end frame (window coordinates) in its user
    // information.
    void InjectKeyboardFrame(const char* notification, const Rect& endFrame);
    // The end frame a keyboard notification carries; false when it has none.
    bool GetKeyboardEndFrame(const PropertyList* userInfo, Rect& endFrame);
}
