/*
 * Passes keyboard calls on to the shell and delays the first show. Constructing an object creates
 * the shell's keyboard and raises one file-wide flag; ShowPendingKeyboard later lowers it and
 * shows the keyboard. Text, state and selection are asked of the shell on request, so the object
 * holds only its creation settings.
 */
#include "Platform/Host/HostKeyboard.h"

#include "Platform/Host/HostShell.h"

namespace
{
    enum { kKeyboardTypeCount = 8 };

    // Shared by all keyboard objects: two constructed before a repaint lead to one show.
    bool s_KeyboardShowPending = false;
}

TouchScreenKeyboardIPhone::TouchScreenKeyboardIPhone(const char* text, int32_t keyboardType, bool autocorrection,
                                                     bool multiline, bool secure, bool alert, const char* placeholder)
    // The shell's mapping has eight entries; a script's other values would index past it.
    : m_KeyboardType(keyboardType >= 0 && keyboardType < kKeyboardTypeCount ? keyboardType : 0),
      m_Placeholder(placeholder != nullptr ? placeholder : ""),
      m_Autocorrection(autocorrection),
      m_Multiline(multiline),
      m_Secure(secure),
      m_Alert(alert)
{
    // The clamped member goes out, not the argument, so a type of 9 or -1 arrives as 0.
    HostKeyboardCreate(m_KeyboardType, m_Autocorrection, m_Multiline, m_Secure, m_Alert, text, m_Placeholder.c_str());
    s_KeyboardShowPending = true;
}

core::string TouchScreenKeyboardIPhone::GetText() const
{
    return core::string(HostKeyboardGetText());
}

void TouchScreenKeyboardIPhone::SetText(const char* text)
{
    HostKeyboardSetText(text);
}

void TouchScreenKeyboardIPhone::SetInputHidden(bool hidden)
{
    HostKeyboardSetInputHidden(hidden);
}

bool TouchScreenKeyboardIPhone::IsActive() const
{
    return HostKeyboardIsActive();
}

// Acts without waiting for the repaint and leaves the pending flag as it was.
void TouchScreenKeyboardIPhone::SetActive(bool active)
{
    if (active)
        HostKeyboardShow();
    else
        HostKeyboardHide();
}

bool TouchScreenKeyboardIPhone::IsDone() const
{
    return HostKeyboardIsDone();
}

bool TouchScreenKeyboardIPhone::WasCanceled() const
{
    return HostKeyboardWasCanceled();
}

bool TouchScreenKeyboardIPhone::CanGetSelection() const
{
    return HostKeyboardExists();
}

void TouchScreenKeyboardIPhone::GetSelection(int32_t& location, int32_t& length) const
{
    HostKeyboardGetSelection(&location, &length);
}

void ShowPendingKeyboard()
{
    if (!s_KeyboardShowPending)
        return;
    // One request gives one show; later calls return early until another keyboard is constructed.
    s_KeyboardShowPending = false;
    HostKeyboardShow();
}

bool IsKeyboardShowPending()
{
    return s_KeyboardShowPending;
}

void ClearKeyboardShowPending()
{
    s_KeyboardShowPending = false;
}
