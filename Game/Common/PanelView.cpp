#include "Game/Common/PanelView.h"

#include "Game/Common/PanelRegistry.h"

namespace game
{
    void PanelView::Start() { PanelRegistry::AttachView(Ref<PanelView>(this)); }

    void PanelAction::OnPointerClick(Ref<MorvaEngine::EventSystems::PointerEventData>) { PanelRegistry::Execute(Ref<PanelAction>(this)); }
}

QUORAX_REGISTER(game::PanelViewGroup, game::kGameImage)
{
    QUORAX_SERIALIZABLE();
    QUORAX_FIELD(Objects);
    QUORAX_FIELD(On);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::PanelView, game::kGameImage)
{
    QUORAX_FIELD(Shown);
    QUORAX_FIELD(KeepMode);
    QUORAX_FIELD(Record);
    QUORAX_FIELD(Screen);
    QUORAX_FIELD(Groups);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Start, QUORAX_PRIVATE);
}

QUORAX_REGISTER(game::PanelAction, game::kGameImage)
{
    QUORAX_FIELD(OffStates);
    QUORAX_FIELD(View);
    QUORAX_FIELD(Spawned);
    QUORAX_FIELD(Kind);
    QUORAX_FIELD(StateMode);
    QUORAX_FIELD(States);
    QUORAX_FIELD(GroupPrefix);
    QUORAX_FIELD(SpawnList);
    QUORAX_FIELD(GroupName);
    QUORAX_FIELD(Data);
    QUORAX_FIELD(TargetPanel);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(OnPointerClick);
}
