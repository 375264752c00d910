#pragma once

#include "common/scripted.h"
#include "common/testdatabase.h"
#include "db/dataset.h"
#include "requests/requestoperations.h"
#include "shortage/shortagetab.h"
#include "ui/messages.h"
#include "ui/services.h"

#include <QString>
#include <QStringList>

class Connection;
#include "session/unit1.h"

namespace shortagefixture {

// A small plant for the shortage tab (a schema-only TestDatabase): workshops 1 "12" and 2 "14",
// tooling type "Фреза" (12 months), manufacturers 1 "ИЦ" and 2 "ЦМО", and six items whose shortage
// columns come out as:
//
//  code Обозначение  Цех  Расч_Ост  Допустимый  Плюс_Остаток_Заказано  Списано_за_Период
//   1    "А-1"        12    5        10           12 (7 ordered)          null
//   2    "А-2"        12    5        10            5                      null
//   3    "А-3"        12   -3         2            0                      3
//   4    "А-4"        12   10        10           10                      null
//   5    "А-5"        12    0       null           1                      1
//   6    "Б-1"        14    3         1            3                      null
//
// Requests: КодЗаявки 1 (№ 1, workshop "12", approved, holds the ordered line of item 1) and
// КодЗаявки 2 (№ 2, workshop "12", manufacturer "ИЦ", 01.03.2024, not approved, no lines).
void fillSmallPlant(TestDatabase& db);

// The signed-in user for a test: role flags and workshop code.
TTek_polz user(bool ИРК, bool ОПП, bool Адм, qint32 КодЦеха);

// The main window's request operations over a real request list ("select * FROM  dbo.View_Заявки
// ORDER BY Год DESC, НомерЗаявки DESC") and the lines of its current request. Records each call by
// name; prov_utv shows the real warning through messages().
class FakeRequests : public RequestOperations
{
public:
    explicit FakeRequests(Connection& connection);

    Dataset& requestList() override { return m_list; }
    Dataset& lines() override { return m_lines; }
    qint64 currentRequestCode() const override;
    bool currentRequestApproved() const override;
    bool prov_utv() override;
    void ToolButton3Click() override;
    void ToolButton_Ref_spClick() override;
    void MemTableEh_zaAfterScroll() override;
    void reopenLines() override;
    void BitBtn1Click() override;
    void reopenRequestList() override;
    void locateRequest(qint64 code) override;
    void moveRequestList(const std::function<void()>& move) override;
    void showRequestTab() override;
    void focusRequestList() override;
    void ToolButton_red_spClick() override;
    void ToolButton_del_spClick() override;

    // The calls in order: "prov_utv", "ToolButton3Click", "reopenLines", "MemTableEh_zaAfterScroll",
    // "locateRequest 2", "showRequestTab".
    QStringList calls;

private:
    qint64 currentCode() const;
    void readLines();
    Dataset m_list;
    Dataset m_lines;
};

// The approval warning as prov_utv shows it.
QString approvalWarning();

// The shortage tab of a freshly created main window over the small plant, for a signed-in user,
// with scripted messages and the fake request operations. The statement log starts empty.
class Harness
{
public:
    explicit Harness(const TTek_polz& signedIn);

    // Presses "Загрузить данные" as the user does (guarded).
    void load();
    // The statements sent since the last clearLog().
    QStringList sent();
    void clearLog();
    // The position and the row id of the row with an Обозначение in the list's current order.
    int positionOf(const QString& designation) const;
    Dataset::RowId rowIdOf(const QString& designation) const;
    // The Обозначение of every row in the list's current order, joined by ",".
    QString designations() const;

    TestDatabase db;
    ScriptedMessages messages;
    ScopedServices services;
    FakeRequests requests;
    ShortageTab tab;
};

} // namespace shortagefixture
