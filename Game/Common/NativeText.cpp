/*
 * Copies a managed text into native memory as UTF-8 and frees it with the object.
 */
#include "Game/Common/NativeText.h"

#include "Platform/ClassLibrary/InteropServices/Marshal.h"
#include "Platform/ClassLibrary/String.h"

namespace game
{
    NativeText::NativeText(const Ref<System::String>& text)
    {
        if (text.Get() == nullptr)
            return;
        // The first pass has no target and only measures; the second fills the block, whose extra
        // byte holds the terminator.
        const size_t bytes = QuoraxUTF16ToUTF8(text->Chars(), (size_t)text->get_Length(), nullptr);
        m_Text = static_cast<char*>(System::Runtime::InteropServices::Marshal::AllocHGlobal((int32_t)bytes + 1));
        QuoraxUTF16ToUTF8(text->Chars(), (size_t)text->get_Length(), m_Text);
        m_Text[bytes] = '\0';
    }

    NativeText::~NativeText() { System::Runtime::InteropServices::Marshal::FreeHGlobal(m_Text); }
}
