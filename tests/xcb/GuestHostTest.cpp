// Hosts of the three kinds a till may be (a plain xcb program, a GTK 3 program, a Qt Widgets
// program) run the dialog through the plug-in, and the plug-in leaves each of them as it found
// it: its signal dispositions, its locale, its Xlib handlers, its descriptors and children, its
// windows' input, its thread, its memory and its look.
// HostHarness.h says what the hosts print.
#include <pwd.h>
#include <unistd.h>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QtTest>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "TestSupport.h"
#include "X11Client.h"
#include "XInput.h"

using plusitem::test::TestConfig;
using plusitem::test::TestDatabase;
using plusitem::test::X11Client;
using plusitem::test::XInput;

namespace {

constexpr char kTitle[] = "加減項目";

// One host program, its output read line by line, its dialogs closed as a user closes them.
class HostProcess {
  public:
    // environment: variables set for the host, or removed when the value is empty.
    HostProcess(const QString& kind, const std::string& home, const std::string& runtime,
                QStringList options, const QList<QPair<QString, QString>>& environment = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(home));
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime));
        env.insert("NO_AT_BRIDGE", "1");  // GTK without the accessibility bus
        // A host of its own that leaves the sanitizers' run-time to the plug-in: LeakSanitizer's
        // tracer fails at its exit; the plug-in's leaks are checked by the load cycles.
        env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":detect_leaks=0");
        env.remove("QT_QPA_PLATFORM");
        for (const auto& [name, value] : environment) {
            if (value.isEmpty()) {
                env.remove(name);
            } else {
                env.insert(name, value);
            }
        }
        process_.setProcessEnvironment(env);
        QString program;
        QStringList args{PLUSITEM_LIBRARY};
        if (kind == "xcb") {
            program = PLUSITEM_WINDOWED_HOST;
            args << "till";
        } else if (kind == "gtk") {
            program = PLUSITEM_GTK_HOST;
        } else {
            program = PLUSITEM_QT_HOST;
        }
        // PLUSITEM_TEST_HOST_WRAPPER runs the host under a tool (heaptrack, valgrind, ...).
        if (const QString wrapper = env.value("PLUSITEM_TEST_HOST_WRAPPER"); !wrapper.isEmpty()) {
            args.prepend(program);
            program = wrapper;
        }
        process_.start(program, args + options);
    }

    ~HostProcess() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }

    // The next line that starts with prefix, the lines before it kept in seen(); empty after
    // the time-out or the host's end.
    QString waitLine(const QString& prefix, int ms = 30000) {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            while (process_.canReadLine()) {
                const QString line = QString::fromUtf8(process_.readLine()).trimmed();
                seen_ << line;
                if (line.startsWith(prefix)) {
                    return line;
                }
            }
            if (clock.elapsed() > ms || process_.state() == QProcess::NotRunning) {
                return {};
            }
            process_.waitForReadyRead(100);
        }
    }

    // A dialog not seen before, as the X server shows it.
    std::optional<xcb_window_t> waitDialog(X11Client& x, int ms = 30000) {
        const auto w = x.waitForWindow(kTitle, std::chrono::milliseconds(ms), dialogs_);
        if (w) {
            dialogs_.push_back(*w);
        }
        return w;
    }

    // Closed with the window manager's close command, asked again until the host says it
    // returned.
    QString closeDialog(X11Client& x, xcb_window_t dialog, int n) {
        const QString expected = "dialog " + QString::number(n) + " ";
        for (int i = 0; i < 30; ++i) {
            x.sendDeleteWindow(dialog);
            if (const QString line = waitLine(expected, 1000); !line.isEmpty()) {
                return line;
            }
        }
        return {};
    }

    bool endedBySignal(int signal, int ms) {
        if (!process_.waitForFinished(ms)) {
            return false;
        }
        return process_.exitStatus() == QProcess::CrashExit && process_.exitCode() == signal;
    }
    // Every line up to the host's end kept in seen() (no line, trimmed, starts with a newline).
    void readToEnd(int ms) { waitLine("\n", ms); }
    bool endsNormally(int ms) {
        readToEnd(ms);
        return process_.state() == QProcess::NotRunning &&
               process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }
    qint64 pid() const { return process_.processId(); }
    int exitCode() const { return process_.exitCode(); }
    const QStringList& seen() const { return seen_; }
    // All the host wrote to standard error so far.
    QString errors() {
        errors_ += QString::fromUtf8(process_.readAllStandardError());
        return errors_;
    }

  private:
    QProcess process_;
    QStringList seen_;
    QString errors_;
    std::vector<xcb_window_t> dialogs_;
};

