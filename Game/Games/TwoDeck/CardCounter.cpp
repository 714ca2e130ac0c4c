/*
 * Shows lists of cards as rows of card objects cloned from a template, and keeps those clones so
 * that they can be removed again. Show always starts from an empty panel by calling RemoveRows,
 * which Clear uses too before hiding the object. The row count is both the result and the vertical
 * position of the next row.
 */
#include "Game/Games/TwoDeck/CardCounter.h"

#include "Game/Common/GameText.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/TwoDeck/TwoDeckTableView.h"
#include "Managed/Api/Core/Object.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game::twodeck
{
    void CardCounter::Show(Ref<Array<CardList>> lists, bool mode, float width)
    {
        RemoveRows();
        get_gameObject()->SetActive(true);
        // Only one title stays on: entry 1 with mode set, entry 0 without.
        for (int32_t i = 0; titles.Get() != nullptr && i < titles->get_Length(); ++i)
            if (MorvaEngine::Object::op_Implicit(titles->at(i)))
                titles->at(i)->SetActive(i == (mode ? 1 : 0));
        if (!MorvaEngine::Object::op_Implicit(cardTemplate))
        {
            // The panel is already active with its title by now; it stays that way, with no rows.
            LevelLog::Error(Text(kNoTemplateLog));
            return;
        }
        if (shownCards.Get() == nullptr)
            shownCards = New<System::Collections::Generic::List<ObjectRef>>();
        Ref<MorvaEngine::Transform> parent = MorvaEngine::Object::op_Implicit(rows) ? rows : get_transform();
        for (int32_t l = 0; lists.Get() != nullptr && l < lists->get_Length(); ++l)
        {
            const CardList& list = lists->at(l);
            // A skipped list takes no row, so the shown rows close up.
            if (list.count <= 0 || list.cards.Get() == nullptr)
                continue;
            // Bounded by the array too, as count may exceed its length.
            for (int32_t j = 0; j < list.count && j < list.cards->get_Length(); ++j)
            {
                ObjectRef card = Cast<MorvaEngine::GameObject>(MorvaEngine::Object::Instantiate(cardTemplate));
                card->get_transform()->SetParent(parent, false);
                // With width 30 and rowHeight 40, the third card of the second row sits at (60,
                // -40).
                card->get_transform()->set_localPosition(MorvaEngine::Vector3(j * width, -(rowCount * rowHeight), 0.0f));
                // Face names count from 1, so image index 0 asks for "1".
                TwoDeckTableView::SetCardFace(System::ToString(TwoDeckTableView::CardImageIndex(list.cards->at(j)) + 1), card->get_transform(), true);
                shownCards->Add(card);
            }
            ++rowCount;
        }
    }

    void CardCounter::Clear()
    {
        RemoveRows();
        get_gameObject()->SetActive(false);
    }

    void CardCounter::RemoveRows()
    {
        // Cards already destroyed elsewhere are skipped.
        for (int32_t i = 0; shownCards.Get() != nullptr && i < shownCards->get_Count(); ++i)
            if (MorvaEngine::Object::op_Implicit(shownCards->get_Item(i)))
                MorvaEngine::Object::Destroy(shownCards->get_Item(i));
        if (shownCards.Get() != nullptr)
            shownCards->Clear();
        // Without this reset the next Show would start below the old rows.
        rowCount = 0;
    }
}

QUORAX_REGISTER(game::twodeck::CardCounter, game::kGameImage)
{
    QUORAX_FIELD(titles);
    QUORAX_FIELD(cardTemplate);
    QUORAX_FIELD(rows);
    QUORAX_FIELD(rowHeight);
    QUORAX_FIELD(rowCount);
    QUORAX_FIELD(shownCards);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Show);
    QUORAX_METHOD(Clear);
    QUORAX_METHOD(get_RowCount);
}
