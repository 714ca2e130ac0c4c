#pragma once
// Controls of the data-asset stand-in, for tests. Assets a test adds are found before the
// environment's folder is read.

#include <stdint.h>

// Adds (or replaces) an asset holding a copy of the bytes. False for a null or empty name.
bool HostStandInAddDataAsset(const char* name, const void* bytes, uint64_t length);
// Forgets every added asset (assets still referenced stay valid until released).
void HostStandInClearDataAssets();
// false: the platform has no data assets (as before the asset catalogue existed).
void HostStandInSetDataAssetsAvailable(bool available);
// Assets alive now (created and not yet released by everyone, the table's included).
int HostStandInGetLiveDataAssetCount();
