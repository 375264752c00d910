/*
 * Fills an already created schema with a generated plant by inserting rows through prepared
 * statements, and opens no transaction of its own. Generator::run calls its steps in dependency
 * order: workshops and users, reference lists, products and parts, signatures, items, then
 * requests. Later steps read lookup tables that earlier ones fill: items per workshop, item
 * prices, each item's first part and each part's product. All random choices come from one
 * generator with a fixed seed, so equal sizes and logins give equal rows; only the dates move,
 * since they count back from the current day.
 */
#include "embedded/plantdata.h"

#include "embedded/embeddeddatabase.h"
#include "embedded/sqlrun.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QRandomGenerator>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace embedded {

namespace {

// The source literals hold Cyrillic text as UTF-8 bytes, so they are decoded as UTF-8 and not as
// Latin-1.
QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// One row of Таблица_Цеха: code is Код_Цеха, and name, complex and storeroom go to Цех, Цех_компл
// and Цех_клад.
struct Workshop
{
    qint64 code;
    const char* name;
    const char* complex;
    const char* storeroom;
};

// Workshop codes are fixed, so that tests and the demo constants can name them.
const Workshop workshops[] = {
    {demo::workshop12, "12", "1", "12"}, {demo::workshop14, "14", "1", "14"},
    {demo::workshop21, "21", "2", "21"}, {demo::workshop33, "33", "3", "33"},
    {demo::workshop45, "45", "3", "45"},
};

// A tooling type. Its position in toolTypes plus one is its Код_Типа, kind is its Признак_Группы
// (a position in kinds plus one), the prefix starts each item's Обозначение, and one of the sizes
// is appended to the item's name.
struct ToolType
{
    const char* name;
    int kind;
    int months; // 0: no averaging-period row yet
    const char* designationPrefix;
    QList<const char*> sizes;
};

// Order fixes the type codes: "Оправка" is eleventh, which matches demo::typeWithoutPeriod, so
// adding or moving a type here changes that constant's meaning.
const QList<ToolType> toolTypes = {
    {"Сверло", 1, 6, "2300-", {"ф3,2", "ф4,5", "ф5", "ф6,8", "ф8,5", "ф10,2", "ф12"}},
    {"Фреза концевая", 1, 12, "2220-", {"ф8", "ф10", "ф12", "ф16", "ф20"}},
    {"Резец проходной", 1, 6, "2102-", {"16х10", "20х12", "25х16"}},
    {"Метчик", 1, 12, "2620-", {"М5", "М6", "М8", "М10х1,25", "М12"}},
    {"Развертка", 1, 12, "2363-", {"ф6Н7", "ф8Н7", "ф10Н7", "ф12Н7"}},
    {"Калибр-пробка", 2, 24, "8133-", {"ф10Н7", "ф16Н8", "М8-6Н", "М12-6Н"}},
    {"Калибр-скоба", 2, 24, "8113-", {"ф12h8", "ф20h9", "ф25f7"}},
    {"Штамп вырубной", 3, 36, "7.8", {"лист 1,5", "лист 2", "лист 3"}},
    {"Пресс-форма", 3, 36, "7.9", {"корпус", "крышка", "втулка"}},
    {"Кондуктор", 4, 24, "7.3", {"для сверления", "накладной"}},
    {"Оправка", 4, 0, "7.1", {"ф20", "ф32", "ф40"}},
};

// Position plus one is Признак_Оснастки, the value that ToolType::kind refers to.
const char* const kinds[] = {"Режущий инструмент", "Мерительный инструмент", "Штамповая оснастка",
                             "Приспособления"};

struct Manufacturer
{
    const char* name; // null: a row without a manufacturer name
    const char* enterprise;
    const char* note;
};

// Inserted in this order with no key given; manufacture history and requests use the codes 1 to
// activeManufacturers.
const Manufacturer manufacturers[] = {
    {"ИЦ", "Инструментальный цех", "Основной изготовитель"},
    {"Цех 40", "Механический цех 40", nullptr},
    {"ЦМО", "Цех механической обработки", nullptr},
    {"ТехОснастка", "ООО «ТехОснастка»", "Сторонний изготовитель, г. Пермь"},
    {nullptr, "Резервный участок", "Изготовитель не назначен"},
    {"Цех 52", "Ремонтно-инструментальный цех", "Нет заказов"},
};
constexpr int activeManufacturers = 4; // the first four make tooling and take requests

// Short and full name; a purchased request line takes a supplier code from 1 to the number of rows
// here.
const char* const suppliers[][2] = {
    {"ИнстрСерв", "ООО «Инструмент-Сервис»"},
    {"СтанкоИмп", "АО «СтанкоИмпорт»"},
    {"УралИнстр", "ООО «Уралинструмент»"},
    {"МИК", "ООО «Московская инструментальная компания»"},
    {"Норис", "ООО «Норис»"},
};

// Short designation and name; position plus one is Код_Изд, and each product gets partsPerProduct
// parts.
const char* const products[][2] = {
    {"А-21", "Редуктор"},        {"Б-7", "Насос шестеренный"}, {"КМ-3", "Коробка передач"},
    {"Т-150", "Тормозной узел"}, {"Р-12", "Распределитель"},   {"Г-4", "Гидроцилиндр"},
    {"М-80", "Муфта"},           {"П-33", "Привод"},
};
constexpr int partsPerProduct = 8;

const char* const surnames[] = {"Иванов",   "Петров",   "Сидоров",  "Кузнецов", "Смирнов", "Попов",
                                "Васильев", "Соколов",  "Михайлов", "Новиков",  "Федоров", "Морозов",
                                "Волков",   "Алексеев", "Лебедев",  "Семенов",  "Егоров",  "Павлов"};
// Indexed only after UTF-8 decoding, because each Cyrillic letter takes two bytes in this array.
const char initials[] = "АБВГДЕИКЛМНОПРСТ";

const char* const reasons[] = {"Износ оснастки",        "Новое изделие",     "Увеличение программы выпуска",
                               "Брак при изготовлении", "Пополнение запаса", "Замена устаревшей оснастки"};
const char* const cribNotes[] = {"Срочно", "В счет квартального лимита", "Согласовано с технологом"};

// Each random choice is drawn from one generator in call order, so adding, removing or reordering
// any pick call changes every row generated after it.
constexpr quint32 seed = 20240517;

class Generator
{
public:
    // The date is read once, so every date of one run counts back from the same day, even when the
    // run spans midnight.
    Generator(QSqlDatabase& db, const PlantSize& size, const QString& adminLogin)
        : m_db(db), m_size(size), m_adminLogin(adminLogin), m_random(seed), m_today(QDate::currentDate())
    {}

