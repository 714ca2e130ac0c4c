// [SECTION] The room and player records' methods.

#include "Game/Session/Pack/PackRecords.h"

#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/Random.h"
#include "Platform/ClassLibrary/String.h"

namespace game
{
    // Counts the elements that hold a member, not the length of the array: four places of which
    // two are null give 2. A missing array counts as 0.
    int32_t RoomInfo::CountMembers()
    {
        if (Members.Get() == nullptr)
            return 0;
        int32_t count = 0;
        for (int32_t i = 0; i < Members->get_Length(); ++i)
            if (Members->at(i).Get() != nullptr)
                ++count;
        return count;
    }

    // Both counters must be 0, so one finished round or a current round above 0 is enough to
    // answer false.
    bool RoomInfo::IsNotBegun() { return FinishedRounds == 0 && CurrentRound == 0; }

    // Four draws in this order: units 1-4, tens 10-30, hundreds 100-200, thousands 1000-2000.
    void PlayerInfoBase::InitLookCode()
    {
        Ref<System::Random> random = New<System::Random>();
        const int32_t u = random->Next(100);
        // Next(100) gives 0 to 99, so the bounds 18, 36 and 68 split the draws into shares of 18,
        // 18, 32 and 32 percent.
        const int32_t units = u < 18 ? 1 : (u < 36 ? 2 : (u < 68 ? 3 : 4));
        const int32_t t = random->Next(100);
        const int32_t tens = t < 81 ? 10 : (t < 91 ? 20 : 30);
        const int32_t hundreds = (random->Next(2) + 1) * 100;
        const int32_t thousands = random->Next(100) < 80 ? 1000 : 2000;
        // Each part fills its own decimal digit, so the sum never carries and every choice can be
        // read back. Draws of 50, 85, 1 and 10 give 3 + 20 + 200 + 1000 = 1223.
        LookCode = units + tens + hundreds + thousands;
    }

    void PlayerInfoBase::SetExtra(Ref<LocationInfo> source)
    {
        // Without a source the present location stays as it is. Otherwise the values go into the
        // existing Extra object, which must have been created before the call.
        if (source.Get() == nullptr)
            return;
        Extra->Kind = source->Kind;
        Extra->ValueA = source->ValueA;
        Extra->ValueB = source->ValueB;
        Extra->X = source->X;
        Extra->Y = source->Y;
        Extra->TextB = source->TextB;
        Extra->TextA = source->TextA;
        Extra->TextD = source->TextD;
        Extra->DeviceId = source->DeviceId;
        Extra->TextH = source->TextH;
    }

    Ref<System::String> PlayerInfoBase::GetKindName()
    {
        switch (Kind)
        {
            case 0: return QUORAX_STR("Free");
            case 1: return QUORAX_STR("Waiting");
            case 2: return QUORAX_STR("Seated");
            case 3: return QUORAX_STR("Away");
            case 4: return QUORAX_STR("RoundOver");
            // An unlisted number stays visible in the name: 7 gives "Kind7".
            default: return System::String::Concat(QUORAX_STR("Kind"), System::ToString(Kind));
        }
    }

    Ref<System::String> PlayerInfoBase::GetStateName()
    {
        switch (State)
        {
            case 0: return QUORAX_STR("Offline");
            case 100: return QUORAX_STR("Online");
            case 110: return QUORAX_STR("AtTable");
            // The listed states are not consecutive; a value between them, such as 105, gives
            // "State105".
            default: return System::String::Concat(QUORAX_STR("State"), System::ToString(State));
        }
    }
}
