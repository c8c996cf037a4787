#pragma once
// The errors of the file, text-file, database and JPEG layers. Each carries a readable
// message; they are caught only by the one guard (guard.h) and by main.

#include <QString>
#include <stdexcept>

namespace orv {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

class FileError : public Error {
public:
    using Error::Error;
};

// Reading or writing a small text or record file ("Autorun.dat", "Setting.dat").
class InOutError : public Error {
public:
    using Error::Error;
};

class DatabaseError : public Error {
public:
    using Error::Error;
};

class JpegError : public Error {
public:
    using Error::Error;
};

// A text that should have been a number.
class ConversionError : public Error {
public:
    using Error::Error;
};

} // namespace orv
