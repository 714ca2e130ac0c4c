/*
 * Sets an object's name, treating null as empty and leaving an equal name untouched.
 */
#include "Runtime/Objects/BaseObjects/NamedObject.h"

#include <string.h>

MORVA_ATTACH_CLASS(NamedObject, 130);

void NamedObject::SetName(const char* name)
{
    if (name == nullptr)
        name = "";
    if (strcmp(m_Name.c_str(), name) == 0)
        return;
    m_Name.AssignText(name, GetMemoryLabel());
}
