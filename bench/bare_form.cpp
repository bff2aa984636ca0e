#include "bare_form.h"

#include <QApplication>
#include <QFont>
#include <QKeyEvent>
#include <QStringList>

#include <algorithm>

QString bareInitialText()
{
    return QStringList{
        QStringLiteral("if Button1.Top > 0 then"),
        QStringLiteral("begin"),
        QStringLiteral("  Caption := IntToStr(Button1"),
        QStringLiteral("end;"),
    }
        .join(QLatin1Char('\n'));
}

void bareSetStyle()
{
    QApplication::setStyle(QStringLiteral("Fusion"));
}

BareEditor::BareEditor(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setGeometry(8, 8, 449, 185);
    QFont font;
    font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")});
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(13);
    setFont(font);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setPlainText(bareInitialText());

    m_wordList = new QListWidget(viewport());
    m_wordList->resize(200, 100);
    m_wordList->addItems({QStringLiteral("Caption"), QStringLiteral("Top"), QStringLiteral("Left")});
    m_wordList->hide();
}

void BareEditor::keyPressEvent(QKeyEvent* event)
{
    if (event->text() == QLatin1String(".")) {
        // The list opens under the caret but must stay inside the viewport,
        // or part of it would be clipped away.
        const QRect caret = cursorRect();
        const QSize area = viewport()->size();
        const int x = std::max(0, std::min(caret.left(), area.width() - m_wordList->width()));
        const int y = std::max(0, std::min(caret.bottom() + 1, area.height() - m_wordList->height()));
        m_wordList->move(x, y);
        m_wordList->setCurrentRow(0);
        m_wordList->show();
        m_wordList->setFocus();
    }
    QPlainTextEdit::keyPressEvent(event);
}

BareForm::BareForm()
    : QWidget(nullptr,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Завершение кода"));
    setGeometry(193, 114, 467, 200);
    setFixedSize(467, 200);
    m_editor = new BareEditor(this);
}
