#pragma once
// File services: whole-file reads, writes that never lose the old file, and
// the location of the running executable. Errors are error numbers (errno
// values); 0 is success.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zub {

// The running executable's full path; empty when it cannot be told.
std::string ExecutablePath();
// The directory part of the running executable's path, with the final '/'.
std::string ExecutableDirectory();

// Every byte of a file; nothing, with *error set, when it cannot be read.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path, int* error = nullptr);
std::optional<std::vector<uint8_t>> ReadAll(int fd, int* error);
// The same as text, for the readers of text files.
std::optional<std::string> ReadWholeText(const std::string& path, int* error = nullptr);

// True when `path` names a regular file (stat, so no descriptor is needed).
bool FileExists(const std::string& path);
// True when `path` names a directory (links followed).
bool IsDirectory(const std::string& path);
// True when both paths name the same file or directory.
bool SameFile(const std::string& a, const std::string& b);
// The size of the file at `path` (links followed), or nothing when it
// cannot be read.
std::optional<uint64_t> FileSize(const std::string& path);
// When the file at `path` was last changed, in nanoseconds since 1970 (links
// followed), or nothing when it cannot be looked at.
std::optional<int64_t> ModifiedTime(const std::string& path);

// `path` with one final '/'; an empty path stays empty.
std::string WithSlash(std::string path);

struct DirectoryEntry {
  enum Kind { kFile, kDirectory, kOther };
  std::string name;
  Kind kind = kOther;  // links followed; kOther also for an entry that cannot be read
  bool link = false;   // the entry itself is a symbolic link
};
// What `path` names (links followed); nothing, with *error set, when it
// cannot be looked at.
std::optional<DirectoryEntry::Kind> KindOf(const std::string& path, int* error = nullptr);
// The entries of a directory but "." and "..", in the order the directory
// gives them; nothing, with *error set, when it cannot be read.
std::optional<std::vector<DirectoryEntry>> ListDirectory(const std::string& path, int* error = nullptr);

// Writes every byte at the current position (or the end, for O_APPEND).
int WriteAll(int fd, const void* data, size_t size);

// The temporary file a replacement of `leaf` is written to: one fixed name
// per target, so a run that is killed leaves at most one, and the next
// replacement of that target clears it.
std::string TemporaryName(const std::string& leaf);

// Replaces `leaf` of the directory `dirfd` (opened for reading) as one step:
// the bytes go to the temporary file, which is flushed to the disk and
// renamed over `leaf`, and the directory is flushed after it. A failure
// leaves the old file as it was, a power loss the old file or the new one.
// A new file gets `mode`, an existing one keeps its permissions. Writers in
// other processes wait for each other; a temporary file that nobody holds
// (left by a killed run) is removed and taken again.
int ReplaceFileAt(int dirfd, const std::string& leaf, const void* data, size_t size, mode_t mode = 0644);

// Rewrites an open file (opened for writing) with the bytes, in place, and
// flushes it to the disk. The space is reserved first, so a full disk leaves
// the file as it was; this is for files whose directory cannot be written,
// where no temporary file can be made.
int RewriteFile(int fd, const void* data, size_t size);

// ReplaceFileAt for a path. On failure errno (and *error) says why.
bool WriteFileReplacing(const std::string& path, const void* data, size_t size, int* error = nullptr);

// Makes the directory (its parent must exist): 0 when it exists afterwards
// or existed, else the error number.
int MakeDirectory(const std::string& path, mode_t mode = 0755);
// Makes the directory and its missing parents with `mode` (as mkdir -p does);
// true when it is a directory afterwards. Otherwise *error is the error
// number of the first directory that could not be made.
bool MakeDirectories(const std::string& path, mode_t mode = 0755, int* error = nullptr);

// Writes the texts to the standard error one after the other, without
// allocating and without the buffers of stdio (for a process out of memory).
void WriteToStandardError(const char* first, const char* second);

}  // namespace zub
