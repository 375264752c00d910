-- Triggers of the embedded "Дефицит" database.

-- A request goes with its lines.
CREATE TRIGGER Заявки_ИРК_delete_lines AFTER DELETE ON Заявки_ИРК
BEGIN
    DELETE FROM Заявки_ИРК_специф WHERE КодЗаявки = OLD.КодЗаявки;
END;

-- Ordered lines are purchasing records: a request that has one is not deleted (View_Заявки.no_del),
-- also when a stale list on another workstation still offers the deletion.
CREATE TRIGGER Заявки_ИРК_keep_ordered BEFORE DELETE ON Заявки_ИРК
WHEN EXISTS (SELECT 1 FROM Заявки_ИРК_специф WHERE КодЗаявки = OLD.КодЗаявки AND Зак_ИРК > 0)
BEGIN
    SELECT RAISE(ABORT, 'Заявка содержит заказанные позиции, удаление невозможно');
END;

-- A manufacturer named by requests or by the manufacture history stays, so that they keep their name.
CREATE TRIGGER Таблица_Изг_keep_used BEFORE DELETE ON Таблица_Изг
WHEN EXISTS (SELECT 1 FROM Заявки_ИРК WHERE КодИзготовителя = OLD.Код_Цеха_Изг)
  OR EXISTS (SELECT 1 FROM Изготовление_Оснастки WHERE Код_Цеха_Изг = OLD.Код_Цеха_Изг)
BEGIN
    SELECT RAISE(ABORT, 'Изготовитель указан в заявках или в истории изготовления, удаление невозможно');
END;

-- A line edited in a grid is stored in its table. The supplier may be typed by its short name: a
-- changed name is looked up, and a name that is not in the supplier list is refused.
CREATE TRIGGER View_Заявки_сп_update INSTEAD OF UPDATE ON View_Заявки_сп
BEGIN
    SELECT RAISE(ABORT, 'Поставщик не найден в справочнике поставщиков')
    WHERE NEW.Поставщик IS NOT OLD.Поставщик
      AND trim(COALESCE(NEW.Поставщик, '')) <> ''
      AND NOT EXISTS (SELECT 1 FROM Поставщики WHERE Кратко = trim(NEW.Поставщик));
    UPDATE Заявки_ИРК_специф
    SET КодЗаявки = NEW.КодЗаявки,
        Код_Оснастки = NEW.Код_Оснастки,
        Код_Изд = NEW.Код_Изд,
        КодДСЕ = NEW.КодДСЕ,
        Ном_пп = NEW.Ном_пп,
        КолЗаказ = NEW.КолЗаказ,
        Цена = NEW.Цена,
        ОриентСтоим = NEW.ОриентСтоим,
        "Номер запроса" = NEW."Номер запроса",
        "Дата запроса" = NEW."Дата запроса",
        "Номер счета" = NEW."Номер счета",
        "Дата счета" = NEW."Дата счета",
        "Срок получения" = NEW."Срок получения",
        ДатаПолучения = NEW.ДатаПолучения,
        НомерТребов = NEW.НомерТребов,
        Зак_ИРК = COALESCE(NEW.Зак_ИРК, 0),
        ID_Поставщик = CASE
            WHEN NEW.Поставщик IS NOT OLD.Поставщик
                THEN (SELECT min(КодПост) FROM Поставщики WHERE Кратко = trim(NEW.Поставщик))
            ELSE NEW.ID_Поставщик
        END
    WHERE ID = OLD.ID;
END;

CREATE TRIGGER View_Заявки_сп_delete INSTEAD OF DELETE ON View_Заявки_сп
BEGIN
    DELETE FROM Заявки_ИРК_специф WHERE ID = OLD.ID;
END;
