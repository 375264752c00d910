/*
 * Builds the program the way start-up does for the tests. The constructor creates the database and
 * hands the scripted messages and modal runner to m_services. start() clears the statement log,
 * then creates the main window, the data module and the line editor in that order, wiring each
 * into the main window. The destructor drops them before any member goes. The user factories
 * differ only in role flags and workshop. selectRequest finds a КодЗаявки in the request list and
 * makes its row current.
 */
#include "app_fixture.h"
#include "common/widgets.h"

#include "requests/requeststab.h"
#include "ui/datagrid.h"

#include <QTest>

using namespace Qt::StringLiterals;

// m_services is declared after messages and modals, so both already exist when their addresses are
// taken here.
AppFixture::AppFixture(TestDatabase::Content content) : db(content), m_services({&messages, &modals}) {}

AppFixture::~AppFixture()
{
    // Runs before any member is destroyed. The windows therefore go while m_services, declared
    // last and so destroyed first, is still in place.
    lineEditor.reset();
    dm.reset();
    gl.reset();
}

void AppFixture::start(const TTek_polz& user)
{
    // Cleared first, so the log afterwards holds only what start-up sends.
    clearLog();
    gl = std::make_unique<TForm_GL>(db.connection(), user);
    dm = std::make_unique<TDM>(db.connection());
    // The data module must be set before the line editor is built, because the line editor is made
    // from the main window's request tab.
    gl->setDataModule(*dm);
    lineEditor = std::make_unique<TForm_za_sp_R>(user, *dm, db.connection(), *gl->TabSheet_za(), gl.get());
    gl->setLineEditor(*lineEditor);
}

namespace {
TTek_polz user(qint32 workshop, const char* name, bool crib, bool planning, bool admin)
{
    TTek_polz u;
    u.КодЦеха = workshop;
    u.Цех = QString::fromUtf8(name);
    u.Призн_ИРК = crib;
    u.Призн_ОПП = planning;
    u.Призн_Адм = admin;
    return u;
}
} // namespace

TTek_polz AppFixture::admin()
{
    return user(1, "12", false, false, true);
}
TTek_polz AppFixture::planner()
{
    return user(0, "", false, true, false);
}
TTek_polz AppFixture::crib12()
{
    return user(1, "12", true, false, false);
}
TTek_polz AppFixture::plain21()
{
    return user(3, "21", false, false, false);
}
TTek_polz AppFixture::cribPlanner()
{
    return user(2, "14", true, true, false);
}
TTek_polz AppFixture::nobody()
{
    return user(0, "", true, false, false);
}

// Gives the visibility of the first column bound to the field, and false when no column is bound
// to it.
bool columnShown(DataGrid* grid, const QString& field)
{
    for (const GridColumn& column : grid->columns()) {
        if (column.field == field)
            return column.visible;
    }
    return false;
}

QStringList AppFixture::log() const
{
    // connection() is not const, hence the cast.
    return const_cast<TestDatabase&>(db).connection().statementLog();
}

qint64 AppFixture::currentCode()
{
    return gl->TabSheet_za()->currentRequestCode();
}

void AppFixture::selectRequest(qint64 code)
{
    Dataset& list = gl->TabSheet_za()->MemTableEh_za;
    // Scans the current list in order and yields -1 when no row has the code. QVERIFY2 then
    // returns before setCurrentRow.
    const int position = [&] {
        for (int i = 0; i < list.recordCount(); ++i) {
            if (list.valueAt(i, list.fieldIndex(u"КодЗаявки"_s)).toLongLong() == code)
                return i;
        }
        return -1;
    }();
    QVERIFY2(position >= 0, "no such request in the list");
    list.setCurrentRow(position);
}
