-- Tables of the embedded "Дефицит" database. Keys are INTEGER PRIMARY KEY, so SQLite assigns them.
-- Booleans are 0/1, dates ISO text 'YYYY-MM-DD', date-times 'YYYY-MM-DD HH:MM:SS', money and
-- quantities with fractions REAL. Every column's kind is declared in _column_kinds (column_kinds.sql).

CREATE TABLE _column_kinds (
    name TEXT PRIMARY KEY,
    kind TEXT NOT NULL CHECK (kind IN ('integer', 'number', 'boolean', 'text', 'date', 'datetime'))
);

-- Workshops. Цех_компл and Цех_клад are the complex and the storeroom that the printed form names.
CREATE TABLE Таблица_Цеха (
    Код_Цеха INTEGER PRIMARY KEY,
    Цех TEXT NOT NULL,
    Цех_компл TEXT,
    Цех_клад TEXT
);

-- Logins compare without regard to ASCII letter case, as the server's default collation does.
CREATE TABLE Пользователи_Деф (
    Код INTEGER PRIMARY KEY,
    login TEXT NOT NULL COLLATE NOCASE,
    ФИО TEXT,
    Код_Цеха INTEGER,
    Призн_ИРК INTEGER NOT NULL DEFAULT 0,
    Призн_ОПП INTEGER NOT NULL DEFAULT 0,
    Призн_Адм INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX Пользователи_Деф_login ON Пользователи_Деф (login);

-- Manufacturers: workshops of the plant or outside firms that make tooling.
CREATE TABLE Таблица_Изг (
    Код_Цеха_Изг INTEGER PRIMARY KEY,
    Цех_Изг TEXT,
    Предприятие TEXT,
    Примечание TEXT
);

CREATE TABLE Поставщики (
    КодПост INTEGER PRIMARY KEY,
    Кратко TEXT NOT NULL,
    Название TEXT
);
CREATE INDEX Поставщики_Кратко ON Поставщики (Кратко);

-- Kinds group the tooling types (cutting tools, gauges, dies, fixtures).
CREATE TABLE Таблица_Виды_Оснастки (
    Признак_Оснастки INTEGER PRIMARY KEY,
    Вид_Оснастки TEXT NOT NULL
);

CREATE TABLE Таблица_Типы_Оснастки (
    Код_Типа INTEGER PRIMARY KEY,
    Тип_Оснастки TEXT NOT NULL,
    Признак_Группы INTEGER
);

-- The averaging period of the shortage calculation, one row per tooling type.
CREATE TABLE Период_ТипОсн (
    ID INTEGER PRIMARY KEY,
    Код_Типа INTEGER NOT NULL UNIQUE,
    КолМесяцев INTEGER NOT NULL DEFAULT 12
        CONSTRAINT "Количество месяцев должно быть от 1 до 120" CHECK (КолМесяцев BETWEEN 1 AND 120),
    Примечание TEXT
);

-- The tooling catalogue with the tool crib's actual stock and the allowed (minimum) stock.
CREATE TABLE Таблица_Оснастка (
    Код_Оснастки INTEGER PRIMARY KEY,
    Код_Цеха INTEGER NOT NULL,
    Цех TEXT NOT NULL,
    Код_Типа INTEGER,
    Обозначение TEXT NOT NULL,
    Наименование TEXT,
    Примечания TEXT,
    Факт_Остаток REAL NOT NULL DEFAULT 0,
    Допустимый_Остаток REAL,
    Цена REAL
);
CREATE INDEX Таблица_Оснастка_Код_Цеха ON Таблица_Оснастка (Код_Цеха);
CREATE INDEX Таблица_Оснастка_Цех ON Таблица_Оснастка (Цех, Обозначение);
CREATE INDEX Таблица_Оснастка_Код_Типа ON Таблица_Оснастка (Код_Типа);

-- Write-offs from the tool crib: what the shortage calculation averages over the period.
CREATE TABLE Списание_Оснастки (
    ID INTEGER PRIMARY KEY,
    Код_Оснастки INTEGER NOT NULL,
    ДатаСписания TEXT NOT NULL,
    Количество REAL NOT NULL
);
CREATE INDEX Списание_Оснастки_Код ON Списание_Оснастки (Код_Оснастки, ДатаСписания);
CREATE INDEX Списание_Оснастки_Дата ON Списание_Оснастки (ДатаСписания, Код_Оснастки, Количество);

-- Manufacture history: which manufacturer made a batch of an item, and when.
CREATE TABLE Изготовление_Оснастки (
    ID INTEGER PRIMARY KEY,
    Код_Оснастки INTEGER NOT NULL,
    Код_Цеха_Изг INTEGER NOT NULL,
    ДатаИзготовления TEXT NOT NULL,
    Количество REAL
);
CREATE INDEX Изготовление_Оснастки_Код ON Изготовление_Оснастки (Код_Оснастки, ДатаИзготовления);
CREATE INDEX Изготовление_Оснастки_Изг ON Изготовление_Оснастки (Код_Цеха_Изг);

-- Products, their parts and assemblies (ДСЕ), and which tooling a part is made with.
CREATE TABLE Изделия (
    Код_Изд INTEGER PRIMARY KEY,
    Усл_Обоз TEXT NOT NULL,
    Наименование TEXT
);

CREATE TABLE Таблица_ДСЕ (
    ID_DSE INTEGER PRIMARY KEY,
    ДСЕ TEXT NOT NULL,
    Код_Изд INTEGER
);

CREATE TABLE ДСЕ_Оснастка (
    ID INTEGER PRIMARY KEY,
    ID_DSE INTEGER NOT NULL,
    Код_Оснастки INTEGER NOT NULL,
    Приоритетное INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX ДСЕ_Оснастка_Код ON ДСЕ_Оснастка (Код_Оснастки);

-- Names offered for the signatures of a request, per role (1 Нач_компл … 7 Нач_ОПП) and workshop;
-- a row without a workshop is offered to every workshop (the chief metrologist, the head of ОПП).
CREATE TABLE Подписи_Заявки (
    ID INTEGER PRIMARY KEY,
    Роль INTEGER NOT NULL CHECK (Роль BETWEEN 1 AND 7),
    Код_Цеха INTEGER,
    ФИО TEXT NOT NULL
);
CREATE INDEX Подписи_Заявки_Роль ON Подписи_Заявки (Роль, Код_Цеха);

-- Purchase request headers.
CREATE TABLE Заявки_ИРК (
    КодЗаявки INTEGER PRIMARY KEY,
    Код_Цеха INTEGER NOT NULL,
    КодИзготовителя INTEGER,
    Год INTEGER,
    НомерЗаявки INTEGER,
    ДатаЗаявки TEXT,
    Причина TEXT,
    ПримечаниеИРК TEXT,
    ПримечаниеОПП TEXT,
    ЗаявкаУтвЦехом INTEGER NOT NULL DEFAULT 0,
    СтатусОПП INTEGER NOT NULL DEFAULT 0,
    Нач_компл TEXT,
    Зам_нач TEXT,
    Нач_ТБ TEXT,
    Технолог TEXT,
    Исполнитель TEXT,
    Гл_метр TEXT,
    Нач_ОПП TEXT,
    Create_user TEXT,
    Create_Data TEXT
);
CREATE INDEX Заявки_ИРК_Цех ON Заявки_ИРК (Код_Цеха, Год, НомерЗаявки);
CREATE INDEX Заявки_ИРК_Изг ON Заявки_ИРК (КодИзготовителя);

-- Request lines. Зак_ИРК > 0 marks a line as ordered (set when its request is approved); until
-- ДатаПолучения is filled the ordered quantity counts in the shortage list's Заказано.
CREATE TABLE Заявки_ИРК_специф (
    ID INTEGER PRIMARY KEY,
    КодЗаявки INTEGER NOT NULL,
    Код_Оснастки INTEGER NOT NULL,
    Код_Изд INTEGER,
    КодДСЕ INTEGER,
    Ном_пп INTEGER,
    КолЗаказ INTEGER,
    Цена REAL,
    ОриентСтоим REAL,
    "Номер запроса" TEXT,
    "Дата запроса" TEXT,
    "Номер счета" TEXT,
    "Дата счета" TEXT,
    "Срок получения" TEXT,
    ДатаПолучения TEXT,
    НомерТребов TEXT,
    Зак_ИРК INTEGER NOT NULL DEFAULT 0,
    ID_Поставщик INTEGER
);
CREATE INDEX Заявки_ИРК_специф_Заявка ON Заявки_ИРК_специф (КодЗаявки, Ном_пп);
CREATE INDEX Заявки_ИРК_специф_Оснастка ON Заявки_ИРК_специф (Код_Оснастки);
