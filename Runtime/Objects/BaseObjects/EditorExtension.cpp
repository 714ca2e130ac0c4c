/*
 * Attaches EditorExtension to the class list under class ID 18.
 */
#include "Runtime/Objects/BaseObjects/EditorExtension.h"

MORVA_ATTACH_CLASS(EditorExtension, 18);
