/*
 * Tests reading of the report template. The request form is read from two template paths, and the
 * same checks cover its page, bands, cells, frames and texts for both. Texts are split into
 * literal, field, sum and page-number segments, and each split is compared with an expected list.
 * Broken templates are built in memory and parsed, and each must fail with a message that names
 * the file and the line. A template file that does not exist must be reported by its native path.
 */
#include "report_fixture.h"

#include "report/reportengine.h"
#include "report/templatereader.h"
#include "report/textexpression.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Lets TextSegment::Kind values travel inside QVariant, which QTest's data columns and comparisons
// use.
Q_DECLARE_METATYPE(TextSegment::Kind)

namespace {

// Returns the first object whose text is exactly the given string, blanks included. It returns
// nullptr when there is none, so callers must check before dereferencing.
const ReportObject* objectWithText(const ReportBand& band, const QString& text)
{
    for (const ReportObject& object : band.objects)
        if (object.text == text)
            return &object;
    return nullptr;
}

} // namespace

class tst_templatereader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shouldReadTheRequestForm_data();
    void shouldReadTheRequestForm();
    void shouldSplitTextIntoExpressions_data();
    void shouldSplitTextIntoExpressions();
    // Each row pairs a template body with a fragment that the error message must contain.
    void shouldRejectBrokenTemplates_data();
    void shouldRejectBrokenTemplates();
    void shouldNameTheMissingFile();
};

void tst_templatereader::shouldReadTheRequestForm_data()
{
    QTest::addColumn<QString>("path");
    // Both rows run the same checks, so the form and its debug copy must read the same.
    QTest::newRow("form") << requestFormTemplatePath();
    QTest::newRow("debug copy") << debugRequestFormTemplatePath();
}

