#pragma once

#include "app/form_gl.h"
#include "common/scripted.h"
#include "common/testdatabase.h"
#include "reference/datamodule.h"
#include "requests/form_za_sp_r.h"
#include "session/unit1.h"
#include "ui/messages.h"
#include "ui/modalrunner.h"
#include "ui/services.h"

#include <memory>

// The program as a test meets it: a fresh demo database, scripted message boxes and modal windows,
// and the main window with its data module created for a signed-in user, in start-up's order.
class AppFixture
{
public:
    explicit AppFixture(TestDatabase::Content content = TestDatabase::Content::Demo);
    ~AppFixture();

    // Signs a user in (as the user check would have) and creates the main window and data module.
    void start(const TTek_polz& user);

    // Users of the demo plant.
    static TTek_polz admin();       // Призн_Адм, workshop "12"
    static TTek_polz planner();     // Призн_ОПП, no workshop
    static TTek_polz crib12();      // Призн_ИРК only, workshop "12"
    static TTek_polz plain21();     // no role flag, workshop "21"
    static TTek_polz cribPlanner(); // Призн_ИРК and Призн_ОПП, workshop "14"
    static TTek_polz nobody();      // Призн_ИРК with workshop code 0: an empty request list

    TestDatabase db;
    ScriptedMessages messages;
    ScriptedModalRunner modals;
    std::unique_ptr<TForm_GL> gl;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TForm_za_sp_R> lineEditor;

    Connection& connection() { return db.connection(); }
    QStringList log() const;
    void clearLog() { db.connection().clearStatementLog(); }
    // The КодЗаявки of the current request.
    qint64 currentCode();
    // Makes the request with this code current, as a click on its row would.
    void selectRequest(qint64 code);

private:
    ScopedServices m_services;
};

class DataGrid;
// Whether a grid shows the column of a field.
bool columnShown(DataGrid* grid, const QString& field);
