/*
 * Registers the three recording components, under one assembly name, with the managed type system.
 */
#include "Managed/UI/Tests/LayoutTestSupport.h"

QUORAX_REGISTER_TYPE(ui_test::RecordingElement, "Assembly-CSharp.dll");
QUORAX_REGISTER_TYPE(ui_test::RecordingGroup, "Assembly-CSharp.dll");
QUORAX_REGISTER_TYPE(ui_test::RecordingSelfController, "Assembly-CSharp.dll");
