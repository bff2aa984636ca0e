// colshow's window written straight against Qt Widgets: the reference that
// the layer's start-up and memory figures for colshow are compared with.

#include "bare_icon.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QListWidget>
#include <QWidget>

namespace {

const QStringList Items = {QStringLiteral("Один"), QStringLiteral("Два"), QStringLiteral("Три"),
    QStringLiteral("Четыре"), QStringLiteral("Пять"), QStringLiteral("Шесть"), QStringLiteral("Семь"),
    QStringLiteral("Восемь"), QStringLiteral("Девять"), QStringLiteral("Десять"), QStringLiteral("Одиннадцать"),
    QStringLiteral("Двенадцать"), QStringLiteral("Тринадцать"), QStringLiteral("Четырнадцать"),
    QStringLiteral("Пятнадцать"), QStringLiteral("Шестнадцать"), QStringLiteral("Семнадцать"),
    QStringLiteral("Восемнадцать"), QStringLiteral("Девятнадцать"), QStringLiteral("Двадцать"),
    QStringLiteral("Двадцать один"), QStringLiteral("Двадцать два")};

// The size is set in pixels, so the text keeps its height whatever the screen's resolution.
QFont tahoma(int pixels)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixels);
    return font;
}

// Items 19 pixels high; with columns, each client width / columns wide.
void addList(QWidget* form, const QRect& bounds, int columns, bool integralHeight)
{
    auto* list = new QListWidget(form);
    list->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    list->setFont(tahoma(16));
    list->setUniformItemSizes(true);
    list->setTextElideMode(Qt::ElideNone);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    list->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    QRect shown = bounds;
    // The 4 is the frame, 2 pixels at the top and 2 at the bottom. The rest is cut down to whole
    // rows of 19: a height of 225 would give 221 / 19 = 11 rows and 4 + 209 = 213, so 213 itself
    // stays as it is.
    if (integralHeight)
        shown.setHeight(4 + (bounds.height() - 4) / 19 * 19);
    list->setGeometry(shown);
    if (columns > 0) {
        list->setWrapping(true);
        list->setFlow(QListView::TopToBottom);
        // Items fill one column downwards and wrap into the next on the right, so such a list
        // scrolls sideways only. A width of 169 leaves 165 inside the frame: cells of 165, 82 and
        // 55 pixels for 1, 2 and 3 columns. The lower bound of 1 keeps the cell from losing its
        // width when there are more columns than pixels.
        list->setGridSize(QSize(std::max(1, (bounds.width() - 4) / columns), 19));
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    for (const QString& text : Items) {
        // Passing the list to the constructor appends the item and makes the list its owner.
        auto* item = new QListWidgetItem(text, list);
        item->setSizeHint(QSize(1, 19));
    }
}

void addLabel(QWidget* form, int left, int top, const QString& text)
{
    auto* label = new QLabel(text, form);
    label->move(left, top);
    // The size is measured with the font the label has at this moment, inherited from the form.
    label->adjustSize();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    bareSetWindowIcon();
    QApplication::setStyle(QStringLiteral("Windows"));
    QWidget form;
    form.setWindowTitle(QStringLiteral("Форма, показывающая примеры окон списков"));
    // Set before the labels are added, because each one fixes its size from this font as it is
    // created.
    form.setFont(tahoma(11));
    form.setGeometry(4, 30, 610, 275);
    addLabel(&form, 8, 120, QStringLiteral("Columns = 0"));
    addLabel(&form, 8, 256, QStringLiteral("Columns = 2"));
    addLabel(&form, 216, 120, QStringLiteral("Columns = 1"));
    addLabel(&form, 216, 256, QStringLiteral("Columns = 3"));
    addList(&form, QRect(8, 16, 169, 97), 0, false);
    addList(&form, QRect(8, 144, 169, 97), 2, false);
    addList(&form, QRect(216, 16, 169, 97), 1, false);
    addList(&form, QRect(216, 144, 169, 97), 3, false);
    addList(&form, QRect(416, 16, 81, 225), 0, false);
    addList(&form, QRect(520, 16, 81, 213), 0, true);
    form.show();
    return app.exec();
}
