/*
 * Publishes a selectable's state changes and lets a group of graphics follow them in colour.
 * StateSelectable raises stateChanged after the base class has handled a transition;
 * ColorTintGroup subscribes to it in Awake, picks the colour for the state and fades its collected
 * graphics through Tint. OnDestroy ends the subscription, and disabling the group resets the
 * graphics to white.
 */
#include "Game/Common/StateSelectable.h"

#include "Managed/UI/Core/Graphic.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game
{
    using MorvaEngine::Color;
    using MorvaEngine::Object;
    using MorvaEngine::UI::Graphic;

    // The transition and disable methods invoke the event without a null check, so it must exist
    // from construction.
    StateSelectable::StateSelectable() { stateChanged = New<StateEvent>(); }

    void StateSelectable::DoStateTransition(SelectionState state, bool instant)
    {
        Selectable::DoStateTransition(state, instant);
        // Stored before the event is raised, so a listener that reads get_StateValue sees the new
        // state.
        stateValue = (int32_t)state;
        stateChanged->Invoke((int32_t)state, instant);
    }

    void StateSelectable::OnDisable()
    {
        Selectable::OnDisable();
        // Listeners hear state 3 here, but stateValue is not written: it keeps what the last
        // DoStateTransition stored.
        stateChanged->Invoke((int32_t)SelectionState::Disabled, true);
    }

    // The list exists from construction, so a group without a selectable resets nothing
    // instead of failing on a missing list.
    ColorTintGroup::ColorTintGroup() : enabledTint(true), colors(MorvaEngine::UI::ColorBlock::get_defaultColorBlock())
    {
        graphics = New<GraphicList>();
    }

    void ColorTintGroup::Awake()
    {
        Ref<StateSelectable> selectable = GetComponent<StateSelectable>();
        if (!Object::op_Implicit(selectable))
            return;
        Ref<MorvaEngine::Transform> t = get_transform();
        // Entry i belongs to child i, null where the child has no graphic; children added after
        // Awake are not picked up.
        for (int32_t i = 0; i < t->get_childCount(); ++i)
            graphics->Add(t->GetChild(i)->GetComponent<Graphic>());
        selectable->stateChanged->AddListener(StateSelectable::StateEvent::Action::Bind<&ColorTintGroup::DoStateTransition>(Ref<ColorTintGroup>(this)));
    }

    void ColorTintGroup::OnDestroy()
    {
        Ref<StateSelectable> selectable = GetComponent<StateSelectable>();
        if (!Object::op_Implicit(selectable))
            return;
        // Binds the same method and object as Awake did, which is what identifies the listener to
        // remove.
        selectable->stateChanged->RemoveListener(StateSelectable::StateEvent::Action::Bind<&ColorTintGroup::DoStateTransition>(Ref<ColorTintGroup>(this)));
    }

    void ColorTintGroup::DoStateTransition(int32_t state, bool instant)
    {
        // Keeps a state change that arrives while the group is off from painting over the white
        // set by OnDisable.
        if (!get_isActiveAndEnabled())
            return;
        Color baseColor;
        switch (state)
        {
        case 1:
            baseColor = colors.get_highlightedColor();
            break;
        case 2:
            baseColor = colors.get_pressedColor();
            break;
        case 3:
            baseColor = colors.get_disabledColor();
            break;
        // State 0 and unknown values both take the normal colour, so baseColor is set on every
        // path.
        default:
            baseColor = colors.get_normalColor();
            break;
        }
        Tint(baseColor * colors.get_colorMultiplier(), instant);
    }

    void ColorTintGroup::ResetTint() { Tint(Color::get_white(), true); }

    void ColorTintGroup::Tint(Color color, bool instant)
    {
        for (int32_t i = 0; i < graphics->get_Count(); ++i)
        {
            Ref<Graphic> graphic = graphics->get_Item(i);
            if (!Object::op_Implicit(graphic))
                continue;  // a child without a graphic (or one since destroyed)
            // An instant change is a fade of length 0, so both kinds take the same call.
            graphic->CrossFadeColor(color, instant ? 0.0f : colors.get_fadeDuration(), true, true);
        }
    }
}

QUORAX_REGISTER(game::StateSelectable, game::kGameImage)
{
    QUORAX_FIELD(stateValue);
    QUORAX_FIELD(stateChanged);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_StateValue);
    QUORAX_METHOD(DoStateTransition, QUORAX_PROTECTED);
    QUORAX_METHOD(OnDisable, QUORAX_PROTECTED);
}

QUORAX_REGISTER(game::ColorTintGroup, game::kGameImage)
{
    QUORAX_FIELD(enabledTint);
    QUORAX_FIELD(colors);
    QUORAX_FIELD(graphics);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Awake);
    QUORAX_METHOD(OnDestroy);
    QUORAX_METHOD(OnDisable);
    QUORAX_METHOD(DoStateTransition);
    QUORAX_METHOD(ResetTint);
    QUORAX_METHOD(ShowNormal);
    QUORAX_METHOD(ShowNormalInstant);
    QUORAX_METHOD(Tint, QUORAX_PRIVATE);
}
