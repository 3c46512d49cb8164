#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace engine {

// The files of the data folder are the app's own: whatever stands at one of their names (a
// symbolic link, a FIFO, a device, a folder) is never followed, opened or replaced, so a planted
// link cannot make the app read, truncate, append to or chmod a file elsewhere, and a FIFO or
// /dev/zero cannot hang it or fill its memory. Every refusal is one line that names the path.
// Files are created 0600 and folders 0700 whatever the umask; modes are set on the open
// descriptor, never by path.

// What stands at `path` without following a link: "a symbolic link", "a FIFO", "a device",
// "a folder", "a socket", "a regular file", or empty when nothing does.
std::string dataFileKind(const std::string& path);

// True when nothing stands at `path` or a regular file does; otherwise false with the one-line
// reason in `error` ("PATH is a symbolic link, not a regular file").
bool checkDataFile(const std::string& path, std::string& error);

// Opens `path` (the flags of open(2); O_NOFOLLOW, O_NONBLOCK and O_CLOEXEC are added) and makes
// sure it is a regular file; with O_CREAT a new file is made 0600. A file it opens for writing
// is made private (group and others lose every right) on the descriptor. -1 with `error` set
// when the open fails or the file is not regular (the descriptor is closed then).
int openDataFile(const std::string& path, int flags, std::string& error);

// The whole of a regular file of at most `cap` bytes. nullopt with `error` empty when the file
// does not exist; nullopt with `error` set when it is not a regular file, is larger than the cap
// or cannot be read.
std::optional<std::string> readDataFile(const std::string& path, size_t cap, std::string& error);

// Appends `text` to the file at `path`, made 0600 when new.
bool appendDataFile(const std::string& path, const std::string& text, std::string& error);

// Writes `content` to a new temporary file beside `path` (mode `mode`, whatever the umask),
// syncs it and renames it over `path`. What stands at `path` must be nothing or a regular file
// and is left as it was on any failure; the temporary file never outlives a failure.
bool writeFileAtomically(const std::string& path, const std::string& content, std::string& error,
                         mode_t mode = 0600);

// Makes the folder `dir` (and its missing parents) with mode 0700, or, when it exists, makes
// sure it is a folder (a link to a folder counts: the user may keep the data on another disk)
// and takes the rights of group and others away when it has any (`tightened` tells). False with
// `error` set when it cannot.
bool makePrivateFolder(const std::string& dir, bool& tightened, std::string& error);

}  // namespace engine
