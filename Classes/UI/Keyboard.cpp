#include "Classes/UI/Keyboard.h"

#include "Platform/Host/HostAssertion.h"

namespace
{
    KeyboardDelegate* s_Delegate = nullptr;
    bool s_ShowRequested = false;
}

void KeyboardDelegate::Initialize()
{
    if (s_Delegate != nullptr)
    {
        HostHandleAssertionFailure("+[KeyboardDelegate Initialize]", "Keyboard.cpp", __LINE__,
                                   "[KeyboardDelegate Initialize] called twice");
        return;
    }
    s_Delegate = new KeyboardDelegate();
}

KeyboardDelegate* KeyboardDelegate::Instance()
{
    return s_Delegate;
}

void KeyboardDelegate::Destroy()
{
    delete s_Delegate;
    s_Delegate = nullptr;
    s_ShowRequested = false;
}

void ShowPendingKeyboard()
{
    if (!s_ShowRequested)
        return;
    s_ShowRequested = false;
    if (s_Delegate != nullptr)
        s_Delegate->show();
}

void HostKeyboardHide()
{
    if (s_Delegate != nullptr)
        s_Delegate->hide();
}

void RequestKeyboardShow()
{
    s_ShowRequested = true;
}
