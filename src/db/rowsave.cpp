#include "db/rowsave.h"

#include "db/connection.h"
#include "db/dataset.h"
#include "db/dberror.h"

namespace {

// The row as stored, in edit mode, with the typed values set again.
void retype(Dataset& row, const QHash<QString, QVariant>& typed)
{
    try {
        row.close();
        row.open();
        row.edit();
        for (auto it = typed.cbegin(); it != typed.cend(); ++it)
            row.setValue(it.key(), it.value());
    } catch (const DbError&) {
        // The first error is the one the user can act on; this one would only hide it.
    }
}

} // namespace

void postTogether(Dataset& row, Connection& connection, const std::function<void()>& alongside)
{
    const QHash<QString, QVariant> typed = row.changedValues();
    try {
        inTransaction(connection, [&] {
            if (row.isEditing())
                row.post();
            alongside();
        });
    } catch (...) {
        if (!row.isEditing())
            retype(row, typed);
        throw;
    }
}
