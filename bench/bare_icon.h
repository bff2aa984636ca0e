#pragma once

#include <QApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>

// Gives the bare programs the window icon their layer twins have: the same
// PNG, built in as the resource MAINICON, read the same way.
inline void bareSetWindowIcon()
{
    QImageReader reader(QStringLiteral(":/MAINICON"), "png");
    reader.setAutoDetectImageFormat(false);
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(reader.read())));
}
