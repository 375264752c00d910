#pragma once

#include <functional>

class Connection;
class Dataset;

// Saves the row an editor is editing together with the statements that belong to the save (a
// procedure that follows it, a renumbering), in one transaction on the connection.
//
// When the database refuses any of them, all are undone and the dataset holds the row in edit mode
// again with what was typed: a refused post leaves it so by itself; after a refusal that came later,
// the row is read anew (it is back as stored) and the typed values are set again. So the user can
// correct and retry, and a retry saves everything once. The first error is thrown (DbError).
//
// Meant for a dataset that holds the one row being edited (an editor's row); it must be in edit mode.
void postTogether(Dataset& row, Connection& connection, const std::function<void()>& alongside);