void tst_templatereader::shouldReadTheRequestForm()
{
    QFETCH(QString, path);
    const ReportTemplate form = readTemplateFile(path);

    QCOMPARE(form.page.width, 290.0);
    QCOMPARE(form.page.height, 210.0);
    QVERIFY(form.page.isLandscape());
    QCOMPARE(QList<double>(
                 {form.page.marginLeft, form.page.marginTop, form.page.marginRight, form.page.marginBottom}),
             QList<double>({10, 10, 10, 10}));

    // Text wraps inside its object, except where the object's width follows the text.
    for (const ReportBand& band : form.bands) {
        // Every object must either wrap its text or let its width follow the text. The object's
        // text is printed to name any offender.
        for (const ReportObject& object : band.objects)
            QVERIFY2(object.wordWrap || object.autoWidth, qPrintable(object.text));
    }

    // Each band becomes "name:height:source". A band with no data source ends in an empty field,
    // as in "Header1:15:".
    QStringList bands;
    for (const ReportBand& band : form.bands)
        bands.append(u"%1:%2:%3"_s.arg(band.name).arg(band.height).arg(band.dataSource));
    QCOMPARE(bands, QStringList({u"ReportTitle1:40:"_s, u"Header1:15:"_s, u"MasterData1:5:frxDBDataset_sp"_s,
                                 u"ReportSummary1:80:"_s, u"PageFooter1:10:"_s}));

    // The 14 data cells tile 0..272 mm without gaps, each framed and reaching the row's height.
    const ReportBand& data = *form.band(BandKind::MasterData);
    QCOMPARE(data.objects.size(), 14);
    // x runs along the cells in file order. Each cell must start exactly where the previous one
    // ended, and the widths must add up to 272.
    double x = 0;
    for (const ReportObject& cell : data.objects) {
        QCOMPARE(cell.x, x);
        QCOMPARE(cell.frame, FrameSides(FrameLeft | FrameTop | FrameRight | FrameBottom));
        QCOMPARE(cell.stretch, Stretch::Row);
        QCOMPARE(cell.font.pointSize, 10.0);
        x += cell.width;
    }
    QCOMPARE(x, 272.0);
    // Indexes 6, 8 and 11 refer to positions in file order, so reordering cells in the template
    // breaks these checks.
    QCOMPARE(data.objects[6].text, u"[frxDBDataset_za.\"Цех_Изг\"]"_s);
    QCOMPARE(data.objects[8].format, u"%2.2n"_s);
    QCOMPARE(data.objects[11].format, u"dd.mm.yyyy"_s);

    // Column 3's header: two stacked cells with no line between them.
    const ReportBand& header = *form.band(BandKind::MasterHeader);
    QCOMPARE(header.objects.size(), 15);
    const ReportObject* upper = objectWithText(header, u"Наименование"_s);
    const ReportObject* lower = objectWithText(header, u"Обозначение"_s);
    QVERIFY(upper && lower);
    QCOMPARE(upper->frame, FrameSides(FrameLeft | FrameTop | FrameRight));
    QCOMPARE(lower->frame, FrameSides(FrameLeft | FrameRight | FrameBottom));
    // Together the two stacked halves fill the 15 mm height of Header1.
    QCOMPARE(upper->height + lower->height, 15.0);
    // The runs of blanks are part of the text, because objectWithText compares whole strings.
    QVERIFY(objectWithText(header, u"Среднемесячный расход  / остаток"_s));
    QVERIFY(objectWithText(header, u"Изготовитель   ГОСТ, ТУ"_s));

    // Blanks of the summary's texts are part of the form.
    const ReportBand& summary = *form.band(BandKind::ReportSummary);
    // The trailing blanks after "Итого:" must survive reading.
    QVERIFY(objectWithText(summary, u"Итого:  "_s));
    QVERIFY(objectWithText(summary, u" с НДС"_s));
    const ReportObject* total =
        objectWithText(summary, u"[SUM(<frxDBDataset_sp.\"ОриентСтоим\">,MasterData1)]"_s);
    QVERIFY(total);
    QCOMPARE(total->format, u"%2.2m"_s);
    QCOMPARE(total->frame, FrameSides(FrameLeft | FrameTop | FrameBottom));

    const ReportObject* page = objectWithText(*form.band(BandKind::PageFooter), u"[Page#]"_s);
    QVERIFY(page);
    QCOMPARE(QList<double>({page->x, page->y, page->width}), QList<double>({250, 0, 20}));
    QCOMPARE(page->hAlign, HAlign::Right);
    QVERIFY(objectWithText(*form.band(BandKind::ReportTitle), u"Технический директор АО \"Ферамид-ПК\""_s)
                ->autoWidth);
}

void tst_templatereader::shouldSplitTextIntoExpressions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<TextSegment>>("segments");
    using K = TextSegment::Kind;
    // Each segment is {kind, literal text, source, field, band}. Quotes that are not inside
    // brackets stay literal text.
    QTest::newRow("literal with quotes")
        << u"АО \"Ферамид-ПК\""_s << QList<TextSegment>{{K::Literal, u"АО \"Ферамид-ПК\""_s, {}, {}, {}}};
    QTest::newRow("field with a slash")
        << u"[frxDBDataset_sp.\"Расх/Ост\"]"_s
        << QList<TextSegment>{{K::Field, {}, u"frxDBDataset_sp"_s, u"Расх/Ост"_s, {}}};
    QTest::newRow("field with a blank, between literals")
        << u"до [sp.\"Срок получения\"] г."_s
        << QList<TextSegment>{{K::Literal, u"до "_s, {}, {}, {}},
                              {K::Field, {}, u"sp"_s, u"Срок получения"_s, {}},
                              {K::Literal, u" г."_s, {}, {}, {}}};
    // A sum keeps its source, its field and the band it sums over, here MasterData1.
    QTest::newRow("sum") << u"[SUM(<sp.\"ОриентСтоим\">,MasterData1)]"_s
                         << QList<TextSegment>{{K::Sum, {}, u"sp"_s, u"ОриентСтоим"_s, u"MasterData1"_s}};
    QTest::newRow("page number") << u"Лист [Page#]"_s
                                 << QList<TextSegment>{{K::Literal, u"Лист "_s, {}, {}, {}},
                                                       {K::PageNumber, {}, {}, {}, {}}};
}

