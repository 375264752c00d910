#include "reference/datamodule.h"

TDM::TDM(Connection& ADOConnection1, QObject* parent) : QObject(parent)
{
    ADODataSet_Izg.setObjectName(QStringLiteral("ADODataSet_Izg"));
    ADODataSet_Izg.setConnection(&ADOConnection1);
    ADODataSet_Izg.setCommandText(manufacturersStatement());
    ADODataSet_Izg.setUpdateTable(QStringLiteral("Таблица_Изг"), QStringLiteral("Код_Цеха_Изг"));

    ADODataSet_Postav.setObjectName(QStringLiteral("ADODataSet_Postav"));
    ADODataSet_Postav.setConnection(&ADOConnection1);
    ADODataSet_Postav.setCommandText(suppliersStatement());
    ADODataSet_Postav.setReadOnly(true);
}

QString TDM::manufacturersStatement()
{
    return QStringLiteral("SELECT TOP (100) PERCENT Код_Цеха_Изг, Цех_Изг, Предприятие, Примечание\r\n"
                          "FROM  dbo.Таблица_Изг\r\n"
                          "WHERE (Цех_Изг IS NOT NULL)\r\n"
                          "ORDER BY Цех_Изг");
}

QString TDM::suppliersStatement()
{
    return QStringLiteral("SELECT TOP (100) PERCENT КодПост, Кратко, Название\r\n"
                          "FROM  dbo.Поставщики\r\n"
                          "ORDER BY Кратко");
}

void TDM::openManufacturers()
{
    if (!ADODataSet_Izg.isOpen())
        ADODataSet_Izg.open();
}

void TDM::reopenSuppliers()
{
    ADODataSet_Postav.close();
    ADODataSet_Postav.open();
}