    void run()
    {
        addWorkshopsAndUsers();
        addReferenceLists();
        addProductsAndParts();
        addSignatures();
        addItems();
        addRequests();
    }

private:
    // A value from 0 to bound - 1.
    int pick(int bound) { return int(m_random.bounded(bound)); }
    // True for 100-sided picks below percent, e.g. chance(20) for picks 0 to 19.
    bool chance(int percent) { return pick(100) < percent; }
    // ISO text (yyyy-MM-dd) of the day daysAgo days before the generator's date.
    QString day(int daysAgo) const { return m_today.addDays(-daysAgo).toString(Qt::ISODate); }

    // A surname and two initials such as "Петров А.В."; draws three picks, both initials first and
    // then the surname.
    QString personName()
    {
        const QChar first = QString::fromUtf8(initials)[pick(int(QString::fromUtf8(initials).size()))];
        const QChar second = QString::fromUtf8(initials)[pick(int(QString::fromUtf8(initials).size()))];
        return u8(surnames[pick(int(std::size(surnames)))]) + u' ' + first + u'.' + second + u'.';
    }

    // Workshops get explicit codes, so the users' Код_Цеха values and the demo constants refer to
    // them; the administrator is first in the user list and is the only one with Призн_Адм.
    void addWorkshopsAndUsers()
    {
        QSqlQuery workshop = sql::prepare(
            m_db, u"INSERT INTO Таблица_Цеха (Код_Цеха, Цех, Цех_компл, Цех_клад) VALUES (?, ?, ?, ?)"_s);
        for (const Workshop& w : workshops)
            sql::exec(workshop, {w.code, u8(w.name), u8(w.complex), u8(w.storeroom)});

        struct User
        {
            QString login;
            const char* name;
            QVariant workshop;
            bool crib, planning, admin;
        };
        const QList<User> users = {
            {m_adminLogin, "Администратор системы", demo::workshop12, false, false, true},
            {u8(demo::cribLogin), "Иванова Татьяна Петровна", demo::workshop12, true, false, false},
            {u8(demo::crib14Login), "Соколова Анна Игоревна", demo::workshop14, true, false, false},
            {u8(demo::planningLogin), "Петров Сергей Николаевич", QVariant(), false, true, false},
            {u8(demo::cribPlanningLogin), "Морозова Елена Викторовна", demo::workshop14, true, true, false},
            {u8(demo::plainLogin), "Кузнецов Игорь Васильевич", demo::workshop21, false, false, false},
            {u8(demo::noWorkshopLogin), "Волков Павел Андреевич", QVariant(), true, false, false},
            {u8(demo::apostropheLogin), "О'Коннор Дмитрий Ильич", demo::workshop12, false, false, false},
        };
        QSqlQuery insert =
            sql::prepare(m_db, u"INSERT INTO Пользователи_Деф (login, ФИО, Код_Цеха, Призн_ИРК, "
                               "Призн_ОПП, Призн_Адм) VALUES (?, ?, ?, ?, ?, ?)"_s);
        for (qsizetype i = 0; i < users.size(); ++i) {
            const User& user = users[i];
            // The administrator's own login wins over a demo user of the same name.
            if (i > 0 && user.login.compare(m_adminLogin, Qt::CaseInsensitive) == 0)
                continue;
            // The role flags are stored as 0 or 1.
            sql::exec(insert, {user.login, u8(user.name), user.workshop, int(user.crib), int(user.planning),
                               int(user.admin)});
        }
    }

