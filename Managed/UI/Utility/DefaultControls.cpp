#include "Managed/UI/Utility/DefaultControls.h"

#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/Widgets/Image.h"

namespace MorvaEngine::UI
{
    Ref<GameObject> DefaultControls::CreateImage(Resources)
    {
        Ref<ArrayOf<System::Type>> components = ArrayOf<System::Type>::New(1);
        components->at(0) = TypeOf<RectTransform>();
        Ref<GameObject> go = New<GameObject>(QUORAX_STR("Image"), components);
        go->AddComponent<Image>();
        return go;
    }
}

QUORAX_REGISTER(MorvaEngine::UI::DefaultControls::Resources, MorvaEngine::UI::kUiImage)
{
    QUORAX_FIELD(standard);
    QUORAX_FIELD(background);
    QUORAX_FIELD(inputField);
    QUORAX_FIELD(knob);
    QUORAX_FIELD(checkmark);
    QUORAX_FIELD(dropdown);
    QUORAX_FIELD(mask);
}

QUORAX_REGISTER(MorvaEngine::UI::DefaultControls, MorvaEngine::UI::kUiImage)
{
    QUORAX_NESTED(MorvaEngine::UI::DefaultControls::Resources);
    QUORAX_METHOD(CreateImage);
}
