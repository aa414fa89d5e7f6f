/*
 * Wraps one SQL statement from prepare to finalize. A null handle marks a failed prepare: binds
 * then do nothing and Step gives SQLITE_MISUSE, so a caller may chain its binds and check the
 * result once at the end. Columns may be read only after Step returned SQLITE_ROW.
 */
#pragma once
// A prepared SQLite statement that finalizes itself; values are only ever
// bound, never written into the SQL.

#include <sqlite3.h>

#include <cstdint>
#include <string>

namespace tiles {

class Statement {
public:
    Statement(sqlite3* db, const char* sql)
    {
        if (db && sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            stmt_ = nullptr;
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ok() const { return stmt_ != nullptr; }
    Statement& Bind(int index, std::int64_t value)
    {
        if (stmt_)
            sqlite3_bind_int64(stmt_, index, value);
        return *this;
    }
    Statement& BindText(int index, const std::string& value)
    {
        if (stmt_)
            sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // SQLITE_STATIC makes SQLite keep the pointer instead of a copy, so `value` must live
    // unchanged until Reset, another bind or the end of the statement; BindText copies and so
    // takes temporaries.
    Statement& BindBlob(int index, const std::string& value)
    {
        if (stmt_)
            sqlite3_bind_blob(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_MISUSE; }
    void Reset()
    {
        if (stmt_) {
            sqlite3_reset(stmt_);
            // sqlite3_reset alone keeps the bound values.
            sqlite3_clear_bindings(stmt_);
        }
    }
    std::int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
    bool IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
    // Copies the bytes out, since SQLite's pointer dies with the next Step or Reset; NULL and a
    // zero-length blob both give an empty string.
    std::string Blob(int column) const
    {
        const void* data = sqlite3_column_blob(stmt_, column);
        const int size = sqlite3_column_bytes(stmt_, column);
        return data && size > 0 ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size))
                                : std::string();
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Runs SQL that takes no outside values; the result code.
inline int Exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

}  // namespace tiles
