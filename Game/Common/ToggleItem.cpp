#include "Game/Common/ToggleItem.h"
#include "Game/Common/GameText.h"

#include "Managed/Api/Animation/Animator.h"

namespace game
{
    using MorvaEngine::Object;

    void ToggleItem::Awake()
    {
        if (Object::op_Implicit(ParentAnimator))
            return;
        Ref<MorvaEngine::Transform> parent = get_transform()->get_parent();
        if (Object::op_Implicit(parent))
            ParentAnimator = parent->GetComponent<MorvaEngine::Animator>();
    }

    void ToggleItem::SetState(bool on)
    {
        if (Object::op_Implicit(Effect))
            Effect->set_enabled(on);
        if (Object::op_Implicit(ParentAnimator))
        {
            ParentAnimator->Play(Text(on ? kOnState : kOffState));
            ParentAnimator->Update(0.0f);
            ParentAnimator->set_enabled(on);
        }
        if (Object::op_Implicit(Highlight))
            Highlight->get_gameObject()->SetActive(on);
        IsOn = on;
    }
}

QUORAX_REGISTER(game::ToggleItem, game::kGameImage)
{
    QUORAX_FIELD(IsOn);
    QUORAX_FIELD(Highlight);
    QUORAX_FIELD(Effect);
    QUORAX_FIELD(ParentAnimator);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Awake);
    QUORAX_METHOD(SetState);
    QUORAX_METHOD(TurnOff);
    QUORAX_METHOD(get_IsOn);
    QUORAX_METHOD(set_IsOn);
}
