#pragma once
// [SECTION] Three menu entries drawn with the immediate-mode GUI's automatic layout (a fixed
// width and height, in that order, only when both are above 0; otherwise no options):
//   - DebugTextFieldItem: a text field over the value text; onChanged gets the whole new text
//     in each pass where it changed (ordinal comparison).
//   - DebugToggleItem: a toggle labelled with the value text; onChanged gets the state from
//     before the draw (the receiver takes its negation as the new one).
//   - LayoutTextItem: a label showing the value text (the table panels' text item).

#include "Game/Common/DebugMenuItem.h"
#include "Platform/ClassLibrary/Action.h"

namespace game
{
    class DebugTextFieldItem final : public DebugMenuItem
    {
        QUORAX_CLASS(DebugTextFieldItem, "", "DebugTextFieldItem", DebugMenuItem)

    public:
        using Changed = System::Action<Ref<DebugTextFieldItem>, Ref<System::String>>;

        DebugTextFieldItem(int32_t kind, StringRef label, StringRef valueText, Ref<Changed> callback);
        void Draw(int32_t width, int32_t height) override;

        Ref<Changed> onChanged;
    };

    class DebugToggleItem final : public DebugMenuItem
    {
        QUORAX_CLASS(DebugToggleItem, "", "DebugToggleItem", DebugMenuItem)

    public:
        using Changed = System::Action<Ref<DebugToggleItem>, bool>;

        DebugToggleItem(int32_t kind, StringRef label, StringRef valueText, bool initialState, Ref<Changed> callback);
        void Draw(int32_t width, int32_t height) override;

        Ref<Changed> onChanged;
        bool state;
    };

    class LayoutTextItem final : public DebugMenuItem
    {
        QUORAX_CLASS(LayoutTextItem, "", "LayoutTextItem", DebugMenuItem)

    public:
        LayoutTextItem(int32_t kind, StringRef label, StringRef valueText) : DebugMenuItem(kind, label, valueText) {}
        void Draw(int32_t width, int32_t height) override;
    };
}
