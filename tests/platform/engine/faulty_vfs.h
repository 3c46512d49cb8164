#pragma once

#include <sqlite3.h>

#include <cstring>
#include <string>

// A SQLite VFS over the default one that fails chosen operations, for the store's fault tests.
// Opens, writes and syncs are counted together; arm(n) makes the nth of them from now fail (a
// full disk for writes), once or, sticky, together with every later one, as a disk that stays
// full. A mask limits the count to some kinds of operation. While it lives it is the default VFS,
// so the store under test uses it unawares.
class FaultyVfs {
  public:
    FaultyVfs() {
        base_ = sqlite3_vfs_find(nullptr);
        vfs_ = *base_;
        vfs_.zName = "faulty";
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + base_->szOsFile;
        vfs_.pAppData = this;
        vfs_.xOpen = &FaultyVfs::open;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~FaultyVfs() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(base_, 1);
    }
    FaultyVfs(const FaultyVfs&) = delete;
    FaultyVfs& operator=(const FaultyVfs&) = delete;

    enum Kind { kOpen = 1, kWrite = 2, kSync = 4, kAll = 7 };
    // n = 0 disarms.
    void arm(int n, bool sticky = false, int kinds = kAll) {
        countdown_ = n;
        sticky_ = sticky;
        kinds_ = kinds;
        failing_ = false;
    }
    // Operations since the last reset.
    int operations() const { return operations_; }
    int failures() const { return failures_; }
    // Opens of a main database file since the last reset.
    int mainOpens() const { return mainOpens_; }
    void reset() {
        operations_ = failures_ = mainOpens_ = 0;
        arm(0);
    }

  private:
    struct File {
        sqlite3_file base;
        FaultyVfs* owner;
        sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };

    // True when this operation is to fail.
    bool hit(Kind kind) {
        ++operations_;
        if ((kinds_ & kind) == 0)
            return false;
        if (failing_ || (countdown_ > 0 && --countdown_ == 0)) {
            failing_ = sticky_;
            ++failures_;
            return true;
        }
        return false;
    }

    static File* self(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
    static sqlite3_file* real(sqlite3_file* f) { return self(f)->real(); }

    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags,
                    int* outFlags) {
        auto* owner = static_cast<FaultyVfs*>(vfs->pAppData);
        File* f = self(file);
        std::memset(f, 0, sizeof(File));
        if (flags & SQLITE_OPEN_MAIN_DB)
            ++owner->mainOpens_;
        if (owner->hit(kOpen))
            return SQLITE_CANTOPEN;
        const int rc = owner->base_->xOpen(owner->base_, name, f->real(), flags, outFlags);
        if (rc != SQLITE_OK || !f->real()->pMethods)
            return rc;
        f->owner = owner;
        f->base.pMethods = &kMethods;
        return rc;
    }

    static int close(sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); }
    static int read(sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
        return real(f)->pMethods->xRead(real(f), p, n, at);
    }
    static int write(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
        if (self(f)->owner->hit(kWrite))
            return SQLITE_FULL;
        return real(f)->pMethods->xWrite(real(f), p, n, at);
    }
    static int truncate(sqlite3_file* f, sqlite3_int64 size) {
        return real(f)->pMethods->xTruncate(real(f), size);
    }
    static int sync(sqlite3_file* f, int flags) {
        if (self(f)->owner->hit(kSync))
            return SQLITE_IOERR_FSYNC;
        return real(f)->pMethods->xSync(real(f), flags);
    }
    static int fileSize(sqlite3_file* f, sqlite3_int64* size) {
        return real(f)->pMethods->xFileSize(real(f), size);
    }
    static int lock(sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); }
    static int unlock(sqlite3_file* f, int level) {
        return real(f)->pMethods->xUnlock(real(f), level);
    }
    static int checkReservedLock(sqlite3_file* f, int* out) {
        return real(f)->pMethods->xCheckReservedLock(real(f), out);
    }
    static int fileControl(sqlite3_file* f, int op, void* arg) {
        return real(f)->pMethods->xFileControl(real(f), op, arg);
    }
    static int sectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
    static int deviceCharacteristics(sqlite3_file* f) {
        return real(f)->pMethods->xDeviceCharacteristics(real(f));
    }
    static int shmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
        return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
    }
    static int shmLock(sqlite3_file* f, int offset, int n, int flags) {
        return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
    }
    static void shmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
    static int shmUnmap(sqlite3_file* f, int deleteFlag) {
        return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
    }
    // No memory-mapped reads: every page goes through read(), like the writes.
    static int fetch(sqlite3_file*, sqlite3_int64, int, void** out) {
        *out = nullptr;
        return SQLITE_OK;
    }
    static int unfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

    static constexpr sqlite3_io_methods kMethods = {
        3,
        &close,
        &read,
        &write,
        &truncate,
        &sync,
        &fileSize,
        &lock,
        &unlock,
        &checkReservedLock,
        &fileControl,
        &sectorSize,
        &deviceCharacteristics,
        &shmMap,
        &shmLock,
        &shmBarrier,
        &shmUnmap,
        &fetch,
        &unfetch,
    };

    sqlite3_vfs* base_ = nullptr;
    sqlite3_vfs vfs_{};
    int countdown_ = 0;
    bool sticky_ = false;
    int kinds_ = kAll;
    bool failing_ = false;
    int operations_ = 0;
    int failures_ = 0;
    int mainOpens_ = 0;
};
