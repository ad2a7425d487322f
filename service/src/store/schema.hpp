// Versioned schema migrations, one list per engine. Both lists move through
// the same version numbers, so a database of either engine at version N
// holds the same tables with the same meaning.
#pragma once

#include "store/sql.hpp"

namespace sonvera::store::schema {

// Brings the database to the newest version this build knows, in one
// transaction; throws when the database is newer than this build.
void migrate_sqlite(sql::Connection& db);
void migrate_postgres(sql::Connection& db);

int sqlite_version(sql::Connection& db);
int postgres_version(sql::Connection& db);

}  // namespace sonvera::store::schema
