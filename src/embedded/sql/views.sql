-- Views of the embedded "Дефицит" database: what the program reads.

-- The averaging window of every tooling type: the months of its period (12 while the type has no
-- period row) ending today. The shortage list and the request lines average the write-offs of an
-- item over its type's window; an item without a type has no window and no average. Per type rather
-- than per item, so that the dates are computed once for a dozen rows.
CREATE VIEW View_Период_Типа AS
SELECT t.Код_Типа,
       COALESCE(p.КолМесяцев, 12) AS Период,
       date('now', 'localtime', '-' || COALESCE(p.КолМесяцев, 12) || ' months') AS Начало_Периода,
       date('now', 'localtime') AS Конец_Периода
FROM Таблица_Типы_Оснастки t
LEFT JOIN Период_ТипОсн p ON p.Код_Типа = t.Код_Типа;

-- The manufacturer of each item's latest manufacture record (the later ID wins on the same date);
-- items never made have no row.
CREATE VIEW View_Izg_max_date AS
SELECT h.Код_Оснастки, h.Код_Цеха_Изг, i.Цех_Изг
FROM Изготовление_Оснастки h
LEFT JOIN Таблица_Изг i ON i.Код_Цеха_Изг = h.Код_Цеха_Изг
WHERE h.ID = (SELECT l.ID FROM Изготовление_Оснастки l WHERE l.Код_Оснастки = h.Код_Оснастки
              ORDER BY l.ДатаИзготовления DESC, l.ID DESC LIMIT 1);

-- Shortage per tooling item. The calculated stock is what remains after another period of the same
-- consumption; the ordered quantity is that of ordered lines (Зак_ИРК > 0) not yet received.
-- Each item's sums are index lookups in the inner query, so that a filter on the item or on the
-- workshop reaches them and the whole list still takes one pass. DISTINCT (the rows are distinct
-- anyway) keeps SQLite from flattening the inner query, which would repeat each lookup at every use.
-- The latest manufacturer is looked up as in View_Izg_max_date, by the same index.
CREATE VIEW View_Дефицит AS
SELECT x.Код_Оснастки,
       t.Тип_Оснастки,
       x.Цех,
       x.Код_Цеха,
       x.Обозначение,
       x.Наименование,
       x.Период,
       x.Списано AS Списано_за_Период,
       round(COALESCE(x.Списано, 0) / x.Период, 2) AS Среднемес_Расход,
       x.Факт_Остаток,
       x.Факт_Остаток - COALESCE(x.Списано, 0) AS Расч_Ост,
       x.Допустимый_Остаток,
       x.Заказано,
       x.Факт_Остаток + x.Заказано AS Плюс_Остаток_Заказано,
       x.Код_Цеха_Изг,
       i.Цех_Изг AS Изготовитель
FROM (SELECT DISTINCT o.Код_Оснастки, o.Код_Типа, o.Цех, o.Код_Цеха, o.Обозначение, o.Наименование,
                      o.Факт_Остаток, o.Допустимый_Остаток, pw.Период,
                      (SELECT sum(s.Количество)
                       FROM Списание_Оснастки s
                       WHERE s.Код_Оснастки = o.Код_Оснастки
                         AND s.ДатаСписания > pw.Начало_Периода
                         AND s.ДатаСписания <= pw.Конец_Периода) AS Списано,
                      (SELECT COALESCE(sum(z.КолЗаказ), 0)
                       FROM Заявки_ИРК_специф z
                       WHERE z.Код_Оснастки = o.Код_Оснастки AND z.Зак_ИРК > 0 AND z.ДатаПолучения IS NULL) AS Заказано,
                      (SELECT h.Код_Цеха_Изг
                       FROM Изготовление_Оснастки h
                       WHERE h.Код_Оснастки = o.Код_Оснастки
                       ORDER BY h.ДатаИзготовления DESC, h.ID DESC LIMIT 1) AS Код_Цеха_Изг
      FROM Таблица_Оснастка o
      LEFT JOIN View_Период_Типа pw ON pw.Код_Типа = o.Код_Типа) x
LEFT JOIN Таблица_Типы_Оснастки t ON t.Код_Типа = x.Код_Типа
LEFT JOIN Таблица_Изг i ON i.Код_Цеха_Изг = x.Код_Цеха_Изг;

