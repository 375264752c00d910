// The request form (reports/Печать_Заявки.xml) of a request with 500 lines, laid out and painted to
// a PDF file, against the same for 50 lines in the same rounds: the cost must grow with the lines and
// no faster. The 500-line layout alone (the template read and the pages built) is reported in ms of
// CPU time.

#include "time_total.h"

#include "report/reportdatasource.h"
#include "report/reportengine.h"
#include "report/reportpainter.h"
#include "widget_main.h"

#include <QApplication>
#include <QDate>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// The current request and its lines as the print button hands them to the report: names long enough
// to wrap in their cells now and then, costs, dates, and some empty cells.
struct RequestForm
{
    explicit RequestForm(int lineCount)
    {
        request.appendRow({17, 245, u"5"_s, u"12"_s, u"Цех 40"_s, u"Износ оснастки, план на II квартал"_s,
                           u"Петров П.П."_s, u"Сидоров С.С."_s, u"Орлова О.О."_s, u"Кузнецов К.К."_s,
                           u"Иванов И.И."_s, u"Волков В.В."_s, u"Смирнова А.А."_s});
        const QStringList names = {
            u"Фреза концевая"_s, u"Штамп вырубной для детали кронштейна крепления"_s, u"Калибр-пробка"_s,
            u"Кондуктор сверлильный накладной с быстросъёмными втулками"_s, u"Оправка разжимная"_s};
        for (int n = 1; n <= lineCount; ++n) {
            lines.appendRow({1000 + n, n, u"ОСН.%1.%2"_s.arg(7000 + n % 900).arg(n % 100, 2, 10, QChar(u'0')),
                             names[n % names.size()], u"%1 / %2"_s.arg(n % 40).arg(n % 7), 1 + n % 12,
                             u"ДСЕ-%1"_s.arg(n % 300),
                             n % 3 == 0 ? QVariant() : QVariant(u"Инструмент-Сервис"_s),
                             100.0 + (n * 37) % 5000 + 0.25 * (n % 4), u"З-%1"_s.arg(n), QVariant(),
                             QDate(2024, 1 + n % 12, 1 + n % 28),
                             n % 5 == 0 ? QVariant(QDate(2024, 6, 3)) : QVariant(), u"Т-%1"_s.arg(n % 90)});
        }
    }
    QList<const ReportDataSource*> sources() const { return {&request, &lines}; }

    MemoryDataSource request{u"frxDBDataset_za"_s,
                             {u"КодЗаявки"_s, u"НомерЗаявки"_s, u"Цех_компл"_s, u"Цех_клад"_s, u"Цех_Изг"_s,
                              u"Причина"_s, u"Нач_компл"_s, u"Зам_нач"_s, u"Нач_ТБ"_s, u"Технолог"_s,
                              u"Исполнитель"_s, u"Гл_метр"_s, u"Нач_ОПП"_s}};
    MemoryDataSource lines{u"frxDBDataset_sp"_s,
                           {u"ID"_s, u"Ном_пп"_s, u"Усл_Обоз"_s, u"Наим_Обоз"_s, u"Расх/Ост"_s, u"КолЗаказ"_s,
                            u"ДСЕ"_s, u"Поставщик"_s, u"ОриентСтоим"_s, u"Запрос"_s, u"Счет"_s,
                            u"Срок получения"_s, u"ДатаПолучения"_s, u"НомерТребов"_s}};
};

void BM_RequestForm(benchmark::State& state)
{
    const RequestForm large(500);
    const RequestForm small(50);
    const QTemporaryDir folder;
    const QString pdf = folder.filePath(u"request.pdf"_s);
    const QString templatePath = requestFormTemplatePath();
    TimeTotal largeLayout;
    TimeTotal largePaint;
    TimeTotal smallForm;
    qsizetype pages = 0;
    for (auto _ : state) {
        ReportDocument document;
        const double layout = largeLayout.add([&] { document = buildReport(templatePath, large.sources()); });
        const double paint = largePaint.add([&] { exportPdf(document, pdf); });
        state.SetIterationTime((layout + paint) / 1e9);
        pages = document.pages.size();
        smallForm.add([&] { exportPdf(buildReport(templatePath, small.sources()), pdf); });
    }
    state.counters["pages"] = double(pages);
    state.counters["layout_500_ms"] = largeLayout.cpuMillisecondsPerRound(state);
    state.counters["form_layout_500"] =
        (largeLayout.nanoseconds() + largePaint.nanoseconds()) / smallForm.nanoseconds();
}
BENCHMARK(BM_RequestForm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return runWidgetBenchmarks(argc, argv);
}
