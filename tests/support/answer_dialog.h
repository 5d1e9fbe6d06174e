// SPDX-License-Identifier: MIT
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <chrono>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

namespace zarnik::test {

// Answers the real modal dialogs that the code under test opens, as the user would, while
// their own event loops run: a timer looks at the application's modal widget, and each dialog
// expected is answered in turn by its step (on the next pass of the event loop, so that a box
// the answer opens over the dialog is answered by the next step). A modal widget that no step
// expects fails the test and is closed, and so is a dialog still up `bound` after it showed:
// no test waits on a person, and none waits without end. A step never reached fails the test
// when the answers go out of scope.
class DialogAnswers {
public:
    explicit DialogAnswers(std::chrono::milliseconds bound = std::chrono::seconds(20)) : m_bound(bound) {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
        m_timer.start();
    }
    DialogAnswers(const DialogAnswers&) = delete;
    DialogAnswers& operator=(const DialogAnswers&) = delete;
    ~DialogAnswers() {
        m_timer.stop();
        if (!m_steps.empty() && !QTest::currentTestFailed()) {
            fail("expected dialog never shown: " + m_steps.front().type);
        }
    }

    // The next dialog expected is a `D`; `act` does what the user does in it, once `ready`
    // (when given) says the dialog has reached the state the user waits for.
    template <typename D>
    DialogAnswers& expect(std::function<void(D&)> act, std::function<bool(D&)> ready = {}) {
        Step step;
        step.type = D::staticMetaObject.className();
        step.matches = [](QWidget* w) { return qobject_cast<D*>(w) != nullptr; };
        step.act = [act = std::move(act)](QWidget* w) { act(*qobject_cast<D*>(w)); };
        if (ready) {
            step.ready = [ready = std::move(ready)](QWidget* w) { return ready(*qobject_cast<D*>(w)); };
        }
        m_steps.push_back(std::move(step));
        return *this;
    }

    // How many dialogs were answered, and whether every step was.
    int answered() const { return m_answered; }
    bool allAnswered() const { return m_steps.empty(); }

private:
    struct Step {
        QByteArray type;
        std::function<bool(QWidget*)> matches;
        std::function<void(QWidget*)> act;
        std::function<bool(QWidget*)> ready;
    };
    // A dialog seen up: when it showed, and whether its step has acted.
    struct Shown {
        QPointer<QWidget> widget;
        QDeadlineTimer deadline;
        bool acted = false;
    };

    static void fail(const QByteArray& message) { QTest::qFail(message.constData(), __FILE__, __LINE__); }

    // Closes a dialog that is not answered, so that its exec() returns.
    static void close(QWidget* widget) {
        if (auto* dialog = qobject_cast<QDialog*>(widget)) {
            dialog->done(QDialog::Rejected);
        } else {
            widget->close();
        }
    }

    Shown* shown(QWidget* widget) {
        for (Shown& s : m_shown) {
            if (s.widget == widget) {
                return &s;
            }
        }
        return nullptr;
    }

    void look() {
        // Dialogs that closed are done with; one still up past the bound is closed.
        std::erase_if(m_shown, [](const Shown& s) { return !s.widget || !s.widget->isVisible(); });
        for (Shown& s : m_shown) {
            if (s.deadline.hasExpired()) {
                fail(QByteArray("dialog still up after its bound: ") + s.widget->metaObject()->className());
                s.deadline = QDeadlineTimer(m_bound);
                close(s.widget);
            }
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) {
            return;
        }
        Shown* seen = shown(modal);
        if (seen && seen->acted) {
            return;  // its answer is on its way
        }
        if (m_steps.empty() || !m_steps.front().matches(modal)) {
            fail(QByteArray("unexpected modal dialog: ") + modal->metaObject()->className() + " (" +
                 modal->objectName().toUtf8() + "), expected " +
                 (m_steps.empty() ? QByteArray("none") : m_steps.front().type));
            std::erase_if(m_shown, [modal](const Shown& s) { return s.widget == modal; });
            close(modal);
            return;
        }
        if (!seen) {
            m_shown.push_back(Shown{modal, QDeadlineTimer(m_bound)});
            seen = &m_shown.back();
        }
        Step& step = m_steps.front();
        if (step.ready && !step.ready(modal)) {
            return;
        }
        seen->acted = true;
        ++m_answered;
        // The answer runs from the event loop, not from here: a box it opens over the dialog
        // (an overwrite question) is then seen and answered by the next step.
        QTimer::singleShot(0, modal, [act = std::move(step.act), widget = QPointer<QWidget>(modal)] {
            if (widget) {
                act(widget);
            }
        });
        m_steps.pop_front();
    }

    std::chrono::milliseconds m_bound;
    QTimer m_timer;
    std::deque<Step> m_steps;
    std::vector<Shown> m_shown;
    int m_answered = 0;
};

}  // namespace zarnik::test