void tst_templatereader::shouldSplitTextIntoExpressions()
{
    QFETCH(QString, text);
    QFETCH(QList<TextSegment>, segments);
    QCOMPARE(parseTextExpression(text), segments);
}

void tst_templatereader::shouldRejectBrokenTemplates_data()
{
    QTest::addColumn<QByteArray>("body"); // what follows the <page> line, which is line 2
    QTest::addColumn<QString>("expected");
    QTest::newRow("malformed xml")
        << "<band kind=\"title\" height=\"5\">\n<text x=\"0\" y=\"0\" w=\"5\" h=\"5\">a</band>"_ba
        << u"строка 4"_s;
    QTest::newRow("unknown element") << "<picture/>"_ba << u"строка 3: неизвестный элемент <picture>"_s;
    QTest::newRow("unknown attribute")
        << "<band kind=\"title\" height=\"5\">\n<text x=\"0\" y=\"0\" w=\"5\" h=\"5\" colour=\"red\">a</text></band>"_ba
        << u"строка 4: неизвестный атрибут «colour» у элемента <text>"_s;
    QTest::newRow("missing attribute")
        << "<band kind=\"title\"/>"_ba << u"строка 3: у элемента <band> нет атрибута «height»"_s;
    // Some rows check only the quoted bad value, not the line number.
    QTest::newRow("not a number") << "<band kind=\"title\" height=\"5mm\"/>"_ba << u"«5mm»"_s;
    QTest::newRow("unknown band kind") << "<band kind=\"group\" height=\"5\"/>"_ba << u"«group»"_s;
    QTest::newRow("second band of a kind")
        << "<band kind=\"title\" height=\"5\"/>\n<band kind=\"title\" height=\"5\"/>"_ba
        << u"строка 4: вторая полоса"_s;
    QTest::newRow("data band without source") << "<band kind=\"data\" height=\"5\"/>"_ba << u"«source»"_s;
    QTest::newRow("unreadable expression")
        << "<band kind=\"title\" height=\"5\">\n<text x=\"0\" y=\"0\" w=\"5\" h=\"5\">[Date]</text></band>"_ba
        << u"строка 4: непонятное выражение [Date]"_s;
    QTest::newRow("unclosed bracket")
        << "<band kind=\"title\" height=\"5\">\n<text x=\"0\" y=\"0\" w=\"5\" h=\"5\">[za.\"a\"</text></band>"_ba
        << u"нет закрывающей скобки"_s;
}

void tst_templatereader::shouldRejectBrokenTemplates()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    // Wraps the body in a valid header and a valid page, so that each row's body is the only
    // fault.
    const QByteArray xml =
        "<report version=\"1\">\n<page width=\"290\" height=\"210\"/>\n" + body + "\n</report>";
    const QString error = errorOf([&] { parseTemplate(xml, u"t.xml"_s); });
    // Every message starts with the file name in «» followed by the line.
    QVERIFY2(error.startsWith(u"Шаблон отчёта «t.xml», строка"_s), qPrintable(error));
    QVERIFY2(error.contains(expected), qPrintable(error));
}

void tst_templatereader::shouldNameTheMissingFile()
{
    QTemporaryDir dir;
    // The folder "Нет" does not exist in the fresh temporary directory, so the template file is
    // certainly missing.
    const QString path = dir.filePath(u"Нет/Печать_Заявки.xml"_s);
    const QString error = errorOf([&] { buildReport(path, {}); });
    // The path in the message uses the platform's native separators.
    QCOMPARE(error, u"Не найден файл шаблона отчёта: %1"_s.arg(QDir::toNativeSeparators(path)));
}

// Reading templates needs no application object, so none is created.
QTEST_APPLESS_MAIN(tst_templatereader)
#include "tst_templatereader.moc"
