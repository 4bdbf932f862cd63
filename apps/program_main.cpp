// SPDX-License-Identifier: GPL-3.0-or-later
#include "apps/program_main.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include "kormalinta/version.h"

#include "host/core/end_signals.h"
#include "host/core/host_options.h"
#include "host/core/program_run.h"
#include "host/core/run_end.h"
#include "host/headless/headless_host.h"
#include "host/native/output_file.h"
#include "host/native/output_guard.h"
#include "host/native/snapshot_writer.h"
#include "host/native/wav_writer.h"
#include "host/terminal/character_set.h"
#include "host/terminal/terminal_host.h"
#include "host/window/error_box.h"
#include "host/window/window_host.h"
#include "music/resident_player.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "platform/run_error.h"

namespace apps {

namespace {

namespace fs = std::filesystem;

// The host of `pc` for the display asked for (or chosen by what this
// computer has); a host that cannot open says why from Start.
std::unique_ptr<host::ProgramHost> MakeHost(platform::Pc& pc, const char* program_name,
                                            host::HostOptions& options,
                                            host::SnapshotWriter& snapshots,
                                            host::WavWriter& audio) {
  host::Display display = host::ChooseDisplay(options.display);
  if (display == host::Display::kWindow) {
    return host::window::MakeWindowHost(pc, program_name, options, snapshots);
  }
  if (display == host::Display::kTerminal) {
    return host::terminal::MakeTerminalHost(pc, options, snapshots);
  }
  auto headless = std::make_unique<host::HeadlessHost>(
      pc, std::move(options.keys), std::move(options.snapshot_at_us), snapshots, audio);
  headless->StartAt(options.go_to);
  return headless;
}

// What a run reads: the data folder (any spelling of res2, as DOS names are
// matched without regard to case) and the program's own file (a packed
// reader's pictures).
std::vector<fs::path> RunInputs(const fs::path& start_directory) {
  std::vector<fs::path> inputs = {"/proc/self/exe"};
  std::error_code ec;
  for (fs::directory_iterator it(start_directory, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (name == "res2") inputs.push_back(it->path());
  }
  return inputs;
}

// The folder to run in, checked; an empty string when it will do, else the
// line for a person.
std::string CheckStartDirectory(const fs::path& dir) {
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

// The run is over, and everything written, when the box is shown: an end
// signal (a logout) then ends the process at once instead of waiting for OK.
void ShowErrorBoxAtEnd(const char* program_name, const std::string& text) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) std::signal(sig, SIG_DFL);
  host::window::ShowErrorBox(program_name, text);
}

using host::Say;

// --help or --version: the text on standard output, and the exit code.
int HelpOrVersion(const ProgramInfo& program, const host::HostOptions& options) {
  if (options.help) {
    host::WriteStandardOutput(std::string(program.about) + "\n" +
                              host::HostOptionsHelp(program.reads_folder) + "\n" +
                              host::ExitCodesHelp());
  } else {
    host::WriteStandardOutput(std::string(program.name) + " " + kormalinta::kVersion + "\n" +
                              kormalinta::kLicenceLine + "\n");
  }
  std::string error;
  if (!host::CloseStandardOutput(&error)) {
    Say(program.name, error);
    return host::kExitOutputFailed;
  }
  return 0;
}

// The checks before anything is opened: the folder, --audio's display, the
// display itself, no output over an input. The exit code when one fails.
std::optional<int> CheckRun(const ProgramInfo& program, const host::HostOptions& options,
                            host::Display display) {
  if (program.reads_folder) {
    const std::string wrong = CheckStartDirectory(options.start_directory);
    if (!wrong.empty()) {
      Say(program.name, wrong);
      if (FromDesktop(display)) ShowErrorBoxAtEnd(program.name, wrong);
      return host::kExitUsage;
    }
  }
  if (options.audio_path && display != host::Display::kNone) {
    // The sound of a window or terminal run goes to the device, not to a file.
    Say(program.name, "--audio records with --display=none only");
    return host::kExitUsage;
  }
  if (const std::string unavailable = host::DisplayUnavailable(display); !unavailable.empty()) {
    Say(program.name, unavailable);
    return host::kExitNoDisplay;
  }
  const std::vector<fs::path> inputs = RunInputs(options.start_directory);
  for (const auto& [option, path, kind] :
       {std::tuple{"--snapshots", options.snapshots_dir, host::OutputKind::kFilesInFolder},
        std::tuple{"--audio", options.audio_path, host::OutputKind::kFile}}) {
    if (!path) continue;
    std::string refused = host::OutputOverInput(*path, kind, inputs);
    if (refused.empty() && program.reads_folder) {
      refused = host::OutputAsDataFolder(*path, options.start_directory, "res2");
    }
    if (!refused.empty()) {
      Say(program.name, std::string(option) + ": " + refused);
      return host::kExitUsage;
    }
  }
  return std::nullopt;
}

// The outputs asked for, opened; the exit code (the line said) when one
// cannot be: 64 for an output refused on what was opened, 128 + the signal
// for an end signal while the open waited (a named pipe with no reader), 74
// for any other failure.
std::optional<int> OpenOutputs(const char* program_name, const host::HostOptions& options,
                               host::SnapshotWriter& snapshots, host::WavWriter& audio) {
  std::string error;
  if (options.snapshots_dir && !snapshots.Open(*options.snapshots_dir, options.png, &error)) {
    Say(program_name, error);
    return host::kExitOutputFailed;
  }
  if (!options.audio_path) return std::nullopt;
  // A link named as --audio is the user's choice and is followed; one that
  // takes the file's place later is not (see host::OutputRules).
  host::OutputRules rules{RunInputs(options.start_directory), false};
  std::error_code ec;
  rules.follow_link = fs::is_symlink(fs::symlink_status(*options.audio_path, ec));
  if (audio.Open(*options.audio_path, music::kSampleRate, 1, &error, rules)) return std::nullopt;
  if (const int sig = host::TakeEndSignal(); sig != 0 && error.empty()) {
    Say(program_name, std::string("ended by ") + host::SignalName(sig) + " while " +
                          options.audio_path->string() + " waited for a reader");
    return 128 + sig;
  }
  Say(program_name, error);
  return audio.refused() ? host::kExitUsage : host::kExitOutputFailed;
}

// The PC as the options make it: the folder as this computer writes it, for
// the lines that name where a file was looked for, and the heap.
platform::MachineConfig MachineFor(const host::HostOptions& options) {
  platform::MachineConfig config;
  std::error_code ec;
  config.start_directory = fs::absolute(options.start_directory, ec).lexically_normal();
  if (ec) config.start_directory = options.start_directory;
  if (!config.start_directory.has_filename() && config.start_directory.has_relative_path()) {
    config.start_directory = config.start_directory.parent_path();  // "/a/b/" -> "/a/b"
  }
  if (options.heap_bytes) config.heap_bytes = *options.heap_bytes;
  return config;
}

// The line for a person of the program's halt, made better by the
// program's own explanation.
void Explain(const ProgramInfo& program, const host::HostOptions& options,
             const fs::path& start_directory, platform::ProgramHalt& halt) {
  if (program.explain) {
    std::string better = program.explain(halt, start_directory);
    if (!better.empty()) halt.detail = std::move(better);
  }
  if (halt.exit_code == 124 && !options.keys_given) {
    halt.detail = std::string(
                      "no keys to read: with --display=none keys come only from --keys, "
                      "e.g. --keys \"") +
                  program.example_keys + "\"";
  }
}

// The run's end (host::EndRun) with the native outputs: the WAV and the
// snapshots written out, standard output closed, and for a run started from
// a desktop the run-time error in a box.
int FinishRun(const char* program_name, host::Display display, const platform::ProgramHalt& halt,
              const platform::Pc& pc, host::ProgramHost& program_host,
              host::SnapshotWriter& snapshots, host::WavWriter& audio) {
  host::RunEndSteps steps;
  steps.append = host::terminal::AppendInLocale();
  steps.close_outputs = [&](std::vector<std::string>& errors) {
    if (!audio.Close()) errors.push_back(audio.error());
    if (!snapshots.Finish()) errors.push_back(snapshots.error());
  };
  steps.end_standard_output = host::CloseStandardOutput;
  const host::RunEnd end = host::EndRun(program_name, halt, pc, program_host, snapshots, steps);
  if (!halt.report.empty() && FromDesktop(display)) {
    ShowErrorBoxAtEnd(program_name, halt.report + "\n\n" + halt.detail);
  }
  return end.exit_code;
}

int RunProgramUnguarded(int argc, char** argv, const ProgramInfo& program) {
  host::OpenStandardDescriptors();
  // A file-size limit (ulimit -f) is then an ordinary write error (EFBIG):
  // said, the partial output removed, exit 74, instead of a silent death.
  std::signal(SIGXFSZ, SIG_IGN);
  host::ParsedOptions parsed = host::ParseHostOptions(argc, argv, program.reads_folder);
  if (!parsed.error.empty()) {
    Say(program.name, parsed.error);
    return host::kExitUsage;
  }
  host::HostOptions& options = parsed.options;
  options.plays_sound = program.plays_sound;
  if (options.help || options.version) return HelpOrVersion(program, options);
  // From here on the end signals end the run through the host's next call,
  // with everything closed as on any other way out.
  host::EndSignalCatcher end_signals;
  const host::Display display = host::ChooseDisplay(options.display);
  if (std::optional<int> refused = CheckRun(program, options, display)) return *refused;
  // The run's PC, before everything that reads it (hosts, outputs) and gone after them.
  auto pc = std::make_unique<platform::Pc>();
  host::SnapshotWriter snapshots(*pc);
  host::WavWriter audio;
  if (std::optional<int> failed = OpenOutputs(program.name, options, snapshots, audio)) {
    return *failed;
  }

  std::string error;
  std::unique_ptr<host::ProgramHost> program_host =
      MakeHost(*pc, program.name, options, snapshots, audio);
  if (!program_host || !program_host->Start(&error)) {
    Say(program.name, error);
    return program_host && program_host->StartRefusedAnOption() ? host::kExitUsage
                                                                : host::kExitNoDisplay;
  }
  const platform::MachineConfig config = MachineFor(options);
  platform::ProgramHalt halt =
      host::RunOnHost(*pc, *program_host, config, options.opl, program.body);
  Explain(program, options, config.start_directory, halt);
  return FinishRun(program.name, display, halt, *pc, *program_host, snapshots, audio);
}

}  // namespace

int RunProgram(int argc, char** argv, const ProgramInfo& program) {
  const char* program_name = program.name;
  // No exception leaves the program: whatever could not be made (memory, a
  // thread) is said, with an exit code of its own.
  try {
    return RunProgramUnguarded(argc, argv, program);
  } catch (const std::exception& e) {
    Say(program_name, "cannot go on: " + host::DescribeException(e));
  } catch (...) {
    std::fprintf(stderr, "%s: cannot go on\n", program_name);
  }
  return host::kExitNoResources;
}

}  // namespace apps