    // A null name or note is stored as SQL NULL, not as an empty string. A period row is written
    // only when months is above zero, which leaves out only "Оправка".
    void addReferenceLists()
    {
        QSqlQuery manufacturer = sql::prepare(
            m_db, u"INSERT INTO Таблица_Изг (Цех_Изг, Предприятие, Примечание) VALUES (?, ?, ?)"_s);
        for (const Manufacturer& m : manufacturers)
            sql::exec(manufacturer, {m.name ? QVariant(u8(m.name)) : QVariant(), u8(m.enterprise),
                                     m.note ? QVariant(u8(m.note)) : QVariant()});

        QSqlQuery supplier = sql::prepare(m_db, u"INSERT INTO Поставщики (Кратко, Название) VALUES (?, ?)"_s);
        for (const auto& s : suppliers)
            sql::exec(supplier, {u8(s[0]), u8(s[1])});

        QSqlQuery kind = sql::prepare(
            m_db, u"INSERT INTO Таблица_Виды_Оснастки (Признак_Оснастки, Вид_Оснастки) VALUES (?, ?)"_s);
        for (int i = 0; i < int(std::size(kinds)); ++i)
            sql::exec(kind, {i + 1, u8(kinds[i])});

        QSqlQuery type = sql::prepare(m_db, u"INSERT INTO Таблица_Типы_Оснастки (Код_Типа, Тип_Оснастки, "
                                            "Признак_Группы) VALUES (?, ?, ?)"_s);
        QSqlQuery period = sql::prepare(
            m_db, u"INSERT INTO Период_ТипОсн (Код_Типа, КолМесяцев, Примечание) VALUES (?, ?, ?)"_s);
        for (int i = 0; i < toolTypes.size(); ++i) {
            sql::exec(type, {i + 1, u8(toolTypes[i].name), toolTypes[i].kind});
            if (toolTypes[i].months > 0)
                sql::exec(period, {i + 1, toolTypes[i].months, QVariant()});
        }
    }

