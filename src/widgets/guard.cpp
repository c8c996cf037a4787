/*
 * Rethrows a stored exception so that the first matching handler picks the text to show; the
 * pointer must not be null, which rethrow_exception leaves undefined.
 */
#include "widgets/guard.h"

#include "platform/errors.h"
#include "widgets/desktop.h"

namespace orv {

QString describeException(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const Error& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Неизвестная ошибка");
    }
}

void reportException(std::exception_ptr error) {
    errorBox(describeException(error));
}

} // namespace orv
