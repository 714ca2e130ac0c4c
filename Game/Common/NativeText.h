#pragma once
// [SECTION] NativeText: a NUL-terminated UTF-8 copy of a managed text for one call into the
// shell's natives (Game/Requests/PlatformNatives.h), freed after it; null for a null text.

#include "Game/GameImages.h"

namespace game
{
    class NativeText
    {
    public:
        explicit NativeText(const Ref<System::String>& text);
        ~NativeText();
        NativeText(const NativeText&) = delete;
        NativeText& operator=(const NativeText&) = delete;
        const char* get() const { return m_Text; }

    private:
        char* m_Text = nullptr;
    };
}
