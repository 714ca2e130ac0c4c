#include "Game/Common/ToggleItem.h"
#include "Game/Common/GameText.h"

#include "Managed/Api/Animation/Animator.h"
#include "Managed/UI/Core/Shadow.h"
#include "Managed/UI/Widgets/Button.h"
#include "Managed/UI/Widgets/Image.h"

namespace game
{
    using MorvaEngine::Object;

    void ToggleItem::Awake()
    {
        if (!Object::op_Implicit(Effect))
            Effect = GetComponent<MorvaEngine::UI::Shadow>();
        Ref<MorvaEngine::Transform> parent = get_transform()->get_parent();
        if (!Object::op_Implicit(ParentAnimator) && Object::op_Implicit(parent))
            ParentAnimator = parent->GetComponent<MorvaEngine::Animator>();
        Ref<MorvaEngine::Transform> self = get_transform();
        for (int32_t i = 0; !Object::op_Implicit(Highlight) && i < self->get_childCount(); ++i)
            Highlight = self->GetChild(i)->GetComponentInChildren<MorvaEngine::UI::Image>(true);
    }

    void ToggleItem::Start()
    {
        Ref<MorvaEngine::Transform> parent = get_transform()->get_parent();
        if (!Object::op_Implicit(parent))
            return;
        Ref<MorvaEngine::UI::Button> button = parent->GetComponent<MorvaEngine::UI::Button>();
        if (Object::op_Implicit(button))
            button->get_onClick()->AddListener(MorvaEngine::Events::MorvaAction<>::Bind<&ToggleItem::OnClick>(Ref<ToggleItem>(this)));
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
    QUORAX_METHOD(Start);
    QUORAX_METHOD(OnClick);
    QUORAX_METHOD(SetState);
    QUORAX_METHOD(TurnOff);
    QUORAX_METHOD(get_IsOn);
    QUORAX_METHOD(set_IsOn);
}
