// SPDX-License-Identifier: MIT
// The Config page against the table of options: every control a row names is there with the
// row's caption, hint and list of values, a stored choice comes back from the page as it was
// applied, and the page asks for the split the terminal asks for with the same choice.

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QtTest>

#include "commands/option_table.h"
#include "core/format/format.h"
#include "main_window_fixture.h"
#include "settings/settings_store.h"
#include "ui/pages/config_page.h"
#include "ui/pages/hints.h"

using namespace zarnik;
using namespace zarnik::test;

namespace {

QString Text(const TranslationTable& table, const char* key) {
    return QString::fromStdString(table.Translate(key));
}

// The caption a control shows: a button's or an action's text, a group's title, or the text of
// the label it is the buddy of.
QString CaptionOf(const QObject* control, const QWidget* window) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        return button->text();
    }
    if (const auto* action = qobject_cast<const QAction*>(control)) {
        return action->text().section(QLatin1Char('\t'), 0, 0);  // without its shortcut
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(control)) {
        return group->title();
    }
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (label->buddy() == control) {
            return label->text();
        }
    }
    return {};
}

// The list of values a row's control (or its value control) holds.
QComboBox* ListOf(const WindowFixture& f, const options::OptionRow& row) {
    for (const char* name : {row.widgetName, row.valueWidgetName}) {
        if (name != nullptr) {
            if (auto* list = f.find<QComboBox>(name)) {
                return list;
            }
        }
    }
    return nullptr;
}

}  // namespace

class ConfigOptionsTest : public QObject {
    Q_OBJECT

private slots:
    void everyRowHasItsControlCaptionHintAndList() {
        WindowFixture f(false);
        for (const int language : {0, 1}) {
            if (language == 1) {
                f.window->onFrenchChosen();
            }
            for (const options::OptionRow& row : options::Table()) {
                if (row.widgetName == nullptr) {
                    continue;
                }
                const QString name = QString::fromLatin1(row.widgetName);
                const QObject* control = f.window->findChild<QObject*>(name);
                QVERIFY2(control != nullptr, row.widgetName);
                if (row.captionKey != nullptr) {
                    const QString caption = CaptionOf(control, f.window.get());
                    // A caption that is an item of a list ("Number of portions") is checked with the list.
                    if (!caption.isEmpty()) {
                        QCOMPARE(caption + QLatin1Char(' ') + name,
                                 Text(f.table, row.captionKey) + QLatin1Char(' ') + name);
                    }
                }
                if (row.hintKey != nullptr) {
                    QCOMPARE(HintOf(qobject_cast<const QWidget*>(control)), Text(f.table, row.hintKey));
                }
                if (row.choices.empty()) {
                    continue;
                }
                const QComboBox* list = ListOf(f, row);
                QVERIFY2(list != nullptr, row.widgetName);
                QCOMPARE(list->count(), int(row.choices.size()));
                for (int i = 0; i < list->count(); ++i) {
                    QString caption = Text(f.table, row.choices[std::size_t(i)].captionKey);
                    if (caption.contains(QLatin1String("%1"))) {
                        caption = caption.arg(row.choices[std::size_t(i)].value);
                    }
                    QCOMPARE(list->itemText(i), caption);
                }
            }
        }
    }

    // Applied from the store, each choice of a list comes back as its code, and the page makes
    // the request that the terminal's word for that choice makes.
    void storedChoicesComeBackAndMakeTheTerminalsRequest() {
        WindowFixture f(false);
        auto* config = f.window->findChild<ConfigPage*>(QStringLiteral("Config"));
        QVERIFY(config != nullptr);
        // The Windows self-rebuilder is offered only where its stub data files are.
        config->setProgramFolder(QStringLiteral(ZARNIK_BIN_DIR));
        const bool windowsStubs = HaveStubFiles(ZARNIK_BIN_DIR, StubSystem::Windows);
        for (const options::OptionRow& row : options::Table()) {
            const auto* member = std::get_if<int options::StoredSplitChoices::*>(&row.valueMember);
            if (member == nullptr || row.choices.empty()) {
                continue;
            }
            for (const options::Choice& choice : row.choices) {
                if (row.id == options::kOptSelfRebuilding && choice.word == "windows" && !windowsStubs) {
                    continue;
                }
                DriveSettings stored;
                stored.*(*member) = choice.storedCode;
                if (const auto* on = std::get_if<bool options::StoredSplitChoices::*>(&row.switchMember)) {
                    stored.*(*on) = true;
                }
                config->applyDriveSettings(stored);
                DriveSettings back;
                config->fillDriveSettings(back);
                QCOMPARE(back.*(*member), choice.storedCode);
                if (choice.word.empty()) {
                    continue;
                }
                options::SplitOptions terminal;
                QVERIFY(row.take(row, choice.word, terminal));
                SplitRequest window;
                config->fillSplitRequest(window);
                // The size is the page's own; the other rows leave it at each side's default.
                if (row.id == options::kOptSize) {
                    QCOMPARE(config->portionSize(), terminal.request.portionSize);
                }
                QCOMPARE(window.compressed, terminal.request.compressed);
                QCOMPARE(int(window.level), int(terminal.request.level));
                QCOMPARE(window.selfRebuilding, terminal.request.selfRebuilding);
                QCOMPARE(int(window.stubSystem), int(terminal.request.stubSystem));
                QCOMPARE(options::RecoveryCode(window.recovery),
                         options::RecoveryCode(terminal.request.recovery));
            }
        }
    }

    // The on/off options of the split: stored on, the box is on, the store gets it back and the
    // request has it.
    void flagsComeBackAndReachTheRequest() {
        WindowFixture f(false);
        auto* config = f.window->findChild<ConfigPage*>(QStringLiteral("Config"));
        for (const options::OptionRow& row : options::Table()) {
            const auto* member = std::get_if<bool options::StoredSplitChoices::*>(&row.valueMember);
            if (member == nullptr || row.place != options::ConfigPlace::BesidePortions) {
                continue;
            }
            for (const bool on : {true, false}) {
                DriveSettings stored;
                stored.*(*member) = on;
                config->applyDriveSettings(stored);
                QCOMPARE(f.find<QAbstractButton>(row.widgetName)->isChecked(), on);
                DriveSettings back;
                config->fillDriveSettings(back);
                QCOMPARE(back.*(*member), on);
                SplitRequest request;
                request.*row.requestFlag = !on;
                config->fillSplitRequest(request);
                QCOMPARE(request.*row.requestFlag, on);
            }
        }
    }
};

QTEST_MAIN(ConfigOptionsTest)
#include "config_options_test.moc"
