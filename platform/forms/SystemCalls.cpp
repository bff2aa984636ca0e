#include "forms/SystemCalls.h"

#include "controls/TWidget.h"
#include "controls/TWinControl.h"

#include <QApplication>

bool GetCaretPos(TPoint& point)
{
    auto* control = qobject_cast<TWinControl*>(TWidgetBase::controlOf(QApplication::focusWidget()));
    QPoint position;
    if (!control || !control->caretPosition(position))
        return false;
    point = TPoint{position.x(), position.y()};
    return true;
}

QString ExtractFilePath(const QString& fileName)
{
    const qsizetype separator = fileName.lastIndexOf(u'/');
    return fileName.left(separator + 1);
}
