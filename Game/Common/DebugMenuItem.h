#pragma once
// [SECTION] DebugMenuItem: the base of the menu entries drawn with the immediate-mode GUI (a
// kind number, a label, a value text and a list of child items, empty when made). The value
// text has a getter and a setter; Draw is the hook the menu calls once per GUI pass (nothing
// in the base; the entries in DebugItems.h draw themselves); LayoutOptions gives the entries'
// layout options. Main thread only.

#include "Game/GameImages.h"

namespace System::Collections::Generic
{
    template<class T>
    class List;
}

namespace MorvaEngine
{
    class GUILayoutHint;
}

namespace game
{
    class DebugMenuItem : public System::Object
    {
        QUORAX_CLASS(DebugMenuItem, "", "DebugMenuItem", System::Object)

    public:
        using StringRef = Ref<System::String>;

        DebugMenuItem(int32_t kind, StringRef label, StringRef valueText);

        StringRef get_ValueText() { return valueText; }
        void set_ValueText(StringRef value) { valueText = value; }
        // Width and height of 0 or less: automatic layout.
        virtual void Draw(int32_t, int32_t) {}
        // Fixed width and height when both are above 0, else no options.
        static Ref<Array<Ref<MorvaEngine::GUILayoutHint>>> LayoutOptions(int32_t width, int32_t height);

        int32_t kind;
        StringRef label;

    protected:
        StringRef valueText;
        Ref<System::Collections::Generic::List<Ref<DebugMenuItem>>> children;
    };
}
