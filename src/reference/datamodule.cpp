/*
 * Sets up the two shared lists on the given connection, each with its statement but not opened.
 * The manufacturer list writes changes back to Таблица_Изг keyed by Код_Цеха_Изг; the supplier
 * list stays read only.
 */
#include "reference/datamodule.h"

using namespace Qt::StringLiterals;

TDM::TDM(Connection& ADOConnection1, QObject* parent) : QObject(parent)
{
    ADODataSet_Izg.setObjectName(u"ADODataSet_Izg"_s);
    ADODataSet_Izg.setConnection(&ADOConnection1);
    ADODataSet_Izg.setCommandText(manufacturersStatement());
    ADODataSet_Izg.setUpdateTable(u"Таблица_Изг"_s, u"Код_Цеха_Изг"_s);

    ADODataSet_Postav.setObjectName(u"ADODataSet_Postav"_s);
    ADODataSet_Postav.setConnection(&ADOConnection1);
    ADODataSet_Postav.setCommandText(suppliersStatement());
    ADODataSet_Postav.setReadOnly(true);
}

QString TDM::manufacturersStatement()
{
    return u"SELECT TOP (100) PERCENT Код_Цеха_Изг, Цех_Изг, Предприятие, Примечание\r\n"
           "FROM  dbo.Таблица_Изг\r\n"
           "WHERE (Цех_Изг IS NOT NULL)\r\n"
           "ORDER BY Цех_Изг"_s;
}

QString TDM::suppliersStatement()
{
    return u"SELECT TOP (100) PERCENT КодПост, Кратко, Название\r\n"
           "FROM  dbo.Поставщики\r\n"
           "ORDER BY Кратко"_s;
}

void TDM::openManufacturers()
{
    if (!ADODataSet_Izg.isOpen())
        ADODataSet_Izg.open();
}

void TDM::reopenSuppliers()
{
    // Closing first forces a fresh read even when the list is already open.
    ADODataSet_Postav.close();
    ADODataSet_Postav.open();
}
