#pragma once
// [SECTION] The check every playable binding runs on its handle argument first.
// Answers true when the call may go on; otherwise raises (and does not return):
//   version 0 (never created)       System.ArgumentException
//   a node at another version       System.InvalidOperationException (deleted)
//   a null node, unless allowNull   System.ArgumentNullException
#include "Runtime/Animation/Director/PlayableHandle.h"

bool PlayableHandleCheck(const PlayableHandle& handle, bool allowNull);
