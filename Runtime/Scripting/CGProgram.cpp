/*
 * Attaches the CGProgram class to its class ID, 109.
 */
#include "Runtime/Scripting/CGProgram.h"

MORVA_ATTACH_CLASS(CGProgram, 109);
