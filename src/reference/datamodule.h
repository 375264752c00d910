#pragma once

#include "db/dataset.h"

#include <QObject>

class Connection;

// The shared data module: lists that several windows use. Its datasets work on the main connection;
// each is closed at start and opened by its first user.
class TDM : public QObject
{
    Q_OBJECT
public:
    explicit TDM(Connection& ADOConnection1, QObject* parent = nullptr);

    // Manufacturers: the directory and picker (Form_Izg) and the request header editor. Rows added,
    // changed or deleted through it are written back to Таблица_Изг by the dataset itself.
    Dataset ADODataSet_Izg;
    // Suppliers: the line editor's supplier selector; read only.
    Dataset ADODataSet_Postav;

    // Opens the manufacturer list if it is closed; an open list is not read again.
    void openManufacturers();
    // Closes and reopens the supplier list, so it offers the suppliers as they are now.
    void reopenSuppliers();

    static QString manufacturersStatement();
    static QString suppliersStatement();
};
