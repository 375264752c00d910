/*
 * Tests the UI support layer: stored BGR colours, pixel scaling from 120 dpi, design fonts with
 * fallbacks, the scripted messages and modal runner other tests rely on, the error guard around
 * handlers, scoped replacement of the global services, and Russian texts on standard buttons. Many
 * tests read back what ScriptedMessages recorded in shown() instead of showing real boxes.
 * ScopedServices swaps the globally reached services and restores the previous ones when it ends,
 * which lets code taking no service argument, such as connected buttons, be tested.
 */
#include "common/scripted.h"
#include "db/dberror.h"
#include "ui/guard.h"
#include "ui/messages.h"
#include "ui/modalrunner.h"
#include "ui/services.h"
#include "ui/translations.h"
#include "ui/uihelpers.h"
#include "ui_fixture.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

class tst_uiservices : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void shouldConvertStoredColours_data();
    void shouldConvertStoredColours();
    void shouldScalePixelsFrom120Dpi_data();
    void shouldScalePixelsFrom120Dpi();
    void shouldFallBackToInstalledFonts();
    void scriptedMessagesRecordAndAnswer();
    void guardShowsTheErrorAndTheProgramGoesOn_data();
    void guardShowsTheErrorAndTheProgramGoesOn();
    void guardedButtonSkipsTheRestOfItsHandler();
    void scopedServicesRestoreThePreviousOnes();
    void scriptedRunnerActsInsideTheDialog();
    void standardButtonsSpeakRussian();
};

void tst_uiservices::shouldConvertStoredColours_data()
{
    QTest::addColumn<quint32>("stored");
    QTest::addColumn<QColor>("expected");
    // Red sits in the low byte and blue in the high one: 15925247 is 0xF2FFFF, giving red 255,
    // green 255, blue 242.
    QTest::newRow("pale yellow") << 15925247u << QColor(255, 255, 242);
    QTest::newRow("light green") << 14024618u << QColor(170, 255, 213);
    QTest::newRow("red of the legend") << 3092479u << QColor(255, 47, 47);
    QTest::newRow("light yellow") << 13172735u << QColor(255, 255, 200);
    QTest::newRow("black") << 0u << QColor(0, 0, 0);
}

void tst_uiservices::shouldConvertStoredColours()
{
    QFETCH(quint32, stored);
    QFETCH(QColor, expected);
    QCOMPARE(ui::colorFromBgr(stored), expected);
}

void tst_uiservices::shouldScalePixelsFrom120Dpi_data()
{
    QTest::addColumn<int>("designed");
    QTest::addColumn<int>("logical");
    QTest::newRow("zero") << 0 << 0;
    // Design pixels at 120 dpi map to logical ones by 0.8, rounded to nearest: 100 gives 80, 27
    // gives 21.6 and so 22, 63 gives 50.4 and so 50.
    QTest::newRow("exact") << 100 << 80;
    QTest::newRow("rounds half up") << 27 << 22; // 21.6
    QTest::newRow("rounds down") << 63 << 50;    // 50.4
}

void tst_uiservices::shouldScalePixelsFrom120Dpi()
{
    QFETCH(int, designed);
    QFETCH(int, logical);
    QCOMPARE(ui::px(designed), logical);
}

void tst_uiservices::shouldFallBackToInstalledFonts()
{
    const QFont font = ui::designFont(u"Tahoma"_s, 15, true);
    // 15 design pixels scale to 12 by the same rule as px.
    QCOMPARE(font.pixelSize(), 12);
    QVERIFY(font.bold());
    // Whatever is installed here, the family asked for must exist or be a known stand-in.
    const QString family = QFontInfo(font).family();
    QVERIFY2(QStringList({u"Tahoma"_s, u"Liberation Sans"_s, u"DejaVu Sans"_s}).contains(family),
             qPrintable(family));
}

void tst_uiservices::scriptedMessagesRecordAndAnswer()
{
    ScriptedMessages messages;
    messages.enqueueAnswer(QMessageBox::No);
    // ask returns true only for a Yes answer; the queued No is used first, and the third call
    // shows that a set default answer wins over the message's own default button.
    QVERIFY(!messages.ask(u"Создать заявку?"_s, QString(), QMessageBox::Information, QMessageBox::No));
    // Queue empty, no default answer: the message's own default button.
    QVERIFY(messages.ask(u"Удалить запись?"_s, u"Удаление"_s, QMessageBox::Critical, QMessageBox::Yes));
    messages.setDefaultAnswer(QMessageBox::No);
    QVERIFY(!messages.ask(u"Удалить заявку?"_s, u"Удаление"_s, QMessageBox::Critical, QMessageBox::Yes));

    QCOMPARE(messages.shown().size(), 3);
    const Message expected{u"Удалить запись?"_s, u"Удаление"_s, QMessageBox::Yes | QMessageBox::No,
                           QMessageBox::Critical, QMessageBox::Yes};
    QCOMPARE(messages.shown().at(1), expected);
    QCOMPARE(messages.shown().at(0).title, QString()); // an empty title stays empty
}

void tst_uiservices::guardShowsTheErrorAndTheProgramGoesOn_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("database error") << 0 << u"Нарушение ограничения FOREIGN KEY"_s;
    QTest::newRow("standard exception") << 1 << u"vector::at"_s;
    QTest::newRow("anything else") << 2 << u"Неизвестная ошибка"_s;
}

