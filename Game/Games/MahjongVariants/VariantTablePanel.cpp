/*
 * Binds a variant table's panel fields in one pass, sending each lookup result through Keep so
 * that a failed lookup never clears a field that was already filled.
 */
#include "Game/Games/MahjongVariants/VariantTablePanel.h"

#include "Game/Games/Common/Mahjong/MarkerBonus.h"
#include "Game/Common/SmallHelpers.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Games/Common/Mahjong/TablePlugins.h"
#include "Game/Games/Common/TableTexts.h"
#include "Game/Games/Common/Mahjong/ActionPanel.h"
#include "Game/UI/TableChatPanel.h"

namespace game
{
    namespace
    {
        // The found element, or the field as it was.
        template<class T>
        void Keep(Ref<T>& field, Ref<T> found)
        {
            // The engine's object test is false for an empty reference and also for a destroyed
            // object, so neither one overwrites the field.
            if (MorvaEngine::Object::op_Implicit(found))
                field = found;
        }
        // Chosen for a field that holds the object while the lookup yields its transform; the test
        // comes first because get_gameObject needs a transform to be called on.
        void Keep(Ref<MorvaEngine::GameObject>& field, Ref<MorvaEngine::Transform> found)
        {
            if (MorvaEngine::Object::op_Implicit(found))
                field = found->get_gameObject();
        }
    }

    void VariantTablePanel::Init(Ref<MahjongTable> value)
    {
        using namespace table_texts;
        TablePanelHost::Init(value);
        Keep(actionPanel, FindElement<ActionPanel>(kActionPanelPath));
        Keep(chatPanel, FindElement<TableChatPanel>(kChatPanelPath));
        Keep(effects, FindElement<TableEffects>(kEffectsPath));
        // One lookup serves two fields, so both refer to the same row once it is found.
        Ref<NumberRow> numbers = FindElement<NumberRow>(kSeatNumbersPath);
        Keep(seatNumbers, numbers);
        Keep(seatNumbersOwn, numbers);
        Keep(quickBar, FindElement<MorvaEngine::Transform>(kQuickBarPath, kQuickBarSibling));
        Keep(newHandHidden, FindElement<MorvaEngine::Transform>(kNewHandHiddenPath));
        Keep(markerBanner, FindElement<MarkerTileBanner>(kMarkerBannerPath));
        Keep(bonusSettlement, FindElement<MarkerBonusSettlement>(kBonusSettlementPath));
    }
}

QUORAX_REGISTER(game::VariantTablePanel, game::kGameImage)
{
    // The other fields Init fills are inherited, so they have no entry here.
    QUORAX_FIELD(seatNumbersOwn);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Init);
}
