#include "apps/program_main.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "host/core/end_signals.h"
#include "host/core/final_screen.h"
#include "host/core/host_options.h"
#include "host/core/snapshot_writer.h"
#include "host/core/wav_writer.h"
#include "host/headless/headless_host.h"
#include "host/terminal/terminal_host.h"
#include "host/window/window_host.h"
#include "music/resident_player.h"
#include "platform/machine.h"
#include "platform/run_error.h"
#include "platform/vga_state.h"

namespace apps {

namespace {

// The host for the display asked for (or chosen by what this computer has);
// a host that cannot open says why from Start.
std::unique_ptr<host::ProgramHost> MakeHost(const char* program_name, host::HostOptions& options,
                                            host::SnapshotWriter& snapshots,
                                            host::WavWriter& audio) {
  host::Display display = host::ChooseDisplay(options.display);
  if (display == host::Display::kWindow) {
    return host::window::MakeWindowHost(program_name, options, snapshots);
  }
  if (display == host::Display::kTerminal) {
    return host::terminal::MakeTerminalHost(options, snapshots);
  }
  return std::make_unique<host::HeadlessHost>(std::move(options.keys),
                                              std::move(options.snapshot_at_us), snapshots, audio);
}

}  // namespace

int RunProgram(int argc, char** argv, const char* program_name, ProgramBody body) {
  host::ParsedOptions parsed = host::ParseHostOptions(argc, argv);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "%s: %s\n", program_name, parsed.error.c_str());
    return host::kExitUsage;
  }
  host::HostOptions& options = parsed.options;
  if (options.help) {
    std::fputs(host::HostOptionsHelp(program_name).c_str(), stdout);
    return 0;
  }
  // From here on SIGTERM, SIGHUP and SIGINT end the run through the host's
  // next call, with everything closed as on any other way out.
  host::EndSignalCatcher end_signals;
  std::error_code ec;
  if (!std::filesystem::is_directory(options.start_directory, ec)) {
    std::fprintf(stderr, "%s: -C %s: no such directory\n", program_name,
                 options.start_directory.c_str());
    return host::kExitUsage;
  }
  if (options.audio_path && host::ChooseDisplay(options.display) != host::Display::kNone) {
    // The sound of a window or terminal run goes to the device, not to a file.
    std::fprintf(stderr, "%s: --audio records with --display=none only\n", program_name);
    return host::kExitUsage;
  }
  std::string error;
  host::SnapshotWriter snapshots;
  if (options.snapshots_dir && !snapshots.Open(*options.snapshots_dir, options.png, &error)) {
    std::fprintf(stderr, "%s: %s\n", program_name, error.c_str());
    return host::kExitUsage;
  }
  host::WavWriter audio;
  if (options.audio_path && !audio.Open(*options.audio_path, music::kSampleRate, 1, &error)) {
    std::fprintf(stderr, "%s: %s\n", program_name, error.c_str());
    return host::kExitUsage;
  }

  std::unique_ptr<host::ProgramHost> program_host =
      MakeHost(program_name, options, snapshots, audio);
  if (!program_host || !program_host->Start(&error)) {
    std::fprintf(stderr, "%s: %s\n", program_name, error.c_str());
    return host::kExitUsage;
  }
  platform::MachineConfig config;
  config.start_directory = options.start_directory;
  if (options.heap_bytes) config.heap_bytes = *options.heap_bytes;
  platform::BootMachine(config, program_host.get());
  music::SelectEmulator(options.opl);
  program_host->AfterBoot();

  const platform::ProgramHalt halt = platform::RunUntilHalt(body).value_or(platform::ProgramHalt{});
  // Whatever way the program ended, the music stops with it.
  music::PlayerStop();
  program_host->Finish();
  audio.Close();
  snapshots.Write(host::SnapshotEvent::kExit, program_host->NowMicros(), {}, halt.exit_code);
  snapshots.Flush();

  std::fputs(host::FinalScreenText(platform::Vga()).c_str(), stdout);
  std::fflush(stdout);
  if (!halt.report.empty()) std::fprintf(stderr, "%s\n", halt.report.c_str());
  if (!halt.detail.empty()) std::fprintf(stderr, "%s: %s\n", program_name, halt.detail.c_str());
  return halt.exit_code;
}

}  // namespace apps
