#pragma once

#include "ExpectedPassword.h"

#include <QByteArrayView>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QSocketNotifier;

// Checks typed texts on a thread of its own, so that a costly hash never
// holds up the window. One check runs at a time. A text given while one
// runs waits in its place, replacing any text that was waiting, so that
// typing never queues up checks; a text equal to the one being checked
// takes over that check. Only the latest text is answered.
class PasswordCheck : public QObject {
    Q_OBJECT
public:
    using Function = std::function<ExpectedPassword::Verdict(QByteArrayView typed)>;

    // `check` runs on the checking thread, and may outlive this object: it
    // must own whatever it uses.
    explicit PasswordCheck(Function check, QObject* parent = nullptr);
    // Never waits for a check that runs; its answer is dropped.
    ~PasswordCheck() override;

    // Asks for `text` to be checked. No answer comes for an earlier text
    // from then on.
    void Start(const QString& text);

    // Whether the latest text's answer is still to come.
    bool Busy() const { return m_answered != m_started; }

signals:
    // The answer for the latest text, on this object's thread.
    void Finished(const ExpectedPassword::Verdict& verdict);

private:
    struct Shared;
    static void run(const std::shared_ptr<Shared>& shared);
    void deliver();

    std::shared_ptr<Shared> m_shared;
    QSocketNotifier* m_notifier = nullptr;
    quint64 m_started = 0;
    quint64 m_answered = 0;
};
