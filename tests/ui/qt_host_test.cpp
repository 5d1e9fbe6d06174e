// SPDX-License-Identifier: MIT
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include "lang/translation_table.h"
#include "scripted_qt_host.h"
#include "ui/host_window.h"
#include "ui/progress_window.h"
#include "ui/qt_host.h"
#include "ui/toolkit_language.h"

using namespace zarnik;

namespace {

// Checks how the Qt host turns engine messages, questions and work progress into boxes, captions,
// status text and a cancel flag. Some tests read back the records a scripted host keeps of each
// message, others inspect unshown message boxes built from hand-made records, and the last drives
// a real progress window beside this fake host window, which just stores what it is told. The
// tests share one translation table, so a test that switches it to French must switch it back
// before it ends.
class FakeHostWindow : public HostWindow {
public:
    void setStatusPanel(int panel, const QString& text) override { status[panel] = text; }
    void setBusy(bool b) override { busy = b; }
    // Indexed directly by the panel number, so only panels 0 and 1 are valid.
    QString status[2];
    bool busy = false;
};

}  // namespace

// Qt Test runs every slot on the same object, so the table and its active language carry over from
// one test to the next.
class QtHostTest : public QObject {
    Q_OBJECT

    TranslationTable m_table{MainTableWords()};

private slots:
    // What a box or typed dialog shows, and that its answer is the one given.
    void boxesAndDialogsAreShownAsRecorded() {
        test::ScriptedQtHost host(m_table, nullptr, nullptr, nullptr, nullptr, nullptr, [](int) {});
        // A reference, not a copy: the records added by the later calls show up here.
        const std::vector<MessageRecord>& records = host.messages;
        // Given out in call order: the first message gets Cancel, the second Retry, the third Ok.
        host.answers = {Answer::Cancel, Answer::Retry, Answer::Ok};

        const auto message = [this](const char* text, Buttons buttons) {
            return Message{{MessageSource::Engine, 0}, text, MessageKind::Trouble, buttons, &m_table};
        };
        const auto box = [](BoxIcon icon) {
            return MessageLook{MessageForm::Box,        BoxCaption::AppTitle, icon,
                               DialogKind::Information, HelpTopic::None,      Cue::None};
        };
        // The topic is taken as a plain number and cast, so that the same number can be compared
        // with the record's helpTopic afterwards.
        const auto dialog = [](DialogKind kind, int topic) {
            return MessageLook{MessageForm::Dialog,
                               BoxCaption::AppTitle,
                               BoxIcon::None,
                               kind,
                               static_cast<HelpTopic>(topic),
                               Cue::None};
        };
        QCOMPARE(
            host.tellAs(message("Please insert next disk", Buttons::OkCancel), box(BoxIcon::Information)),
            Answer::Cancel);
        QCOMPARE(host.tellAs(message("Zarnik Error 19 : é", Buttons::AbortRetry),
                             dialog(DialogKind::Warning, 250)),
                 Answer::Retry);
        // French is active for this one call only. The caption is checked after the switch back,
        // so the record must hold the finished text "Erreur" and not look it up later.
        m_table.SetActiveLanguage(1);
        QCOMPARE(host.tellAs(message("Erreur", Buttons::Ok), dialog(DialogKind::Error, 42)), Answer::Ok);
        m_table.SetActiveLanguage(0);

        QCOMPARE(records.size(), std::size_t{3});
        QCOMPARE(int(records[0].kind), int(MessageRecord::Kind::Box));
        QCOMPARE(records[0].text, QStringLiteral("Please insert next disk"));
        QCOMPARE(records[0].caption, QStringLiteral("Zarnik 1.5"));
        QCOMPARE(int(records[0].buttons), int(Buttons::OkCancel));
        QCOMPARE(int(records[0].icon), int(BoxIcon::Information));
        QCOMPARE(int(records[1].kind), int(MessageRecord::Kind::Dialog));
        QCOMPARE(records[1].text, QStringLiteral("Zarnik Error 19 : é"));  // UTF-8 kept
        // The look asked for the AppTitle caption, yet a typed dialog is titled by its kind; only
        // the box above shows the application title.
        QCOMPARE(records[1].caption, QStringLiteral("Warning"));
        QCOMPARE(int(records[1].dialogKind), int(DialogKind::Warning));
        QCOMPARE(int(records[1].buttons), int(Buttons::AbortRetry));
        QCOMPARE(records[1].helpTopic, 250);
        QCOMPARE(records[2].caption, QStringLiteral("Erreur"));
        QCOMPARE(records[2].helpTopic, 42);
    }

    void dialogCaptionsInBothLanguages() {
        QtHost host(m_table, nullptr, nullptr, nullptr, nullptr, nullptr, {});
        const struct {
            DialogKind kind;
            const char* english;
            const char* french;
        } cases[] = {{DialogKind::Information, "Information", "Information"},
                     {DialogKind::Warning, "Warning", "Avertissement"},
                     {DialogKind::Error, "Error", "Erreur"}};
        // One host serves both languages, so a caption must be looked up at each call.
        // "Information" is the same word in both and cannot show a missed switch; the other two
        // kinds can.
        for (const auto& c : cases) {
            QCOMPARE(host.dialogCaption(c.kind), QString::fromLatin1(c.english));
            m_table.SetActiveLanguage(1);
            QCOMPARE(host.dialogCaption(c.kind), QString::fromLatin1(c.french));
            m_table.SetActiveLanguage(0);
        }
    }

