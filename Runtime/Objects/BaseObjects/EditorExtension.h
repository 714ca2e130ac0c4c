#pragma once
// [SECTION] EditorExtension: the base of game objects, components and assets.
// Adds no data and no behaviour to Object; its transfers are Object's.

#include "Runtime/Objects/BaseObjects/Object.h"

class EditorExtension : public Object
{
    MORVA_OBJECT_CLASS(EditorExtension, Object)
public:
    EditorExtension(MemLabelIdentifier label, CreationMode mode) : Object(label, mode) {}

protected:
    ~EditorExtension() override {}
};
