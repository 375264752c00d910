/*
 * Passes one fixed list of five named, typed fields to openWith together with the caller's rows,
 * so every sample test opens the same layout.
 */
#include "dataset_fixture.h"

using namespace Qt::StringLiterals;

namespace dbfixture {

void openSampleFields(Dataset& dataset, const QList<QVariantList>& rows)
{
    dataset.openWith({{u"Ид"_s, FieldKind::Integer},
                      {u"Имя"_s, FieldKind::Text},
                      {u"Число"_s, FieldKind::Number},
                      {u"Дата"_s, FieldKind::Date},
                      {u"Флаг"_s, FieldKind::Boolean}},
                     rows);
}

} // namespace dbfixture
