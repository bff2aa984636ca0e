#include "bare_form.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QStringList>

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
    // Placed as dotpick places its list: one text height of the default
    // 8-point interface font below the caret, and moved back inside the
    // editor's outer size by its own size and a margin when it would reach
    // the right or the bottom edge. Any other typed character hides it.
    const QString text = event->text();
    if (text == QLatin1String(".")) {
        const QPoint caret = cursorRect().topLeft();
        QFont interfaceFont(QStringLiteral("MS Sans Serif"));
        interfaceFont.setPixelSize(11);
        int x = caret.x();
        int top = caret.y() + QFontMetrics(interfaceFont).size(Qt::TextSingleLine, QStringLiteral("W")).height() + 4;
        if (x + m_wordList->width() >= width())
            x = width() - m_wordList->width() - 20;
        if (m_wordList->height() + top >= height())
            top = height() - m_wordList->height() - 20;
        m_wordList->move(x, top);
        m_wordList->setCurrentRow(0);
        m_wordList->show();
        m_wordList->setFocus();
    } else if (!text.isEmpty()) {
        m_wordList->hide();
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
