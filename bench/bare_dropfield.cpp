// The dropfield window written straight against Qt Widgets: the reference
// that the layer's start-up and memory figures are compared with.

#include "bare_icon.h"

#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QLineEdit>
#include <QStyleFactory>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    bareSetWindowIcon();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));

    QWidget form(nullptr,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    form.setWindowTitle(QStringLiteral("Компонент TComboBox"));
    form.setGeometry(0, 0, 270, 150);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    form.setFont(font);

    auto* combo = new QComboBox(&form);
    combo->setEditable(true);
    // Making the box editable gave it a completer, which would finish typed text from the items.
    // It belongs to the line edit, so this has to follow setEditable.
    combo->setCompleter(nullptr);
    combo->setInsertPolicy(QComboBox::NoInsert);
    // With a placeholder that is not empty, filling the box does not make the first item current,
    // so this comes before addItems.
    combo->setPlaceholderText(QStringLiteral(" "));
    combo->setMaxVisibleItems(8);
    combo->setGeometry(8, 8, 161, 21);
    combo->addItems({QStringLiteral("А"), QStringLiteral("это"), QStringLiteral("строки"), QStringLiteral("в"),
        QStringLiteral("свойстве"), QStringLiteral("Items.")});
    // Written straight into the line edit: the text is none of the items, and no item becomes
    // current through it.
    combo->lineEdit()->setText(QStringLiteral("Это свойство Text."));

    form.show();
    return app.exec();
}
