#pragma once

#include <QSqlDatabase>
#include <QString>

namespace embedded {

// How much of a plant to generate.
struct PlantSize
{
    int items = 2000;  // tooling items, spread over the workshops
    int requests = 60; // request headers, each with 0 to 6 lines
};

// Fills a freshly created schema with a plausible plant: workshops, users of every role (adminLogin
// as administrator), manufacturers, suppliers, tooling kinds, types and periods, products and parts,
// signature names, then `size.items` tooling items with stock, write-offs, manufacture history and
// part links, and `size.requests` requests with lines, approved and not, ordered and received.
// Deterministic: a fixed seed, and dates counted back from today. Runs in the caller's transaction
// (it opens none). Throws DbError.
void generatePlant(QSqlDatabase& db, const PlantSize& size, const QString& adminLogin);

} // namespace embedded
