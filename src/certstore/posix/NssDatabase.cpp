#include "certstore/posix/NssDatabase.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <span>
#include <string_view>
#include <system_error>
#include <utility>

namespace brackenfold {
namespace {

namespace fs = std::filesystem;

using AttributeField = std::optional<std::vector<std::uint8_t>> NssObjectRow::*;

// Not an SQLite result code: an SQLite file, but not laid out as NSS lays out its databases.
constexpr int kUnknownLayout = -1;

struct Column {
    std::string_view name; // "a" and the attribute type in lower-case hex
    AttributeField field;
    bool required;
};

constexpr std::array kObjectColumns{
    Column{"a0", &NssObjectRow::objectClass, true},
    Column{"a3", &NssObjectRow::label, false},
    Column{"a11", &NssObjectRow::value, true},
    Column{"a81", &NssObjectRow::issuer, false},
    Column{"a82", &NssObjectRow::serial, false},
    Column{"a102", &NssObjectRow::id, false},
    Column{"ace536358", &NssObjectRow::nssServer, false},
    Column{"ace536359", &NssObjectRow::nssClient, false},
    Column{"ace53635a", &NssObjectRow::nssCodeSigning, false},
    Column{"ace53635b", &NssObjectRow::nssEmail, false},
    Column{"a62c", &NssObjectRow::server, false},
    Column{"a62d", &NssObjectRow::client, false},
    Column{"a62e", &NssObjectRow::codeSigning, false},
    Column{"a62f", &NssObjectRow::email, false},
    Column{"a635", &NssObjectRow::certHash, false},
};
// Of the private keys only their CKA_ID: no key material ever leaves key4.db.
constexpr std::array kKeyColumns{Column{"a102", &NssObjectRow::id, true}};

struct Table {
    std::string_view name;
    std::span<const Column> columns;
    std::string_view filter; // on the object class, a0, which every NSS table has
};

// Certificates and both kinds of trust object; CRLs and public keys stay in the file.
constexpr Table kObjectTable{"nssPublic", kObjectColumns,
                             "a0 IN (x'00000001', x'CE534353', x'0000000B')"};
constexpr Table kKeyTable{"nssPrivate", kKeyColumns, "a0 = x'00000003'"};

struct ConnectionCloser {
    // With a handle, sqlite3_close_v2 cannot fail: it ends any open transaction, dropping its
    // lock, and defers the close until every statement is finalized.
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
    // sqlite3_finalize only repeats the last sqlite3_step's result, which was checked.
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using ConnectionPtr = std::unique_ptr<sqlite3, ConnectionCloser>;
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

int Open(const fs::path& file, std::chrono::milliseconds busyTimeout, ConnectionPtr& db) {
    std::error_code error;
    // Absolute, so that no relative name can pass for a "file:" URI.
    const fs::path absolute = fs::absolute(file, error);
    if (error)
        return SQLITE_CANTOPEN;
    sqlite3* handle = nullptr;
    int rc = sqlite3_open_v2(absolute.c_str(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    db.reset(handle);
    if (rc != SQLITE_OK)
        return rc;
    // Extended codes tell a hot journal apart from any other refusal to write.
    rc = sqlite3_extended_result_codes(db.get(), 1);
    if (rc != SQLITE_OK)
        return rc;
    const auto milliseconds =
        std::clamp<std::chrono::milliseconds::rep>(busyTimeout.count(), 0, INT_MAX);
    return sqlite3_busy_timeout(db.get(), static_cast<int>(milliseconds));
}

int Prepare(sqlite3* db, const std::string& sql, StatementPtr& statement) {
    sqlite3_stmt* handle = nullptr;
    const int rc =
        sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size() + 1), &handle, nullptr);
    statement.reset(handle);
    return rc;
}

// Column names are ASCII and SQLite matches them in any case.
std::string Lowercase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

bool Contains(const std::vector<std::string>& names, std::string_view name) {
    return std::ranges::find(names, name) != names.end();
}

int ReadColumnNames(sqlite3* db, std::string_view table, std::vector<std::string>& names) {
    StatementPtr statement;
    int rc = Prepare(db, "PRAGMA table_info(" + std::string(table) + ")", statement);
    if (rc != SQLITE_OK)
        return rc;
    constexpr int kNameColumn = 1;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        // A column always has a name: no text means no memory to convert it.
        const auto* name = sqlite3_column_text(statement.get(), kNameColumn);
        if (name == nullptr)
            return SQLITE_NOMEM;
        names.push_back(Lowercase(reinterpret_cast<const char*>(name)));
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int CopyColumn(sqlite3* db, sqlite3_stmt* statement, int index,
               std::optional<std::vector<std::uint8_t>>& attribute) {
    const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, index));
    const int size = sqlite3_column_bytes(statement, index);
    if (bytes == nullptr) {
        // SQL NULL, an empty blob, or no memory to convert the value.
        if (sqlite3_errcode(db) == SQLITE_NOMEM)
            return SQLITE_NOMEM;
        if (sqlite3_column_type(statement, index) == SQLITE_NULL)
            return SQLITE_OK;
    }
    attribute.emplace(bytes, bytes + size);
    return SQLITE_OK;
}

// The SELECT of the table's columns that exist, each with the field it fills.
int BuildSelect(const Table& table, const std::vector<std::string>& present, std::string& sql,
                std::vector<AttributeField>& fields) {
    sql = "SELECT ";
    for (const Column& column : table.columns) {
        if (!Contains(present, column.name)) {
            if (column.required)
                return kUnknownLayout;
            continue;
        }
        sql += fields.empty() ? "" : ", ";
        sql += column.name;
        fields.push_back(column.field);
    }
    sql += " FROM ";
    sql += table.name;
    sql += " WHERE ";
    sql += table.filter;
    return SQLITE_OK;
}

int CopyRows(sqlite3* db, const Table& table, std::vector<NssObjectRow>& rows) {
    std::vector<std::string> present;
    int rc = ReadColumnNames(db, table.name, present);
    if (rc != SQLITE_OK)
        return rc;
    if (!Contains(present, "a0"))
        return kUnknownLayout;
    std::string sql;
    std::vector<AttributeField> fields;
    if ((rc = BuildSelect(table, present, sql, fields)) != SQLITE_OK)
        return rc;
    StatementPtr statement;
    if ((rc = Prepare(db, sql, statement)) != SQLITE_OK)
        return rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        NssObjectRow& row = rows.emplace_back();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            rc = CopyColumn(db, statement.get(), static_cast<int>(i), row.*fields[i]);
            if (rc != SQLITE_OK)
                return rc;
        }
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The layout check and the copy share one read transaction, so that they see one version of
// the file, and it ends before anything is decoded: a browser writing the database waits for
// us no longer than the copy takes. An early return closes the connection, which ends the
// transaction and its lock.
int ReadTable(const fs::path& file, std::chrono::milliseconds busyTimeout, const Table& table,
              std::vector<NssObjectRow>& rows) {
    ConnectionPtr db;
    int rc = Open(file, busyTimeout, db);
    if (rc != SQLITE_OK)
        return rc;
    if ((rc = sqlite3_exec(db.get(), "BEGIN", nullptr, nullptr, nullptr)) != SQLITE_OK)
        return rc;
    if ((rc = CopyRows(db.get(), table, rows)) != SQLITE_OK)
        return rc;
    return sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr);
}

std::string Describe(int rc) {
    if (rc == kUnknownLayout)
        return "unknown database layout";
    // A writer stopped in the middle of a change; only a read-write connection can undo it.
    if (rc == SQLITE_READONLY_ROLLBACK)
        return "an interrupted change awaits recovery";
    switch (rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "locked by another program";
    case SQLITE_NOTADB:
        return "not a certificate database";
    case SQLITE_CORRUPT:
        return "damaged";
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return "cannot be opened";
    case SQLITE_IOERR:
        return "read error";
    case SQLITE_NOMEM:
        return "out of memory";
    default:
        return "cannot be read";
    }
}

bool IsMissing(const fs::path& file) {
    std::error_code error;
    return fs::status(file, error).type() == fs::file_type::not_found;
}

bool IsBusy(int rc) {
    return (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED;
}

NssReadResult Unreadable(std::string problem, bool busy = false) {
    NssReadResult result;
    result.problem = std::move(problem);
    result.busy = busy;
    return result;
}

} // namespace

NssReadResult ReadNssDatabase(const fs::path& directory, std::chrono::milliseconds busyTimeout) {
    const fs::path certFile = directory / "cert9.db";
    if (IsMissing(certFile))
        return Unreadable("no cert9.db");
    std::vector<NssObjectRow> objects;
    if (const int rc = ReadTable(certFile, busyTimeout, kObjectTable, objects); rc != SQLITE_OK)
        return Unreadable(Describe(rc), IsBusy(rc));

    // Without key4.db there are no private keys; one that cannot be read may hide some.
    const fs::path keyFile = directory / "key4.db";
    std::vector<NssObjectRow> keys;
    if (!IsMissing(keyFile)) {
        if (const int rc = ReadTable(keyFile, busyTimeout, kKeyTable, keys); rc != SQLITE_OK)
            return Unreadable("key4.db: " + Describe(rc), IsBusy(rc));
    }
    std::vector<std::vector<std::uint8_t>> keyIds;
    keyIds.reserve(keys.size());
    for (NssObjectRow& key : keys) {
        if (key.id)
            keyIds.push_back(std::move(*key.id));
    }

    NssReadResult result;
    result.readable = true;
    result.certificates = DecodeNssRows(std::move(objects), keyIds);
    return result;
}

} // namespace brackenfold
