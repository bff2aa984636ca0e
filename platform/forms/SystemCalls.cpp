/*
 * Answers three small questions, about the caret, a path's folder and the running executable, each
 * call working from its arguments and the system's current state alone.
 */
#include "forms/SystemCalls.h"

#include "controls/TWidget.h"
#include "controls/TWinControl.h"
#include "core/Exception.h"
#include "core/FileName.h"

#include <QApplication>

#include <filesystem>
#include <system_error>

using namespace Qt::StringLiterals;

bool GetCaretPos(TPoint& point)
{
    auto* control = qobject_cast<TWinControl*>(TWidgetBase::controlOf(QApplication::focusWidget()));
    QPoint position;
    // The position goes into a local first, so that a refusal leaves `point` untouched.
    if (!control || !control->caretPosition(position))
        return false;
    point = TPoint{position.x(), position.y()};
    return true;
}

QString ExtractFilePath(const QString& fileName)
{
    const qsizetype separator = fileName.lastIndexOf(u'/');
    // For "/usr/bin/app" the separator is at 8 and nine characters stay, "/usr/bin/"; without a
    // slash, -1 + 1 keeps none.
    return fileName.left(separator + 1);
}

QString executableFileName()
{
    const char* link = "/proc/self/exe";
    std::error_code error;
    // The overload taking an error code doesn't throw filesystem_error on a failed read, which
    // becomes EFOpenError below.
    const std::filesystem::path path = std::filesystem::read_symlink(link, error);
    if (error) {
        throw EFOpenError(
            u"Cannot open file \"%1\". %2"_s.arg(QLatin1StringView(link), qt_error_string(error.value())));
    }
    return decodeFileName(QByteArrayView(path.native()));
}
