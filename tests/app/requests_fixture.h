#pragma once

#include <QString>

class QLineEdit;
class TestDatabase;

namespace requestsfixture {

// A small plant for the request editors (a schema-only TestDatabase). Workshops 1 "12" and 2 "14".
// Requests of workshop 1: 1 (№ 1, not approved) with lines 10, 11, 12 (items 1, 2, 3, numbered 1, 2,
// 3); 2 (№ 2, approved) with lines 20, 21; 3 (№ 3) without lines. Request 4 of workshop 2 (№ 7 of
// 2023, reason "Износ", created by irk14 on 20.11.2023 9:15). Item 1 is used by ДСЕ-1 (product
// И-100, the priority one), ДСЕ-2 (И-200) and ДСЕ-3 (И-100). Suppliers "Альфа" and "Бета".
// Signature names: role 1 "Иванов И.И." in workshop 1, "Петров П.П." and "Орлов О.О." in workshop 2;
// role 4 "Смирнова С.С." in workshop 2; role 6 "Сидоров С.С." for the whole plant.
void fillPlant(TestDatabase& db);

// Replaces the text of a box as a user does: select all, Delete, type (Cyrillic too).
void retype(QLineEdit* edit, const QString& text);

// The approval check's warning.
QString approvalWarning();

} // namespace requestsfixture
