#include "apps/program_main.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "kormalinta/version.h"

#include "host/core/end_signals.h"
#include "host/core/final_screen.h"
#include "host/core/host_options.h"
#include "host/core/snapshot_writer.h"
#include "host/core/wav_writer.h"
#include "host/headless/headless_host.h"
#include "host/terminal/terminal_host.h"
#include "host/window/error_box.h"
#include "host/window/window_host.h"
#include "music/resident_player.h"
#include "platform/machine.h"
#include "platform/run_error.h"
#include "platform/vga_state.h"

namespace apps {

namespace {

// The host for the display asked for (or chosen by what this computer has).
std::unique_ptr<host::ProgramHost> MakeHost(const char* program_name, host::HostOptions& options,
                                            host::SnapshotWriter& snapshots, host::WavWriter& audio,
                                            std::string* error) {
  (void)error;  // a host that cannot open says why from Start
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

// The folder to run in, checked; an empty string when it will do, else the
// line for a person.
std::string CheckStartDirectory(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status status = fs::status(dir, ec);
  fs::path absolute = fs::absolute(dir, ec).lexically_normal();
  if (!absolute.has_filename() && absolute.has_relative_path()) absolute = absolute.parent_path();
  const std::string shown = absolute.string();
  const char* how = "; name an issue's folder: magview DIR";
  if (status.type() == fs::file_type::not_found) return "there is no folder " + shown + how;
  if (status.type() != fs::file_type::directory) {
    return (ec ? "cannot read " + shown + ": " + ec.message() : shown + " is not a folder") + how;
  }
  return {};
}

// Started from a desktop: no terminal shows what goes to standard error.
bool FromDesktop(host::Display display) {
  return display == host::Display::kWindow && !::isatty(STDERR_FILENO);
}

}  // namespace

int RunProgram(int argc, char** argv, const ProgramInfo& program) {
  const char* program_name = program.name;
  host::ParsedOptions parsed = host::ParseHostOptions(argc, argv, program.reads_folder);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "%s: %s\n", program_name, parsed.error.c_str());
    return host::kExitUsage;
  }
  host::HostOptions& options = parsed.options;
  if (options.help) {
    std::printf("%s\n%s\n%s", program.about, host::HostOptionsHelp(program.reads_folder).c_str(),
                host::ExitCodesHelp().c_str());
    return 0;
  }
  if (options.version) {
    std::printf("%s %s\n", program_name, kormalinta::kVersion);
    return 0;
  }
  const host::Display display = host::ChooseDisplay(options.display);
  // From here on SIGTERM, SIGHUP and SIGINT end the run through the host's
  // next call, with everything closed as on any other way out.
  host::EndSignalCatcher end_signals;
  if (program.reads_folder) {
    const std::string wrong = CheckStartDirectory(options.start_directory);
    if (!wrong.empty()) {
      std::fprintf(stderr, "%s: %s\n", program_name, wrong.c_str());
      if (FromDesktop(display)) host::window::ShowErrorBox(program_name, wrong);
      return host::kExitUsage;
    }
  }
  if (options.audio_path && display != host::Display::kNone) {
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
      MakeHost(program_name, options, snapshots, audio, &error);
  if (!program_host || !program_host->Start(&error)) {
    std::fprintf(stderr, "%s: %s\n", program_name, error.c_str());
    return host::kExitNoDisplay;
  }
  platform::MachineConfig config;
  // As this computer writes it, for the lines that name where a file was
  // looked for.
  std::error_code ec;
  config.start_directory =
      std::filesystem::absolute(options.start_directory, ec).lexically_normal();
  if (ec) config.start_directory = options.start_directory;
  if (!config.start_directory.has_filename() && config.start_directory.has_relative_path()) {
    config.start_directory = config.start_directory.parent_path();  // "/a/b/" -> "/a/b"
  }
  if (options.heap_bytes) config.heap_bytes = *options.heap_bytes;
  platform::BootMachine(config, program_host.get());
  music::SelectEmulator(options.opl);
  program_host->AfterBoot();

  platform::ProgramHalt halt;
  try {
    program.body();
  } catch (const platform::ProgramHalt& stop) {
    halt = stop;
  }
  if (program.explain) {
    std::string better = program.explain(halt, config.start_directory);
    if (!better.empty()) halt.detail = std::move(better);
  }
  if (halt.exit_code == 124 && !options.keys_given) {
    halt.detail =
        "no keys to read: with --display=none keys come only from --keys, e.g. --keys \"down "
        "enter esc\"";
  }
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
  if (!halt.report.empty() && FromDesktop(display)) {
    host::window::ShowErrorBox(program_name, halt.report + "\n\n" + halt.detail);
  }
  return halt.exit_code;
}

}  // namespace apps
