/*
 * Turns button states and toggle values into tweens, colours, sprites and scales. For a button,
 * Start subscribes to its state event, and each event fetches a vector from the settings and
 * applies it by kind. For a toggle, Start gathers references from the parent, its own object and
 * the toggle's group, then Apply picks the on or off values and writes those that the style's kind
 * selects. Nothing here ties Apply to the toggle's changes, so a new value shows only when Apply
 * is called again.
 */
#include "Game/UI/ButtonStyles.h"

#include "Game/Common/ExtendedButton.h"
#include "Game/Common/Tween.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game
{
    using MorvaEngine::Object;
    using MorvaEngine::Vector3;

    // [SECTION] StateVectors, StateTransition
    StateVectors::StateVectors()
    {
        // With these defaults a scale tween lasts half a second, grows a highlighted button by a
        // tenth and shrinks a pressed one by a tenth. The same vectors serve as positions for kind
        // 1 and as red, green and blue for kind 2, so those kinds need values of their own.
        duration = 0.5f;
        normal = Vector3(1.0f, 1.0f, 1.0f);
        highlighted = Vector3(1.1f, 1.1f, 1.1f);
        pressed = Vector3(0.9f, 0.9f, 0.9f);
        disabled = Vector3(1.0f, 1.0f, 1.0f);
    }

    Vector3 StateVectors::GetVector(int32_t state)
    {
        switch (state)
        {
            case 0: return normal;
            case 1: return highlighted;
            case 2: return pressed;
            case 3: return disabled;
            default: Throw(New<System::ArgumentOutOfRangeException>(QUORAX_STR("state")));
        }
    }

    // Without an ExtendedButton on the same object nothing is subscribed, and the component stays
    // idle.
    void StateTransition::Start()
    {
        button = GetComponent<ExtendedButton>();
        if (Object::op_Implicit(button))
            button->add_StateChanged(ExtendedButton::StateListener::Bind<&StateTransition::OnStateChanged>(Ref<StateTransition>(this)));
    }

    void StateTransition::OnStateChanged(int32_t state)
    {
        if (!MorvaEngine::Application::get_isPlaying())
            return;
        // The fallback goes into a local, so the target field keeps its own value and the button's
        // graphic is looked up anew at each event.
        Ref<MorvaEngine::GameObject> t = target;
        if (!Object::op_Implicit(t))
            t = button->get_targetGraphic()->get_gameObject();
        if (!Object::op_Implicit(t))
            return;
        // Fetched before the kind is examined, so a state outside 0 to 3 raises the exception even
        // for a kind that draws nothing.
        const Vector3 v = settings->GetVector(state);
        switch (settings->kind)
        {
            case 0: Tween::ScaleTo(t, v, settings->duration); break;
            case 1:
            {
                // A flat list of names at even places and values at odd ones, three pairs in six
                // places; another option needs two more. Numbers and vectors are boxed because the
                // array holds objects.
                Ref<Array<Ref<System::Object>>> pairs = Array<Ref<System::Object>>::New(6);
                pairs->at(0) = Ref<System::String>(QuoraxStringNew(Tween::kPosition));
                pairs->at(1) = Box(v);
                pairs->at(2) = Ref<System::String>(QuoraxStringNew(Tween::kTime));
                pairs->at(3) = Box(settings->duration);
                pairs->at(4) = Ref<System::String>(QuoraxStringNew(Tween::kIsLocal));
                // Marks the vector as a position relative to the parent, not one in the world.
                pairs->at(5) = Box(true);
                Tween::MoveTo(t, Tween::Hash(pairs));
                break;
            }
            case 2:
            {
                // The colour is set at once, without the duration, and always with full alpha. A
                // target without an Image is left as it is.
                Ref<MorvaEngine::UI::Image> picture = t->GetComponent<MorvaEngine::UI::Image>();
                if (Object::op_Implicit(picture))
                    picture->set_color(MorvaEngine::Color(v.x, v.y, v.z, 1.0f));
                break;
            }
            default: break;
        }
    }

    // [SECTION] ToggleStyle, ToggleStyleApplier
    ToggleStyle::ToggleStyle()
    {
        // The first colour and the scale start out equal for on and off, so until they are set
        // only the second colour tells the two apart: white when on, opaque black when off.
        onColour = MorvaEngine::Color::get_white();
        offColour = MorvaEngine::Color::get_white();
        onColour2 = MorvaEngine::Color::get_white();
        offColour2 = MorvaEngine::Color(0.0f, 0.0f, 0.0f, 1.0f);
        onScale = Vector3(1.0f, 1.0f, 1.0f);
        offScale = Vector3(1.0f, 1.0f, 1.0f);
    }

    void ToggleStyleApplier::Start()
    {
        // This order matters: Apply reads the style and the graphics that FindReferences stores.
        FindReferences();
        Apply();
    }

    void ToggleStyleApplier::FindReferences()
    {
        Ref<MorvaEngine::Transform> parent = get_transform()->get_parent();
        // Cleared first because the search below stops as soon as this field is filled; a value
        // from an earlier run would end it at once.
        parentComponent = nullptr;
        if (Object::op_Implicit(parent))
        {
            Ref<System::Collections::Generic::List<Ref<MorvaEngine::Component>>> components =
                New<System::Collections::Generic::List<Ref<MorvaEngine::Component>>>();
            // Lists all components of the parent so that each can be tested for the interface. The
            // first match wins, and later ones are never told.
            parent->GetComponents(TypeOf<MorvaEngine::Component>(), components);
            for (int32_t i = 0; i < components->get_Count() && parentComponent.Get() == nullptr; ++i)
                if (As<IStyleTarget>(components->get_Item(i)).Get() != nullptr)
                    parentComponent = components->get_Item(i);
            // The image belongs to the parent's Selectable, while the toggle and the second
            // graphic sit on this object. All kinds but 2 draw on this image.
            Ref<MorvaEngine::UI::Selectable> selectable = parent->GetComponent<MorvaEngine::UI::Selectable>();
            image = Object::op_Implicit(selectable) ? selectable->get_image() : Ref<MorvaEngine::UI::Image>();
        }
        toggle = GetComponent<MorvaEngine::UI::Toggle>();
        // A group that is no styled group is null here: its style raises the null-reference error.
        style = As<StyledToggleGroup>(toggle->get_group())->style;
        secondGraphic = GetComponent<MorvaEngine::UI::Graphic>();
    }

    void ToggleStyleApplier::Apply()
    {
        // Lets Apply work before Start has run. Once a toggle is held the stored references are
        // reused, so a new parent or group is not noticed here.
        if (!Object::op_Implicit(toggle))
            FindReferences();
        const bool on = toggle->get_isOn();
        Ref<ToggleStyle> s = style;
        const MorvaEngine::Color colour = on ? s->onColour : s->offColour;
        const MorvaEngine::Color colour2 = on ? s->onColour2 : s->offColour2;
        Ref<MorvaEngine::Sprite> sprite = on ? s->onSprite : s->offSprite;
        const Vector3 scale = on ? s->onScale : s->offScale;
        switch (s->kind)
        {
            case 0: image->set_color(colour); break;
            case 1: image->set_sprite(sprite); break;
            case 2: secondGraphic->set_color(colour2); break;
            case 3: image->get_transform()->set_localScale(scale); break;
            case 4:
                // Kind 4 assigns the sprite even when none is set, whereas kind 5 then keeps the
                // image's present one.
                image->set_sprite(sprite);
                secondGraphic->set_color(colour2);
                break;
            case 5:
                image->set_color(colour);
                if (Object::op_Implicit(sprite))
                    image->set_sprite(sprite);
                secondGraphic->set_color(colour2);
                image->get_transform()->set_localScale(scale);
                break;
            default: break;
        }
        // Comes after the switch, so the parent hears of it once the new look is in place, and
        // also for a kind that draws nothing. Turning off sends no call.
        if (on)
            Cast<IStyleTarget>(Ref<System::Object>(parentComponent))->OnStyleApplied(false);
    }
}

