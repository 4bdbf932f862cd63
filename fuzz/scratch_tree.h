// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A folder tree made from a fuzz input, for the targets that walk names and
// links: SCRATCH/ is made afresh for each input (below the fuzz start
// directory, never anywhere else), with SCRATCH/outside/secret.txt, a file
// no walk below SCRATCH/issue may reach. The input's lines, until the first
// that is none of these, add to it (PATH relative to SCRATCH):
//   d PATH           a folder
//   f PATH           a file holding "inside"
//   l PATH TARGET    a symbolic link to TARGET ("@" in it: SCRATCH's path)
// A PATH that leaves SCRATCH (absolute, "..") or goes through a link is left
// out, so nothing is ever made outside it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace fuzz {

struct ScratchTree {
  std::filesystem::path root;  // SCRATCH, with no link in its path
  std::string_view rest;       // the input after the tree's lines
};

ScratchTree MakeScratchTree(const std::uint8_t* data, std::size_t size);

}  // namespace fuzz
