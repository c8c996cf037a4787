#include "platform/systemerror.h"

namespace orv {

QString systemErrorText(int error) {
    return qt_error_string(error);
}

} // namespace orv
