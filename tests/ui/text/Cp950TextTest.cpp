// Code page 950 bytes to the widgets' Unicode and back: every two-byte code, the user-defined
// areas in the Private Use Area as Windows maps them, and bytes that no table knows.
#include <QtTest>
#include <clocale>
#include <string>
#include <vector>

#include "plusitem/ui/Cp950Text.h"

using plusitem::ui::Cp950Text;

namespace {

bool isTrail(int c) {
    return (c >= 0x40 && c <= 0x7E) || (c >= 0xA1 && c <= 0xFE);
}

std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (const int b : list) {
        s += static_cast<char>(b);
    }
    return s;
}

QString hex(const std::string& s) {
    return QString::fromLatin1(QByteArray(s.data(), static_cast<qsizetype>(s.size())).toHex(' '));
}

// Every lead and trail byte pair, in order.
std::vector<std::string> everyPair() {
    std::vector<std::string> pairs;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (isTrail(trail)) {
                pairs.push_back(bytes({lead, trail}));
            }
        }
    }
    return pairs;
}

// The process's C locale for a while, as a host may have set it; put back after.
class ProcessLocale {
  public:
    explicit ProcessLocale(const char* name)
        : was_(std::setlocale(LC_ALL, nullptr)), set_(std::setlocale(LC_ALL, name) != nullptr) {}
    ~ProcessLocale() { std::setlocale(LC_ALL, was_.c_str()); }
    ProcessLocale(const ProcessLocale&) = delete;
    ProcessLocale& operator=(const ProcessLocale&) = delete;
    bool set() const { return set_; }

  private:
    std::string was_;
    bool set_;
};

}  // namespace