    void shownBoxesCarryTheirButtonsIconAndHelp() {
        int helpTopic = 0;
        QtHost host(m_table, nullptr, nullptr, nullptr, nullptr, nullptr,
                    [&helpTopic](int t) { helpTopic = t; });
        // Finds a button by object name, which does not change with the language. A missing button
        // gives "(none)", so it cannot be mistaken for one with an empty label.
        const auto text = [](QMessageBox& box, const char* name) {
            auto* button = box.findChild<QPushButton*>(QString::fromLatin1(name));
            return button ? button->text() : QStringLiteral("(none)");
        };

        MessageRecord dialog;
        dialog.kind = MessageRecord::Kind::Dialog;
        dialog.text = QStringLiteral("Erreur Zarnik 19");
        dialog.dialogKind = DialogKind::Warning;
        // Resolved while English is active, so the title stays "Warning" on a box whose buttons
        // are French.
        dialog.caption = host.dialogCaption(DialogKind::Warning);
        dialog.buttons = Buttons::AbortRetry;
        dialog.helpTopic = 250;
        // The standard buttons speak the toolkit's French once its translation is in force.
        ToolkitLanguage toolkit;
        QVERIFY(toolkit.apply(true));
        m_table.SetActiveLanguage(1);
        // Both languages go back to English before the checks, so the button texts must already be
        // settled when the box is built.
        auto box = host.makeBox(dialog);
        m_table.SetActiveLanguage(0);
        toolkit.apply(false);
        QCOMPARE(box->icon(), QMessageBox::Warning);
        QCOMPARE(box->windowTitle(), QStringLiteral("Warning"));
        QCOMPARE(box->text(), dialog.text);
        QCOMPARE(text(*box, "AbortButton"), QStringLiteral("Abandonner"));
        QCOMPARE(text(*box, "RetryButton"), QStringLiteral("Réessayer"));
        QCOMPARE(text(*box, "HelpButton"), QStringLiteral("Aide"));
        // Enter retries rather than abandoning the work.
        QCOMPARE(box->defaultButton()->objectName(), QStringLiteral("RetryButton"));

        // Only text and caption are set; the record's defaults must yield no icon, a single OK and
        // no Help.
        MessageRecord plain;
        plain.text = QStringLiteral("Operation Cancelled");
        plain.caption = QStringLiteral("Zarnik 1.5");
        box = host.makeBox(plain);
        QCOMPARE(box->icon(), QMessageBox::NoIcon);
        QCOMPARE(box->windowTitle(), QStringLiteral("Zarnik 1.5"));
        QCOMPARE(box->buttons().size(), 1);
        QCOMPARE(text(*box, "OKButton"), QStringLiteral("OK"));
        QCOMPARE(text(*box, "HelpButton"), QStringLiteral("(none)"));

        dialog.helpTopic = 0;  // no topic, no Help
        QCOMPARE(text(*host.makeBox(dialog), "HelpButton"), QStringLiteral("(none)"));
        // Building boxes must not call the help callback; it would have stored 250 here.
        QCOMPARE(helpTopic, 0);
    }

    // With null in place of the dialogs nobody can be asked, so both questions must come back as
    // Cancel, which neither overwrites nor erases.
    void questionsWithoutTheirDialogsGetTheSafeAnswer() {
        QtHost host(m_table, nullptr, nullptr, nullptr, nullptr, nullptr, {});
        QCOMPARE(host.AskFileExists("/a/B.1", FileExistsMode::Split), FileExistsAnswer::Cancel);
        QCOMPARE(host.AskEraseDisk("full", true, true), EraseAnswer::Cancel);
    }

    void progressStatusAndCancelReachTheWindows() {
        ProgressWindow progress(m_table);
        FakeHostWindow window;
        QtHost host(m_table, &window, &progress, nullptr, nullptr, nullptr, {});
        WorkProgress work;
        work.phase = WorkPhase::Splitting;
        // Above 2,147,483,647, so a total squeezed into a signed 32-bit integer would not survive.
        work.total = 3'000'000'000;
        work.portion = 1;
        host.BeginWork(work, true);
        work.done = 1'500'000'000;
        work.bytes = 42;
        host.ReportProgress(work);
        QVERIFY(progress.isVisible());
        QVERIFY(progress.timerActive());
        // The bar holds the raw amount done, 1,500,000,000 of 3,000,000,000, not a percentage. The
        // counter is fed separately, from bytes.
        QCOMPARE(progress.barPosition(Bar::First), std::int64_t{1'500'000'000});
        QCOMPARE(progress.counter(), std::int64_t{42});
        QCOMPARE(window.status[1], QStringLiteral("1 portions"));
        QVERIFY(window.busy);

        QVERIFY(!host.CancelRequested());
        QTest::mouseClick(progress.findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
        // The request is read after a pump, as a working engine would see it, and it stays set
        // until ClearCancel.
        host.Pump();
        QVERIFY(host.CancelRequested());
        host.ClearCancel();
        QVERIFY(!host.CancelRequested());
        host.EndWork();
        QVERIFY(!progress.isVisible());
        QVERIFY(!progress.timerActive());
    }
};

QTEST_MAIN(QtHostTest)
#include "qt_host_test.moc"
