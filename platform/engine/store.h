#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// The app's persistent key-value store: typed values under text keys, read from an in-memory
// cache and written to SQLite only by flush(), which makes every write since the previous flush
// durable in one transaction (it survives a process crash and a power loss).
//
// Readers and writers never see a failure: a read of an unwritten key, or of a key that holds
// another type, gives the reader's default; a flush that cannot reach the disk logs one line and
// keeps the writes for the next flush. Only the owner learns what happened to the file, through
// OpenResult and the flush failure handler.
//
// Used from the main thread only, like the rest of the engine.
class Store {
  public:
    // The order matches the alternatives of Value.
    enum class Type { Bool, Int, Float, Double, Text };
    using Value = std::variant<bool, int32_t, float, double, std::string>;

    struct Entry {
        std::string key;
        Type type;
        // bool as true/false, numbers in decimal (float with 9 and double with 17 significant
        // digits, so the text gives back the exact value), text as stored.
        std::string value;
        bool operator==(const Entry&) const = default;
    };

    struct OpenResult {
        // False when the file could not be used as it was: it was set aside, or it could not be
        // opened at all and the store runs in memory.
        bool ok = true;
        // The file is there but cannot be used now (I/O error, full disk, locked by another
        // program, read-only file or directory, not a regular file): it was left as it is and
        // the store runs in memory. The owner must not run the app on such a store, or the
        // user's records would look gone.
        bool refused = false;
        // Where a damaged file (not a database, failing its integrity check, holding other
        // tables than a store's, or a trigger or a view, which would act on the store's writes)
        // was kept; empty when nothing was moved.
        std::string setAsidePath;
        // One line for the owner to show; empty when all went well.
        std::string message;
    };

    static constexpr const char* kFileName = "pomuta.sqlite3";

    // The layout of the file, recorded in its `PRAGMA user_version`. Files written before the
    // version was recorded read 0 and have the layout of version 1.
    //
    // Changing the layout: raise kSchemaVersion and append one step to the list in store.cpp
    // that turns a file of the previous version into the new one. When the app opens a file it
    // runs, in one write transaction (as a flush does), every step from the file's version on
    // and records the new version; a failure rolls all of it back and leaves the file as it
    // was. A file of a version newer than this app knows is refused and left untouched: it
    // holds the user's records as a newer app wrote them.
    static constexpr int kSchemaVersion = 1;
    struct SchemaStep {
        int from;  // the version it upgrades; it gives from + 1
        const char* what;
        // Changes the file within the caller's transaction; an error text, empty on success.
        std::string (*apply)(sqlite3* db);
    };
    // The steps of this app, step i upgrading version i.
    static std::span<const SchemaStep> schemaSteps();
    // Reads the file's version and runs `steps` from it to the end, then records the version
    // the last step gives. The caller holds a write transaction and rolls it back on an error
    // text. A file newer than the steps know, or of a negative version, is not changed and gives
    // an error text.
    static std::string upgradeSchema(sqlite3* db, std::span<const SchemaStep> steps);
    // The version recorded in an open file, or nullopt when it cannot be read.
    static std::optional<int> schemaVersion(sqlite3* db);

    // The current engine context's store. It starts in memory; the app opens its file with
    // openFile().
    static Store& shared();

    Store();
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Closes the current store (flushing it) and opens kFileName in `dir`, creating the file
    // when there is none. Only a damaged file is renamed aside, never deleted, and a fresh store
    // started in its place; any other failure leaves the file untouched. In both failures that
    // leave no usable file the store runs in memory. Nothing is logged: the owner reports.
    //
    // The file and its journals are the app's own: a link, a FIFO, a device or a folder at one
    // of their names is refused (and left as it is) before SQLite opens anything. A new file is
    // made 0600 whatever the umask, so SQLite gives its journals that mode too; an existing one
    // loses the rights of group and others, on its descriptor.
    OpenResult openFile(const std::string& dir);
    // Closes the current store (flushing it) and starts a fresh, empty store in memory.
    void openInMemory();
    // Flushes and closes; the store is then an empty in-memory store. The destructor does the
    // same, so writes not flushed reach the disk whenever the store is closed in an orderly way.
    // Only a crash loses them.
    void close();

    // The file in use; empty while in memory.
    const std::string& path() const { return path_; }

