#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The base of every error the layer and the programs raise. The message is
// what the application's error box shows.
class Exception : public std::exception {
public:
    explicit Exception(QString message);

    QString Message() const { return m_message; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

// A call that is not allowed in the object's current state.
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

// A form description that cannot be built into a form.
class EReadError : public Exception {
public:
    using Exception::Exception;
};

// A resource that the program does not carry.
class EResNotFound : public Exception {
public:
    using Exception::Exception;
};

// A component name that is not an identifier or is taken.
class EComponentError : public Exception {
public:
    using Exception::Exception;
};

// An index outside a string list.
class EStringListError : public Exception {
public:
    using Exception::Exception;
};

// A file that cannot be opened.
class EFOpenError : public Exception {
public:
    using Exception::Exception;
};

// Picture data that cannot be turned into a picture.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

// An index outside a component's components or a control's controls.
class EListError : public Exception {
public:
    using Exception::Exception;
};
