/*
 * Simulates typing and tapping on text widgets, finding the target through the single static
 * first-responder pointer, so an input must have become first responder before these calls have an
 * effect. Typed, pasted and deleted text passes through ReplaceSelection, which asks the delegate
 * before InsertText changes the UTF-16 text; SetText and a direct InsertText ask nobody. Return
 * goes to the field's delegate, while Done and Cancel go to a toolbar located from the first
 * responder. Keyboard frames take a separate path: one function packs them into a notification's
 * user information and another unpacks them.
 */
#include "Platform/Host/HostTextInput.h"

#include <string.h>

#include "Platform/Host/HostNotificationCenter.h"
#include "Platform/Host/HostPropertyList.h"
#include "Runtime/Core/Utilities/UTFConversion.h"

namespace host
{
    // The extern declarations in the header give these const arrays external linkage; without them
    // each would be local to this source file.
    const char kTextFieldTextDidEndEditingNotification[] = "UITextFieldTextDidEndEditingNotification";
    const char kKeyboardDidShowNotification[] = "UIKeyboardDidShowNotification";
    const char kKeyboardWillHideNotification[] = "UIKeyboardWillHideNotification";
    const char kKeyboardDidChangeFrameNotification[] = "UIKeyboardDidChangeFrameNotification";

    namespace
    {
        const char kEndFrameKey[] = "UIKeyboardFrameEndUserInfoKey";

        // The platform's strings hold supplementary characters as surrogate pairs (the engine's
        // converter does not make pairs). Ill-formed bytes become U+FFFD.
        std::u16string ToUtf16(const char* utf8)
        {
            std::u16string units;
            if (utf8 == nullptr)
                return units;
            const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
            while (*p != 0)
            {
                const unsigned char lead = *p;
                // -1 marks a byte that cannot start a sequence: a stray continuation byte, 0xC0 or
                // 0xC1 (which could only begin overlong two-byte forms), or 0xF5 and above. This
                // is why the overlong test below has no two-byte case.
                int extra = lead < 0x80 ? 0 : lead >= 0xC2 && lead < 0xE0 ? 1 : lead >= 0xE0 && lead < 0xF0 ? 2
                                                                              : lead >= 0xF0 && lead < 0xF5 ? 3 : -1;
                uint32_t code = extra == 0 ? lead : extra == 1 ? lead & 0x1F : extra == 2 ? lead & 0x0F : lead & 0x07;
                ++p;
                for (int i = 0; i < extra; ++i, ++p)
                {
                    // The terminating zero fails this test too, so a truncated sequence never
                    // reads past the end of the string. p stays on the offending byte, which the
                    // outer loop then takes as a new lead: E2 82 41 gives U+FFFD followed by 'A'.
                    if ((*p & 0xC0) != 0x80)
                    {
                        extra = -1;
                        break;
                    }
                    code = (code << 6) | (*p & 0x3F);
                }
                // A complete but unacceptable sequence has already been consumed, so it yields one
                // U+FFFD: ED A0 80 decodes to 0xD800, a surrogate, and becomes a single unit.
                const bool overlong = (extra == 2 && code < 0x800) || (extra == 3 && code < 0x10000);
                if (extra < 0 || overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                    units.push_back(u'\uFFFD');
                else if (code >= 0x10000)
                {
                    // U+1F600 less 0x10000 is 0xF600; its upper bits, 0x3D, give 0xD83D and its
                    // low ten bits, 0x200, give 0xDE00.
                    units.push_back(char16_t(0xD800 + ((code - 0x10000) >> 10)));
                    units.push_back(char16_t(0xDC00 + ((code - 0x10000) & 0x3FF)));
                }
                else
                    units.push_back(char16_t(code));
            }
            return units;
        }

        bool ReplaceSelection(TextInput& input, const std::u16string& replacement)
        {
            // These values are for the delegate only. InsertText reads the selection afresh, so a
            // delegate that moves it while answering changes what is replaced.
            const size_t start = input.GetSelectionStart();
            const size_t length = input.GetSelectionEnd() - start;
            if (input.delegate != nullptr && !input.delegate->ShouldChangeText(input, start, length, replacement))
                return false;
            input.InsertText(replacement);
            return true;
        }

        Toolbar* ToolbarOnScreen()
        {
            TextInput* input = TextInput::GetFirstResponder();
            if (input == nullptr)
                return nullptr;
            // A text view is judged by its accessory view alone, with no fallback to its
            // superviews; other inputs take their nearest Toolbar ancestor.
            if (TextView* view = dynamic_cast<TextView*>(input))
                return dynamic_cast<Toolbar*>(view->inputAccessoryView);
            for (View* up = input->GetSuperview(); up != nullptr; up = up->GetSuperview())
                if (Toolbar* toolbar = dynamic_cast<Toolbar*>(up))
                    return toolbar;
            return nullptr;
        }
    }

