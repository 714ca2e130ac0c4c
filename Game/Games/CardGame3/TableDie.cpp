/*
 * Works out from a die's rotation which face is up and draws that face on one quad. LateUpdate
 * passes the local rotation to FaceOf and changes the cell when the result differs from shownFace,
 * which starts at 0, a value no face has.
 */
#include "Game/Games/CardGame3/TableDie.h"

#include <cmath>

#include "Game/Common/CardMesh.h"

namespace game::cardgame3
{
    namespace
    {
        // The die's local axis that the rotation turns to up: the inverse rotation of up, in
        // numbers (no engine call), q* (0, 1, 0) q.
        MorvaEngine::Vector3 LocalUp(const MorvaEngine::Quaternion& q)
        {
            // The formula needs a unit quaternion.
            const float x = q.x, y = q.y, z = q.z, w = q.w;
            return MorvaEngine::Vector3(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z - w * x));
        }

        // By the largest component: +x, -x, +y, -y, +z, -z.
        constexpr int32_t kFaceOfAxis[6] = { 4, 6, 1, 5, 3, 2 };
    }

    int32_t TableDie::FaceOf(MorvaEngine::Quaternion rotation)
    {
        const MorvaEngine::Vector3 up = LocalUp(rotation);
        const float parts[3] = { up.x, up.y, up.z };
        int32_t axis = 0;
        for (int32_t i = 1; i < 3; ++i)
            if (std::fabs(parts[i]) > std::fabs(parts[axis]))
                axis = i;
        // Each axis has two entries, positive first. No rotation gives up = (0, 1, 0), so entry 2,
        // face 1; a half turn about x gives y = -1, so entry 3, face 5.
        return kFaceOfAxis[axis * 2 + (parts[axis] < 0.0f ? 1 : 0)];
    }

    void TableDie::LateUpdate()
    {
        const MorvaEngine::Quaternion rotation = get_transform()->get_localRotation();
        const int32_t shown = FaceOf(rotation);
        if (shown != shownFace && MorvaEngine::Object::op_Implicit(face))
            face->SetChipCell(shown - 1);
        shownFace = shown;
        // The conjugate undoes a unit rotation. It is set each frame because different rotations
        // can show the same face.
        if (MorvaEngine::Object::op_Implicit(faceQuad))
            faceQuad->set_localRotation(MorvaEngine::Quaternion(-rotation.x, -rotation.y, -rotation.z, rotation.w));
    }
}

QUORAX_REGISTER(game::cardgame3::TableDie, game::kGameImage)
{
    QUORAX_FIELD(face);
    QUORAX_FIELD(faceQuad);
    QUORAX_FIELD(shownFace);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(LateUpdate);
    QUORAX_METHOD(FaceOf);
}
