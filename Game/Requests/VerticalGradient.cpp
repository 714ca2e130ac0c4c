/*
 * Recolours a UI graphic by vertex height. ModifyMesh takes the helper's triangle stream into a
 * pooled list, Apply rewrites the colours in that list, and the helper is cleared and refilled
 * from it before the list goes back to the pool. Apply needs two passes, because the lowest and
 * highest y must be known before a vertex can be placed between them.
 */
#include "Game/Requests/VerticalGradient.h"

#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Utility/ObjectPool.h"
#include "Managed/UI/Utility/VertexHelper.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game
{
    namespace
    {
        // The difference is taken in float, so a falling channel works too; the cast drops the
        // fraction: 0 to 255 at t 0.5 gives 127.
        uint8_t Blend(uint8_t from, uint8_t to, float t) { return static_cast<uint8_t>(from + t * (static_cast<float>(to) - from)); }
    }

    VerticalGradient::VerticalGradient()
    {
        topColor = MorvaEngine::Color32(255, 255, 255, 255);
        bottomColor = MorvaEngine::Color32(0, 0, 0, 255);
    }

    void VerticalGradient::ModifyMesh(Ref<MorvaEngine::UI::VertexHelper> vh)
    {
        if (!IsActive())
            return;
        Ref<VertexList> vertices = MorvaEngine::UI::ListPool<MorvaEngine::UIVertex>::Get();
        vh->GetUIVertexStream(vertices);
        Apply(vertices);
        vh->Clear();
        vh->AddUIVertexTriangleStream(vertices);
        MorvaEngine::UI::ListPool<MorvaEngine::UIVertex>::Release(vertices);
    }

    void VerticalGradient::Apply(Ref<VertexList> vertices)
    {
        if (!IsActive() || vertices->get_Count() == 0)
            return;
        float min = vertices->get_Item(0).position.y;
        float max = min;
        for (int32_t i = 1; i < vertices->get_Count(); ++i)
        {
            const float y = vertices->get_Item(i).position.y;
            if (y > max)
                max = y;
            else if (y < min)
                min = y;
        }
        const float height = max - min;
        for (int32_t i = 0; i < vertices->get_Count(); ++i)
        {
            MorvaEngine::UIVertex v = vertices->get_Item(i);
            // With y from 10 to 30, a vertex at 15 gets t 0.25; the height test avoids a division
            // by zero.
            float t = height > 0.0f ? (v.position.y - min) / height : 0.0f;
            t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
            v.color = MorvaEngine::Color32(Blend(bottomColor.r, topColor.r, t), Blend(bottomColor.g, topColor.g, t),
                                           Blend(bottomColor.b, topColor.b, t), Blend(bottomColor.a, topColor.a, t));
            // v is a copy, so the new colour counts only once it is written back.
            vertices->set_Item(i, v);
        }
    }
}

QUORAX_REGISTER(game::VerticalGradient, game::kGameImage)
{
    QUORAX_FIELD(topColor);
    QUORAX_FIELD(bottomColor);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(ModifyMesh);
    QUORAX_METHOD(Apply);
}
