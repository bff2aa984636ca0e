#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

// An error box is modal and would stop a test run that drives a real form.
// Started, this closes every one the application opens and appends its
// text to a list, so that the test can expect it or fail on it instead.
class ErrorBoxWatch {
public:
    void start(QStringList* texts, int intervalMs = 50)
    {
        m_timer.setInterval(intervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, [texts] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts->append(box->text());
                box->done(QMessageBox::Ok);
            }
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};
