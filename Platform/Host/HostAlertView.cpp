/*
 * Records shown alerts so that they can be read and answered without a screen. Showing an alert
 * stores a heap copy at the end of a fixed table, beside a flag that says whether it is still
 * open. Dismissing searches from the newest end and calls the copy's delegate. Dismissed alerts
 * stay listed until a reset, or until newer ones push them out.
 */
#include "Platform/Host/HostAlertView.h"

#include <stdio.h>

#include "Runtime/Core/Logging/LogAssert.h"

namespace host
{
    namespace
    {
        enum { kKeptAlerts = 64 };
        AlertView* s_Alerts[kKeptAlerts];
        bool s_Open[kKeptAlerts];
        size_t s_Count;

        void Copy(char* out, size_t size, const char* text)
        {
            snprintf(out, size, "%s", text != nullptr ? text : "");
        }
    }

    AlertView::AlertView(const char* title, const char* message, AlertViewDelegate* delegate, const char* cancelButton,
                         const char* otherButton)
        : m_ButtonCount(0), m_Tag(0), m_Delegate(delegate)
    {
        Copy(m_Title, sizeof(m_Title), title);
        Copy(m_Message, sizeof(m_Message), message);
        // Buttons fill from index 0, so without a cancel button the other button becomes index 0.
        // Each title is cut to 127 characters (512 / 4, less the terminator).
        if (cancelButton != nullptr)
            Copy(m_Buttons[m_ButtonCount++], sizeof(m_Buttons[0]), cancelButton);
        if (otherButton != nullptr)
            Copy(m_Buttons[m_ButtonCount++], sizeof(m_Buttons[0]), otherButton);
    }

    const char* AlertView::GetButtonTitle(int index) const
    {
        return index >= 0 && index < m_ButtonCount ? m_Buttons[index] : nullptr;
    }

    void AlertView::Show()
    {
        if (s_Count == kKeptAlerts)
        {
            ErrorString("Too many alerts shown; the oldest is forgotten");
            delete s_Alerts[0];
            for (size_t i = 1; i < kKeptAlerts; ++i)
                s_Alerts[i - 1] = s_Alerts[i], s_Open[i - 1] = s_Open[i];
            --s_Count;
        }
        // The copy is taken now: a tag set on the caller's object after this does not reach the
        // record.
        s_Alerts[s_Count] = new AlertView(*this);
        s_Open[s_Count] = true;
        ++s_Count;
    }

    size_t GetShownAlertCount()
    {
        return s_Count;
    }

    const AlertView* GetShownAlert(size_t index)
    {
        return index < s_Count ? s_Alerts[index] : nullptr;
    }

    bool DismissTopAlert(int buttonIndex)
    {
        for (size_t i = s_Count; i-- > 0;)
        {
            if (!s_Open[i])
                continue;
            // A bad index ends the search: with two buttons, index 2 answers false, leaves this
            // alert open and tries no older one.
            if (buttonIndex < 0 || buttonIndex >= s_Alerts[i]->GetButtonCount())
                return false;
            // Closed before the delegate is called, so a dismissal made inside the callback
            // reaches the next open alert instead of this one.
            s_Open[i] = false;
            if (s_Alerts[i]->GetDelegate() != nullptr)
                s_Alerts[i]->GetDelegate()->AlertViewDidDismiss(*s_Alerts[i], buttonIndex);
            return true;
        }
        return false;
    }

    void ResetShownAlerts()
    {
        for (size_t i = 0; i < s_Count; ++i)
            delete s_Alerts[i];
        s_Count = 0;
    }
}
