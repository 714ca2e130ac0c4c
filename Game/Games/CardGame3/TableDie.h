#pragma once
// [SECTION] TableDie: a bull table die drawn as one face quad. The rules turn the die object
// by the face's rotation (the table of ShowDiceFaces, in which the face shown is the one the
// rotation turns to the die's local up, +y); once a frame, after them, the die shows that
// face's cell of the dice grid on its face quad and turns the quad back to face the camera,
// so one quad draws every face.
//   - Up after the rotation, by the die's local axis: +y 1, -z 2, +z 3, +x 4, -y 5, -x 6.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace game
{
    class CardMesh;
}

namespace game::cardgame3
{
    class TableDie : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(TableDie, "CardGame3", "TableDie", MorvaEngine::ManagedBehaviour)

    public:
        TableDie() {}
        void LateUpdate();
        // The face (1..6) a die turned by rotation shows.
        static int32_t FaceOf(MorvaEngine::Quaternion rotation);

        Ref<CardMesh> face;
        Ref<MorvaEngine::Transform> faceQuad;
        int32_t shownFace = 0;
    };
}
