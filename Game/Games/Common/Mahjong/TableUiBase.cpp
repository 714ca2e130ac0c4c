/*
 * Binds a panel host to its table and finds scene objects for it. Init stores the table and joins
 * the host's handlers to the table's phase callbacks, so later phases reach the host through those
 * callbacks. A host with elements of its own extends Init and looks them up through FindElement,
 * which relies on the path search here. Plug-ins reach the same table through their hub, so they
 * get null until the hub has been bound.
 */
#include "Game/Games/Common/Mahjong/TableUiBase.h"

#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Games/Common/TableTexts.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/String.h"

namespace game
{
    namespace
    {
        // The handler added to one of the owner's phase callbacks.
        void AddPhaseHandler(Ref<MahjongTable::PhaseHandler>& field, Ref<MahjongTable::PhaseHandler> handler)
        {
            // Combine returns the joined delegate instead of changing the one in the field, so the
            // result has to be stored back; with an empty field it is just the new handler.
            field = Cast<MahjongTable::PhaseHandler>(System::Delegate::Combine(field, handler));
        }
    }

    void TablePanelHost::Init(Ref<MahjongTable> value)
    {
        owner = value;
        // Binding to null clears the owner and adds no handlers.
        if (owner.Get() == nullptr)
            return;
        Ref<TablePanelHost> self(this);
        using Handler = MahjongTable::PhaseHandler;
        AddPhaseHandler(owner->onRestartPhase, Handler::Bind<&TablePanelHost::OnRestartPhase>(self));
        AddPhaseHandler(owner->onHandEndPhase, Handler::Bind<&TablePanelHost::OnHandEndPhase>(self));
        AddPhaseHandler(owner->onRestorePhase, Handler::Bind<&TablePanelHost::OnRestorePhase>(self));
    }

    Ref<MorvaEngine::Transform> TablePanelHost::FindTransform(const char* relativePath, int32_t sibling)
    {
        using System::String;
        Ref<String> path = String::Concat(Ref<String>(QuoraxStringNew(table_texts::kHubPathPrefix)), Ref<String>(QuoraxStringNew(relativePath)));
        Ref<MorvaEngine::GameObject> found = MorvaEngine::GameObject::Find(path);
        if (!MorvaEngine::Object::op_Implicit(found))
            return nullptr;
        Ref<MorvaEngine::Transform> transform = found->get_transform();
        // Any index other than kNoSibling moves the object, 0 included. The move happens before
        // FindElement asks for the component, so it stands even if that component is missing.
        if (sibling != kNoSibling)
            transform->SetSiblingIndex(sibling);
        return transform;
    }

    void TwoElementPanelHost::Init(Ref<MahjongTable> value)
    {
        TablePanelHost::Init(value);
        // Both fields are assigned on each bind, so a path that is not found leaves null here and
        // not the earlier element.
        elementA = FindElement<MorvaEngine::Transform>(kElementAPath);
        elementB = FindElement<MorvaEngine::Transform>(kElementBPath);
    }

    Ref<MahjongTable> TableUiPluginBase::get_Table()
    {
        return hub.Get() != nullptr ? hub->owner : Ref<MahjongTable>();
    }
}

QUORAX_REGISTER(game::TablePanelHost, game::kGameImage)
{
    QUORAX_FIELD(owner);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Init);
    QUORAX_METHOD(OnRestartPhase);
    QUORAX_METHOD(OnHandEndPhase);
    QUORAX_METHOD(OnRestorePhase);
    QUORAX_METHOD(BindBase);
}

QUORAX_REGISTER(game::TwoElementPanelHost, game::kGameImage)
{
    QUORAX_FIELD(elementA);
    QUORAX_FIELD(elementB);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Init);
}

QUORAX_REGISTER(game::TableResultPanel, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::TableUiPluginBase, game::kGameImage)
{
    QUORAX_FIELD(hub);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Table);
}

QUORAX_REGISTER(game::VariantTableSettings, game::kGameImage)
{
    QUORAX_FIELD(prefixedPaths);
    QUORAX_CONSTRUCTOR();
}
