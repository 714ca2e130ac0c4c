#include "Managed/UI/Utility/SetPropertyUtility.h"

#include "Managed/Api/Rendering/Sprite.h"

// The instances of the value types the widgets set (their own enums and records add theirs).
QUORAX_REGISTER(MorvaEngine::UI::SetPropertyUtility, MorvaEngine::UI::kUiImage)
{
    QUORAX_METHOD(SetColor);
    QUORAX_GENERIC_METHOD(SetStruct, (bool));
    QUORAX_GENERIC_METHOD(SetStruct, (char16_t));
    QUORAX_GENERIC_METHOD(SetStruct, (float));
    QUORAX_GENERIC_METHOD(SetStruct, (int32_t));
    QUORAX_GENERIC_METHOD(SetClass, (System::Object));
    QUORAX_GENERIC_METHOD(SetClass, (MorvaEngine::Sprite));  // the game image's sprite setter
}
