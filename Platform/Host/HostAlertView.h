#pragma once
// [SECTION] Alert views: a title, a message and buttons (the cancel button is index 0, the
// others follow). The headless host records every alert shown and keeps it open until a test
// dismisses it with a button, which tells the alert's delegate. Main thread.

#include <stddef.h>

namespace host
{
    class AlertView;

    class AlertViewDelegate
    {
    public:
        virtual ~AlertViewDelegate() {}
        virtual void AlertViewDidDismiss(const AlertView& alert, int buttonIndex) = 0;
    };

    enum { kMaxAlertButtons = 4, kAlertTextCapacity = 512 };

    class AlertView
    {
    public:
        // Null texts are empty; otherButton may be null (no second button).
        AlertView(const char* title, const char* message, AlertViewDelegate* delegate, const char* cancelButton,
                  const char* otherButton = nullptr);

        void Show();  // records a copy; the delegate must outlive the alert
        void SetTag(int tag) { m_Tag = tag; }
        int GetTag() const { return m_Tag; }

        const char* GetTitle() const { return m_Title; }
        const char* GetMessage() const { return m_Message; }
        int GetButtonCount() const { return m_ButtonCount; }
        const char* GetButtonTitle(int index) const;  // null out of range
        AlertViewDelegate* GetDelegate() const { return m_Delegate; }

    private:
        char m_Title[kAlertTextCapacity];
        char m_Message[kAlertTextCapacity];
        char m_Buttons[kMaxAlertButtons][kAlertTextCapacity / 4];
        int m_ButtonCount;
        int m_Tag;
        AlertViewDelegate* m_Delegate;
    };

    // Alerts shown since the last reset, oldest first (at most 64 kept); null out of range.
    size_t GetShownAlertCount();
    const AlertView* GetShownAlert(size_t index);
    // Dismisses the most recent open alert with the button: false when none is open or the
    // button does not exist. Its delegate (if any) hears of it.
    bool DismissTopAlert(int buttonIndex);
    void ResetShownAlerts();
}
