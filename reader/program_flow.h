// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The reader's main body: module initialisation, start-up, the contents
// loop and shut-down.
namespace reader {

// All global state zero, then the console's, the palette module's, the
// video-mode module's and the packed-resource module's initialisations.
void InitialiseModules();

void StartUp();
void ContentsLoop();
void ShutDown();

// The whole program, as DOS would run it; ends by returning (exit code 0) or
// with a platform::ProgramHalt.
void RunMagazine();

}  // namespace reader
