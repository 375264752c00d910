#pragma once

#include "db/connection.h"
#include "db/procedures.h"

#include <QString>
#include <functional>
#include <memory>

// The embedded SQLite database: the same tables, views and stored procedures the program uses on
// SQL Server, so that it runs on a fresh machine with demo data and every test runs on a real
// database.
namespace embedded {

// The stored procedures, for Connection::openEmbedded. sessionLogin is the account the database
// records as the connected user (add_Заявку's creator), as a trusted SQL Server connection records
// the operating-system account; empty records none.
std::shared_ptr<EmbeddedProcedures> procedures(const QString& sessionLogin);

// Creates the tables, views, triggers and the column kinds on an empty database, in one transaction,
// and lets the connection read the new column kinds. Throws DbError (the file stays empty).
// Statements run directly on the connection's database: they are not in its statement log.
void createSchema(Connection& connection);

// Fills a freshly created schema with the demo plant (about 2,000 tooling items, 60 requests) and
// registers adminLogin as an administrator of workshop "12". Deterministic. One transaction.
void fillDemo(Connection& connection, const QString& adminLogin);

// Fills a freshly created schema with a plant of the given size, for benchmarks (100,000 items and
// 20,000 requests take a few seconds). One transaction.
void fillLarge(Connection& connection, int items, int requests, const QString& adminLogin);

// Builds a new database file at `path` as a whole: the schema and what `fill` adds to it are built in
// a new file beside it, which is moved into place only when complete and never over an existing file.
// So a copy of the program that is interrupted leaves no half-made file at `path`, and of two copies
// that build at once one wins. Returns false when a file appeared at `path` meanwhile (the new one is
// then discarded). Throws DbError naming the file when the file cannot be made, or what `fill` threw;
// nothing is left at `path` then.
bool createFile(const QString& path, const std::function<void(Connection&)>& fill);

// Opens the database file for the login. Only when there is no file at `path` is the demo database
// created first (createFile), with that login as its administrator; an existing file that is empty,
// not a database, damaged or unreadable is refused with a DbError that names it, and left as it was.
std::unique_ptr<Connection> openOrCreate(const QString& path, const QString& login);

// Whether the database holds no schema yet.
bool isEmpty(Connection& connection);

// What the demo data holds for certain, for tests and for trying the program out.
namespace demo {

// Workshop codes (Код_Цеха) and their designations (Цех).
inline constexpr qint64 workshop12 = 1; // "12"
inline constexpr qint64 workshop14 = 2; // "14"
inline constexpr qint64 workshop21 = 3; // "21"
inline constexpr qint64 workshop33 = 4; // "33"
inline constexpr qint64 workshop45 = 5; // "45"

// Users besides the administrator, by login (UTF-8).
inline constexpr char cribLogin[] = "irk12";           // Призн_ИРК only, workshop "12"
inline constexpr char crib14Login[] = "irk14";         // Призн_ИРК only, workshop "14"
inline constexpr char planningLogin[] = "opp";         // Призн_ОПП, no workshop
inline constexpr char cribPlanningLogin[] = "irk_opp"; // Призн_ИРК and Призн_ОПП, workshop "14"
inline constexpr char plainLogin[] = "master21";       // no role flag, workshop "21"
inline constexpr char noWorkshopLogin[] = "nocex";     // Призн_ИРК, no workshop
inline constexpr char apostropheLogin[] = "o'connor"; // no role flag, workshop "12"

// Manufacturers (Код_Цеха_Изг): 1 "ИЦ", 2 "Цех 40", 3 "ЦМО", 4 "ТехОснастка" make tooling and take
// requests; 5 has no Цех_Изг (left out of the manufacturer list); 6 "Цех 52" is used nowhere.
inline constexpr qint64 unusedManufacturer = 6;
inline constexpr qint64 unnamedManufacturer = 5;

// Tooling type 11 ("Оправка") has no averaging-period row: prov_add_Период_ТипОсн adds it.
inline constexpr qint64 typeWithoutPeriod = 11;

} // namespace demo

} // namespace embedded
