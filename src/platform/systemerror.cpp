/*
 * Turns an errno value into text in two steps: a switch over constant strings answers first, and
 * Qt's text for the same number serves where the switch has none.
 */
#include "platform/systemerror.h"

#include <cerrno>

namespace orv {

namespace {

// The reasons a user meets with files, folders, disks and started programs.
const char* russianReason(int error) {
    // Null means no text here and sends the caller to its fallback; the literals live as long as
    // the program, so the pointer never dangles.
    switch (error) {
    case EPERM:
        return "действие не разрешено";
    case ENOENT:
        return "нет такого файла или папки";
    case EIO:
        return "ошибка ввода-вывода";
    case ENXIO:
    case ENODEV:
        return "нет такого устройства";
    case E2BIG:
        return "слишком длинный список аргументов";
    case ENOEXEC:
        return "файл не является программой";
    case EBADF:
        return "неверный дескриптор файла";
    // On Linux EWOULDBLOCK has the same value, so it is answered here too, and a case of its own
    // would not compile.
    case EAGAIN:
        return "ресурс временно недоступен";
    case ENOMEM:
        return "недостаточно памяти";
    case EACCES:
        return "нет прав доступа";
    case EBUSY:
        return "устройство или ресурс занят";
    case EEXIST:
        return "файл или папка с таким именем уже есть";
    case EXDEV:
        return "файл и место назначения лежат на разных дисках";
    case ENOTDIR:
        return "часть пути не является папкой";
    case EISDIR:
        return "это папка";
    case EINVAL:
        return "недопустимый аргумент";
    case ENFILE:
    case EMFILE:
        return "открыто слишком много файлов";
    case ETXTBSY:
        return "файл занят: он выполняется";
    case EFBIG:
        return "файл слишком велик";
    case ENOSPC:
        return "на диске нет свободного места";
    case EROFS:
        return "диск доступен только для чтения";
    case EMLINK:
        return "слишком много ссылок";
    case ENAMETOOLONG:
        return "слишком длинное имя файла";
    case ENOTEMPTY:
        return "папка не пуста";
    // Linux also gives ELOOP when a file is opened with O_NOFOLLOW and its last part is a link,
    // hence the two reasons.
    case ELOOP:
        return "символическая ссылка там, где её быть не должно, или слишком много ссылок";
    case EOVERFLOW:
        return "значение слишком велико";
    case EINTR:
        return "вызов прерван";
    case ESTALE:
        return "файл сетевого диска больше не доступен";
    case EDQUOT:
        return "исчерпана дисковая квота";
    case EOPNOTSUPP:
        return "операция не поддерживается";
    case ETIMEDOUT:
        return "время ожидания истекло";
    default:
        return nullptr;
    }
}

} // namespace

QString systemErrorText(int error) {
    // ENOENT, for example, gives a non-null reason and returns here without asking Qt.
    if (const char* reason = russianReason(error))
        return QString::fromUtf8(reason);
    // Qt reads -1 as a request for the current errno.
    return qt_error_string(error);
}

} // namespace orv
