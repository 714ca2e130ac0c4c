#pragma once
// [SECTION] The message and record classes of "GamePack". The classes and their fields
// come from Data/PackClasses.txt (generated into PackClasses.h); what they do beyond
// holding fields is written by hand: the room and player records' methods
// (RoomRecords.cpp), the further records' equality and deadline (FurtherRecords.cpp) and
// the text dumps (RecordDumps.cpp).

#include "Game/Session/Pack/PackClasses.h"
