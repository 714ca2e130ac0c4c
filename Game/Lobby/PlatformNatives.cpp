#include "Game/Lobby/PlatformNatives.h"

#include "Platform/ClassLibrary/InteropServices/Marshal.h"
#include "Platform/ClassLibrary/String.h"

namespace game
{
    namespace
    {
        // Constant-initialised: empty until the program installs the shell's entries.
        PlatformNatives s_PlatformNatives = {};
    }

    void InstallPlatformNatives(const PlatformNatives& natives) { s_PlatformNatives = natives; }
    const PlatformNatives& GetPlatformNatives() { return s_PlatformNatives; }

    NativeText::NativeText(const quorax::Ref<System::String>& text)
    {
        if (text.Get() == nullptr)
            return;
        const size_t bytes = QuoraxUTF16ToUTF8(text->Chars(), (size_t)text->get_Length(), nullptr);
        m_Text = static_cast<char*>(System::Runtime::InteropServices::Marshal::AllocHGlobal((int32_t)bytes + 1));
        QuoraxUTF16ToUTF8(text->Chars(), (size_t)text->get_Length(), m_Text);
        m_Text[bytes] = '\0';
    }

    NativeText::~NativeText() { System::Runtime::InteropServices::Marshal::FreeHGlobal(m_Text); }
}