    TextInput::TextInput(const Rect& frame) : View(frame) {}

    TextInput::~TextInput()
    {
        // Keeps the free functions from reaching a destroyed input. DidEndEditing is not run here,
        // and a virtual call from this destructor would no longer reach TextField's override.
        if (s_FirstResponder == this)
            s_FirstResponder = nullptr;
    }

    void TextInput::SetText(const char* utf8)
    {
        m_Text = ToUtf16(utf8);
        m_SelectionStart = m_SelectionEnd = m_Text.size();
    }

    core::string TextInput::GetText() const
    {
        // Four bytes per unit is ample, since UTF-8 needs at most three for a single unit and four
        // for a pair. A failed conversion returns an empty string, not partial text.
        std::string bytes(m_Text.size() * 4, '\0');
        size_t written = 0;
        if (!ConvertUTF16ToUTF8(reinterpret_cast<const uint16_t*>(m_Text.data()), m_Text.size(), bytes.data(), written))
            written = 0;
        return core::string(bytes.data(), written);
    }

    void TextInput::SetSelection(size_t start, size_t end)
    {
        // The start is clamped first because the end is compared with the clamped value. In a text
        // of five units, (3, 9) becomes 3 to 5 and (4, 2) becomes a caret at 4. The resulting
        // start <= end <= size is what keeps the unsigned length subtractions from wrapping.
        m_SelectionStart = start < m_Text.size() ? start : m_Text.size();
        m_SelectionEnd = end < m_SelectionStart ? m_SelectionStart : (end < m_Text.size() ? end : m_Text.size());
    }

    void TextInput::InsertText(const std::u16string& text)
    {
        m_Text.replace(m_SelectionStart, m_SelectionEnd - m_SelectionStart, text);
        m_SelectionStart = m_SelectionEnd = m_SelectionStart + text.size();
    }

    bool TextInput::BecomeFirstResponder()
    {
        if (s_FirstResponder == this)
            return true;
        // Asked before the current responder is disturbed, so a refusal leaves the other input
        // editing.
        if (delegate != nullptr && !delegate->ShouldBeginEditing(*this))
            return false;
        if (s_FirstResponder != nullptr)
            s_FirstResponder->ResignFirstResponder();
        s_FirstResponder = this;
        return true;
    }

    void TextInput::ResignFirstResponder()
    {
        if (s_FirstResponder != this)
            return;
        // Cleared before the hook, so code that the hook runs finds no first responder, and a
        // nested resign returns at the check above.
        s_FirstResponder = nullptr;
        DidEndEditing();
    }

    void TextField::DidEndEditing()
    {
        NotificationCenter::Default().Post(kTextFieldTextDidEndEditingNotification, this, nullptr);
    }

    void Toolbar::SetItems(const std::vector<ToolbarItem>& items)
    {
        m_Items = items;
        for (const ToolbarItem& item : m_Items)
            if (item.customView != nullptr)
                AddSubview(item.customView);
    }

