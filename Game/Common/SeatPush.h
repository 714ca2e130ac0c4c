#pragma once
// [SECTION] SeatPush: the collision push of the 3D tables' push components (the two-deck
// table's FourSeatPush, card game 4's FiveSeatPush): when a body hits the object, it is pushed
// along a fixed world direction, chosen by its tag, while the active seat sits at that tag's
// view position (tags[k - 1] and directions[k] for position k; directions[0] is unused). The
// tags are PushHelperTexts.h's. Main thread only.

#include <cstddef>

#include "Game/Common/GameText.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Vector.h"
#include "Managed/Api/Physics/Physics.h"

namespace game::seat_push
{
    // The push of the tag's position when it is the active one.
    template<size_t N>
    void PushByTag(Ref<MorvaEngine::Collision> collision, int32_t active, const char* const (&tags)[N],
                   const MorvaEngine::Vector3* directions, float force)
    {
        Ref<System::String> tag = collision->get_gameObject()->get_tag();
        for (int32_t k = 1; k <= (int32_t)N; ++k)
        {
            if (active == k && System::String::op_Equality(tag, game::Text(tags[k - 1])))
                collision->get_gameObject()->GetComponent<MorvaEngine::Rigidbody>()->AddForce(directions[k] * force);
        }
    }
}