void addHosts() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("plain xcb") << "xcb";
    QTest::newRow("GTK 3") << "gtk";
    QTest::newRow("Qt Widgets") << "qt";
}

// The signals the C library keeps for itself (thread cancellation, set*id: 32 and 33) come with
// the first thread and are nobody's to set; the rest must be the host's.
quint64 hostBits(const QString& hex) {
    return hex.toULongLong(nullptr, 16) & ~((quint64{1} << 31) | (quint64{1} << 32));
}

// What the host printed for one probe ("locale", "xlib", ...), by phase.
QMap<QString, QString> probe(const QStringList& seen, const QString& name) {
    QMap<QString, QString> byPhase;
    const QRegularExpression line("^" + name +
                                  " (start|loaded|before \\d+|after \\d+|unloaded) (.*)$");
    for (const QString& l : seen) {
        if (const auto m = line.match(l); m.hasMatch()) {
            byPhase.insert(m.captured(1), m.captured(2));
        }
    }
    return byPhase;
}

// Runs one dialog in the host and closes it; the host then goes on to its end.
bool oneDialog(HostProcess& host, X11Client& x) {
    const auto dialog = host.waitDialog(x);
    return dialog && !host.closeDialog(x, *dialog, 1).isEmpty() &&
           !host.waitLine("ITEM_ID:").isEmpty();
}

// An X server of the test's own, which no program has used yet: a session bus that a program
// started for a display (dbus-launch --autolaunch) is found there by every later one.
class FreshDisplay {
  public:
    explicit FreshDisplay(const std::string& dir)
        : pidFile_(QString::fromStdString(dir + "/xvfb.pid")) {
        QProcess start;
        start.start("bash", {PLUSITEM_XVFB_SCRIPT, "start", pidFile_});
        start.waitForFinished(30000);
        name_ = QString::fromUtf8(start.readAllStandardOutput()).trimmed();
    }
    ~FreshDisplay() { QProcess::execute("bash", {PLUSITEM_XVFB_SCRIPT, "stop", pidFile_}); }
    FreshDisplay(const FreshDisplay&) = delete;
    FreshDisplay& operator=(const FreshDisplay&) = delete;

    const QString& name() const { return name_; }

  private:
    QString pidFile_;
    QString name_;
};

// Every LC_* category as the environment gives it: LANG alone.
QList<QPair<QString, QString>> onlyLang(const QString& lang) {
    QList<QPair<QString, QString>> env{{"LANG", lang}, {"LC_ALL", ""}, {"LANGUAGE", ""}};
    for (const char* c : {"LC_CTYPE", "LC_NUMERIC", "LC_TIME", "LC_COLLATE", "LC_MONETARY",
                          "LC_MESSAGES", "LC_PAPER", "LC_NAME", "LC_ADDRESS", "LC_TELEPHONE",
                          "LC_MEASUREMENT", "LC_IDENTIFICATION"}) {
        env.append(qMakePair(QString(c), QString()));
    }
    return env;
}

}  // namespace

class GuestHostTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        db_ = std::make_unique<TestDatabase>(
            "guest-host", "insert into PLUS_ITEM (ITEM_ID, ITEM_NAME) values ('A01', 'x');");
        config_ = std::make_unique<TestConfig>("guest-host");
        config_->writeStandard(db_->path());
        home_ = config_->writeUserSettings();
        runtime_ = config_->dir() + "/run";
        std::filesystem::create_directories(runtime_);
        std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
    }

    // Every signal's disposition (handled, ignored, default) is the host's own before the plug-in
    // is loaded, after each dialog and after unloading; SIGTERM then ends the host as it would
    // without the plug-in.
    void signalDispositionsStayTheHosts_data() { addHosts(); }
    void signalDispositionsStayTheHosts() {
        QFETCH(QString, kind);
        HostProcess host(kind, home_, runtime_, {"--signals", "--dialogs", "2", "--wait-term"});
        X11Client x;
        for (int n = 1; n <= 2; ++n) {
            const auto dialog = host.waitDialog(x);
            QVERIFY2(dialog, qPrintable(host.errors()));
            QVERIFY(!host.closeDialog(x, *dialog, n).isEmpty());
        }
        QVERIFY2(!host.waitLine("waiting").isEmpty(), qPrintable(host.errors()));
        const QRegularExpression line("^signals (.+) ([0-9a-f]{16}) ([0-9a-f]{16})$");
        QString startIgnored, startCaught;
        int compared = 0;
        for (const QString& l : host.seen()) {
            const auto m = line.match(l);
            if (!m.hasMatch()) {
                continue;
            }
            if (m.captured(1) == "start") {
                startIgnored = m.captured(2);
                startCaught = m.captured(3);
                QVERIFY2(hostBits(startIgnored) & (1u << (SIGINT - 1)), "the host ignores SIGINT");
                QVERIFY2(hostBits(startCaught) & (1u << (SIGUSR1 - 1)), "the host handles SIGUSR1");
                continue;
            }
            QCOMPARE(hostBits(m.captured(2)), hostBits(startIgnored));
            QCOMPARE(hostBits(m.captured(3)), hostBits(startCaught));
            ++compared;
        }
        QCOMPARE(compared, 5);  // loaded, before and after each of two dialogs
        ::kill(static_cast<pid_t>(host.pid()), SIGTERM);
        QVERIFY2(host.endedBySignal(SIGTERM, 5000), "SIGTERM did not end the host");
    }

    // A host whose loop goes on during the dialog calls ShowDlg again from its timer: the call
    // returns 0 at once and no second dialog shows.
    void nestedCallReturnsAtOnce_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("GTK 3") << "gtk";
        QTest::newRow("Qt Widgets") << "qt";
    }
    void nestedCallReturnsAtOnce() {
        QFETCH(QString, kind);
        HostProcess host(kind, home_, runtime_, {"--nested"});
        X11Client x;
        const auto dialog = host.waitDialog(x);
        QVERIFY2(dialog, qPrintable(host.errors()));
        QCOMPARE(host.waitLine("nested", 10000), QStringLiteral("nested 0"));
        QVERIFY2(!host.waitDialog(x, 1000), "a second dialog showed");
        QVERIFY(!host.closeDialog(x, *dialog, 1).isEmpty());
        QVERIFY(!host.waitLine("ITEM_ID:").isEmpty());
        QVERIFY(host.endsNormally(10000));
        QVERIFY2(host.errors().contains("Plus_item: a dialog of the plug-in is running already"),
                 "no reason given");
    }

    // A click and keys on the host's window while the dialog runs (the keys once with the
    // pointer over the host's window, once with the keyboard focus put on it) act neither during
    // the dialog nor after it.
    void hostWindowsTakeNoInput_data() { addHosts(); }
    void hostWindowsTakeNoInput() {
        QFETCH(QString, kind);
        HostProcess host(kind, home_, runtime_, {});
        X11Client x;
        XInput input;
        QVERIFY(input.usable());
        const auto dialog = host.waitDialog(x);
        QVERIFY2(dialog, qPrintable(host.errors()));
        QTest::qWait(500);  // the dialog has taken the focus
        const auto till = x.waitForWindow("till", std::chrono::seconds(5));
        QVERIFY(till);
        const auto tillAt = x.geometry(*till);
        const auto dialogAt = x.geometry(*dialog);
        QVERIFY(tillAt && dialogAt);
        QPoint free;
        for (const QPoint corner :
             {QPoint(tillAt->x + 20, tillAt->y + 20),
              QPoint(tillAt->x + tillAt->width - 20, tillAt->y + 20),
              QPoint(tillAt->x + 20, tillAt->y + tillAt->height - 20),
              QPoint(tillAt->x + tillAt->width - 20, tillAt->y + tillAt->height - 20)}) {
            if (!dialogAt->contains(corner.x(), corner.y())) {
                free = corner;
            }
        }
        QVERIFY2(!free.isNull(), "the dialog covers the host's window");
        input.clickAt(free);
        input.key(XK_space);
        input.key(XK_Return);
        // The dialog kept the keyboard: they typed a blank into the grid's current cell. Esc and
        // the question's default drop that again, so that the dialog closes without asking.
        QTest::qWait(300);
        input.key(XK_Escape);
        QTest::qWait(300);
        input.key(XK_Return);
        QTest::qWait(300);
        x.focus(*till);  // as a window manager does on a click
        QTest::qWait(300);
        input.key(XK_space);
        input.key(XK_Return);
        QTest::qWait(300);
        QVERIFY(!host.closeDialog(x, *dialog, 1).isEmpty());
        QCOMPARE(host.waitLine("input"), QStringLiteral("input 0"));
        QVERIFY(host.endsNormally(10000));
    }

    // The host's locale, every category of it, is what it was before the plug-in was loaded,
    // after each dialog and after unloading: a host that never set one stays in the C locale (its
    // amounts printed and read with a point) whatever LANG says; a GTK host that took the
    // environment's locale and keeps numbers in C keeps both.
    void hostLocaleStays_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("expected");  // at start
        const QString c =
            "LC_CTYPE=C;LC_NUMERIC=C;LC_TIME=C;LC_COLLATE=C;LC_MONETARY=C;"
            "LC_MESSAGES=C;LC_PAPER=C;LC_NAME=C;LC_ADDRESS=C;LC_TELEPHONE=C;"
            "LC_MEASUREMENT=C;LC_IDENTIFICATION=C 1234.50 25";
        QTest::newRow("plain xcb, German") << "xcb"
                                           << "de_DE.UTF-8" << c;
        QTest::newRow("plain xcb, C.UTF-8") << "xcb"
                                            << "C.UTF-8" << c;
        QTest::newRow("GTK 3, German")
            << "gtk"
            << "de_DE.UTF-8"
            << "LC_CTYPE=de_DE.UTF-8;LC_NUMERIC=C;LC_TIME=de_DE.UTF-8;LC_COLLATE=de_DE.UTF-8;"
               "LC_MONETARY=de_DE.UTF-8;LC_MESSAGES=de_DE.UTF-8;LC_PAPER=de_DE.UTF-8;"
               "LC_NAME=de_DE.UTF-8;LC_ADDRESS=de_DE.UTF-8;LC_TELEPHONE=de_DE.UTF-8;"
               "LC_MEASUREMENT=de_DE.UTF-8;LC_IDENTIFICATION=de_DE.UTF-8 1234.50 25";
    }
    void hostLocaleStays() {
        QFETCH(QString, kind);
        QFETCH(QString, lang);
        QFETCH(QString, expected);
        HostProcess host(kind, home_, runtime_, {"--locale", "--dialogs", "2"}, onlyLang(lang));
        X11Client x;
        for (int n = 1; n <= 2; ++n) {
            const auto dialog = host.waitDialog(x);
            QVERIFY2(dialog, qPrintable(host.errors()));
            QVERIFY(!host.closeDialog(x, *dialog, n).isEmpty());
        }
        QVERIFY(host.endsNormally(10000));
        const auto locale = probe(host.seen(), "locale");
        QCOMPARE(locale.value("start"), expected);
        for (const QString phase : {"loaded", "before 1", "after 1", "after 2", "unloaded"}) {
            QVERIFY2(locale.contains(phase), qPrintable(phase));
            QCOMPARE(locale.value(phase), expected);
        }
    }

    // Xlib's error and IO-error handlers stay the host's after a dialog and after unloading:
    // its own handler still takes its bad request; without one, Xlib's default ends the host
    // with its message, as it would without the plug-in; GTK's handlers stay GTK's.
    void xlibHandlersStayTheHosts_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("lastLine");  // after unloading; empty: the host ends so
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("stderrHas");
        QTest::newRow("plain xcb, own handlers")
            << "xcb" << QStringList{"--own-xlib-handlers", "--bad-request"}
            << "bad request survived" << 0 << QString();
        QTest::newRow("plain xcb, Xlib's default")
            << "xcb" << QStringList{"--xlib", "--bad-request"} << QString() << 1
            << "X Error of failed request:  BadWindow";
        QTest::newRow("GTK 3") << "gtk" << QStringList{"--xlib"} << QString() << 0 << QString();
    }
    void xlibHandlersStayTheHosts() {
        QFETCH(QString, kind);
        QFETCH(QStringList, options);
        QFETCH(QString, lastLine);
        QFETCH(int, exitCode);
        QFETCH(QString, stderrHas);
        HostProcess host(kind, home_, runtime_, options);
        X11Client x;
        QVERIFY2(oneDialog(host, x), qPrintable(host.errors()));
        if (!lastLine.isEmpty()) {
            QCOMPARE(host.waitLine(lastLine, 10000), lastLine);
        }
        host.readToEnd(10000);
        QCOMPARE(host.exitCode(), exitCode);
        const QString errors = host.errors();
        QVERIFY2(errors.contains(stderrHas), qPrintable(errors));
        const auto handlers = probe(host.seen(), "xlib");
        for (const QString phase : {"loaded", "after 1", "unloaded"}) {
            QCOMPARE(handlers.value(phase), QStringLiteral("same same"));
        }
        if (options.contains("--own-xlib-handlers")) {
            QVERIFY(host.seen().contains("xerror caught 3"));  // BadWindow
        }
    }

    // A host without a session bus, on a display no program has used yet: after a dialog and
    // after unloading, a child the host starts inherits no descriptor the plug-in opened, and no
    // process the plug-in started remains.
    void nothingLeftBehind_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("plain xcb") << "xcb";
        QTest::newRow("GTK 3") << "gtk";
    }
    void nothingLeftBehind() {
        QFETCH(QString, kind);
        const FreshDisplay display(config_->dir());
        QVERIFY2(!display.name().isEmpty(), "no X server of the test's own");
        X11Client x(qPrintable(display.name()));
        HostProcess host(kind, home_, runtime_, {"--leftovers"},
                         {{"DBUS_SESSION_BUS_ADDRESS", ""}, {"DISPLAY", display.name()}});
        QVERIFY2(oneDialog(host, x), qPrintable(host.errors()));
        QVERIFY(host.endsNormally(10000));
        const auto inherited = probe(host.seen(), "inherited");
        const auto children = probe(host.seen(), "children");
        QVERIFY(inherited.contains("start"));
        for (const QString phase : {"after 1", "unloaded"}) {
            QCOMPARE(children.value(phase), QStringLiteral("none"));
            QCOMPARE(inherited.value(phase), inherited.value("start"));
        }
        const auto threads = probe(host.seen(), "threads");
        qInfo("%s: threads at start %s, after the dialog %s, after unloading %s", qPrintable(kind),
              qPrintable(threads.value("start")), qPrintable(threads.value("after 1")),
              qPrintable(threads.value("unloaded")));
    }

    // The first ShowDlg from a thread other than the process's main thread returns 0 with one
    // line on standard error, and the host goes on: its next call, on the main thread, shows the
    // dialog.
    void firstCallOffTheMainThreadRefused_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("plain xcb") << "xcb";
        QTest::newRow("GTK 3") << "gtk";
    }
    void firstCallOffTheMainThreadRefused() {
        QFETCH(QString, kind);
        HostProcess host(kind, home_, runtime_, {"--first-thread"});
        X11Client x;
        QCOMPARE(host.waitLine("first-thread", 15000), QStringLiteral("first-thread 0"));
        QVERIFY2(oneDialog(host, x), qPrintable(host.errors()));
        QVERIFY(host.endsNormally(10000));
        QVERIFY2(host.errors().contains("Plus_item: the first ShowDlg was called on a thread other "
                                        "than the process's main thread"),
                 "no reason given");
    }

    // ShowDlg from a thread of the host's own, other than the one the dialogs run on, returns 0
    // within seconds with one line on standard error.
    void otherThreadReturnsAtOnce_data() { addHosts(); }
    void otherThreadReturnsAtOnce() {
        QFETCH(QString, kind);
        HostProcess host(kind, home_, runtime_, {"--thread"});
        X11Client x;
        const auto dialog = host.waitDialog(x);
        QVERIFY2(dialog, qPrintable(host.errors()));
        QVERIFY(!host.closeDialog(x, *dialog, 1).isEmpty());
        QCOMPARE(host.waitLine("thread", 10000), QStringLiteral("thread 0"));
        QVERIFY2(!host.waitDialog(x, 300), "a dialog showed on the other thread");
        QVERIFY(host.endsNormally(10000));
        QVERIFY2(host.errors().contains("Plus_item: ShowDlg was called on another thread"),
                 "no reason given");
    }

    // A Qt host with its own application font, palette and style sheet shows the dialog exactly
    // as a host without Qt does, pixel for pixel, on the X server.
    void qtHostsLookStaysOut() {
        const auto shot = [this](const QStringList& how) {
            HostProcess host(how.first(), home_, runtime_, how.mid(1));
            X11Client x;
            const auto dialog = host.waitDialog(x);
            if (!dialog) {
                return QImage();
            }
            QTest::qWait(700);  // drawn and settled
            const QImage image = QGuiApplication::primaryScreen()->grabWindow(*dialog).toImage();
            host.closeDialog(x, *dialog, 1);
            return image;
        };
        const QImage plain = shot({"xcb"});
        const QImage styled = shot({"qt", "--styled"});
        QVERIFY(!plain.isNull() && !styled.isNull());
        QCOMPARE(styled.size(), plain.size());
        QVERIFY2(styled == plain, "the dialog looks different in the styled Qt host");
    }

    // Sixty dialogs in a row in a host without Qt: resident memory grows by less than 1 MB after
    // the first. (A Qt host's pixmap cache is its own, and grows to the limit the host gave it.)
    void memoryStaysFlat_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("plain xcb") << "xcb";
        QTest::newRow("GTK 3") << "gtk";
    }
    void memoryStaysFlat() {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("resident memory says little under AddressSanitizer");
#endif
        QFETCH(QString, kind);
        constexpr int dialogs = 60;
        HostProcess host(kind, home_, runtime_, {"--dialogs", QString::number(dialogs)});
        X11Client x;
        qint64 first = 0, last = 0;
        for (int n = 1; n <= dialogs; ++n) {
            const auto dialog = host.waitDialog(x);
            QVERIFY2(dialog, qPrintable(host.errors()));
            const QString line = host.closeDialog(x, *dialog, n);
            QVERIFY(!line.isEmpty());
            const qint64 rss = line.section(' ', 4, 4).toLongLong();
            (n == 1 ? first : last) = rss;
        }
        qInfo("%s: %lld kB after the first dialog, %lld kB after the %dth", qPrintable(kind), first,
              last, dialogs);
        QVERIFY2(last - first < 1024, qPrintable(QString::number(last - first) + " kB more"));
        QVERIFY(host.endsNormally(10000));
    }

  private:
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<TestConfig> config_;
    std::string home_;
    std::string runtime_;
};

int runGuestHostTest(int argc, char** argv) {
    GuestHostTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "GuestHostTest.moc"
