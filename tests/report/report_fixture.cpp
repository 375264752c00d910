#include "report_fixture.h"

#include "report/reporterror.h"

using namespace Qt::StringLiterals;

QStringList FixedWidthMeasurer::breakLines(const ReportFont&, const QString& text, double width) const
{
    QStringList lines;
    if (text.isEmpty())
        return lines;
    const qsizetype perLine = std::max<qsizetype>(1, qsizetype(width / charWidth + 1e-9));
    for (const QString& paragraph : text.split(u'\n')) {
        if (paragraph.size() <= perLine) {
            lines.append(paragraph);
            continue;
        }
        QString current;
        for (QString word : paragraph.split(u' ')) {
            const QString candidate = current.isEmpty() ? word : current + u' ' + word;
            if (candidate.size() <= perLine) {
                current = candidate;
                continue;
            }
            if (!current.isEmpty())
                lines.append(current);
            for (; word.size() > perLine; word = word.mid(perLine))
                lines.append(word.left(perLine));
            current = word;
        }
        lines.append(current);
    }
    return lines;
}

RequestFormData::RequestFormData()
    : request(u"frxDBDataset_za"_s, {u"КодЗаявки"_s, u"НомерЗаявки"_s, u"Цех_компл"_s, u"Цех_клад"_s,
                                     u"Цех_Изг"_s, u"Причина"_s, u"Нач_компл"_s, u"Зам_нач"_s, u"Нач_ТБ"_s,
                                     u"Технолог"_s, u"Исполнитель"_s, u"Гл_метр"_s, u"Нач_ОПП"_s}),
      lines(u"frxDBDataset_sp"_s, {u"ID"_s, u"Ном_пп"_s, u"Усл_Обоз"_s, u"Наим_Обоз"_s, u"Расх/Ост"_s,
                                   u"КолЗаказ"_s, u"ДСЕ"_s, u"Поставщик"_s, u"ОриентСтоим"_s, u"Запрос"_s,
                                   u"Счет"_s, u"Срок получения"_s, u"ДатаПолучения"_s, u"НомерТребов"_s})
{
    request.appendRow({17, 245, u"5"_s, u"12"_s, u"Цех 40"_s, u"Износ оснастки, план на II квартал"_s,
                       u"Петров П.П."_s, u"Сидоров С.С."_s, u"Орлова О.О."_s, u"Кузнецов К.К."_s,
                       u"Иванов И.И."_s, u"Волков В.В."_s, u"Смирнова А.А."_s});
}

void RequestFormData::addLine(const Line& line)
{
    const int number = lines.rowCount() + 1;
    lines.appendRow({1000 + number, number, u"A-%1"_s.arg(number), line.name, u"10 / 3"_s, 5, u"ДСЕ-7"_s,
                     u"Сталь"_s, line.cost, u"З-1"_s, u"С-2"_s, line.due, QVariant(), u"Т-9"_s});
}

void RequestFormData::addLines(int count)
{
    for (int i = 0; i < count; ++i)
        addLine({});
}

QList<PageItem> itemsOf(const ReportPage& page, const QString& band, int row)
{
    QList<PageItem> items;
    for (const PageItem& item : page.items)
        if (item.band == band && item.row == row)
            items.append(item);
    return items;
}

QList<int> rowsOn(const ReportPage& page)
{
    QList<int> rows;
    for (const PageItem& item : page.items)
        if (item.row >= 0 && !rows.contains(item.row))
            rows.append(item.row);
    return rows;
}

QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const ReportError& e) {
        return e.text();
    }
    return {};
}