void tst_uiservices::guardShowsTheErrorAndTheProgramGoesOn()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    ScriptedMessages messages;
    bool after = false;
    // guarded runs the body, catches a database error, a standard exception or any other thrown
    // value, shows its text, or a generic one for unknown values, in one critical box with a fixed
    // caption, and returns false.
    const bool finished = ui::guarded(messages, [&] {
        if (kind == 0)
            throw DbError(text, u"exec x"_s);
        if (kind == 1)
            throw std::out_of_range(text.toStdString());
        throw 42;
        after = true;
    });
    QVERIFY(!finished);
    QVERIFY(!after);
    QCOMPARE(messages.shown().size(), 1);
    const Message expected{text, u"Дефицит"_s, QMessageBox::Ok, QMessageBox::Critical, QMessageBox::Ok};
    QCOMPARE(messages.shown().first(), expected);

    // A body that throws nothing makes guarded return true and adds no message.
    QVERIFY(ui::guarded(messages, [] {}));
    QCOMPARE(messages.shown().size(), 1);
}

void tst_uiservices::guardedButtonSkipsTheRestOfItsHandler()
{
    ScriptedMessages messages;
    // connectGuarded takes no message service, so its errors reach whatever services are
    // installed, here the scoped scripted ones.
    ScopedServices scoped({&messages, nullptr});
    QPushButton button;
    QStringList steps;
    ui::connectGuarded(&button, [&] {
        steps << u"save"_s;
        throw DbError(u"Отказано"_s);
        steps << u"reload"_s;
    });
    // Each click runs the handler up to the throw, shows one error and leaves the connection in
    // place for the next click.
    button.click();
    button.click(); // still connected, still guarded
    QCOMPARE(steps, QStringList({u"save"_s, u"save"_s}));
    QCOMPARE(messages.texts(), QStringList({u"Отказано"_s, u"Отказано"_s}));
}

void tst_uiservices::scopedServicesRestoreThePreviousOnes()
{
    Messages* real = &messages();
    ScriptedMessages outer;
    {
        // Nested scopes restore in reverse order: leaving b returns to outer, leaving a to the
        // services current before.
        ScopedServices a({&outer, nullptr});
        ScriptedMessages inner;
        {
            ScopedServices b({&inner, nullptr});
            QCOMPARE(&messages(), static_cast<Messages*>(&inner));
        }
        QCOMPARE(&messages(), static_cast<Messages*>(&outer));
    }
    QCOMPARE(&messages(), real);
}

void tst_uiservices::scriptedRunnerActsInsideTheDialog()
{
    QDialog dialog;
    dialog.setWindowTitle(u"Редактирование заявки"_s);
    auto* edit = new QLineEdit(&dialog);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    ScriptedModalRunner runner;
    // The queued action runs while the dialog is shown, types into its line edit and presses OK,
    // so run returns Accepted and the dialog is hidden afterwards.
    runner.enqueue([](QDialog& shown) {
        QVERIFY(shown.isVisible());
        fixture::type(shown.findChild<QLineEdit*>(), u"Износ"_s);
        shown.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    QCOMPARE(runner.run(dialog), int(QDialog::Accepted));
    QCOMPARE(edit->text(), u"Износ"_s);
    QVERIFY(!dialog.isVisible());

    runner.enqueue([](QDialog&) {}); // left open: closed as by the title bar
    QCOMPARE(runner.run(dialog), int(QDialog::Rejected));
    // Each run records the dialog's window title, once per run.
    QCOMPARE(runner.titles(), QStringList({u"Редактирование заявки"_s, u"Редактирование заявки"_s}));
}

// A question's buttons read as a Russian user expects, once Qt's own translations are loaded.
void tst_uiservices::standardButtonsSpeakRussian()
{
    QVERIFY(ui::installRussianTranslations(*QCoreApplication::instance()));
    const auto box =
        BoxMessages::createBox({u"Удалить заявку?"_s, u"Удаление"_s, QMessageBox::Yes | QMessageBox::No,
                                QMessageBox::Critical, QMessageBox::Yes});
    const auto text = [&](QMessageBox::StandardButton button) {
        // Ampersands mark keyboard mnemonics, so they are removed before comparing.
        return box->button(button)->text().remove(u'&');
    };
    QCOMPARE(text(QMessageBox::Yes), u"Да"_s);
    QCOMPARE(text(QMessageBox::No), u"Нет"_s);
    QCOMPARE(box->defaultButton(), box->button(QMessageBox::Yes));
    const auto notice =
        BoxMessages::createBox({u"Заявка создана!"_s, QString(), QMessageBox::Ok | QMessageBox::Cancel,
                                QMessageBox::Information, QMessageBox::Ok});
    // Qt's Russian keeps the Latin letters of "OK", which read the same.
    QCOMPARE(notice->button(QMessageBox::Ok)->text().remove(u'&'), u"OK"_s);
    QCOMPARE(notice->button(QMessageBox::Cancel)->text().remove(u'&'), u"Отмена"_s);
}

QTEST_MAIN(tst_uiservices)
#include "tst_uiservices.moc"
