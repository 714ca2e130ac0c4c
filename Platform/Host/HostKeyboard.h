#pragma once
// [SECTION] The engine's side of the on-screen keyboard: one record per script keyboard
// object, and the show request that waits for the next repaint. Everything goes to the
// shell's keyboard functions (HostShell.h). Main thread.

#include <stdint.h>

#include "Runtime/Core/Utilities/CoreString.h"

class TouchScreenKeyboardIPhone
{
public:
    // Keeps the type, a copy of the placeholder and the flags, asks the shell for the
    // keyboard and leaves it to be shown at the next repaint. Types outside 0..7 are 0.
    TouchScreenKeyboardIPhone(const char* text, int32_t keyboardType, bool autocorrection, bool multiline, bool secure,
                              bool alert, const char* placeholder);
    // The keyboard stays as it is.
    ~TouchScreenKeyboardIPhone() = default;

    core::string GetText() const;
    void SetText(const char* text);
    void SetInputHidden(bool hidden);
    bool IsActive() const;
    void SetActive(bool active);
    bool IsDone() const;
    bool WasCanceled() const;
    bool CanGetSelection() const;
    void GetSelection(int32_t& location, int32_t& length) const;

    int32_t GetKeyboardType() const { return m_KeyboardType; }
    const core::string& GetPlaceholder() const { return m_Placeholder; }

private:
    int32_t m_KeyboardType;
    core::string m_Placeholder;
    bool m_Autocorrection;
    bool m_Multiline;
    bool m_Secure;
    bool m_Alert;
};

// The repaint's step before each engine frame: a waiting show request shows the keyboard.
void ShowPendingKeyboard();
bool IsKeyboardShowPending();
void ClearKeyboardShowPending();  // tests
