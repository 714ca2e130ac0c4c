#include "Managed/UI/Widgets/Dropdown.h"

#include "Managed/Api/UI/Canvas.h"

QUORAX_REGISTER(MorvaEngine::UI::Dropdown, MorvaEngine::UI::kUiImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_GENERIC_METHOD(GetOrAddComponent, (MorvaEngine::Canvas), QUORAX_PROTECTED);
    QUORAX_GENERIC_METHOD(GetOrAddComponent, (MorvaEngine::CanvasGroup), QUORAX_PROTECTED);
}
