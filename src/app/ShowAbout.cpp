/*
 * Supplies the fixed texts of the about window: three version notes, newest first, and the support
 * contacts built from the constants in MainFrameTexts.h.
 */
#include "app/ShowAbout.h"

#include "app/MainFrameTexts.h"

namespace app {

QStringList aboutNotes()
{
    // The window cuts each note to AboutNoteLength characters, so text past 250 is not shown.
    return {
        QStringLiteral("С 2015 года изменены структуры таблиц строк (stroka), форм (forma) и данных отчетов; "
                       "данные прошлых лет переводит пункт \"КОНВЕРТОР в формат 2015\" меню \"Настройки\". "
                       "Конструктор отчетов - без ограничения числа граф. При вводе отчета - расчет таблиц."),
        QStringLiteral("Пакет предназначен для сбора, контроля и анализа годовых статистических отчетов ЛПУ "
                       "области. Состав: ввод и печать отчетов, контроли, своды и конструктор отчетов, "
                       "показатели здоровья, обмен данными с районами и ЛПУ."),
        QStringLiteral("В 2008 году добавлены: формы диспансеризации; включение/выключение форм (меню "
                       "\"Настройки\"); загрузка отчетов из DBF-файлов пп Тарикс ЛПУ."),
    };
}

QStringList aboutContacts()
{
    // Four lines: the office name first, then phone, mail and site, each after its Russian label.
    return {
        support::Office,
        QStringLiteral("тел.: ") + support::Phone,
        QStringLiteral("почта: ") + support::Email,
        QStringLiteral("сайт : ") + support::Site,
    };
}

} // namespace app
