/*
 * Builds the shortage tab's test world. fillSmallPlant loads the small plant in one script, and
 * user() makes a signed-in user. FakeRequests stands in for the main window's request operations
 * over two real datasets: the request list and the lines of its current request. It re-targets the
 * lines query whenever the list moves or is refreshed, and it records each command's name in
 * calls. Harness holds the database, messages, services, fake and tab in that declared order. It
 * reads the tab's MemTableEh_Def by Обозначение for positions, row ids and the current order.
 */
#include "shortage_fixture.h"

#include "common/testdatabase.h"
#include "common/widgets.h"
#include "db/connection.h"
#include "ui/messages.h"
#include "ui/services.h"

#include <QPushButton>

using namespace Qt::StringLiterals;

namespace shortagefixture {

void fillSmallPlant(TestDatabase& db)
{
    // The write-off dates are relative to today, so they fall inside type 1's twelve-month period
    // whatever day the run is on. The one request line orders 7 of item 1, which gives item 1 its
    // 5 + 7 = 12.
    db.exec(uR"(
        INSERT INTO Таблица_Цеха (Код_Цеха, Цех) VALUES (1, '12'), (2, '14');
        INSERT INTO Таблица_Изг (Код_Цеха_Изг, Цех_Изг) VALUES (1, 'ИЦ'), (2, 'ЦМО');
        INSERT INTO Таблица_Типы_Оснастки (Код_Типа, Тип_Оснастки) VALUES (1, 'Фреза');
        INSERT INTO Период_ТипОсн (Код_Типа, КолМесяцев) VALUES (1, 12);
        INSERT INTO Таблица_Оснастка
            (Код_Оснастки, Код_Цеха, Цех, Код_Типа, Обозначение, Наименование, Факт_Остаток, Допустимый_Остаток)
        VALUES (1, 1, '12', 1, 'А-1', 'Фреза концевая', 5, 10),
               (2, 1, '12', 1, 'А-2', 'Фреза дисковая', 5, 10),
               (3, 1, '12', 1, 'А-3', 'Фреза торцевая', 0, 2),
               (4, 1, '12', 1, 'А-4', 'Фреза угловая', 10, 10),
               (5, 1, '12', 1, 'А-5', 'Фреза пазовая', 1, NULL),
               (6, 2, '14', 1, 'Б-1', 'Фреза червячная', 3, 1);
        INSERT INTO Списание_Оснастки (Код_Оснастки, ДатаСписания, Количество)
        VALUES (3, date('now', 'localtime', '-1 months'), 3),
               (5, date('now', 'localtime', '-2 months'), 1);
        INSERT INTO Изготовление_Оснастки (Код_Оснастки, Код_Цеха_Изг, ДатаИзготовления)
        VALUES (1, 1, '2023-05-01'), (6, 2, '2023-06-01');
        INSERT INTO Заявки_ИРК (КодЗаявки, Код_Цеха, КодИзготовителя, Год, НомерЗаявки, ДатаЗаявки, ЗаявкаУтвЦехом)
        VALUES (1, 1, 1, 2024, 1, '2024-02-01', 1),
               (2, 1, 1, 2024, 2, '2024-03-01', 0);
        INSERT INTO Заявки_ИРК_специф (КодЗаявки, Код_Оснастки, Ном_пп, КолЗаказ, Зак_ИРК)
        VALUES (1, 1, 1, 7, 1);
    )"_s);
}

TTek_polz user(bool ИРК, bool ОПП, bool Адм, qint32 КодЦеха)
{
    TTek_polz result;
    result.login = u"tester"_s;
    result.КодЦеха = КодЦеха;
    result.Призн_ИРК = ИРК;
    result.Призн_ОПП = ОПП;
    result.Призн_Адм = Адм;
    return result;
}

FakeRequests::FakeRequests(Connection& connection)
{
    // The list is opened before readLines, so currentCode reads the list's current row.
    m_list.setConnection(&connection);
    m_list.setCommandText(u"select * FROM  dbo.View_Заявки ORDER BY Год DESC, НомерЗаявки DESC"_s);
    m_list.open();
    m_lines.setConnection(&connection);
    readLines();
}

qint64 FakeRequests::currentCode() const
{
    // A value that does not convert to a number gives 0. readLines then asks for the lines of
    // КодЗаявки 0.
    return m_list.value(u"КодЗаявки"_s).toLongLong();
}

qint64 FakeRequests::currentRequestCode() const
{
    return currentCode();
}

bool FakeRequests::currentRequestApproved() const
{
    return m_list.value(u"ЗаявкаУтвЦехом"_s).toBool();
}

void FakeRequests::ToolButton_Ref_spClick()
{
    calls.append(u"ToolButton_Ref_spClick"_s);
    // A refresh re-reads the lines of whatever request is now current.
    readLines();
}

void FakeRequests::reopenRequestList()
{
    calls.append(u"reopenRequestList"_s);
    m_list.close();
    m_list.open();
}

void FakeRequests::moveRequestList(const std::function<void()>& move)
{
    calls.append(u"moveRequestList"_s);
    // Runs the caller's move but does not re-read the lines.
    move();
}

void FakeRequests::ToolButton_red_spClick()
{
    // Only recorded; nothing is edited.
    calls.append(u"ToolButton_red_spClick"_s);
}

void FakeRequests::ToolButton_del_spClick()
{
    calls.append(u"ToolButton_del_spClick"_s);
}

void FakeRequests::focusRequestList()
{
    calls.append(u"focusRequestList"_s);
}

bool FakeRequests::prov_utv()
{
    calls.append(u"prov_utv"_s);
    // An unapproved request returns false with nothing shown. An approved one shows the warning
    // first and returns true.
    if (!m_list.value(u"ЗаявкаУтвЦехом"_s).toBool())
        return false;
    messages().inform(approvalWarning(), u"Предупреждение"_s);
    return true;
}

void FakeRequests::ToolButton3Click()
{
    calls.append(u"ToolButton3Click"_s);
    // The code is read before the close so that locate can return to the same request in the
    // reopened list.
    const qint64 code = currentCode();
    m_list.close();
    m_list.open();
    m_list.locate(u"КодЗаявки"_s, code);
}

void FakeRequests::MemTableEh_zaAfterScroll()
{
    calls.append(u"MemTableEh_zaAfterScroll"_s);
    readLines();
}

void FakeRequests::reopenLines()
{
    calls.append(u"reopenLines"_s);
    // Reopens with the same command text, unlike readLines, which points it at the current request
    // first.
    m_lines.close();
    m_lines.open();
}

void FakeRequests::BitBtn1Click()
{
    calls.append(u"BitBtn1Click"_s);
    reopenLines();
}

void FakeRequests::readLines()
{
    // The command is replaced while the dataset is closed. Example: current КодЗаявки 1 gives
    // "select * from View_Заявки_сп where КодЗаявки = 1".
    m_lines.close();
    m_lines.setCommandText(u"select * from View_Заявки_сп where КодЗаявки = "_s +
                           QString::number(currentCode()));
    m_lines.open();
}

void FakeRequests::locateRequest(qint64 code)
{
    calls.append(u"locateRequest "_s + QString::number(code));
    // Moves the list only; the lines keep the previous request's rows until something re-reads
    // them.
    m_list.locate(u"КодЗаявки"_s, code);
}

void FakeRequests::showRequestTab()
{
    calls.append(u"showRequestTab"_s);
}

QString approvalWarning()
{
    // \r separates the three lines of the message box.
    return u"Заявка уже утверждена в цехе!\rИзменение невозможно!\rСначала нужно снять отметку об утверждении."_s;
}

} // namespace shortagefixture

