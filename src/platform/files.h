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

// The directory part of the running executable's path, with the final '/'.
std::string ExecutableDirectory();

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path);

// Writes the bytes to a temporary file beside `path` and renames it over
// `path`, so a failure leaves either the old file or the new one. On failure
// errno says why.
bool WriteFileReplacing(const std::string& path, const void* data, size_t size);

bool FileExists(const std::string& path);
bool DeleteFile(const std::string& path);

}  // namespace zub