-- One row per request. A request with an ordered line (Зак_ИРК > 0) must not be deleted (no_del).
CREATE VIEW View_Заявки AS
SELECT z.КодЗаявки,
       c.Цех,
       z.Год,
       z.НомерЗаявки,
       z.Код_Цеха,
       z.КодИзготовителя,
       i.Цех_Изг,
       z.Причина,
       z.ДатаЗаявки,
       z.ЗаявкаУтвЦехом,
       CASE
           WHEN z.ЗаявкаУтвЦехом = 0 THEN 'Не утверждена'
           WHEN l.received > 0 AND l.received = l.lines THEN 'Получена'
           WHEN l.received > 0 THEN 'Получена частично'
           ELSE 'Утверждена'
       END AS Статус,
       z.СтатусОПП,
       z.ПримечаниеИРК,
       z.ПримечаниеОПП,
       z.Create_Data,
       z.Create_user,
       COALESCE(l.ordered, 0) > 0 AS no_del,
       c.Цех_компл,
       c.Цех_клад,
       z.Нач_компл,
       z.Зам_нач,
       z.Нач_ТБ,
       z.Технолог,
       z.Исполнитель,
       z.Гл_метр,
       z.Нач_ОПП
FROM Заявки_ИРК z
LEFT JOIN Таблица_Цеха c ON c.Код_Цеха = z.Код_Цеха
LEFT JOIN Таблица_Изг i ON i.Код_Цеха_Изг = z.КодИзготовителя
LEFT JOIN (SELECT КодЗаявки,
                  count(*) AS lines,
                  sum(Зак_ИРК > 0) AS ordered,
                  sum(ДатаПолучения IS NOT NULL) AS received
           FROM Заявки_ИРК_специф
           GROUP BY КодЗаявки) l ON l.КодЗаявки = z.КодЗаявки;

-- Request lines with the texts the grids and the printed form show. The consumption per line is a
-- correlated sum: the lines of one request are few, and it keeps a line query off the whole table.
CREATE VIEW View_Заявки_сп AS
SELECT s.ID,
       s.КодЗаявки,
       s.Код_Оснастки,
       s.Код_Изд,
       s.Ном_пп,
       izd.Усл_Обоз,
       trim(COALESCE(o.Наименование, '') || ' ' || COALESCE(o.Обозначение, '')) AS Наим_Обоз,
       d.ДСЕ,
       replace(printf('%.15g', round(COALESCE((SELECT sum(w.Количество)
                                               FROM Списание_Оснастки w
                                               WHERE w.Код_Оснастки = s.Код_Оснастки
                                                 AND w.ДатаСписания > pw.Начало_Периода
                                                 AND w.ДатаСписания <= pw.Конец_Периода), 0)
                                      / pw.Период, 2)), '.', ',')
           || '/' || replace(printf('%.15g', o.Факт_Остаток), '.', ',') AS "Расх/Ост",
       s.КолЗаказ,
       s.Цена,
       s.ОриентСтоим,
       s."Номер запроса",
       post.Кратко AS Поставщик,
       s."Дата запроса",
       s."Номер счета",
       s."Дата счета",
       s."Срок получения",
       s.ДатаПолучения,
       s.НомерТребов,
       s.Зак_ИРК,
       s.ID_Поставщик,
       s.КодДСЕ,
       NULLIF(trim(COALESCE(s."Номер запроса", '')
                   || COALESCE(' от ' || strftime('%d.%m.%Y', s."Дата запроса"), '')), '') AS Запрос,
       NULLIF(trim(COALESCE(s."Номер счета", '')
                   || COALESCE(' от ' || strftime('%d.%m.%Y', s."Дата счета"), '')), '') AS Счет
FROM Заявки_ИРК_специф s
LEFT JOIN Таблица_Оснастка o ON o.Код_Оснастки = s.Код_Оснастки
LEFT JOIN View_Период_Типа pw ON pw.Код_Типа = o.Код_Типа
LEFT JOIN Изделия izd ON izd.Код_Изд = s.Код_Изд
LEFT JOIN Таблица_ДСЕ d ON d.ID_DSE = s.КодДСЕ
LEFT JOIN Поставщики post ON post.КодПост = s.ID_Поставщик;

-- Parts and assemblies made with a tooling item, with their product.
CREATE VIEW View_ДСЕ_Изд AS
SELECT l.ID_DSE,
       d.ДСЕ,
       izd.Усл_Обоз AS Изделие,
       l.Приоритетное,
       d.Код_Изд,
       l.Код_Оснастки
FROM ДСЕ_Оснастка l
JOIN Таблица_ДСЕ d ON d.ID_DSE = l.ID_DSE
LEFT JOIN Изделия izd ON izd.Код_Изд = d.Код_Изд;