class Cp950TextTest : public QObject {
    Q_OBJECT
  private slots:
    // Each lead and trail byte pair is one character on the screen and comes back byte for byte.
    void everyTwoByteCodeComesBackExactly() {
        int checked = 0;
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                if (!isTrail(trail)) {
                    continue;
                }
                const std::string pair = bytes({lead, trail});
                const QString shown = Cp950Text::toUnicode(pair);
                // One character, or one with a variation selector where the same character
                // has another code of its own.
                const QList<uint> chars = shown.toUcs4();
                QVERIFY2(chars.size() == 1 || (chars.size() == 2 && chars[1] == 0xFE00),
                         qPrintable(hex(pair)));
                QVERIFY2(shown != QString(QChar(0xFFFD)), qPrintable(hex(pair)));
                const auto back = Cp950Text::fromUnicode(shown);
                QVERIFY2(back && *back == pair, qPrintable(hex(pair)));
                QCOMPARE(Cp950Text::byteLength(shown), 2);
                ++checked;
            }
        }
        QCOMPARE(checked, 126 * 157);
    }

    void userDefinedAreas_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("unicode");
        QTest::newRow("FA40, first") << 0xFA40 << 0xE000;
        QTest::newRow("FA7E") << 0xFA7E << 0xE03E;
        QTest::newRow("FAA1") << 0xFAA1 << 0xE03F;
        QTest::newRow("FB40") << 0xFB40 << 0xE09D;
        QTest::newRow("FEFE") << 0xFEFE << 0xE310;
        QTest::newRow("8E40") << 0x8E40 << 0xE311;
        QTest::newRow("A0FE") << 0xA0FE << 0xEEB7;
        QTest::newRow("8140") << 0x8140 << 0xEEB8;
        QTest::newRow("8DFE") << 0x8DFE << 0xF6B0;
        QTest::newRow("C6A1") << 0xC6A1 << 0xF6B1;
        QTest::newRow("C740") << 0xC740 << 0xF70F;
        QTest::newRow("C8FE") << 0xC8FE << 0xF848;
    }
    void userDefinedAreas() {
        QFETCH(int, code);
        QFETCH(int, unicode);
        const std::string pair = bytes({code >> 8, code & 0xFF});
        QCOMPARE(Cp950Text::toUnicode(pair), QString(QChar(unicode)));
        QCOMPARE(Cp950Text::fromUnicode(QString(QChar(unicode))).value_or("none"), pair);
    }

    // Texts as shops' databases hold them: whatever the bytes, an edit at the end keeps the rest.
    void bytesSurviveAnEdit_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("user-defined name") << QByteArray::fromHex("fa40fa41");
        QTest::newRow("user-defined remark") << QByteArray::fromHex("8e40");
        QTest::newRow("among Big5 and ASCII") << QByteArray::fromHex("a4a4c6a1413081fe");
        QTest::newRow("pair no table knows") << QByteArray::fromHex("a3c0a3fe");
        QTest::newRow("stray bytes") << QByteArray::fromHex("4180ff42");
        QTest::newRow("lead before a blank") << QByteArray::fromHex("a420a4");
        QTest::newRow("lead cut off at the end") << QByteArray::fromHex("4142a4");
        QTest::newRow("nul") << QByteArray::fromHex("410042");
    }
    void bytesSurviveAnEdit() {
        QFETCH(QByteArray, stored);
        const std::string original = stored.toStdString();
        const QString shown = Cp950Text::toUnicode(original);
        QVERIFY(!shown.contains(QChar(0xFFFD)));
        QCOMPARE(hex(Cp950Text::fromUnicode(shown).value_or("none")), hex(original));
        // A letter typed at the end changes nothing before it (a lone lead byte at the end takes
        // no trail byte after it: a blank keeps it standing alone).
        const QString edited = shown + QStringLiteral(" x");
        QCOMPARE(hex(Cp950Text::fromUnicode(edited).value_or("none")), hex(original + " x"));
    }

    // Text typed or pasted converts as before; what has no code page 950 form is refused.
    void typedText_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("expected");  // empty: refused
        QTest::newRow("Chinese") << QStringLiteral("甲項") << QByteArray::fromHex("a5d2b6b5");
        QTest::newRow("euro") << QStringLiteral("€") << QByteArray::fromHex("a3e1");
        QTest::newRow("private glyph") << QString(QChar(0xE000)) << QByteArray::fromHex("fa40");
        QTest::newRow("ten") << QStringLiteral("十") << QByteArray::fromHex("a451");
        QTest::newRow("Suzhou ten") << QStringLiteral("十\uFE00") << QByteArray::fromHex("a2cc");
        QTest::newRow("box line") << QStringLiteral("═\uFE00") << QByteArray::fromHex("f9f9");
        QTest::newRow("emoji") << QStringLiteral("😀") << QByteArray();
        QTest::newRow("replacement mark") << QString(QChar(0xFFFD)) << QByteArray();
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QByteArray();
        // Plane 15 stands for bytes only where no table knows them.
        QTest::newRow("escape of a known pair")
            << QString::fromUcs4(U"\U000FA4A4", 1) << QByteArray();
        QTest::newRow("escape of a user pair")
            << QString::fromUcs4(U"\U000FFA40", 1) << QByteArray();
        QTest::newRow("lone lead before a trail")
            << QString::fromUcs4(U"\U000F00A4A", 2) << QByteArray();
    }
    void typedText() {
        QFETCH(QString, typed);
        QFETCH(QByteArray, expected);
        const auto encoded = Cp950Text::fromUnicode(typed);
        if (expected.isEmpty()) {
            QVERIFY(!encoded);
            QVERIFY(!Cp950Text::byteLength(typed));
            return;
        }
        QVERIFY(encoded);
        QCOMPARE(hex(*encoded), hex(expected.toStdString()));
        QCOMPARE(Cp950Text::toUnicode(*encoded), typed);
    }

    // The conversions go by the code page's name, never by the process's C locale, which is the
    // host's: every pair shows and comes back the same under the C locale and under others.
    void sameUnderTheHostsLocale_data() {
        QTest::addColumn<QByteArray>("locale");
        QTest::newRow("C.UTF-8") << QByteArray("C.UTF-8");
        QTest::newRow("German") << QByteArray("de_DE.UTF-8");
    }
    void sameUnderTheHostsLocale() {
        QFETCH(QByteArray, locale);
        const std::vector<std::string> pairs = everyPair();
        std::vector<QString> inC;
        {
            const ProcessLocale c("C");
            for (const std::string& pair : pairs) {
                inC.push_back(Cp950Text::toUnicode(pair));
            }
        }
        const ProcessLocale other(locale.constData());
        QVERIFY2(other.set(), "the locale is not installed (scripts/install-deps.sh --tests)");
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            QCOMPARE(Cp950Text::toUnicode(pairs[i]), inC[i]);
            QVERIFY2(Cp950Text::fromUnicode(inC[i]) == pairs[i], qPrintable(hex(pairs[i])));
        }
        QCOMPARE(hex(Cp950Text::fromUnicode(QStringLiteral("甲項")).value_or("none")),
                 QStringLiteral("a5 d2 b6 b5"));
    }
};

int runCp950TextTest(int argc, char** argv) {
    Cp950TextTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "Cp950TextTest.moc"
