#pragma once
// [SECTION] The engine's web requests over the shell: fills the engine's table of shell web
// functions (Runtime/Network/ShellWebInterface.h) with the shell's HTTP connections
// (Classes/Morva/WWWConnection.h: the transport's reports become the connections' sink) and
// the streamed bundle loads of downloads (StreamedBundleLoad.h: a download's stream holds a
// reference of its own beside the list's).
//
//   InstallShellWebInterface();   // at start-up, beside InstallAssetBundleStreamLoader()

void InstallShellWebInterface();
// Takes the table out again (tests): requests made afterwards answer 3.
void UninstallShellWebInterface();
