#pragma once

#include <string>

namespace desktop {

// What a copy command did: an empty error when it succeeded, with a line for the user.
struct CopyResult {
    std::string error;
    std::string message;
    bool ok() const { return error.empty(); }
};

// Copies the store of `dataDir` to `file` through SQLite's online backup, so it is one flushed
// state even while the app runs on the directory. The copy is checked before it takes the name
// `file`; on any failure `file` is as it was.
CopyResult backupStore(const std::string& dataDir, const std::string& file);

// Puts the store in `file` in place of the store of `dataDir`, keeping the current one (if any)
// as "pomuta.sqlite3.before-restore-<stamp>". Refuses a file that is not a sound store of this
// app, and a directory that a running app holds. On any failure the directory is as it was.
CopyResult restoreStore(const std::string& file, const std::string& dataDir);

}  // namespace desktop