    bool getBool(std::string_view key, bool defaultValue) const;
    int32_t getInt(std::string_view key, int32_t defaultValue) const;
    float getFloat(std::string_view key, float defaultValue) const;
    double getDouble(std::string_view key, double defaultValue) const;
    std::string getString(std::string_view key, const std::string& defaultValue) const;

    void setBool(std::string_view key, bool value);
    void setInt(std::string_view key, int32_t value);
    void setFloat(std::string_view key, float value);
    void setDouble(std::string_view key, double value);
    void setString(std::string_view key, std::string value);
    void remove(std::string_view key);

    // Makes every write and removal since the previous flush durable together; true when they
    // are (or there were none). On failure every write is kept and the next flush tries again.
    bool flush();
    // Called with the reason when a flush fails after the previous one succeeded, so the owner
    // tells the user once per run of failures, not at every flush.
    void setFlushFailureHandler(std::function<void(const std::string& reason)> handler) {
        flushFailureHandler_ = std::move(handler);
    }
    // Whether writes are waiting for a flush.
    bool hasPendingWrites() const { return !dirty_.empty(); }

    bool has(std::string_view key) const;
    std::optional<Type> typeOf(std::string_view key) const;
    // Every key with its type and value, sorted by key (byte order), unflushed writes included.
    std::vector<Entry> entries() const;

    // Every entry of the store file at `path`, read as a reader beside the app sees it: through a
    // read-only connection in one read transaction, so the entries are one flushed state even
    // while the app writes, and the file is never changed (SQLite may create its -wal and -shm
    // files). An error text when the file is missing, is not a sound store of this app (integrity
    // check, the table and its columns) or cannot be read.
    static std::variant<std::vector<Entry>, std::string> readFile(const std::string& path);
    // The same checks without reading the entries; an empty text for a sound store. Used on an
    // open connection by the readers above and by the copy commands.
    static std::string checkFile(sqlite3* db);
    // Whether the file holds exactly the tables, indexes, views and triggers that the store's
    // layout makes and nothing else, each declared as the layout declares it: an empty text, or
    // one line naming what differs ("it has a trigger kv_gone that the app's store does not
    // have"). The app runs on a store with a table of another program beside its own; a file
    // that is to become the store must hold nothing that is not the app's.
    static std::string checkLayout(sqlite3* db);
    // The store file at `path` and its journals (-wal, -shm, -journal), those that exist: an
    // empty text when each is a regular file, or the one-line reason naming the first that is
    // not. Nothing is opened through a link, and a FIFO cannot hold the check. With `tighten`,
    // each file loses the rights of group and others, on its open descriptor.
    static std::string checkStoreFiles(const std::string& path, bool tighten);
    // Opens the store file at `path` read-only, as a reader beside the app does, once
    // checkStoreFiles() finds its files sound: the connection in `db`, or an error text with `db`
    // null. The caller closes the connection.
    static std::string openReader(const std::string& path, sqlite3*& db);
    // `path` with its folder resolved to one without links: the name to give SQLite with
    // SQLITE_OPEN_NOFOLLOW, which refuses a link anywhere in a name, where only the file's own
    // name is to be held to it (a data folder may be a link the user made to another disk).
    static std::string resolvedName(const std::string& path);
    // `text` on one line: SQLite's texts (an integrity report, a name in a file) may hold line
    // breaks and other control characters, and the owner shows a reason as one line.
    static std::string oneLine(std::string_view text);

    static const char* typeName(Type type);
    static std::optional<Type> typeFromName(std::string_view name);
    static std::string valueText(const Value& value);

  private:
    // Lets the cache be searched with a string_view, so a read builds no std::string.
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using Cache = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

    template <typename T>
    T get(std::string_view key, T defaultValue) const;
    void set(std::string_view key, Value value);
    struct Attempt {
        std::string error;  // empty on success
        bool damaged = false;
    };
    // Opens `path` (":memory:" for memory), checks that it is a store and that it can be
    // written, and loads it into the cache.
    Attempt tryOpen(const std::string& path);
    static Attempt checkSchema(sqlite3* db);
    Attempt loadAll();
    Attempt failure() { return failure(db_); }
    static Attempt failure(sqlite3* db);
    void closeConnection();

    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
    std::string path_;
    Cache cache_;
    // Keys written or removed since the last flush; the cache holds what they should become.
    std::unordered_set<std::string> dirty_;
    std::function<void(const std::string&)> flushFailureHandler_;
    bool flushFailing_ = false;
};

}  // namespace engine
