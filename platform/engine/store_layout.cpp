// Whether a file holds a sound store of this app: its integrity, the objects it holds and how
// they are declared, and its version.
#include <sqlite3.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "engine/log.h"
#include "engine/store.h"
#include "engine/store_internal.h"

namespace engine {

using store_detail::columnView;
using store_detail::exec;
using store_detail::integrityProblem;
using store_detail::kCreateTable;
using store_detail::kMemory;
using store_detail::queryLines;
using store_detail::queryText;
using store_detail::versionProblem;

namespace {
// The most objects, and the longest name, a reason names: a file made to hide something may hold
// thousands of them, and the line stays short.
constexpr size_t kNamedObjects = 3;
constexpr size_t kNameLength = 60;

// A name found in a file, shown in a reason: on one line and of a bounded length.
std::string shownName(std::string_view name) {
    std::string out = Store::oneLine(name);
    if (out.size() > kNameLength) {
        size_t cut = kNameLength;
        // Cut between characters, not inside one.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
        out = out.substr(0, cut) + "...";
    }
    return out;
}

std::string withArticle(std::string_view type) {
    return (type == "index" ? "an " : "a ") + std::string(type);
}

// "a, b and c", naming at most kNamedObjects of them.
std::string listed(const std::vector<std::string>& items) {
    std::string out;
    const size_t named = std::min(items.size(), kNamedObjects);
    for (size_t i = 0; i < named; ++i) {
        if (i > 0)
            out += i + 1 == named && named == items.size() ? " and " : ", ";
        out += items[i];
    }
    if (named < items.size())
        out += stringFormat(" and %zu more", items.size() - named);
    return out;
}

// What the store's layout makes, as sqlite_master lists it: type, name, table, SQL (with whether
// there is any: SQLite's own objects have none).
using SchemaObject = std::tuple<std::string, std::string, std::string, bool, std::string>;

std::optional<std::vector<SchemaObject>> schemaObjects(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT type, name, tbl_name, sql FROM sqlite_master", -1, &stmt,
                           nullptr) != SQLITE_OK)
        return std::nullopt;
    std::vector<SchemaObject> out;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto text = [&](int column) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
            return t ? std::string(t, static_cast<size_t>(sqlite3_column_bytes(stmt, column)))
                     : std::string();
        };
        out.emplace_back(text(0), text(1), text(2), sqlite3_column_type(stmt, 3) != SQLITE_NULL,
                         text(3));
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        return std::nullopt;
    std::sort(out.begin(), out.end());
    return out;
}
}  // namespace

namespace store_detail {

std::string integrityProblem(const std::string& report) {
    std::vector<std::string> problems;
    size_t start = 0;
    while (start <= report.size()) {
        size_t end = report.find('\n', start);
        if (end == std::string::npos)
            end = report.size();
        const std::string line =
            Store::oneLine(std::string_view(report).substr(start, end - start));
        if (!line.empty() && !line.starts_with("*** in database"))
            problems.push_back(line);
        start = end + 1;
    }
    if (problems.empty())
        return "integrity check: " + Store::oneLine(report);
    std::string out = "integrity check: " + problems.front();
    if (problems.size() > 1)
        out += stringFormat(" (and %zu more %s)", problems.size() - 1,
                            problems.size() == 2 ? "problem" : "problems");
    return out;
}

}  // namespace store_detail