    bool Toolbar::Tap(int32_t systemItem)
    {
        // Custom-view items are skipped whatever their systemItem holds, since a zero there would
        // otherwise match Done.
        for (const ToolbarItem& item : m_Items)
            if (item.customView == nullptr && item.systemItem == systemItem)
            {
                // An item without an action still counts as tapped. Returning straight after the
                // action also keeps this loop from walking on through m_Items if the action called
                // SetItems.
                if (item.action != nullptr)
                    item.action(item.target);
                return true;
            }
        return false;
    }

    bool TypeText(const char* utf8)
    {
        TextInput* input = TextInput::GetFirstResponder();
        // Null or empty text is still an edit: it converts to no units, so an accepted call
        // deletes the selection.
        return input != nullptr && ReplaceSelection(*input, ToUtf16(utf8));
    }

    bool Paste(const char* utf8)
    {
        return TypeText(utf8);
    }

    bool DeleteBackward()
    {
        TextInput* input = TextInput::GetFirstResponder();
        if (input == nullptr)
            return false;
        // Kept because a deletion at a caret widens the selection, and a refusal has to restore
        // the caret.
        const size_t selected = input->GetSelectionStart();
        const size_t end = input->GetSelectionEnd();
        size_t start = selected;
        if (start == end)
        {
            if (start == 0)
                return false;
            // A surrogate pair is one character.
            const std::u16string& text = input->GetText16();
            // With 'a' and a surrogate pair before the caret at 3, start drops to 1. A lone
            // surrogate or ordinary unit moves it back by one.
            start -= start >= 2 && text[start - 1] >= 0xDC00 && text[start - 1] <= 0xDFFF && text[start - 2] >= 0xD800 &&
                             text[start - 2] <= 0xDBFF
                         ? 2
                         : 1;
            // Selecting the character first lets ReplaceSelection report the real range to the
            // delegate and remove it like any other selection.
            input->SetSelection(start, end);
        }
        if (ReplaceSelection(*input, std::u16string()))
            return true;
        input->SetSelection(selected, end);
        return false;
    }

    bool TapReturn()
    {
        // The cast turns both a text view and a null first responder into null. Nothing is
        // inserted and editing does not end here; that is up to the delegate.
        TextField* field = dynamic_cast<TextField*>(TextInput::GetFirstResponder());
        return field != nullptr && field->delegate != nullptr && field->delegate->ShouldReturn(*field);
    }

    bool TapDone()
    {
        Toolbar* toolbar = ToolbarOnScreen();
        return toolbar != nullptr && toolbar->Tap(kBarButtonSystemItemDone);
    }

    bool TapCancel()
    {
        Toolbar* toolbar = ToolbarOnScreen();
        return toolbar != nullptr && toolbar->Tap(kBarButtonSystemItemCancel);
    }

    void InjectKeyboardFrame(const char* notification, const Rect& endFrame)
    {
        // The order x, y, width, height must match GetKeyboardEndFrame, which reads by position.
        // Post receives a pointer to a local, which is gone once this function returns.
        PropertyList frame = PropertyList::Array();
        frame.Append(PropertyList::Real(endFrame.origin.x));
        frame.Append(PropertyList::Real(endFrame.origin.y));
        frame.Append(PropertyList::Real(endFrame.size.width));
        frame.Append(PropertyList::Real(endFrame.size.height));
        PropertyList userInfo = PropertyList::Dictionary();
        userInfo.Set(kEndFrameKey, frame);
        NotificationCenter::Default().Post(notification, nullptr, &userInfo);
    }

    bool GetKeyboardEndFrame(const PropertyList* userInfo, Rect& endFrame)
    {
        // endFrame is written only on success, so the caller's value survives null user
        // information, a missing key or an array that does not have four entries.
        const PropertyList* frame = userInfo != nullptr ? userInfo->Find(kEndFrameKey) : nullptr;
        if (frame == nullptr || frame->GetCount() != 4)
            return false;
        endFrame = MakeRect(frame->At(0).GetReal(), frame->At(1).GetReal(), frame->At(2).GetReal(), frame->At(3).GetReal());
        return true;
    }
}
