#pragma once
// [SECTION] DefaultControls: factories of ready-made UI objects. First cut: CreateImage, a new
// game object "Image" with a rect transform and an image component; the other controls and
// their sprite defaults come with the UI system's control factories.

#include "Managed/UI/UICommon.h"

namespace MorvaEngine
{
    class GameObject;
    class Sprite;
}

namespace MorvaEngine::UI
{
    class DefaultControls final : public System::Object
    {
        QUORAX_CLASS(DefaultControls, "MorvaEngine.UI", "DefaultControls", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract | kQuoraxClassSealed)

        // The sprites the controls are made with.
        struct Resources
        {
            QUORAX_STRUCT(Resources, "MorvaEngine.UI", "Resources")
            Ref<Sprite> standard;
            Ref<Sprite> background;
            Ref<Sprite> inputField;
            Ref<Sprite> knob;
            Ref<Sprite> checkmark;
            Ref<Sprite> dropdown;
            Ref<Sprite> mask;
        };

        static constexpr const char* kImageName = "Image";

        static Ref<GameObject> CreateImage(Resources resources);
    };
}
