/*
 * Fills the two text tables of the list entry record and registers its members.
 */
#include "Game/Common/ListEntryRecord.h"

namespace game
{
    void ListEntryRecord::StaticConstructor()
    {
        // This table has index 0 only, so any other number must not be looked up here.
        NumberTexts = Array<Ref<System::String>>::New(1);
        NumberTexts->at(0) = QUORAX_STR("Free");
        // The order is the meaning: style index 2 gives "Silver".
        StyleTexts = Array<Ref<System::String>>::New(3);
        StyleTexts->at(0) = QUORAX_STR("Normal");
        StyleTexts->at(1) = QUORAX_STR("Gold");
        StyleTexts->at(2) = QUORAX_STR("Silver");
    }
}

QUORAX_REGISTER(game::ListEntryRecord, game::kGameImage)
{
    QUORAX_FIELD(Text1);
    QUORAX_FIELD(Text2);
    QUORAX_FIELD(Text3);
    QUORAX_FIELD(Number);
    QUORAX_FIELD(StyleIndex);
    QUORAX_FIELD(NumberTexts, QUORAX_PRIVATE);
    QUORAX_FIELD(StyleTexts, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_NumberTexts);
    QUORAX_METHOD(get_StyleTexts);
}
