#pragma once
// [SECTION] The managed runtime, for managed code: everything a managed class needs.
// See docs/managed-code.md. Engine code that only passes runtime handles includes
// QuoraxTypes.h; engine code that calls the runtime includes QuoraxApi.h.

#include "Platform/Quorax/QuoraxApi.h"
#include "Platform/Quorax/QuoraxArray.h"
#include "Platform/Quorax/QuoraxException.h"
#include "Platform/Quorax/QuoraxInternalCall.h"
#include "Platform/Quorax/QuoraxMetadata.h"
#include "Platform/Quorax/QuoraxMethod.h"
#include "Platform/Quorax/QuoraxMonitor.h"
#include "Platform/Quorax/QuoraxObject.h"
#include "Platform/Quorax/QuoraxReflection.h"
#include "Platform/Quorax/QuoraxString.h"
