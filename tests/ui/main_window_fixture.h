// SPDX-License-Identifier: MIT
#pragma once

#include <QCoreApplication>
#include <QSettings>
#include <QStringList>
#include <QWidget>
#include <memory>

#include "lang/translation_table.h"
#include "support/fake_drives.h"
#include "support/scripted_host.h"
#include "support/temp_dir.h"
#include "ui/main_window.h"

namespace zarnik::test {

// A main window as start-up makes it, with its messages recorded by a scripted host instead of shown and its
// settings in a folder of the test's own.
struct WindowFixture {
    TempDir settingsDir;
    TranslationTable table{MainTableWords()};
    FakeDrives drives;
    ScriptedHost host;
    std::unique_ptr<MainWindow> window;

    explicit WindowFixture(bool show = true) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(settingsDir.path().string()));
        window = std::make_unique<MainWindow>(table, drives);
        window->setHost(&host);
        window->finishCreation();
        if (show) {
            window->show();
            QCoreApplication::processEvents();
        }
    }

    template <typename W>
    W* find(const char* name) const {
        return window->findChild<W*>(QString::fromLatin1(name));
    }

    // The texts of the "LangError" boxes shown so far.
    QStringList langErrors() const {
        QStringList texts;
        for (const ScriptedHost::Event& e : host.events) {
            if (e.caption == "LangError") {
                texts << QString::fromStdString(e.text);
            }
        }
        return texts;
    }

    QString tr(const char* key) const { return QString::fromStdString(table.Translate(key)); }
};

}  // namespace zarnik::test
