#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "folder.hpp"
#include "harness.hpp"
#include "support/process_state.hpp"

// What the fault-injection tests share: the configuration files as a fresh account gets them,
// a configuration of the user's own, timed runs, and the check that a run left the user's
// own files alone.
namespace faults {

// Where the configuration files are, relative to HOME.
inline constexpr const char* kLayoutFile = ".config/glimmerpaw/conf";
inline constexpr const char* kColorFile = ".config/glimmerpaw/colors";

inline constexpr std::string_view kReset = "\x1b[0m";

// A colour file of the user's own, and the sequence its one colour "red" opens a segment with.
inline constexpr std::string_view kUserColors = "red 1 2 3\n";
inline constexpr std::string_view kUserRed = "\x1b[38:2::1:2:3m";

// What the banner is under --noascii when the layout prints nothing: one blank logo cell.
inline constexpr std::string_view kEmptyBanner = "  \n";

// The logo cell of every line under --noascii, then `segment` in `color`, reset, line end.
inline std::string NoLogoLine(std::string_view color, std::string_view segment) {
  return "  " + std::string(color) + std::string(segment) + std::string(kReset) + "\n";
}

// How long a run may take that waits on no tool: generous, for sanitizer builds.
inline constexpr std::chrono::seconds kPromptly{8};

// The time limit on one tool, and what a run may take beyond the limits it waits out.
inline constexpr std::chrono::seconds kToolLimit{3};
inline constexpr std::chrono::milliseconds kSlack{800};

struct Timed {
  e2e::Result result;
  std::chrono::steady_clock::duration elapsed{};
};

// Runs glimmerpaw as `run` says and measures how long the run took, sandbox included.
inline Timed TimedRun(const e2e::Run& run) {
  auto start = std::chrono::steady_clock::now();
  e2e::Result result = e2e::RunGlimmerpaw(run);
  return {std::move(result), std::chrono::steady_clock::now() - start};
}

// Runs `/bin/sh -c script` with glimmerpaw's path as "$0" and `run.args` as "$@", timed; the
// script arranges what the harness cannot (links, mounts, closed descriptors), then runs it.
inline Timed TimedShell(const e2e::Run& run, const std::string& script) {
  std::vector<std::string> command = {"/bin/sh", "-c", script, GLIMMERPAW_PROGRAM};
  command.insert(command.end(), run.args.begin(), run.args.end());
  auto start = std::chrono::steady_clock::now();
  e2e::Result result = e2e::RunInSandbox(run, command);
  return {std::move(result), std::chrono::steady_clock::now() - start};
}

// Every file the run started with under HOME still holds what it held, with its permissions.
inline void ExpectHomeFilesUnchanged(const e2e::Run& run, const e2e::Result& result) {
  for (const auto& [path, file] : run.homeFiles) {
    EXPECT_EQ(result.ReadHome(path), file.contents) << path << " changed";
    std::optional<e2e::Entry> entry = result.StatHome(path);
    ASSERT_TRUE(entry.has_value()) << path << " is gone";
    EXPECT_EQ(entry->mode, file.mode) << path << " changed its permissions";
  }
  for (const std::string& dir : run.homeDirs) {
    std::optional<e2e::Entry> entry = result.StatHome(dir);
    ASSERT_TRUE(entry.has_value()) << dir << " is gone";
    EXPECT_EQ(entry->kind, e2e::Entry::Kind::Directory) << dir << " is no folder any more";
  }
}

// The configuration files as a run with `args` creates them on a fresh account with room:
// what a complete creation leaves. Asked once for each set of arguments.
struct ConfigFiles {
  std::optional<std::string> layout;
  std::optional<std::string> colors;
};
inline const ConfigFiles& FreshFiles(const std::vector<std::string>& args) {
  static std::map<std::vector<std::string>, ConfigFiles> made;
  auto [entry, added] = made.try_emplace(args);
  if (added) {
    e2e::Run run;
    run.args = args;
    e2e::Result result = e2e::RunGlimmerpaw(run);
    entry->second = {result.ReadHome(kLayoutFile), result.ReadHome(kColorFile)};
    if (!entry->second.layout || !entry->second.colors) {
      ADD_FAILURE() << "a fresh account got no configuration files:" << result;
    }
  }
  return entry->second;
}

// A run as `run` describes with a layout and colour file of the user's own in place (so that
// nothing needs creating) and the logo column off, so the banner is exactly its text lines.
inline e2e::Run ConfiguredRun(std::string layout) {
  e2e::Run run;
  run.args = {"--noascii"};
  run.homeFiles[kLayoutFile] = e2e::File(std::move(layout));
  run.homeFiles[kColorFile] = e2e::File(kUserColors);
  return run;
}

// Waits up to two seconds for `pid` to have ended (gone, or dead and waiting to be reaped).
using testsupport::Ended;

}  // namespace faults