namespace shortagefixture {

namespace {
// Called in the member initialiser, so the plant is in the database before FakeRequests opens its
// list in its own constructor.
Connection& withSmallPlant(TestDatabase& db)
{
    fillSmallPlant(db);
    return db.connection();
}
} // namespace

// Members start in declaration order: db, messages, services, requests, tab. The services name the
// scripted messages and no modal runner.
Harness::Harness(const TTek_polz& signedIn)
    : services({&messages, nullptr}), requests(withSmallPlant(db)), tab(db.connection(), requests)
{
    tab.setUpForUser(signedIn);
    // Set-up statements are dropped, so sent() starts with what the test does.
    clearLog();
}

void Harness::load()
{
    // Clicking the real button goes through the same guard a user's click does.
    child<QPushButton>(&tab, "BitBtn_zag_def")->click();
}

QStringList Harness::sent()
{
    return db.connection().statementLog();
}

void Harness::clearLog()
{
    db.connection().clearStatementLog();
}

// Returns -1 when no row has the designation.
int Harness::positionOf(const QString& designation) const
{
    const Dataset& list = tab.MemTableEh_Def;
    const int field = list.fieldIndex(u"Обозначение"_s);
    for (int position = 0; position < list.recordCount(); ++position) {
        if (list.textAt(position, field) == designation)
            return position;
    }
    return -1;
}

Dataset::RowId Harness::rowIdOf(const QString& designation) const
{
    return tab.MemTableEh_Def.rowId(positionOf(designation));
}

QString Harness::designations() const
{
    const Dataset& list = tab.MemTableEh_Def;
    const int field = list.fieldIndex(u"Обозначение"_s);
    QStringList texts;
    for (int position = 0; position < list.recordCount(); ++position)
        texts.append(list.textAt(position, field));
    // Example: after sorting by Обозначение this gives "А-1,А-2,А-3,А-4,А-5,Б-1".
    return texts.join(u',');
}

} // namespace shortagefixture
