// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/magtool/checks/checker.h"

#include "platform/dos_file.h"
#include "reader/data_directory.h"
#include "tools/magtool/base/data_file.h"
#include "tools/magtool/base/machine_session.h"

namespace magtool {

namespace {

// Runs the reader's steps under guard and gathers what goes wrong as findings in report_, with Add
// as the way in for each of them. Step starts a session, runs the body it is given and turns a
// halt into an error. DataFile resolves a name from start_ and notes its oddities once; RawFile
// builds on it to get the bytes, while ReaderLinesOfFile lets the reader's own code split the file
// into lines. CheckLineEnds needs bytes already read and counts bare line feeds up to the first
// 1Ah.
int LoneLineFeeds(const Bytes& bytes) {
  int count = 0;
  for (std::size_t i = 0; i < bytes.size() && bytes[i] != 0x1A; ++i) {
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) ++count;
  }
  return count;
}

}  // namespace

std::string Quote(std::string_view bytes) {
  return "\"" + Cp437ToUtf8(bytes) + "\"";
}

void Checker::Add(Level level, std::string code, std::string file, int line, std::string message,
                  int runtime_error, std::string phase) {
  Finding f{level,         std::move(code), std::move(file), line, std::move(message),
            runtime_error, std::move(phase)};
  // The first finding with a non-zero runtime error becomes the stop; later ones are only listed.
  // The copy has to be made before f is moved from on the next line.
  if (runtime_error != 0 && !report_.stop) report_.stop = f;
  report_.findings.push_back(std::move(f));
}

void Checker::Boot() {
  BootSession(dir_, options_.executable);
}

bool Checker::Step(const std::string& file, const std::string& phase,
                   const std::function<void()>& body) {
  // The session is started anew before the body, so nothing an earlier step left behind can change
  // how this one ends.
  Boot();
  auto halt = RunGuarded(body);
  if (!halt) return true;
  Add(Level::kError,
      halt->exit_code == platform::kErrorFileNotFound ||
              halt->exit_code == platform::kErrorPathNotFound
          ? "missing-file"
          : "runtime-error",
      file, 0,
      "magview stops with runtime error " + std::to_string(halt->exit_code) + " (" +
          platform::DosErrorText(halt->exit_code) + ")" +
          (halt->detail.empty() ? std::string() : ": " + halt->detail),
      halt->exit_code, phase);
  return false;
}

std::string Checker::Shown(std::string_view name) const {
  return "res2/" + Cp437ToUtf8(name);
}

platform::ResolvedName Checker::DataFile(std::string_view name) {
  const std::string dos = reader::DataFilePath(name).str();
  platform::ResolvedName resolved = platform::ResolveDosName(dos, start_);
  // Keyed by the DOS path, not by the name as given. A repeated lookup still gets its resolved
  // result but adds no second finding.
  if (!noted_.insert(dos).second) return resolved;
  // Links out are said by CheckLinks, as they are found in the folder.
  if (resolved.error == platform::kErrorAccessDenied) {
    Fail("not-a-file", Shown(name), 0,
         "not a plain file (a directory, a named pipe or a device): the reader refuses it "
         "(access denied)");
  } else if (resolved.error == 0 && resolved.size > kMaxCheckedBytes) {
    // One chain, so a file gets at most one of these notes: one that is too large and also differs
    // in case is only reported as too large.
    Warn("too-large", Shown(name), 0,
         std::to_string(resolved.size) + " bytes: not checked (magtool reads data files of up to " +
             std::to_string(kMaxCheckedBytes >> 20) +
             " MB; the reader reads it for as long as it " + "takes)");
  } else if (resolved.error == 0 && resolved.case_differs) {
    Warn("name-case", Shown(name), 0,
         "found as " + Quote(fs::relative(resolved.host_path, dir_).string()) +
             ", which matches only without regard to letter case (DOS does not mind, but "
             "keep the names alike)");
  }
  return resolved;
}

std::optional<Bytes> Checker::RawFile(std::string_view name) {
  return ReadResolved(DataFile(name), kMaxCheckedBytes);
}

std::optional<std::vector<std::string>> Checker::ReaderLinesOfFile(std::string_view name) {
  Boot();
  std::vector<std::string> lines;
  // A halt here drops the lines and adds no finding, unlike in Step: the caller has to act on
  // nullopt.
  if (RunGuarded([&] { lines = ReaderLinesOf(reader::DataFilePath(name).str()); }))
    return std::nullopt;
  return lines;
}

void Checker::CheckLineEnds(const Bytes& bytes, const std::string& file) {
  // For "a", LF, "b", CR, LF the count is 1, as only the first line feed lacks its CR.
  if (const int lf = LoneLineFeeds(bytes); lf > 0) {
    Fail("line-feed-ends", file, 0,
         std::to_string(lf) + " line feed" + (lf == 1 ? "" : "s") +
             " without a carriage return: the reader ends lines at CR only, so it reads "
             "such lines as one (save the file with CR LF line ends)");
  }
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // A 1Ah as the very last byte cuts nothing off and is not reported. In 10 bytes with 1Ah at
    // offset 6, the message counts 10 - 6 - 1 = 3 bytes after it.
    if (bytes[i] == 0x1A && i + 1 < bytes.size()) {
      Warn("end-of-file-byte", file, 0,
           "byte 1Ah at offset " + std::to_string(i) + " ends the text for the reader; the " +
               std::to_string(bytes.size() - i - 1) + " bytes after it are never read");
      break;
    }
  }
}

}  // namespace magtool
