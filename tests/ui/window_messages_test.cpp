// SPDX-License-Identifier: MIT
#include <QtTest>

#include "message_rows.h"
#include "ui/dest_chooser.h"
#include "ui/window_messages.h"

using namespace zarnik;

class WindowMessagesTest : public QObject {
    Q_OBJECT

    static QString Joined(const std::vector<std::string>& problems) {
        QStringList lines;
        for (const std::string& problem : problems) {
            lines << QString::fromStdString(problem);
        }
        return lines.join(QStringLiteral("; "));
    }

private slots:
    // Every message of the windows' tables, up to the last enumerator, has its row and its
    // texts in both languages, each in the table it is translated with.
    void everyRowIsCompleteInBothLanguages() {
        QCOMPARE(Joined(test::IncompleteRows<WindowMessage>(MainTableWords())), QString());
        QCOMPARE(Joined(test::IncompleteRows<ChooserMessage>(ChooserTableWords())), QString());
    }
};

QTEST_MAIN(WindowMessagesTest)
#include "window_messages_test.moc"
