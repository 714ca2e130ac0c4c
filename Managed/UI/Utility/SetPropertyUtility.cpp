/*
 * Registers the colour setter as a plain method and the two generic setters once for each type
 * argument listed, since a template yields a callable function only for a concrete type.
 */
#include "Managed/UI/Utility/SetPropertyUtility.h"

#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/Core/Graphic.h"
#include "Managed/UI/Widgets/AnimationTriggers.h"
#include "Managed/UI/Widgets/Selectable.h"

// The instances of the value types the widgets set (their own enums and records add theirs).
QUORAX_REGISTER(MorvaEngine::UI::SetPropertyUtility, MorvaEngine::UI::kUiImage)
{
    QUORAX_METHOD(SetColor);
    QUORAX_GENERIC_METHOD(SetStruct, (bool));
    QUORAX_GENERIC_METHOD(SetStruct, (char16_t));
    QUORAX_GENERIC_METHOD(SetStruct, (float));
    QUORAX_GENERIC_METHOD(SetStruct, (int32_t));
    QUORAX_GENERIC_METHOD(SetStruct, (MorvaEngine::UI::Navigation));
    QUORAX_GENERIC_METHOD(SetStruct, (MorvaEngine::UI::Selectable::Transition));
    QUORAX_GENERIC_METHOD(SetStruct, (MorvaEngine::UI::ColorBlock));
    QUORAX_GENERIC_METHOD(SetStruct, (MorvaEngine::UI::SpriteState));
    // The argument is the bare class, because SetClass wraps T itself: System::Object here gives a
    // setter taking Ref<System::Object>& and Ref<System::Object>.
    QUORAX_GENERIC_METHOD(SetClass, (System::Object));
    QUORAX_GENERIC_METHOD(SetClass, (MorvaEngine::UI::AnimationTriggers));
    QUORAX_GENERIC_METHOD(SetClass, (MorvaEngine::UI::Graphic));
    QUORAX_GENERIC_METHOD(SetClass, (MorvaEngine::Sprite));  // the game image's sprite setter
}
