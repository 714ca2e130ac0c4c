#pragma once
// [SECTION] The visual reactions of the game's buttons and toggles.
//   StateVectors: one vector per selection state (normal, highlighted, pressed, disabled), a
//     kind (0 scale tween, 1 move tween, 2 colour) and a duration.
//   StateTransition: moves, scales or colours its target (else the button's target graphic)
//     to the vector of the extended button's new state, only while the application plays.
//   ToggleStyle: the on and off looks of a toggle; kind 0 colour, 1 sprite, 2 second colour,
//     3 scale, 4 sprite and second colour, 5 all four (the sprite only when one is set).
//   ToggleStyleApplier: applies its toggle's look from the style its StyledToggleGroup holds;
//     when on it then tells the parent's IStyleTarget, with false. A toggle whose group is no
//     StyledToggleGroup ends Start with the null-reference error.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Color.h"
#include "Managed/UI/Widgets/ToggleGroup.h"

namespace MorvaEngine
{
    class Sprite;
    namespace UI
    {
        class Graphic;
        class Image;
        class Toggle;
    }
}

namespace game
{
    class ExtendedButton;

    // The parent of a styled toggle, told when its toggle turned on.
    class IStyleTarget
    {
        QUORAX_INTERFACE(IStyleTarget, "", "IStyleTarget")

    public:
        struct Table
        {
            void (*OnStyleApplied)(QuoraxObject* self, bool value);
        };
        template<class C>
        static constexpr Table kTable = { [](QuoraxObject* self, bool value) { Self<C>(self)->OnStyleApplied(value); } };
        void OnStyleApplied(bool value) { QuoraxTable().OnStyleApplied(QuoraxThis(), value); }
    };

    class StateVectors : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(StateVectors, "", "StateVectors", MorvaEngine::ManagedBehaviour)

    public:
        StateVectors();
        // ArgumentOutOfRangeException for a state outside 0..3.
        MorvaEngine::Vector3 GetVector(int32_t state);

        float duration;
        int32_t kind;
        MorvaEngine::Vector3 normal;
        MorvaEngine::Vector3 highlighted;
        MorvaEngine::Vector3 pressed;
        MorvaEngine::Vector3 disabled;
    };

    class StateTransition : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(StateTransition, "", "StateTransition", MorvaEngine::ManagedBehaviour)

    public:
        StateTransition() {}
        void Start();
        void OnStateChanged(int32_t state);

        Ref<ExtendedButton> button;
        Ref<StateVectors> settings;
        Ref<MorvaEngine::GameObject> target;
    };

    class ToggleStyle : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ToggleStyle, "", "ToggleStyle", MorvaEngine::ManagedBehaviour)

    public:
        ToggleStyle();

        int32_t kind;
        MorvaEngine::Color onColour;
        MorvaEngine::Color offColour;
        Ref<MorvaEngine::Sprite> onSprite;
        Ref<MorvaEngine::Sprite> offSprite;
        MorvaEngine::Color onColour2;
        MorvaEngine::Color offColour2;
        MorvaEngine::Vector3 onScale;
        MorvaEngine::Vector3 offScale;
    };

    class StyledToggleGroup : public MorvaEngine::UI::ToggleGroup
    {
        QUORAX_CLASS(StyledToggleGroup, "", "StyledToggleGroup", MorvaEngine::UI::ToggleGroup)

    public:
        StyledToggleGroup() {}

        Ref<ToggleStyle> style;
    };

    class ToggleStyleApplier : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ToggleStyleApplier, "", "ToggleStyleApplier", MorvaEngine::ManagedBehaviour)

    public:
        ToggleStyleApplier() {}
        void Start();
        void Apply();

        Ref<MorvaEngine::Component> parentComponent;  // the parent's IStyleTarget
        Ref<MorvaEngine::UI::Image> image;
        Ref<MorvaEngine::UI::Toggle> toggle;
        Ref<MorvaEngine::UI::Graphic> secondGraphic;
        Ref<ToggleStyle> style;

    private:
        void FindReferences();
    };
}