QUORAX_REGISTER(game::IStyleTarget, game::kGameImage) { QUORAX_METHOD(OnStyleApplied); }
QUORAX_REGISTER(game::StateVectors, game::kGameImage)
{
    QUORAX_FIELD(duration);
    QUORAX_FIELD(kind);
    QUORAX_FIELD(normal);
    QUORAX_FIELD(highlighted);
    QUORAX_FIELD(pressed);
    QUORAX_FIELD(disabled);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(GetVector);
}
QUORAX_REGISTER(game::StateTransition, game::kGameImage)
{
    QUORAX_FIELD(button);
    QUORAX_FIELD(settings);
    QUORAX_FIELD(target);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Start, QUORAX_PRIVATE);
    QUORAX_METHOD(OnStateChanged);
}
QUORAX_REGISTER(game::ToggleStyle, game::kGameImage)
{
    QUORAX_FIELD(kind);
    QUORAX_FIELD(onColour);
    QUORAX_FIELD(offColour);
    QUORAX_FIELD(onSprite);
    QUORAX_FIELD(offSprite);
    QUORAX_FIELD(onColour2);
    QUORAX_FIELD(offColour2);
    QUORAX_FIELD(onScale);
    QUORAX_FIELD(offScale);
    QUORAX_CONSTRUCTOR();
}
QUORAX_REGISTER(game::StyledToggleGroup, game::kGameImage)
{
    QUORAX_FIELD(style);
    QUORAX_CONSTRUCTOR();
}
QUORAX_REGISTER(game::ToggleStyleApplier, game::kGameImage)
{
    QUORAX_FIELD(parentComponent);
    QUORAX_FIELD(image);
    QUORAX_FIELD(toggle);
    QUORAX_FIELD(secondGraphic);
    QUORAX_FIELD(style);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Start, QUORAX_PRIVATE);
    QUORAX_METHOD(Apply);
}