    // Part keys run product by product: for p = 1 and d = 4 the key is 1 * 8 + 4 + 1 = 13, and the
    // designation is "Б-7.02.030" (4 / 3 + 1 = 2, 4 * 5 + 10 = 30). Appending in key order makes
    // m_partProduct[key - 1] that part's product.
    void addProductsAndParts()
    {
        QSqlQuery product =
            sql::prepare(m_db, u"INSERT INTO Изделия (Код_Изд, Усл_Обоз, Наименование) VALUES (?, ?, ?)"_s);
        QSqlQuery part =
            sql::prepare(m_db, u"INSERT INTO Таблица_ДСЕ (ID_DSE, ДСЕ, Код_Изд) VALUES (?, ?, ?)"_s);
        for (int p = 0; p < int(std::size(products)); ++p) {
            sql::exec(product, {p + 1, u8(products[p][0]), u8(products[p][1])});
            for (int d = 0; d < partsPerProduct; ++d) {
                const int id = p * partsPerProduct + d + 1;
                m_partProduct.append(p + 1);
                sql::exec(part, {id,
                                 u"%1.%2.%3"_s.arg(u8(products[p][0]))
                                     .arg(d / 3 + 1, 2, 10, QLatin1Char('0'))
                                     .arg(d * 5 + 10, 3, 10, QLatin1Char('0')),
                                 p + 1});
            }
        }
    }

    void addSignatures()
    {
        QSqlQuery insert =
            sql::prepare(m_db, u"INSERT INTO Подписи_Заявки (Роль, Код_Цеха, ФИО) VALUES (?, ?, ?)"_s);
        // Roles 1 to 5 sign per workshop; the chief metrologist and the head of ОПП sign for the plant.
        for (const Workshop& w : workshops) {
            // Ten names per workshop, 50 in all; the loop below adds four plant-wide names with no
            // workshop, 54 rows.
            for (int role = 1; role <= 5; ++role) {
                for (int n = 0; n < 2; ++n)
                    sql::exec(insert, {role, w.code, personName()});
            }
        }
        for (int role = 6; role <= 7; ++role) {
            for (int n = 0; n < 2; ++n)
                sql::exec(insert, {role, QVariant(), personName()});
        }
    }

