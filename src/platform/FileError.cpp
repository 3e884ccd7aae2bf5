/*
 * Builds the texts of file errors. explain gives each FileErrorCode a description and advice, and
 * compose joins the description, table, file, code number, reason and advice with '|' between
 * lines. reasonOf, systemErrorOf, systemFailure and lookFailure turn operating-system error codes
 * into a reason text and a FileError. FileError composes its text once for std::runtime_error, and
 * again from its stored parts on each call to message().
 */
#include "platform/FileError.h"

#include <QDebug>
#include <QDir>
#include <QFileDevice>

namespace platform {

namespace {

struct Explanation
{
    const char* what;
    const char* todo;
};

// Each named code has a case; the line after the switch answers a value outside them with a
// general text and no advice.
Explanation explain(FileErrorCode code)
{
    switch (code) {
    case FileErrorCode::None:
        return {"Ошибки нет.", ""};
    case FileErrorCode::FileNotFound:
        return {"Файл таблицы не найден.", "Проверьте, что файл есть в своей папке, и повторите."};
    case FileErrorCode::PathNotFound:
        return {"Папка файла таблицы не найдена.",
                "Проверьте, что папка существует и доступна, и повторите."};
    case FileErrorCode::AccessDenied:
        return {"Нет доступа к файлу таблицы: он защищён от записи или занят другой программой.",
                "Проверьте права на файл и его папку; если файл занят, закройте другое окно или "
                "программу и повторите."};
    case FileErrorCode::RecordNotAvailable:
        return {"Нет текущей записи для изменения или удаления.", "Сначала прочитайте запись."};
    case FileErrorCode::RecordNotFound:
        return {"Запись не найдена: она удалена другим окном или программой.", "Прочитайте записи заново."};
    case FileErrorCode::InvalidDataFile:
        return {"Файл повреждён или не является файлом этой таблицы.",
                "Замените файл исправной копией или получите его заново."};
    case FileErrorCode::FileNotOpen:
        return {"Таблица не открыта.", "Откройте таблицу перед работой с её записями."};
    case FileErrorCode::DuplicateKey:
        return {"Запись с таким же значением ключа уже есть; запись не сохранена.",
                "Измените значения ключевых полей."};
    case FileErrorCode::KeysMustBeRebuilt:
        return {"Ключи файла не соответствуют его записям: ключи нужно перестроить.",
                "Выполните пункт меню «Индексация баз»."};
    case FileErrorCode::LayoutMismatch:
        return {"Файл содержит другую таблицу или таблицу другого формата.",
                "Проверьте, что выбран нужный файл."};
    case FileErrorCode::UnfinishedWrite:
        return {"Файл таблицы не дописан: программа, которая в него записывала, была остановлена "
                "посреди записи.",
                "Прежние записи файла восстановит первое его открытие с правом записи в файл и его "
                "папку."};
    case FileErrorCode::ValueOutOfRange:
        return {"Значение не помещается в поле таблицы; запись не сохранена.", "Исправьте значение."};
    case FileErrorCode::LibraryUnsupported:
        return {"Программа не может работать с файлами таблиц через установленную библиотеку.",
                "Установите версию библиотеки, с которой работает программа, или сообщите о причине "
                "её разработчикам."};
    case FileErrorCode::FileSystemError:
        return {"Ошибка чтения или записи файла.", "Проверьте доступ к файлу и его папке и повторите."};
    }
    return {"Ошибка файла.", ""};
}

QString fullDisk()
{
    return QStringLiteral("на диске нет места");
}

// What to do: the code's own advice, and room on the disk only where the reason is a full disk
// (the system's or SQLite's word for it).
QString adviceOn(FileErrorCode code, const QString& detail)
{
    if (detail.endsWith(fullDisk()) || detail.endsWith(QStringLiteral("диск заполнен")))
        return QStringLiteral("Освободите место на диске и повторите.");
    return QString::fromUtf8(explain(code).todo);
}

// A given what replaces the code's description. An empty label, path or detail leaves its line
// out, and so does empty advice, as for None. The code is always written as its number.
QString compose(FileErrorCode code, const QString& label, const QString& path, const QString& detail,
                const QString& what)
{
    const Explanation e = explain(code);
    QString text = what.isEmpty() ? QString::fromUtf8(e.what) : what;
    if (!label.isEmpty())
        text += QStringLiteral("|Таблица: ") + label;
    if (!path.isEmpty())
        text += QStringLiteral("|Файл: ") + QDir::toNativeSeparators(path);
    text += QStringLiteral("|Код ошибки: ") + QString::number(int(code));
    if (!detail.isEmpty())
        text += QStringLiteral("|Причина: ") + detail;
    if (const QString advice = adviceOn(code, detail); !advice.isEmpty())
        text += QLatin1Char('|') + advice;
    return text;
}

} // namespace

// A std::error_code compared with errc goes through its category's equivalence, so generic and
// system errors that map to these conditions both match. file_too_large shares the full-disk text,
// so it gets the same advice. Any other error gives its raw value.
QString reasonOf(const std::error_code& e)
{
    using std::errc;
    if (e == errc::permission_denied || e == errc::operation_not_permitted)
        return QStringLiteral("нет прав на файл или его папку");
    if (e == errc::read_only_file_system)
        return QStringLiteral("диск защищён от записи");
    if (e == errc::no_space_on_device || e == errc::file_too_large)
        return fullDisk();
    if (e == errc::no_such_file_or_directory || e == errc::not_a_directory)
        return QStringLiteral("файла или его папки нет");
    if (e == errc::is_a_directory || e == errc::directory_not_empty || e == errc::file_exists)
        return QStringLiteral("на месте файла находится папка");
    if (e == errc::device_or_resource_busy || e == errc::text_file_busy)
        return QStringLiteral("файл занят другой программой");
    if (e == errc::cross_device_link)
        return QStringLiteral("файл нельзя перенести на другой диск");
    if (e == errc::filename_too_long)
        return QStringLiteral("слишком длинное имя файла");
    if (e == errc::io_error)
        return QStringLiteral("ошибка ввода-вывода");
    return QStringLiteral("ошибка файловой системы, код %1").arg(e.value());
}

std::error_code systemErrorOf(const QFileDevice& file, int savedErrno)
{
#ifdef Q_OS_UNIX
    // On Unix a non-zero errno saved by the caller is the more exact cause, so it wins over the
    // QFileDevice error, which is sorted into only three kinds.
    if (savedErrno != 0)
        return {savedErrno, std::generic_category()};
#else
    Q_UNUSED(savedErrno);
#endif
    using std::errc;
    switch (file.error()) {
    case QFileDevice::PermissionsError:
        return std::make_error_code(errc::permission_denied);
    case QFileDevice::ResourceError: // a write that found the disk full
        return std::make_error_code(errc::no_space_on_device);
    default:
        return std::make_error_code(errc::io_error);
    }
}

// Logs the path, the action and the system's own message, then sorts the error. Refused
// permission, a read-only disk or a busy file become AccessDenied, and the rest become
// FileSystemError. The detail is the action, ': ' and the text from reasonOf.
FileError systemFailure(const std::error_code& error, const QString& label, const QString& path,
                        const QString& doing)
{
    qWarning().noquote() << QDir::toNativeSeparators(path) + QStringLiteral(": ") + doing +
                                QStringLiteral(": ")
                         << QString::fromStdString(error.message());
    using std::errc;
    const bool refused = error == errc::permission_denied || error == errc::operation_not_permitted ||
                         error == errc::read_only_file_system || error == errc::device_or_resource_busy ||
                         error == errc::text_file_busy;
    return FileError(refused ? FileErrorCode::AccessDenied : FileErrorCode::FileSystemError, label, path,
                     doing + QStringLiteral(": ") + reasonOf(error));
}

// A permission error while looking at a name is put down to the folder rather than the file, so it
// gets its own detail. Every other error goes through systemFailure as a failed open.
FileError lookFailure(const std::error_code& error, const QString& label, const QString& path)
{
    if (error != std::errc::permission_denied && error != std::errc::operation_not_permitted)
        return systemFailure(error, label, path, QStringLiteral("открытие"));
    qWarning().noquote() << QDir::toNativeSeparators(path) + QStringLiteral(": a look at the name:")
                         << QString::fromStdString(error.message());
    return FileError(FileErrorCode::AccessDenied, label, path,
                     QStringLiteral("открытие: нет прав на папку файла"));
}

// The std::runtime_error base is built first, from compose on the parameters, before they are
// moved into the members, so what() holds the full text.
FileError::FileError(FileErrorCode code, QString label, QString path, QString detail, QString what)
    : std::runtime_error(compose(code, label, path, detail, what).toStdString()), m_code(code),
      m_label(std::move(label)), m_path(std::move(path)), m_detail(std::move(detail)), m_what(std::move(what))
{
}

QString FileError::message() const
{
    return compose(m_code, m_label, m_path, m_detail, m_what);
}

} // namespace platform
