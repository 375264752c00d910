// Where the form lands on the paper that printing chose: full size where it fits, shrunk and centred where
// it does not, what it prints always inside the printer's margins.

#include "report/paperplacement.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A 290 × 210 mm landscape form whose items reach from 10 mm to the right edge (as the signature fields of
// the request form do) and from 10 mm to 200 mm down: 280 × 190 mm printed.
ReportDocument form()
{
    ReportDocument document;
    document.page.width = 290;
    document.page.height = 210;
    ReportPage page;
    PageItem table;
    table.rect = QRectF(10, 10, 272, 15);
    PageItem signature;
    signature.rect = QRectF(240, 195, 50, 5);
    page.items = {table, signature};
    document.pages = {page};
    return document;
}

} // namespace

class tst_paperplacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shouldFitWhatTheFormPrintsInsideTheMargins_data();
    void shouldFitWhatTheFormPrintsInsideTheMargins();
};

void tst_paperplacement::shouldFitWhatTheFormPrintsInsideTheMargins_data()
{
    QTest::addColumn<QPageSize>("size");
    QTest::addColumn<QPageLayout::Orientation>("orientation");
    QTest::addColumn<double>("margin"); // mm on every side
    QTest::addColumn<double>("scale");
    QTest::addColumn<QPointF>("offset"); // mm

    const QPageSize own(QSizeF(210, 290), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    QTest::newRow("own paper, where it was designed")
        << own << QPageLayout::Landscape << 0.0 << 1.0 << QPointF(0, 0);
    QTest::newRow("A4 landscape, full size, nudged left off the right margin")
        << QPageSize(QPageSize::A4) << QPageLayout::Landscape << 5.0 << 1.0 << QPointF(2, 0);
    QTest::newRow("A4 landscape, wide margins shrink it a little")
        << QPageSize(QPageSize::A4) << QPageLayout::Landscape << 10.0 << 0.989286 << QPointF(0.107143, 1.125);
    QTest::newRow("A4 portrait, shrunk to the width, centred down the page")
        << QPageSize(QPageSize::A4) << QPageLayout::Portrait << 5.0 << 0.714286 << QPointF(-2.142857, 73.5);
    QTest::newRow("Letter portrait") << QPageSize(QPageSize::Letter) << QPageLayout::Portrait << 5.0
                                     << 0.735357 << QPointF(-2.353571, 62.4875);
    QTest::newRow("low wide paper, shrunk to the height")
        << QPageSize(QSizeF(150, 400), QPageSize::Millimeter) << QPageLayout::Landscape << 5.0 << 0.736842
        << QPointF(93.157895, -2.368421);
    QTest::newRow("A3 landscape, never enlarged, centred")
        << QPageSize(QPageSize::A3) << QPageLayout::Landscape << 5.0 << 1.0 << QPointF(65, 43.5);
}

void tst_paperplacement::shouldFitWhatTheFormPrintsInsideTheMargins()
{
    QFETCH(QPageSize, size);
    QFETCH(QPageLayout::Orientation, orientation);
    QFETCH(double, margin);
    QFETCH(double, scale);
    QFETCH(QPointF, offset);
    const QPageLayout paper(size, orientation, QMarginsF(margin, margin, margin, margin),
                            QPageLayout::Millimeter);

    const PaperPlacement placement = placeOnPaper(form(), paper);
    QVERIFY2(std::abs(placement.scale - scale) < 1e-5, qPrintable(QString::number(placement.scale, 'f', 6)));
    QVERIFY2(
        std::abs(placement.offset.x() - offset.x()) < 1e-5 &&
            std::abs(placement.offset.y() - offset.y()) < 1e-5,
        qPrintable(u"%1, %2"_s.arg(placement.offset.x(), 0, 'f', 6).arg(placement.offset.y(), 0, 'f', 6)));
}

QTEST_APPLESS_MAIN(tst_paperplacement)
#include "tst_paperplacement.moc"
