#include "Game/Common/DebugItems.h"

#include "Managed/Api/GUI/GUILayout.h"

namespace game
{
    DebugTextFieldItem::DebugTextFieldItem(int32_t kindNumber, StringRef labelText, StringRef value, Ref<Changed> callback)
        : DebugMenuItem(kindNumber, labelText, value)
    {
        onChanged = callback;
    }

    void DebugTextFieldItem::Draw(int32_t width, int32_t height)
    {
        const StringRef kept = valueText;
        valueText = MorvaEngine::GUIAutoLayout::TextField(valueText, LayoutOptions(width, height));
        if (!System::String::Equals(valueText, kept) && onChanged.Get() != nullptr)
            onChanged->Invoke(Ref<DebugTextFieldItem>(this), valueText);
    }

    DebugToggleItem::DebugToggleItem(int32_t kindNumber, StringRef labelText, StringRef value, bool initialState, Ref<Changed> callback)
        : DebugMenuItem(kindNumber, labelText, value)
    {
        state = initialState;
        onChanged = callback;
    }

    void DebugToggleItem::Draw(int32_t width, int32_t height)
    {
        const bool before = state;
        state = MorvaEngine::GUIAutoLayout::Toggle(state, valueText, LayoutOptions(width, height));
        if (state != before && onChanged.Get() != nullptr)
            onChanged->Invoke(Ref<DebugToggleItem>(this), before);
    }

    void LayoutTextItem::Draw(int32_t width, int32_t height) { MorvaEngine::GUIAutoLayout::Label(valueText, LayoutOptions(width, height)); }
}

QUORAX_REGISTER(game::DebugTextFieldItem, game::kGameImage)
{
    QUORAX_FIELD(onChanged);
    QUORAX_CONSTRUCTOR(int32_t, Ref<System::String>, Ref<System::String>, Ref<game::DebugTextFieldItem::Changed>);
    QUORAX_METHOD(Draw);
}

QUORAX_REGISTER(game::DebugToggleItem, game::kGameImage)
{
    QUORAX_FIELD(onChanged);
    QUORAX_FIELD(state);
    QUORAX_CONSTRUCTOR(int32_t, Ref<System::String>, Ref<System::String>, bool, Ref<game::DebugToggleItem::Changed>);
    QUORAX_METHOD(Draw);
}

QUORAX_REGISTER(game::LayoutTextItem, game::kGameImage)
{
    QUORAX_CONSTRUCTOR(int32_t, Ref<System::String>, Ref<System::String>);
    QUORAX_METHOD(Draw);
}
