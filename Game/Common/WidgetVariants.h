#pragma once
// [SECTION] The game's own kinds of the UI widgets the prefabs use: each is the engine widget
// as it is, made through its base, so that a prefab can name a game type where it wants one.

#include "Game/GameImages.h"
#include "Managed/UI/Widgets/RawImage.h"
#include "Managed/UI/Widgets/Scrollbar.h"
#include "Managed/UI/Widgets/Slider.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Text.h"
#include "Managed/UI/Widgets/Toggle.h"

namespace game
{
#define GAME_WIDGET_VARIANT(Name, Base)                          \
    class Name : public Base                                     \
    {                                                            \
        QUORAX_CLASS(Name, "", #Name, Base)                      \
                                                                 \
    public:                                                      \
        Name() {}                                                \
    };

    GAME_WIDGET_VARIANT(PlainImage, MorvaEngine::UI::Image)
    GAME_WIDGET_VARIANT(PlainInputField, MorvaEngine::UI::InputField)
    GAME_WIDGET_VARIANT(PlainRawImage, MorvaEngine::UI::RawImage)
    GAME_WIDGET_VARIANT(PlainScrollbar, MorvaEngine::UI::Scrollbar)
    GAME_WIDGET_VARIANT(PlainSlider, MorvaEngine::UI::Slider)
    GAME_WIDGET_VARIANT(PlainText, MorvaEngine::UI::Text)
    GAME_WIDGET_VARIANT(PlainToggle, MorvaEngine::UI::Toggle)
#undef GAME_WIDGET_VARIANT
}
