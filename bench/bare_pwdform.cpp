// The pwdform window written straight against Qt Widgets: the same controls,
// the same configuration read and the same hash check on every change of
// the first field, as the reference for start-up and memory.

#include "bare_icon.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStyleFactory>
#include <QWidget>

#include <sodium.h>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    bareSetWindowIcon();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    // A negative result alone means failure; 1 says the library was initialised already. It has to
    // come before the hash check is used.
    if (sodium_init() < 0)
        return 1;
    // The path is built from the program's own folder, so the working directory does not matter.
    // Finding that folder needs the application object.
    const QSettings settings(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("pwdform.ini")), QSettings::IniFormat);
    // Kept as a byte array for the whole run, since the check below takes a zero-terminated string
    // from it on every change.
    const QByteArray hash = settings.value(QStringLiteral("Password/Hash")).toString().toUtf8();

    QWidget form;
    form.setWindowTitle(QStringLiteral("Изменение пароля"));
    form.setGeometry(0, 0, 231, 253);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    form.setFont(font);

    const auto label = [&](const QString& text, int top, bool enabled) {
        auto* l = new QLabel(text, &form);
        l->move(8, top);
        l->adjustSize();
        l->setEnabled(enabled);
        return l;
    };
    const auto edit = [&](int top, bool enabled) {
        auto* e = new QLineEdit(&form);
        e->setGeometry(8, top, 209, 21);
        e->setEchoMode(QLineEdit::Password);
        e->setEnabled(enabled);
        return e;
    };
    label(QStringLiteral("Пароль:"), 16, true);
    QLabel* label2 = label(QStringLiteral("Новый пароль:"), 80, false);
    QLabel* label3 = label(QStringLiteral("Введите новый пароль еще раз:"), 144, false);
    QLineEdit* edit1 = edit(40, true);
    QLineEdit* edit2 = edit(104, false);
    QLineEdit* edit3 = edit(168, false);
    auto* ok = new QPushButton(QStringLiteral("ОК"), &form);
    ok->setGeometry(8, 216, 75, 25);
    ok->setDefault(true);
    ok->setEnabled(false);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), &form);
    cancel->setGeometry(144, 216, 75, 25);

    // The lambda holds main's locals by reference; they live until exec returns, so they outlast
    // the typing.
    QObject::connect(edit1, &QLineEdit::textChanged, [&](const QString& text) {
        const QByteArray typed = text.toUtf8();
        // The stored string carries its own salt and cost settings, so the typed bytes are all
        // that is added. The check runs inside the signal, and the event loop waits for it. Zero
        // means a match; with any other result the second and third fields and their labels are
        // disabled again.
        const bool unlocked = crypto_pwhash_str_verify(hash.constData(), typed.constData(), typed.size()) == 0;
        for (QWidget* w : std::initializer_list<QWidget*>{edit2, edit3, label2, label3})
            w->setEnabled(unlocked);
    });
    // Connected to both fields, so it does not matter which is filled last. Two empty fields are
    // equal too, hence the separate test: "ab" and "a" keep the button disabled, "ab" and "ab"
    // enable it.
    const auto compare = [&] { ok->setEnabled(!edit2->text().isEmpty() && edit2->text() == edit3->text()); };
    QObject::connect(edit2, &QLineEdit::textChanged, compare);
    QObject::connect(edit3, &QLineEdit::textChanged, compare);
    // Either button closes the only window, which ends the event loop and lets exec return.
    QObject::connect(ok, &QPushButton::clicked, &form, &QWidget::close);
    QObject::connect(cancel, &QPushButton::clicked, &form, &QWidget::close);

    form.show();
    return app.exec();
}
