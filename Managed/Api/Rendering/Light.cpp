/*
 * Passes light colours and gizmo drawing to the engine by pointer. Light calls name the object
 * they act on, while Gizmos calls carry no object.
 */
#include "Managed/Api/Rendering/Light.h"

namespace MorvaEngine
{
    Color Light::get_color()
    {
        Color value(0.0f, 0.0f, 0.0f, 0.0f);
        // The engine writes the four colour components into the local, which is then returned by
        // value.
        QUORAX_ICALL("MorvaEngine.Light::INTERNAL_get_color(MorvaEngine.Color&)", void (*)(QuoraxObject*, Color*))(this, &value);
        return value;
    }

    void Light::set_color(Color value)
    {
        QUORAX_ICALL("MorvaEngine.Light::INTERNAL_set_color(MorvaEngine.Color&)", void (*)(QuoraxObject*, Color*))(this, &value);
    }

    void Gizmos::DrawLine(Vector3 from, Vector3 to)
    {
        // Both pointers refer to this call's own copies of the points, so the caller's vectors
        // stay unchanged.
        QUORAX_ICALL("MorvaEngine.Gizmos::INTERNAL_CALL_DrawLine(MorvaEngine.Vector3&,MorvaEngine.Vector3&)", void (*)(Vector3*, Vector3*))(
            &from, &to);
    }

    void Gizmos::set_color(Color value)
    {
        QUORAX_ICALL("MorvaEngine.Gizmos::INTERNAL_set_color(MorvaEngine.Color&)", void (*)(Color*))(&value);
    }
}

QUORAX_REGISTER(MorvaEngine::Light, MorvaEngine::kImage)
{
    QUORAX_METHOD(get_color);
    QUORAX_METHOD(set_color);
}

QUORAX_REGISTER(MorvaEngine::Gizmos, MorvaEngine::kImage)
{
    QUORAX_METHOD(DrawLine);
    QUORAX_METHOD(set_color);
}
