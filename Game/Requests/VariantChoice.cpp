/*
 * Builds the list of a level's game variants and draws its items. Create must come first, since it
 * fills the names and ids that Show turns into VariantEntry objects; the list view later hands
 * these back through DisplayItem, which recognises them by type.
 */
#include "Game/Requests/VariantChoice.h"
#include "Game/Common/GameText.h"

#include "Game/Common/GameUi.h"
#include "Game/Common/ListView.h"
#include "Game/Common/UiItem.h"
#include "Game/Requests/RequestApi.h"

namespace game
{
    using System::String;

    // A null id array becomes an empty one, so Show can read its length without a check. The names
    // text has no such fallback and must not be null.
    Ref<VariantChoice> VariantChoice::Create(Ref<String> namesText, Ref<Array<int32_t>> ids)
    {
        Ref<VariantChoice> choice = New<VariantChoice>();
        choice->kind = RequestApi::get_Instance()->platformCode == kSecondKindPlatform ? 2 : 1;
        choice->names = namesText->Split((char16_t)kSeparator[0]);
        choice->variantIds = ids.Get() != nullptr ? ids : Array<int32_t>::New(0);
        return choice;
    }

    // The id itself is the index into names, not its place in variantIds. With names "A-B-C" and
    // ids 2, 0 and 5, the entries are named C, A and an empty string.
    Ref<String> VariantChoice::NameOf(int32_t variantId)
    {
        return variantId >= 0 && variantId < names->get_Length() ? names->at(variantId) : String::Empty();
    }

    void VariantChoice::Show(Ref<MorvaEngine::GameObject> anchor, int32_t level)
    {
        // Level and list are stored before the check, so they change even when no list view is
        // found and nothing is filled.
        levelIndex = level;
        list = anchor->GetComponentInChildren<ListView>(true);
        if (!MorvaEngine::Object::op_Implicit(list))
            return;
        Ref<Array<Ref<System::Object>>> entries = Array<Ref<System::Object>>::New(variantIds->get_Length());
        for (int32_t i = 0; i < variantIds->get_Length(); ++i)
            entries->at(i) = New<VariantEntry>(level, variantIds->at(i), NameOf(variantIds->at(i)));
        ListViewUtil::Fill(list, entries, nullptr, 1);
    }

    // False means the item was not taken: it holds other data, has no name parts, or its first
    // part is not this kind's key.
    bool VariantChoice::DisplayItem(Ref<UiItem> item)
    {
        Ref<VariantEntry> entry = As<VariantEntry>(item->GetData());
        if (entry.Get() == nullptr)
            return false;
        Ref<Array<Ref<String>>> parts = item->get_NameParts();
        // The length is tested first because an item without name parts has no element 0. Kind 2
        // picks key index 1, "variantNameWide"; kind 1 picks index 0, "variantName".
        if (parts->get_Length() == 0 || !String::op_Equality(parts->at(0), Text(kNameKeys[kind == 2 ? 1 : 0])))
            return false;
        GameUi::SetItemVisual(item, nullptr, entry->name, false, nullptr, 3);
        return true;
    }
}

QUORAX_REGISTER(game::ItemDisplaySource, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Show);
    QUORAX_METHOD(DisplayItem);
}

QUORAX_REGISTER(game::VariantEntry, game::kGameImage)
{
    QUORAX_FIELD(levelIndex);
    QUORAX_FIELD(variantId);
    QUORAX_FIELD(name);
    QUORAX_CONSTRUCTOR(int32_t, int32_t, Ref<System::String>);
}

QUORAX_REGISTER(game::VariantChoice, game::kGameImage)
{
    QUORAX_FIELD(kind);
    QUORAX_FIELD(names);
    QUORAX_FIELD(variantIds);
    QUORAX_FIELD(levelIndex);
    QUORAX_FIELD(list);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Create);
    QUORAX_METHOD(Show);
    QUORAX_METHOD(DisplayItem);
    QUORAX_METHOD(NameOf);
}
