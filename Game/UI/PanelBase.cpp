#include "Game/UI/PanelBase.h"

#include "Game/Common/CallRecord.h"
#include "Game/Common/UiItem.h"
#include "Managed/Api/UI/Canvas.h"

namespace game
{
    bool PanelRegistry::IsTopPanel(Ref<UiItem> item)
    {
        const Ref<PanelBase> panel = item->ownerPanel;
        if (!MorvaEngine::Object::op_Implicit(panel))
            return false;
        // A panel without a record was opened outside the registry: depth 0.
        return (panel->record.Get() != nullptr ? panel->record->depth : 0) >= topDepth;
    }

    void PanelRegistry::OpenScreen(Ref<UiItem> item)
    {
        if (item->index < 0)
            return;
        CallRecord::Add(System::String::Concat(QUORAX_STR("PanelRegistry.OpenScreen("), item->get_name(), QUORAX_STR(")")));
    }
}

QUORAX_REGISTER(game::PanelRecord, game::kGameImage)
{
    QUORAX_FIELD(depth);
    QUORAX_FIELD(openArgs);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::PanelBase, game::kGameImage)
{
    QUORAX_FIELD(handler);
    QUORAX_FIELD(record);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::PanelRegistry, game::kGameImage)
{
    QUORAX_FIELD(mode);
    QUORAX_FIELD(rootCanvas);
    QUORAX_FIELD(topDepth);
    QUORAX_METHOD(IsTopPanel);
    QUORAX_METHOD(OpenScreen);
}

QUORAX_REGISTER(game::ItemFilter, game::kGameImage) {}

QUORAX_REGISTER(game::ScreenBase, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(OnNumberedClick);
    QUORAX_METHOD(OnItem);
    QUORAX_FIELD(itemFilter);
}

QUORAX_REGISTER(game::ListElementInfo, game::kGameImage)
{
    QUORAX_FIELD(actionName);
    QUORAX_FIELD(holder);
    QUORAX_FIELD(slot);
    QUORAX_FIELD(behaviour);
    QUORAX_FIELD(textElement);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::ListItemBase, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Bind);
    QUORAX_METHOD(Refresh);
}