// A valid database that holds something other than a store (another program's file, a store
// whose table was renamed) would otherwise pass for a fresh store and hide the user's records:
// it is treated as damaged. So is a store with a trigger, which acts on every write of the app
// (one that deletes each row as it is written loses every later record without a word), or a
// view, which only a trigger would make anything of. An empty database is a store that was
// never written.
Store::Attempt Store::checkSchema(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    // SQLite's own objects are left out by name; a trigger or a view is never SQLite's, whatever
    // its name.
    if (sqlite3_prepare_v2(db,
                           "SELECT type, name FROM sqlite_master WHERE type IN ('trigger', 'view') "
                           "OR substr(name, 1, 7) <> 'sqlite_' ORDER BY type = 'table' DESC, name",
                           -1, &stmt, nullptr) != SQLITE_OK)
        return failure(db);
    std::vector<std::string> objects, acting;
    bool hasTable = false;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const std::string_view type = columnView(stmt, 0), name = columnView(stmt, 1);
        hasTable = hasTable || (type == "table" && name == "kv");
        const std::string object = withArticle(type) + " " + shownName(name);
        objects.push_back(object);
        if (type == "trigger" || type == "view")
            acting.push_back(object);
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        return failure(db);
    if (objects.empty())
        return {};
    if (!hasTable)
        return {"not a store: it holds " + listed(objects), true};
    if (!acting.empty())
        return {"it has " + listed(acting) + " that the app's store does not have", true};

    if (sqlite3_prepare_v2(db, "SELECT name, pk FROM pragma_table_info('kv') ORDER BY cid", -1,
                           &stmt, nullptr) != SQLITE_OK)
        return failure(db);
    std::string columns;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (!columns.empty())
            columns += ',';
        columns += shownName(columnView(stmt, 0));
        if (sqlite3_column_int(stmt, 1) != 0)
            columns += "*";
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        return failure(db);
    if (columns != "key*,type,value")
        return {"not a store: its table kv has the columns " + columns, true};
    return {};
}

std::string Store::checkFile(sqlite3* db) {
    const auto check = queryLines(db, "PRAGMA integrity_check");
    if (!check)
        return failure(db).error;
    if (*check != "ok")
        return integrityProblem(*check);
    if (Attempt schema = checkSchema(db); !schema.error.empty())
        return schema.error;
    const auto version = schemaVersion(db);
    if (!version)
        return failure(db).error;
    if (std::string problem = versionProblem(*version, kSchemaVersion); !problem.empty())
        return problem;
    // An empty database passes for a store that was never written when the app opens it; as a
    // file to read or to restore it holds no store at all.
    if (!queryText(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'kv'"))
        return "not a store: it holds nothing";
    return {};
}

std::string Store::checkLayout(sqlite3* db) {
    // The layout as a fresh store gets it, made once in memory by the same statements.
    static const std::optional<std::vector<SchemaObject>> layout = [] {
        sqlite3* reference = nullptr;
        std::optional<std::vector<SchemaObject>> objects;
        if (sqlite3_open_v2(kMemory, &reference, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
            exec(reference, kCreateTable) && upgradeSchema(reference, schemaSteps()).empty())
            objects = schemaObjects(reference);
        sqlite3_close_v2(reference);
        return objects;
    }();
    if (!layout)
        return "the store's own layout cannot be made";
    const auto found = schemaObjects(db);
    if (!found)
        return failure(db).error;

    const auto key = [](const SchemaObject& o) { return std::tie(std::get<0>(o), std::get<1>(o)); };
    const auto find = [&](const std::vector<SchemaObject>& in, const SchemaObject& o) {
        return std::find_if(in.begin(), in.end(),
                            [&](const SchemaObject& other) { return key(other) == key(o); });
    };
    std::vector<std::string> extra, changed, missing;
    for (const SchemaObject& o : *found) {
        const std::string named = withArticle(std::get<0>(o)) + " " + shownName(std::get<1>(o));
        const auto own = find(*layout, o);
        if (own == layout->end())
            extra.push_back(named);
        else if (*own != o)
            changed.push_back(named);
    }
    for (const SchemaObject& o : *layout)
        if (find(*found, o) == found->end())
            missing.push_back(withArticle(std::get<0>(o)) + " " + shownName(std::get<1>(o)));
    if (!extra.empty())
        return "it has " + listed(extra) + " that the app's store does not have";
    if (!changed.empty())
        return "it has " + listed(changed) + " declared otherwise than in the app's store";
    if (!missing.empty())
        return "it lacks " + listed(missing) + " of the app's store";
    return {};
}

std::string Store::oneLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const bool control = static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
        if (!control)
            out += c;
        else if (!out.empty() && out.back() != ' ')
            out += ' ';
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

}  // namespace engine
