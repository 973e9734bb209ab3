// How a platform writes paths: which characters separate the steps, and
// whether a path may start with a drive ("C:") or a share ("\\host\share").
// The rules are plain text functions, the same on every build, so the
// Windows form is tested here too; the platform's file says which it uses.
#pragma once

#include <cstddef>
#include <string_view>

namespace doortally {

struct PathSyntax {
  std::string_view separators;  // the first one is the one joins use
  bool drives;                  // "C:", "C:\" and "\\host\share\" roots
};

inline constexpr PathSyntax kPosixPaths{"/", false};
inline constexpr PathSyntax kWindowsPaths{"\\/", true};

// The syntax of the platform built for (file_posix.cc, file_win32.cc).
const PathSyntax& NativePathSyntax();

bool IsSeparator(char c, const PathSyntax& syntax);
// How many leading characters name the root the path starts from: "/" (1),
// "C:" (2), "C:\" (3), "\\host\share\" (all of it); 0 for a relative path.
std::size_t RootLength(std::string_view path, const PathSyntax& syntax);
// True when the path names the same file from any current folder.
bool IsAbsolutePath(std::string_view path, const PathSyntax& syntax);

// The folder part of a path ("." for a bare name, the root for a step in
// it) and its last part; `dir` joined with `name` ("." gives the bare name).
std::string_view DirectoryPart(std::string_view path, const PathSyntax& syntax);
std::string_view BasePart(std::string_view path, const PathSyntax& syntax);
void AppendStep(std::string& dir, std::string_view name, const PathSyntax& syntax);

}  // namespace doortally
