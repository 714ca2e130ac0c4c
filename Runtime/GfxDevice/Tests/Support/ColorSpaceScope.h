#pragma once
// Tests: player settings in their slot with the colour space given, for one scope (-1:
// no player settings at all). Needs the engine classes registered.

#include "Runtime/Core/Managers/PlayerSettings.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Objects/GameManagers/GameManager.h"

class ColorSpaceScope
{
public:
    explicit ColorSpaceScope(int colorSpace) : m_Previous(GetGameManagerIfExists(kPlayerSettingsSlot)), m_Settings(nullptr)
    {
        if (colorSpace != -1)
        {
            m_Settings = static_cast<PlayerSettings*>(Object::CreateInstanceOfType(
                ::TypeOf<PlayerSettings>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            m_Settings->Reset();
            m_Settings->m_ActiveColorSpace = colorSpace;
        }
        SetGameManager(kPlayerSettingsSlot, m_Settings);
    }
    ~ColorSpaceScope()
    {
        SetGameManager(kPlayerSettingsSlot, m_Previous);
        if (m_Settings != nullptr)
            DeleteObjectInternal(m_Settings);
    }
    ColorSpaceScope(const ColorSpaceScope&) = delete;
    ColorSpaceScope& operator=(const ColorSpaceScope&) = delete;

private:
    GameManager* m_Previous;
    PlayerSettings* m_Settings;
};
