// ColliderTilingExtension: the snapshot of the renderer's tiling and its message.

#include "Runtime/Physics2D/Colliders/ColliderTilingExtension.h"

#include <string.h>

#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"

namespace
{
    // One extension accessor per registered class (the box and the polygon).
    struct TilingHandlerEntry
    {
        const TypeRecord* type;
        ColliderTilingExtension* (*extensionOf)(Object*);
    };
    // Constant initialisation makes the empty table ready before any dynamic initialiser can
    // register a class.
    constinit TilingHandlerEntry s_TilingHandlers[4] = {};
    constinit int s_TilingHandlerCount = 0;

    void HandleSpriteTilingPropertyChange(Object* receiver, int, MessageData& data)
    {
        for (int i = 0; i < s_TilingHandlerCount; ++i)
            if (receiver->IsDerivedFrom(*s_TilingHandlers[i].type))
            {
                // The receiver arrives as an Object while the extension is another base of the
                // same collider, so the class's own accessor has to convert the pointer.
                s_TilingHandlers[i].extensionOf(receiver)->OnSpriteTilingPropertyChange(
                    data.GetData<const SpriteTilingProperties*>());
                // Stops at the first match, so a receiver that derives from two registered classes
                // is told once.
                return;
            }
    }
}

ColliderTilingExtension::ColliderTilingExtension() : m_AutoTiling(false)
{
    memset(&m_Tiling, 0, sizeof(m_Tiling));
}

bool ColliderTilingExtension::UpdateFromRenderer(GameObject* gameObject)
{
    SpriteRenderer* renderer = gameObject != nullptr ? gameObject->QueryComponent<SpriteRenderer>() : nullptr;
    if (renderer == nullptr)
        return false;
    SpriteTilingProperties current;
    memset(&current, 0, sizeof(current));
    renderer->GetTilingProperties(current);
    // Equal settings give the same false as a missing game object or renderer, so false means only
    // that nothing was copied.
    if (current == m_Tiling)
        return false;
    m_Tiling = current;
    return true;
}

void ColliderTilingExtension::OnSpriteTilingPropertyChange(const SpriteTilingProperties* snapshot)
{
    if (snapshot != nullptr)
    {
        if (*snapshot == m_Tiling)
            return;
        m_Tiling = *snapshot;
    }
    else
    {
        // Without a snapshot only the draw mode changes; the other settings keep their last
        // values, and IsTiling turns false whatever the auto-tiling flag says.
        if (m_Tiling.drawMode == kSpriteDrawModeSimple)
            return;
        m_Tiling.drawMode = kSpriteDrawModeSimple;
    }
    OnTilingChanged();
}

// The callback is given no accessor, so the table pairs it with the type for
// HandleSpriteTilingPropertyChange to look up.
void RegisterSpriteTilingMessage(const TypeRecord& type, ColliderTilingExtension* (*extensionOf)(Object*))
{
    if (s_TilingHandlerCount < (int)(sizeof(s_TilingHandlers) / sizeof(s_TilingHandlers[0])))
        s_TilingHandlers[s_TilingHandlerCount++] = TilingHandlerEntry{&type, extensionOf};
    GetMessageHandler().RegisterMessageCallback(type, EngineMessages::OnSpriteTilingPropertyChange,
                                                &HandleSpriteTilingPropertyChange, GetSpriteTilingPropertyType());
}
