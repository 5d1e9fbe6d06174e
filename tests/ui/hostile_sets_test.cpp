// SPDX-License-Identifier: MIT
// One table of hostile set folders, run through the window's Rebuild command and through
// zarnik-cli alike: both must give the same answer, and neither may write outside the chosen
// folder, leave a partial or hidden file, leave anything in the temporary folder, or change
// the set.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QtTest>
#include <cstdio>
#include <functional>
#include <map>
#include <sstream>

#include "core/format/format.h"
#include "main_window_commands_fixture.h"
#include "process_runner.h"
#include "split_sets.h"
#include "ui/dest_chooser.h"

using namespace zarnik;
using namespace zarnik::test;
namespace fs = std::filesystem;

namespace {

// A stored set of REPORT.DOC in three portions, a folder outside it, and a temporary folder.
struct HostileFolder {
    TempDir root;
    fs::path sets = root / "sets";
    fs::path outside = root / "outside";
    fs::path tmp = root / "tmp";
    std::string original;

    HostileFolder() {
        for (const auto& folder : {sets, outside, tmp}) {
            fs::create_directories(folder);
        }
        original.resize(90000);
        for (std::size_t i = 0; i < original.size(); ++i) {
            original[i] = static_cast<char>((i * 31) >> 2);
        }
        WriteStoredSet(sets, "REPORT.DOC", "/home/user/REPORT.DOC", original, {30000, 30000});
        WriteFile(outside / "victim", "outside file");
    }

    // Every entry of a folder with what it holds: "->target" for a link, else its bytes. Links
    // are relative, so that two folders made alike compare equal.
    static std::map<std::string, std::string> Snapshot(const fs::path& folder) {
        std::map<std::string, std::string> out;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            out[name] =
                entry.is_symlink() ? "->" + fs::read_symlink(entry.path()).string() : ReadFile(entry.path());
        }
        return out;
    }
};

struct Case {
    const char* name;
    std::function<void(HostileFolder&)> setUp;
    bool overwrite;                     // the answer to the clash question (else Cancel)
    bool clashAsked;                    // whether the clash question comes
    std::vector<const char*> messages;  // keys of the messages shown, in order
    bool rebuilt;                       // REPORT.DOC in the set's folder is then the original file
};

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"dangling link, cancelled",
         [](HostileFolder& h) { fs::create_symlink("../outside/planted", h.sets / "REPORT.DOC"); },
         false,
         true,
         {"Cancelled"},
         false},
        {"dangling link, overwritten",
         [](HostileFolder& h) { fs::create_symlink("../outside/planted", h.sets / "REPORT.DOC"); },
         true,
         true,
         {"RebuildOK"},
         true},
        {"link to an outside file, overwritten",
         [](HostileFolder& h) { fs::create_symlink("../outside/victim", h.sets / "REPORT.DOC"); },
         true,
         true,
         {"RebuildOK"},
         true},
        {"link to a portion",
         [](HostileFolder& h) { fs::create_symlink("REPORT.DOC.2", h.sets / "REPORT.DOC"); },
         true,
         true,
         {"OutputIsPortion1"},
         false},
        {"hard link to a portion",
         [](HostileFolder& h) { fs::create_hard_link(h.sets / "REPORT.DOC.3", h.sets / "REPORT.DOC"); },
         true,
         true,
         {"OutputIsPortion1"},
         false},
        {"missing middle portion",
         [](HostileFolder& h) { fs::remove(h.sets / "REPORT.DOC.2"); },
         true,
         false,
         {"VerifyGap"},
         false},
        // A set whose name differs only in letter case lends no portion to this one.
        {"missing middle portion, a set in another case beside it",
         [](HostileFolder& h) {
             WriteStoredSet(h.sets, "Report.doc", "/home/user/Report.doc", std::string(90000, 'o'),
                            {30000, 30000});
             fs::remove(h.sets / "REPORT.DOC.2");
         },
         true,
         false,
         {"VerifyGap"},
         false},
        {"missing middle portion, existing file",
         [](HostileFolder& h) {
             fs::remove(h.sets / "REPORT.DOC.2");
             WriteFile(h.sets / "REPORT.DOC", "the user's own file");
         },
         true,
         true,
         {"VerifyGap"},
         false},
    };
    return cases;
}

// What a run left behind and said.
struct Result {
    std::vector<std::string> messages;
    bool clashAsked = false;
    std::map<std::string, std::string> sets;
    std::map<std::string, std::string> outside;
    bool tmpEmpty = false;
};

Result Collect(const HostileFolder& h) {
    Result r;
    r.sets = HostileFolder::Snapshot(h.sets);
    r.outside = HostileFolder::Snapshot(h.outside);
    r.tmpEmpty = fs::is_empty(h.tmp);
    return r;
}

std::string Tr(const char* key) {
    TranslationTable table(MainTableWords());
    return table.Translate(key);
}

