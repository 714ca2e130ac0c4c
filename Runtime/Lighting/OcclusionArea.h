#pragma once
// [SECTION] OcclusionArea (class 192): a box, in its object's space, where the baked
// occlusion data is to be precise (a view volume). At run time only stored data.
// Stored form (version 2): the component fields, "m_Size", "m_Center", "m_IsViewVolume"
// (one byte, then aligned).

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/BaseObjects/Component.h"

class OcclusionArea : public Morva::Component
{
    MORVA_OBJECT_CLASS(OcclusionArea, Morva::Component)
    MORVA_DECLARE_TRANSFERS()
public:
    OcclusionArea(MemLabelIdentifier label, CreationMode mode) : Morva::Component(label, mode) {}

    // Size (1, 1, 1) around the origin, a view volume.
    void Reset() override;

    Vector3f m_Size;
    Vector3f m_Center;
    bool m_IsViewVolume;
};