    // Items go to the workshops in turn (i % 5). The designation joins the type prefix, i / 7 +
    // 100 and i % 7 + 1, e.g. i = 9 with "Сверло" gives "2300-0101-03".
    void addItems()
    {
        QSqlQuery item = sql::prepare(
            m_db, u"INSERT INTO Таблица_Оснастка (Код_Оснастки, Код_Цеха, Цех, Код_Типа, Обозначение, "
                  "Наименование, Примечания, Факт_Остаток, Допустимый_Остаток, Цена) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
        QSqlQuery writeOff = sql::prepare(m_db, u"INSERT INTO Списание_Оснастки (Код_Оснастки, "
                                                "ДатаСписания, Количество) VALUES (?, ?, ?)"_s);
        QSqlQuery made = sql::prepare(m_db, u"INSERT INTO Изготовление_Оснастки (Код_Оснастки, "
                                            "Код_Цеха_Изг, ДатаИзготовления, Количество) "
                                            "VALUES (?, ?, ?, ?)"_s);
        QSqlQuery link = sql::prepare(m_db, u"INSERT INTO ДСЕ_Оснастка (ID_DSE, Код_Оснастки, "
                                            "Приоритетное) VALUES (?, ?, ?)"_s);
        const int workshopCount = int(std::size(workshops));
        for (int i = 0; i < m_size.items; ++i) {
            const qint64 code = i + 1;
            const Workshop& w = workshops[i % workshopCount];
            const int typeIndex = pick(int(toolTypes.size()));
            const ToolType& type = toolTypes[typeIndex];
            const QString designation =
                u8(type.designationPrefix) +
                u"%1-%2"_s.arg(i / 7 + 100, 4, 10, QLatin1Char('0')).arg(i % 7 + 1, 2, 10, QLatin1Char('0'));
            const QString name = u8(type.name) + u' ' + u8(type.sizes[pick(int(type.sizes.size()))]);
            // One item in four gets no draw and has stock 0; the rest get 0 to 25.
            const double stock = pick(4) == 0 ? 0 : pick(26);
            const QVariant allowed = chance(5) ? QVariant() : QVariant(double(pick(16)));
            // From 150 to 150 + 1999 * 12.5 = 25137.5, in steps of 12.5.
            const double price = 150.0 + pick(2000) * 12.5;
            sql::exec(item, {code, w.code, u8(w.name), typeIndex + 1, designation, name,
                             chance(10) ? QVariant(u8("Хранить в шкафу №") + QString::number(pick(20) + 1))
                                        : QVariant(),
                             stock, allowed, price});
            // Remembered for request lines, which take items of the request's own workshop at
            // their item price.
            m_itemsByWorkshop[w.code].append(code);
            m_itemPrice.insert(code, price);

            // A fifth of the items have not moved at all; the others have write-offs over the last
            // eighteen months, some of them older than their type's period.
            if (!chance(20)) {
                // One to six write-offs, each up to 539 days back and of 1 to 5 pieces.
                const int count = 1 + pick(6);
                for (int n = 0; n < count; ++n)
                    sql::exec(writeOff, {code, day(pick(540)), double(1 + pick(5))});
            }
            if (chance(85)) {
                // One to three batches, 30 to 1529 days back, made by one of the active
                // manufacturers.
                const int count = 1 + pick(3);
                for (int n = 0; n < count; ++n)
                    sql::exec(made, {code, 1 + pick(activeManufacturers), day(30 + pick(1500)),
                                     double(1 + pick(20))});
            }
            // Zero to two part links. Only the first is marked as the priority link and recorded
            // in m_itemPart, so items without links have no part or product on their request
            // lines.
            const int links = pick(3);
            for (int n = 0; n < links; ++n) {
                const int part = 1 + pick(int(m_partProduct.size()));
                sql::exec(link, {part, code, int(n == 0)});
                if (n == 0)
                    m_itemPart.insert(code, part);
            }
        }
    }

    // Requests rotate through the workshops like the items. Their dates spread evenly from span
    // days ago for the first to today for the last, e.g. with 60 requests, i = 30 gives 700 -
    // 21000 / 59 = 345 days back; a single request is dated today.
    void addRequests()
    {
        QSqlQuery header = sql::prepare(
            m_db, u"INSERT INTO Заявки_ИРК (Код_Цеха, КодИзготовителя, Год, НомерЗаявки, ДатаЗаявки, "
                  "Причина, ПримечаниеИРК, ПримечаниеОПП, ЗаявкаУтвЦехом, СтатусОПП, Нач_компл, "
                  "Зам_нач, Нач_ТБ, Технолог, Исполнитель, Гл_метр, Нач_ОПП, Create_user, Create_Data) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
        QSqlQuery line = sql::prepare(
            m_db, u"INSERT INTO Заявки_ИРК_специф (КодЗаявки, Код_Оснастки, Код_Изд, КодДСЕ, Ном_пп, "
                  "КолЗаказ, Цена, ОриентСтоим, \"Номер запроса\", \"Дата запроса\", \"Номер счета\", "
                  "\"Дата счета\", \"Срок получения\", ДатаПолучения, НомерТребов, Зак_ИРК, "
                  "ID_Поставщик) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
        const int workshopCount = int(std::size(workshops));
        const int span = 700;        // days covered by the requests, the newest today
        QHash<QString, int> numbers; // next number per workshop and year
        for (int i = 0; i < m_size.requests; ++i) {
            const Workshop& w = workshops[i % workshopCount];
            const int daysAgo = m_size.requests > 1 ? span - span * i / (m_size.requests - 1) : 0;
            const QDate date = m_today.addDays(-daysAgo);
            // The numbers restart at 1 for each workshop and calendar year, e.g. key "2/2024".
            const QString key = QString::number(w.code) + u'/' + QString::number(date.year());
            const int number = ++numbers[key];
            // Every third request is approved; every seventh has no lines yet.
            const bool approved = i % 3 == 0;
            const int lineCount = i % 7 == 3 ? 0 : 1 + pick(6);
            // Only approved requests older than 120 days count as received.
            const bool received = approved && daysAgo > 120;

            // The first ten values; with seven signatures, the creator and the creation time they
            // give the 19 that the header statement takes, in its column order. Every fifth
            // request has no manufacturer, and СтатусОПП is 0 when not approved, 1 when approved
            // and 2 when also received.
            QVariantList values = {w.code,
                                   i % 5 == 4 ? QVariant() : QVariant(1 + pick(activeManufacturers)),
                                   date.year(),
                                   number,
                                   date.toString(Qt::ISODate),
                                   u8(reasons[pick(int(std::size(reasons)))]),
                                   chance(40) ? QVariant(u8(cribNotes[pick(int(std::size(cribNotes)))]))
                                              : QVariant(),
                                   approved && chance(50) ? QVariant(u8("Передано в закупку")) : QVariant(),
                                   int(approved),
                                   approved ? 1 + int(received) : 0};
            // Approved requests have all seven signatures; the others get each one by a coin toss.
            for (int role = 1; role <= 7; ++role)
                values.append(approved || chance(50) ? QVariant(personName()) : QVariant());
            // Odd requests are created by the workshop "12" crib user, even ones by the
            // administrator.
            values.append(i % 2 ? u8(demo::cribLogin) : m_adminLogin);
            // A creation time from 08:00 to 16:59 on the request date.
            values.append(date.toString(Qt::ISODate) +
                          u" %1:%2:00"_s.arg(8 + pick(9), 2, 10, QLatin1Char('0'))
                              .arg(pick(60), 2, 10, QLatin1Char('0')));
            sql::exec(header, values);
            // The new header's key, which the lines below refer to.
            const qint64 request = header.lastInsertId().toLongLong();

            const QList<qint64>& items = m_itemsByWorkshop.value(w.code);
            // A workshop that got no items leaves its requests without lines.
            for (int n = 0; n < lineCount && !items.isEmpty(); ++n) {
                const qint64 item = items[pick(int(items.size()))];
                const int quantity = 1 + pick(10);
                const double price = m_itemPrice.value(item);
                const QVariant part =
                    m_itemPart.contains(item) ? QVariant(m_itemPart.value(item)) : QVariant();
                const QVariant product =
                    part.isNull() ? QVariant() : QVariant(m_partProduct[part.toInt() - 1]);
                // Seven lines in ten of an approved request get enquiry, invoice and supplier
                // data.
                const bool purchased = approved && chance(70);
                const QString enquiry = u"З-%1"_s.arg(100 + i * 7 + n);
                sql::exec(line, {request, item, product, part, n + 1, quantity, price, price * quantity,
                                 purchased ? QVariant(enquiry) : QVariant(),
                                 purchased ? QVariant(date.addDays(3).toString(Qt::ISODate)) : QVariant(),
                                 purchased ? QVariant(u"%1/%2"_s.arg(i + 1).arg(n + 1)) : QVariant(),
                                 purchased ? QVariant(date.addDays(10).toString(Qt::ISODate)) : QVariant(),
                                 approved ? QVariant(date.addDays(60).toString(Qt::ISODate)) : QVariant(),
                                 received && n % 2 == 0 ? QVariant(date.addDays(50).toString(Qt::ISODate))
                                                        : QVariant(),
                                 received ? QVariant(u"Т-%1"_s.arg(5000 + i)) : QVariant(), int(approved),
                                 purchased ? QVariant(1 + pick(int(std::size(suppliers)))) : QVariant()});
            }
        }
    }

    QSqlDatabase& m_db;
    PlantSize m_size;
    QString m_adminLogin;
    QRandomGenerator m_random;
    QDate m_today;
    // Item codes by workshop code, in insertion order.
    QHash<qint64, QList<qint64>> m_itemsByWorkshop;
    QHash<qint64, double> m_itemPrice;
    // Only items with at least one part link have an entry.
    QHash<qint64, int> m_itemPart;
    QList<int> m_partProduct; // product of each part, by part key - 1
};

} // namespace

// A new Generator on each call restarts the seeded sequence, so repeated calls give equal data.
void generatePlant(QSqlDatabase& db, const PlantSize& size, const QString& adminLogin)
{
    Generator(db, size, adminLogin).run();
}

} // namespace embedded
