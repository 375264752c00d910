// The tooling search on the catalogue of a 100,000-item workshop: one search as the window runs it
// (its filter text, applied to its dataset, the grid following), against a hand-written loop that makes
// the same case-insensitive tests on the same values held in plain vectors; and the search with the
// window repainted afterwards.

#include "db/connection.h"
#include "embedded/embeddeddatabase.h"
#include "requests/requeststab.h"
#include "search/form_find_o.h"
#include "widget_main.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <random>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int catalogueSize = 100000;

struct CatalogueRows
{
    QList<QVariantList> rows;
    // The searched values again, as the hand-written loop holds them.
    std::vector<QString> designations;
    std::vector<QString> manufacturers; // null when the item has no manufacturer
};

// Designations of the kinds a plant's catalogue holds, names, some notes, and a manufacturer for
// nine items in ten.
const CatalogueRows& catalogue()
{
    static const CatalogueRows result = [] {
        CatalogueRows c;
        std::mt19937 random(20240301);
        const QStringList kinds = {u"Штамп"_s,  u"Кондуктор"_s,   u"Приспособление"_s, u"Шаблон"_s,
                                   u"Калибр"_s, u"Пресс-форма"_s, u"Фреза"_s,          u"Оправка"_s};
        const QStringList names = {u"вырубной"_s, u"сверлильный"_s, u"фрезерное"_s, u"контрольный"_s,
                                   u"пробка"_s,   u"литьевая"_s,    u"концевая"_s,  u"разжимная"_s};
        const QStringList makers = {u"ИЦ"_s,  u"ЦМО"_s, u"ИЦ-2"_s, u"РМЦ"_s,      u"Цех 14"_s,    u"ИЗ"_s,
                                    u"ОГТ"_s, u"СКБ"_s, u"ЦИТО"_s, u"Литейный"_s, u"ПО Восток"_s, u"МИЗ"_s};
        c.rows.reserve(catalogueSize);
        for (int code = 1; code <= catalogueSize; ++code) {
            const int kind = int(random() % kinds.size());
            QString designation;
            switch (random() % 4) {
            case 0:
                designation = kinds[kind] + u" %1"_s.arg(random() % 100000, 5, 10, QLatin1Char('0'));
                break;
            case 1:
                designation = u"%1.%2.%3"_s.arg(7000 + random() % 900)
                                  .arg(random() % 1000, 3, 10, QLatin1Char('0'))
                                  .arg(random() % 100, 2, 10, QLatin1Char('0'));
                break;
            case 2:
                designation =
                    kinds[kind].left(2).toUpper() + u"-%1-%2"_s.arg(random() % 10000).arg(random() % 1000);
                break;
            default:
                designation = u"PF-%1"_s.arg(random() % 100000);
                break;
            }
            const QString name = kinds[kind] + u' ' + names[int(random() % names.size())];
            const QVariant notes = random() % 5 == 0 ? QVariant(u"к станку 2Н135"_s) : QVariant();
            const QString maker = random() % 10 == 0 ? QString() : makers[int(random() % makers.size())];
            c.rows.append({code, u"12"_s, designation, name, notes, maker.isNull() ? QVariant() : maker});
            c.designations.push_back(designation);
            c.manufacturers.push_back(maker);
        }
        return c;
    }();
    return result;
}

// The hand-written search: each box's text cut at its wildcards, the pieces found in order, ignoring
// case; a row without a manufacturer never matches a manufacturer text.
std::vector<QString> pieces(const QString& typed)
{
    std::vector<QString> result;
    for (const QString& piece : QString(typed).replace(u'*', u'%').split(u'%', Qt::SkipEmptyParts))
        result.push_back(piece);
    return result;
}

bool matches(const QString& text, const std::vector<QString>& wanted)
{
    qsizetype from = 0;
    for (const QString& piece : wanted) {
        const qsizetype at = text.indexOf(piece, from, Qt::CaseInsensitive);
        if (at < 0)
            return false;
        from = at + piece.size();
    }
    return true;
}

