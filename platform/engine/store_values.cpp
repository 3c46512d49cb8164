// The key-value access: typed reads that give the reader's default, writes kept for the next
// flush, and a value as a row of the file holds it.
#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <type_traits>

#include "engine/log.h"
#include "engine/store.h"
#include "engine/store_internal.h"

namespace engine {

using store_detail::typeOfValue;

namespace {
// The number of a Float or Double row. Integer storage is accepted too, so a row typed as a real
// but holding 3 reads as 3.0. NULL is how bindValue()'s NaN lies in the file, so it comes back as
// NaN rather than as an unreadable row; text and blobs are refused.
std::optional<double> readReal(sqlite3_stmt* stmt, int column) {
    switch (sqlite3_column_type(stmt, column)) {
        case SQLITE_FLOAT:
        case SQLITE_INTEGER:
            return sqlite3_column_double(stmt, column);
        case SQLITE_NULL:
            return std::numeric_limits<double>::quiet_NaN();
        default:
            return std::nullopt;
    }
}
}  // namespace

namespace store_detail {

// `index` counts from 1, as SQLite's parameters do. Text is bound with SQLITE_STATIC, so SQLite
// keeps only a pointer: `value` must stay alive and unchanged until the statement has been stepped
// and then reset, rebound or finalized.
void bindValue(sqlite3_stmt* stmt, int index, const Store::Value& value) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // The branch is chosen at compile time by the held alternative. Bool and Int must go
            // in as integers, since readValue() refuses them in any other storage; a float widens
            // to double exactly, so narrowing it on the way back gives the same float.
            if constexpr (std::is_same_v<T, std::string>)
                sqlite3_bind_text(stmt, index, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
            else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int32_t>)
                sqlite3_bind_int(stmt, index, v);
            else
                // SQLite turns NaN into NULL; readValue turns it back.
                sqlite3_bind_double(stmt, index, static_cast<double>(v));
        },
        value);
}

// Matches the row's declared type against what SQLite really stored and converts nothing between
// text and numbers: an Int row holding the text "5" gives nullopt, and readFile() leaves such a
// row out.
std::optional<Store::Value> readValue(sqlite3_stmt* stmt, int column, Store::Type type) {
    const int storage = sqlite3_column_type(stmt, column);
    switch (type) {
        case Store::Type::Bool: {
            if (storage != SQLITE_INTEGER)
                return std::nullopt;
            // Read at 64 bits so that the test sees the whole number: 4294967297 cut to 32 bits
            // would be 1 and pass for true.
            const sqlite3_int64 v = sqlite3_column_int64(stmt, column);
            if (v != 0 && v != 1)
                return std::nullopt;
            return Store::Value(v == 1);
        }
        case Store::Type::Int: {
            if (storage != SQLITE_INTEGER)
                return std::nullopt;
            const sqlite3_int64 v = sqlite3_column_int64(stmt, column);
            // 2147483648 is refused here; narrowed without this test it would turn into a negative
            // number.
            if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
                return std::nullopt;
            return Store::Value(static_cast<int32_t>(v));
        }
        case Store::Type::Float:
            if (auto d = readReal(stmt, column))
                return Store::Value(static_cast<float>(*d));
            return std::nullopt;
        case Store::Type::Double:
            if (auto d = readReal(stmt, column))
                return Store::Value(*d);
            return std::nullopt;
        case Store::Type::Text: {
            if (storage != SQLITE_TEXT)
                return std::nullopt;
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
            // The byte count is asked for after the text, when it is the length of that same UTF-8
            // form. Passing it keeps a NUL inside the string from ending it early.
            return Store::Value(std::string(text, sqlite3_column_bytes(stmt, column)));
        }
    }
    return std::nullopt;
}

// The view points into SQLite's own memory and ends with the next step, reset or finalize of the
// statement, so a caller that keeps the text must copy it, as readFile() does with the key. NULL
// gives an empty view.
std::string_view columnView(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? std::string_view(text, sqlite3_column_bytes(stmt, column)) : std::string_view();
}

}  // namespace store_detail

