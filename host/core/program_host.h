// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A host as the program runner sees it: the platform's HostLink plus the
// start and the end of a run.
#include <string>

#include "platform/host_link.h"

namespace host {

class ProgramHost : public platform::HostLink {
 public:
  // Opens what the host shows on (window, terminal, audio device); false
  // with a message for the user when it cannot.
  virtual bool Start(std::string* error) = 0;
  // After a failed Start: true when an option asked for what the host cannot
  // give (a usage error), false when there was nothing to show on.
  virtual bool StartRefusedAnOption() const { return false; }
  // Called once the PC has booted, before the program runs.
  virtual void AfterBoot() {}
  // The program has ended: write the rest of the sound, close the window,
  // restore the terminal. Called on every way out.
  virtual void Finish() = 0;
};

}  // namespace host
