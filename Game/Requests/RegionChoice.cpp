/*
 * Converts a region between the managed record and its pair of native texts, and registers the
 * record.
 */
#include "Game/Requests/RegionChoice.h"

#include "Game/Common/SeatState.h"

namespace game
{
    // One missing half makes the whole choice empty: a province without a city counts as unset.
    bool RegionChoice::IsEmpty() const { return System::String::IsNullOrEmpty(Province) || System::String::IsNullOrEmpty(City); }

    void RegionChoiceNative::ToNative(const RegionChoice& choice, RegionChoiceNative& native)
    {
        native.Province = CopyTextToNative(choice.Province);
        native.City = CopyTextToNative(choice.City);
    }

    // Makes new strings and leaves the native texts as they are, so FreeNative is still due.
    RegionChoice RegionChoiceNative::FromNative(const RegionChoiceNative& native)
    {
        return RegionChoice(Ref<System::String>(QuoraxStringNew(native.Province)), Ref<System::String>(QuoraxStringNew(native.City)));
    }

    void RegionChoiceNative::FreeNative(RegionChoiceNative& native)
    {
        FreeNativeText(native.Province);
        FreeNativeText(native.City);
    }
}

QUORAX_REGISTER(game::RegionChoice, game::kGameImage)
{
    QUORAX_FIELD(Province);
    QUORAX_FIELD(City);
    QUORAX_METHOD(IsEmpty);
}