std::string Store::valueText(const Value& value) {
    // The switch relies on typeOfValue(), which casts the variant's index: the enumerators of Type
    // must stay in the order of Value's alternatives, or std::get throws here.
    switch (typeOfValue(value)) {
        case Type::Bool:
            return std::get<bool>(value) ? "true" : "false";
        case Type::Int:
            return std::to_string(std::get<int32_t>(value));
        case Type::Float:
            // Nine significant digits for a float and seventeen for a double are enough to get the
            // identical number back from the text; 0.1f therefore shows as 0.100000001.
            return stringFormat("%.9g", static_cast<double>(std::get<float>(value)));
        case Type::Double:
            return stringFormat("%.17g", std::get<double>(value));
        case Type::Text:
            return std::get<std::string>(value);
    }
    return {};
}

// T must be exactly one of Value's alternatives. A missing key gives the default silently, a key
// of another type gives it with a log line, and the cached value is left as it is.
template <typename T>
T Store::get(std::string_view key, T defaultValue) const {
    const auto it = cache_.find(key);
    if (it == cache_.end())
        return defaultValue;
    if (const T* value = std::get_if<T>(&it->second))
        return *value;
    log("store: '%.*s' holds %s, read as %s; using the default", static_cast<int>(key.size()),
        key.data(), typeName(typeOfValue(it->second)), typeName(typeOfValue(Value(defaultValue))));
    return defaultValue;
}

// The typed getters do not convert between number types: after setInt("n", 3), getDouble("n", 0.5)
// logs the mismatch and returns 0.5.
bool Store::getBool(std::string_view key, bool defaultValue) const {
    return get<bool>(key, defaultValue);
}
int32_t Store::getInt(std::string_view key, int32_t defaultValue) const {
    return get<int32_t>(key, defaultValue);
}
float Store::getFloat(std::string_view key, float defaultValue) const {
    return get<float>(key, defaultValue);
}
double Store::getDouble(std::string_view key, double defaultValue) const {
    return get<double>(key, defaultValue);
}
std::string Store::getString(std::string_view key, const std::string& defaultValue) const {
    return get<std::string>(key, defaultValue);
}

// The cache changes at once, so a following get sees the new value, while the file waits for a
// flush. The key is marked dirty even when the value equals the old one.
void Store::set(std::string_view key, Value value) {
    const auto it = cache_.find(key);
    if (it == cache_.end()) {
        cache_.emplace(std::string(key), std::move(value));
    } else {
        // A change of type is logged but still carried out; from then on, getters of the former
        // type return their default.
        if (it->second.index() != value.index())
            log("store: '%.*s' changes from %s to %s", static_cast<int>(key.size()), key.data(),
                typeName(typeOfValue(it->second)), typeName(typeOfValue(value)));
        it->second = std::move(value);
    }
    dirty_.emplace(key);
}

void Store::setBool(std::string_view key, bool value) {
    set(key, Value(value));
}
void Store::setInt(std::string_view key, int32_t value) {
    set(key, Value(value));
}
void Store::setFloat(std::string_view key, float value) {
    set(key, Value(value));
}
void Store::setDouble(std::string_view key, double value) {
    set(key, Value(value));
}
void Store::setString(std::string_view key, std::string value) {
    set(key, Value(std::move(value)));
}

// Leaves the key in dirty_ but absent from cache_, the state that tells a removal from a write.
// Reads give the default right away.
void Store::remove(std::string_view key) {
    if (const auto it = cache_.find(key); it != cache_.end())
        cache_.erase(it);
    // Marked even when unknown: the file may still hold a row that was unreadable at load.
    dirty_.emplace(key);
}

bool Store::has(std::string_view key) const {
    return cache_.find(key) != cache_.end();
}

std::optional<Store::Type> Store::typeOf(std::string_view key) const {
    const auto it = cache_.find(key);
    if (it == cache_.end())
        return std::nullopt;
    return typeOfValue(it->second);
}

// A snapshot of the cache, so it includes writes not yet flushed. Sorting by std::string's byte
// order gives the same order as the rows of readFile().
std::vector<Store::Entry> Store::entries() const {
    std::vector<Entry> out;
    out.reserve(cache_.size());
    for (const auto& [key, value] : cache_)
        out.push_back({key, typeOfValue(value), valueText(value)});
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    return out;
}

}  // namespace engine
