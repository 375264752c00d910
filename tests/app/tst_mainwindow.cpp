// The main window as each role meets it, the current-request step and the reloads of the request tab.

#include "common/widgets.h"
#include "app_fixture.h"

#include "common/testoutput.h"
#include "requests/requeststab.h"
#include "ui/datagrid.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

const QString allRequests =
    QStringLiteral("select * FROM  dbo.View_Заявки ORDER BY Год DESC, НомерЗаявки DESC");
QString workshopRequests(int code)
{
    return QStringLiteral(
               "select * FROM  dbo.View_Заявки WHERE (Код_Цеха =%1) ORDER BY Год DESC, НомерЗаявки DESC")
        .arg(code);
}
QString lines(qint64 code)
{
    return QStringLiteral("select * FROM  dbo.View_Заявки_сп WHERE (КодЗаявки =%1) ORDER BY Ном_пп")
        .arg(code);
}

QStringList editableColumns(DataGrid* grid)
{
    QStringList fields;
    for (const GridColumn& column : grid->columns()) {
        if (!grid->isColumnReadOnly(column.field))
            fields.append(column.field);
    }
    return fields;
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void setsItselfUpForTheRole_data()
    {
        QTest::addColumn<TTek_polz>("user");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("workshopColumn");
        QTest::addColumn<bool>("planningMenu");
        QTest::addColumn<int>("requests");
        QTest::newRow("administrator")
            << AppFixture::admin() << allRequests << QStringLiteral("Заявки ") << true << true << 60;
        QTest::newRow("planner") << AppFixture::planner() << allRequests << QStringLiteral("Заявки ") << true
                                 << true << 60;
        QTest::newRow("crib and planner")
            << AppFixture::cribPlanner() << allRequests << QStringLiteral("Заявки ") << true << true << 60;
        QTest::newRow("tool crib only") << AppFixture::crib12() << workshopRequests(1)
                                        << QStringLiteral("Заявки  цеха  12") << false << false << 12;
        QTest::newRow("no role") << AppFixture::plain21() << workshopRequests(3) << QStringLiteral("Заявки ")
                                 << true << false << 12;
        QTest::newRow("workshop code 0") << AppFixture::nobody() << workshopRequests(0)
                                         << QStringLiteral("Заявки  цеха  ") << false << false << 0;
    }
    void setsItselfUpForTheRole()
    {
        QFETCH(TTek_polz, user);
        QFETCH(QString, statement);
        QFETCH(QString, caption);
        QFETCH(bool, workshopColumn);
        QFETCH(bool, planningMenu);
        QFETCH(int, requests);
        AppFixture app;
        app.start(user);
        RequestsTab& tab = *app.gl->TabSheet_za();
        QCOMPARE(app.log().value(0), statement);
        QCOMPARE(tab.MemTableEh_za.recordCount(), requests);
        // A non-empty list starts on its first row, whose lines are read at once.
        QCOMPARE(app.log().size(), requests > 0 ? 2 : 1);
        if (requests > 0)
            QCOMPARE(app.log().value(1), lines(app.currentCode()));
        QCOMPARE(child<QLabel>(&tab, "Panel_zag_za")->text(), caption);
        QCOMPARE(columnShown(child<DataGrid>(&tab, "DBGridEh_za"), QStringLiteral("Цех")), workshopColumn);
        QCOMPARE(child<QAction>(app.gl.get(), "N_Period")->isVisible(), planningMenu);
        QCOMPARE(child<QAction>(app.gl.get(), "N_Izdelie")->isVisible(), planningMenu);
        QVERIFY(child<QAction>(app.gl.get(), "N_Izg")->isVisible());
        app.gl->show();
        QVERIFY(!child<QPushButton>(&tab, "BitBtn_test")->isVisible());
    }

    void showsTheDebugPrintButtonToTheDeveloper()
    {
        AppFixture app;
        TTek_polz developer = AppFixture::plain21();
        developer.test = true;
        app.start(developer);
        app.gl->show();
        QVERIFY(child<QPushButton>(app.gl->TabSheet_za(), "BitBtn_test")->isVisible());
        QCOMPARE(child<QPushButton>(app.gl->TabSheet_za(), "BitBtn_test")->toolTip(), QStringLiteral("Отладка"));
    }

    void stepSetsEditabilityAndCaptionByRoleAndApproval_data()
    {
        QTest::addColumn<TTek_polz>("user");
        QTest::addColumn<qint64>("request");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("editable");
        const QStringList twelve = {
            QStringLiteral("Ном_пп"),        QStringLiteral("КолЗаказ"),    QStringLiteral("Цена"),
            QStringLiteral("Номер запроса"), QStringLiteral("Поставщик"),   QStringLiteral("Дата запроса"),
            QStringLiteral("Номер счета"),   QStringLiteral("Дата счета"),  QStringLiteral("Срок получения"),
            QStringLiteral("ДатаПолучения"), QStringLiteral("НомерТребов"), QStringLiteral("Зак_ИРК"),
        };
        QTest::newRow("administrator, approved")
            << AppFixture::admin() << qint64(58) << QStringLiteral("Снять отметку") << QStringList();
        QTest::newRow("administrator, not approved")
            << AppFixture::admin() << qint64(57) << QStringLiteral("Утвердить заявку") << twelve;
        QTest::newRow("planner, approved")
            << AppFixture::planner() << qint64(52) << QStringLiteral("Снять отметку") << QStringList();
        QTest::newRow("no role, approved")
            << AppFixture::plain21() << qint64(43) << QStringLiteral("Утвердить заявку") << QStringList();
        QTest::newRow("no role, not approved")
            << AppFixture::plain21() << qint64(53) << QStringLiteral("Утвердить заявку") << QStringList();
    }
    void stepSetsEditabilityAndCaptionByRoleAndApproval()
    {
        QFETCH(TTek_polz, user);
        QFETCH(qint64, request);
        QFETCH(QString, caption);
        QFETCH(QStringList, editable);
        AppFixture app;
        app.start(user);
        RequestsTab& tab = *app.gl->TabSheet_za();
        app.clearLog();
        app.selectRequest(request);
        QCOMPARE(app.log(), QStringList{lines(request)});
        QCOMPARE(child<QPushButton>(&tab, "BitBtn_utv")->text(), caption);
        QStringList expected = editable;
        QStringList actual = editableColumns(child<DataGrid>(&tab, "DBGridEh_za_sp"));
        expected.sort();
        actual.sort();
        QCOMPARE(actual, expected);
        QVERIFY(!actual.contains(QStringLiteral("ОриентСтоим")));
        QCOMPARE(tab.ADODataSet_za_sp.recordCount(),
                 app.db
                     .value(QStringLiteral("SELECT COUNT(*) FROM Заявки_ИРК_специф WHERE КодЗаявки = ?"),
                            {request})
                     .toInt());
    }

    void refreshKeepsTheCurrentRequestAndShowsChanges()
    {
        AppFixture app;
        app.start(AppFixture::admin());
        RequestsTab& tab = *app.gl->TabSheet_za();
        const qint64 first = app.currentCode();
        app.selectRequest(53);
        app.db.exec(QStringLiteral("UPDATE Заявки_ИРК SET Причина = 'Износ' WHERE КодЗаявки = 53"));
        app.clearLog();
        tab.ToolButton3Click();
        QCOMPARE(app.log(), (QStringList{allRequests, lines(first), lines(53), lines(53)}));
        QCOMPARE(app.currentCode(), qint64(53));
        QCOMPARE(tab.MemTableEh_za.text(QStringLiteral("Причина")), QStringLiteral("Износ"));

        // A request that has gone leaves the first row current.
        app.db.exec(QStringLiteral("DELETE FROM Заявки_ИРК WHERE КодЗаявки = 53"));
        tab.ToolButton3Click();
        QCOMPARE(tab.MemTableEh_za.recNo(), 1);
    }

    void refreshOfAnEmptyListReadsNoLines()
    {
        AppFixture app;
        app.start(AppFixture::nobody());
        app.clearLog();
        app.gl->TabSheet_za()->ToolButton3Click();
        QCOMPARE(app.log(), (QStringList{workshopRequests(0), lines(0)}));
        QVERIFY(app.gl->TabSheet_za()->ADODataSet_za_sp.isEmpty());
    }

    void linesReloadsKeepTheCurrentLine()
    {
        AppFixture app;
        app.start(AppFixture::admin());
        RequestsTab& tab = *app.gl->TabSheet_za();
        app.selectRequest(57);
        Dataset& sp = tab.ADODataSet_za_sp;
        QVERIFY(sp.recordCount() >= 2);
        sp.last();
        const QVariant id = sp.value(QStringLiteral("ID"));
        app.clearLog();
        tab.ToolButton_Ref_spClick();
        QCOMPARE(app.log(), (QStringList{lines(57), lines(57)}));
        QCOMPARE(sp.value(QStringLiteral("ID")), id);
        app.clearLog();
        tab.BitBtn1Click();
        QCOMPARE(app.log(), QStringList{lines(57)});
        QCOMPARE(sp.value(QStringLiteral("ID")), id);
    }

    void downAfterTypingSavesTheLineAndMovesOn()
    {
        AppFixture app;
        app.start(AppFixture::admin());
        RequestsTab& tab = *app.gl->TabSheet_za();
        app.selectRequest(57);
        Dataset& sp = tab.ADODataSet_za_sp;
        sp.first();
        const qint64 firstId = sp.value(QStringLiteral("ID")).toLongLong();
        const qint64 secondId = sp.valueAt(1, sp.fieldIndex(QStringLiteral("ID"))).toLongLong();
        app.gl->show();
        QVERIFY(QTest::qWaitForWindowExposed(app.gl.get()));
        app.gl->activateWindow();
        // Type into the cell's editor, as the user does, and press Down in it.
        DataGrid* grid = child<DataGrid>(&tab, "DBGridEh_za_sp");
        const QModelIndex cell = grid->model()->index(0, sp.fieldIndex(QStringLiteral("КолЗаказ")));
        grid->setFocus();
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor && editor != grid);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral("17"));
        QTest::keyClick(editor, Qt::Key_Down);
        QCOMPARE(
            app.db.value(QStringLiteral("SELECT КолЗаказ FROM Заявки_ИРК_специф WHERE ID = ?"), {firstId})
                .toInt(),
            17);
        QCOMPARE(sp.state(), Dataset::State::Browse);
        QCOMPARE(sp.value(QStringLiteral("ID")).toLongLong(), secondId);
    }

    void anotherRequestDiscardsAnUnsavedLineEdit()
    {
        AppFixture app;
        app.start(AppFixture::admin());
        app.selectRequest(57);
        Dataset& sp = app.gl->TabSheet_za()->ADODataSet_za_sp;
        const qint64 id = sp.value(QStringLiteral("ID")).toLongLong();
        const QVariant before =
            app.db.value(QStringLiteral("SELECT КолЗаказ FROM Заявки_ИРК_специф WHERE ID = ?"), {id});
        sp.setValue(QStringLiteral("КолЗаказ"), 999);
        app.selectRequest(53);
        QCOMPARE(app.db.value(QStringLiteral("SELECT КолЗаказ FROM Заявки_ИРК_специф WHERE ID = ?"), {id}),
                 before);
    }

    void shortageTabRereadsTheLinesAndRequestTabDoesNot()
    {
        AppFixture app;
        app.start(AppFixture::admin());
        app.clearLog();
        child<QTabWidget>(app.gl.get(), "PageControl1")->setCurrentIndex(1);
        QCOMPARE(app.log(), QStringList{lines(app.currentCode())});
        child<QTabWidget>(app.gl.get(), "PageControl1")->setCurrentIndex(0);
        QCOMPARE(app.log().size(), 1);
    }

    void paintsApprovedRequestsAndOrderedLinesGreen()
    {
        AppFixture app;
        app.start(AppFixture::admin());
        app.gl->show();
        app.selectRequest(57); // the approved request 58 stands next to the current row
        QVERIFY(QTest::qWaitForWindowExposed(app.gl.get()));
        const QImage image = app.gl->grab().toImage();
        QVERIFY(image.save(testOutputPath(QStringLiteral("main_window_requests.png"))));
        // Every cell of an approved request's row is light green.
        RequestsTab& tab = *app.gl->TabSheet_za();
        const int approvedRow = tab.MemTableEh_za.currentRow() + 1;
        QCOMPARE(
            tab.MemTableEh_za.valueAt(approvedRow, tab.MemTableEh_za.fieldIndex(QStringLiteral("КодЗаявки")))
                .toLongLong(),
            58);
        const QModelIndex approvedCell = child<DataGrid>(&tab, "DBGridEh_za")->model()->index(approvedRow, 1);
        const QRect rect = child<DataGrid>(&tab, "DBGridEh_za")->visualRect(approvedCell);
        const QImage grid = child<DataGrid>(&tab, "DBGridEh_za")->viewport()->grab().toImage();
        const QColor painted = grid.pixelColor(rect.right() - 2, rect.center().y());
        QVERIFY2(painted.green() > 200 && painted.red() < 220, qPrintable(painted.name()));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