Result ThroughTheWindow(const Case& c) {
    HostileFolder h;
    c.setUp(h);
    const QByteArray oldTemp = qgetenv("TMPDIR");
    Result r;
    {
        // The fixture's own folders are made first, outside the temporary folder watched here.
        CommandFixture fixture;
        qputenv("TMPDIR", QByteArray::fromStdString(h.tmp.string()));
        fixture.f.drives.Add(h.root.path(), DriveType::Fixed, std::int64_t{1} << 32);
        DestChooser chooser{fixture.f.drives};
        fixture.f.window->setDestChooser(&chooser);
        fixture.host.fileExistsAnswers = {c.overwrite ? FileExistsAnswer::Overwrite
                                                      : FileExistsAnswer::Cancel};
        fixture.f.find<DirTree>("DirectoryOutline2")->setCurrentFolder(CommandFixture::Q(h.sets));
        if (CommandFixture::SelectRow(fixture.f.find<QTreeWidget>("lvBuild"),
                                      QStringLiteral("REPORT.DOC.1"))) {
            DialogAnswers answers;
            ChooseDestination(answers, h.sets);
            fixture.f.window->onRebuildClicked();
        }
        fixture.f.window->setDestChooser(nullptr);
        r = Collect(h);
        r.clashAsked = !fixture.host.fileExistsQuestions.empty();
        for (const MessageRecord& m : fixture.messages) {
            r.messages.push_back(m.text.toStdString());
        }
    }
    qputenv("TMPDIR", oldTemp);
    return r;
}

Result ThroughTheTerminal(const Case& c) {
    HostileFolder h;
    c.setUp(h);
    // Both streams: the success notice comes on stdout, failures and the clash notice on stderr.
    std::vector<std::string> argv = {std::string(ZARNIK_BIN_DIR) + "/zarnik-cli", "rebuild",
                                     (h.sets / "REPORT.DOC.1").string()};
    if (c.overwrite) {
        argv.push_back("--overwrite");
    }
    ProcessOptions options;
    options.tmpDir = h.tmp;
    options.mergeErrors = true;
    const ProcessResult run = RunProcess(argv, options);
    Result r;
    std::istringstream lines(run.out);
    r = Collect(h);
    for (std::string line; std::getline(lines, line);) {
        // The terminal's answer to the clash question is a line of its own.
        if (line.find(Tr("CliFileExists")) != std::string::npos) {
            r.clashAsked = true;
        } else if (line.rfind("  " + Tr("CliFailureFile"), 0) == 0 ||
                   line.rfind("  " + Tr("CliFailureReason"), 0) == 0) {
            // The file and the reason under a failure are the terminal's addition to its message.
            continue;
        } else {
            // An error line starts with the program's name; the message follows it.
            const std::string program = "zarnik-cli: ";
            r.messages.push_back(line.starts_with(program) ? line.substr(program.size()) : line);
        }
    }
    const bool succeeded = run.exitCode == 0;
    if (succeeded != (r.messages.size() == 1 && r.messages[0] == Tr("RebuildOK"))) {
        r.messages.push_back("exit status does not match the messages");
    }
    return r;
}

}  // namespace

class HostileSetsTest : public QObject {
    Q_OBJECT

private slots:
    void windowAndTerminalGiveTheSameSafeAnswer() {
        for (const Case& c : Cases()) {
            const Result window = ThroughTheWindow(c);
            const Result terminal = ThroughTheTerminal(c);
            HostileFolder fresh;
            c.setUp(fresh);
            const auto setBefore = HostileFolder::Snapshot(fresh.sets);
            std::vector<std::string> expected;
            for (const char* key : c.messages) {
                expected.push_back(Tr(key));
            }
            for (const Result* r : {&window, &terminal}) {
                const QString where =
                    QString::fromLatin1(c.name) +
                    (r == &window ? QStringLiteral(" (window)") : QStringLiteral(" (terminal)"));
                // A failure names the portion at fault after the message itself.
                bool same = r->messages.size() == expected.size();
                for (std::size_t i = 0; same && i < expected.size(); ++i) {
                    same = r->messages[i].starts_with(expected[i]);
                }
                QVERIFY2(same, qPrintable(where));
                // With --overwrite the terminal answers the clash question without a line of its
                // own, so there only a refused clash shows.
                if (r == &window || !c.overwrite) {
                    QVERIFY2(r->clashAsked == c.clashAsked, qPrintable(where));
                }
                QVERIFY2(r->tmpEmpty, qPrintable(where));
                // Nothing outside the chosen folder changed or appeared.
                QVERIFY2(r->outside == HostileFolder::Snapshot(fresh.outside), qPrintable(where));
                // The set's folder is as before, but for a rebuilt file under the stored name.
                auto after = r->sets;
                auto before = setBefore;
                if (c.rebuilt) {
                    QVERIFY2(after["REPORT.DOC"] == fresh.original, qPrintable(where));
                    after.erase("REPORT.DOC");
                    before.erase("REPORT.DOC");
                }
                QVERIFY2(after == before, qPrintable(where));
            }
        }
    }
};

QTEST_MAIN(HostileSetsTest)
#include "hostile_sets_test.moc"
