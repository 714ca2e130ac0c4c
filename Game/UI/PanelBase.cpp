#include "Game/UI/PanelBase.h"

#include "Game/Common/CallRecord.h"
#include "Game/Common/UiItem.h"
#include "Game/UI/ScreenLoader.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/UI/Canvas.h"
#include "Platform/ClassLibrary/NumberFormat.h"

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

    void PanelRegistry::OpenScreen(Ref<ScreenLoader> loader)
    {
        if (loader->mode < 0)
            return;
        Ref<Array<Ref<System::String>>> parts = Array<Ref<System::String>>::New(7);
        parts->at(0) = QUORAX_STR("PanelRegistry.OpenScreen(");
        parts->at(1) = loader->screenName;
        parts->at(2) = QUORAX_STR(",");
        parts->at(3) = System::ToString(loader->mode);
        parts->at(4) = QUORAX_STR(",");
        parts->at(5) = loader->followUpName;
        parts->at(6) = QUORAX_STR(")");
        Ref<System::String> call = System::String::Concat(parts);
        MorvaEngine::Debug::Log(call);
        CallRecord::Add(call);
    }
}

namespace game
{
    void PanelRegistry::OpenPath(Ref<System::String> prefix, Ref<System::String> path, Ref<System::String> suffix, int32_t mode)
    {
        Ref<Array<Ref<System::String>>> parts = Array<Ref<System::String>>::New(9);
        parts->at(0) = QUORAX_STR("PanelRegistry.OpenPath(");
        parts->at(1) = prefix;
        parts->at(2) = QUORAX_STR(",");
        parts->at(3) = path;
        parts->at(4) = QUORAX_STR(",");
        parts->at(5) = suffix;
        parts->at(6) = QUORAX_STR(",");
        parts->at(7) = System::ToString(mode);
        parts->at(8) = QUORAX_STR(")");
        CallRecord::Add(System::String::Concat(parts));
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
    QUORAX_FIELD(uiRoot);
    QUORAX_FIELD(rootLayer);
    QUORAX_METHOD(IsTopPanel);
    QUORAX_OVERLOAD(OpenScreen, void(Ref<game::UiItem>));
    QUORAX_OVERLOAD(OpenScreen, void(Ref<game::ScreenLoader>));
    QUORAX_METHOD(OpenPath);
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
