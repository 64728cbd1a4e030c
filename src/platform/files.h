#pragma once
// File services: the game directory that every file name is relative to,
// whole-file reads, writes that never lose the old file, and deletion.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zub {

// The directory every file of the game is opened in, ending in '/'. Defaults
// to the executable's directory.
void SetGameDirectory(const std::string& directory);
const std::string& GameDirectory();
std::string GamePath(const std::string& name);

// Where the game's own writes go when they must not go into the game
// directory: while a source folder plays, its saves directory. Empty (the
// default): every file is read and written in the game directory.
void SetSavesDirectory(const std::string& directory);
const std::string& SavesDirectory();
// The path to read a file of the game directory from: its copy in the saves
// directory when there is one, unless the game directory's own file is newer
// (its author changed it since); else the path as it is.
std::string ReadablePath(const std::string& gamePath);
// The path to write a file of the game directory to: in the saves directory
// when one is set (its directories made as needed). With `keepContents`, a
// file that is read from the game directory is first copied there, so an
// append continues it.
std::string WritablePath(const std::string& gamePath, bool keepContents);

// The directory part of the running executable's path, with the final '/'.
std::string ExecutableDirectory();

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path);

// Writes the bytes to a temporary file beside `path` and renames it over
// `path`, so a failure leaves either the old file or the new one. On failure
// errno says why.
bool WriteFileReplacing(const std::string& path, const void* data, size_t size);

bool FileExists(const std::string& path);
// Makes the directory and its missing parents; true when it exists afterwards.
bool MakeDirectories(const std::string& path);
bool DeleteFile(const std::string& path);

}  // namespace zub