size_t handWrittenSearch(const QString& designation, const QString& manufacturer,
                         std::vector<uint32_t>& found)
{
    const CatalogueRows& c = catalogue();
    const std::vector<QString> wantedDesignation = pieces(designation);
    const std::vector<QString> wantedManufacturer = pieces(manufacturer);
    found.clear();
    for (size_t row = 0; row < c.designations.size(); ++row) {
        if (!designation.isEmpty() && !matches(c.designations[row], wantedDesignation))
            continue;
        if (!manufacturer.isEmpty() &&
            (c.manufacturers[row].isNull() || !matches(c.manufacturers[row], wantedManufacturer)))
            continue;
        found.push_back(uint32_t(row));
    }
    return found.size();
}

// The window on the generated catalogue, shown at its designed size. Its request operations belong
// to a request tab whose list stays closed, so the opening fetches the (empty) catalogue of no
// workshop from an empty database; the generated rows then take its place.
struct Window
{
    Window()
    {
        connection = Connection::openEmbedded(folder.filePath(u"search.sqlite"_s), nullptr);
        embedded::createSchema(*connection);
        requests = std::make_unique<RequestsTab>(*connection);
        form = std::make_unique<TForm_find_o>(*connection, *requests);
        form->show();
        const QList<Dataset::Field> fields = {
            {u"Код_Оснастки"_s, FieldKind::Integer}, {u"Цех"_s, FieldKind::Text},
            {u"Обозначение"_s, FieldKind::Text},     {u"Наименование"_s, FieldKind::Text},
            {u"Примечания"_s, FieldKind::Text},      {u"Цех_Изг"_s, FieldKind::Text}};
        form->ADODataSet_find_o.openWith(fields, catalogue().rows);
        QCoreApplication::processEvents();
    }
    void type(const QString& designation, const QString& manufacturer)
    {
        form->findChild<QLineEdit*>(u"Edit1"_s)->setText(designation);
        form->findChild<QLineEdit*>(u"Edit2"_s)->setText(manufacturer);
    }

    QTemporaryDir folder;
    std::unique_ptr<Connection> connection;
    std::unique_ptr<RequestsTab> requests;
    std::unique_ptr<TForm_find_o> form;
};

// Made at the first search and deleted at the end of main: a static window would be destroyed after
// the QApplication, which crashes the exit.
std::unique_ptr<Window> sharedWindow;

Window& window()
{
    if (!sharedWindow)
        sharedWindow = std::make_unique<Window>();
    return *sharedWindow;
}

struct SearchCase
{
    const char* label;
    QString designation;
    QString manufacturer;
};

const SearchCase cases[] = {
    {"designation", u"штамп"_s, QString()},
    {"manufacturer", QString(), u"иц"_s},
    {"both_boxes", u"12"_s, u"иц"_s},
    {"star_inside", u"шт*01"_s, QString()},
};

// One search ("Найти") as the window runs it; the loop runs beside it in every round, so that the
// ratio is not skewed by the machine's other load. The reported time is the search alone.
void BM_Search(benchmark::State& state)
{
    const SearchCase& searched = cases[state.range(0)];
    state.SetLabel(searched.label);
    Window& w = window();
    w.type(searched.designation, searched.manufacturer);
    std::vector<uint32_t> found;
    found.reserve(catalogueSize);
    double search = 0;
    double loop = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        w.form->BitBtn_findClick();
        const double searchNs = double(timer.nsecsElapsed());
        timer.restart();
        benchmark::DoNotOptimize(handWrittenSearch(searched.designation, searched.manufacturer, found));
        loop += double(timer.nsecsElapsed());
        search += searchNs;
        state.SetIterationTime(searchNs / 1e9);
    }
    if (size_t(w.form->ADODataSet_find_o.recordCount()) != found.size())
        state.SkipWithError("the search and the loop found different rows");
    state.counters["rows"] = double(found.size());
    state.counters["search_to_loop"] = search / loop;
    state.counters["loop_ms"] = loop / 1e6 / double(state.iterations());
}
BENCHMARK(BM_Search)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same search up to the repainted window, as the user sees it after pressing Enter.
void BM_SearchRepainted(benchmark::State& state)
{
    Window& w = window();
    w.type(u"штамп"_s, u"иц"_s);
    for (auto _ : state) {
        w.form->BitBtn_findClick();
        w.form->repaint();
    }
    state.counters["rows"] = double(w.form->ADODataSet_find_o.recordCount());
}
BENCHMARK(BM_SearchRepainted)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runWidgetBenchmarks(argc, argv, [] { sharedWindow.reset(); });
}
