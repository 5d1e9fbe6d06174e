// SPDX-License-Identifier: MIT
#include <QTest>

#include "settings/value_encoding.h"

namespace zarnik {

// Checks how settings values are turned from text into integers and back, including what is
// refused. Qt Test runs each private slot as a test and pairs readsIntegers with the table built
// by the slot of the same name plus "_data". The other two slots cover the 32-bit limits and the
// written form, ending with a round trip through writer and reader.
class ValueEncodingTest : public QObject {
    Q_OBJECT

private slots:
    void readsIntegers_data() {
        // Column names and types must match the QFETCH lines in readsIntegers, and each row
        // streams its values in this order.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("value");
        QTest::newRow("decimal") << "150" << true << qint64{150};
        QTest::newRow("negative") << "-1" << true << qint64{-1};
        QTest::newRow("zero") << "0" << true << qint64{0};
        // An octal reading would give 8 here.
        QTest::newRow("leading zeros are decimal") << "010" << true << qint64{10};
        QTest::newRow("hex lower") << "0x2" << true << qint64{2};
        QTest::newRow("hex upper") << "0X1F" << true << qint64{31};
        QTest::newRow("hex mixed digits") << "0xfF" << true << qint64{255};
        QTest::newRow("hex prefix alone is decimal, not a number") << "0x" << false << qint64{0};
        QTest::newRow("hex with sign") << "0x-1" << false << qint64{0};
        QTest::newRow("hex with junk") << "0x1G" << false << qint64{0};
        QTest::newRow("64-bit") << "99999999999" << true << qint64{99999999999};
        // Twenty digits, past the signed 64-bit maximum of about 9.22e18: refused, not clamped or
        // wrapped.
        QTest::newRow("beyond 64 bits") << "99999999999999999999" << false << qint64{0};
        QTest::newRow("empty") << "" << false << qint64{0};
        QTest::newRow("word") << "abc" << false << qint64{0};
        QTest::newRow("trailing junk") << "12abc" << false << qint64{0};
        QTest::newRow("blank") << " 12" << false << qint64{0};
        QTest::newRow("fraction") << "1.5" << false << qint64{0};
        QTest::newRow("minus alone") << "-" << false << qint64{0};
    }
    void readsIntegers() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(qint64, value);
        const std::optional<std::int64_t> parsed = ParseStoredInteger(text.toStdString());
        QCOMPARE(parsed.has_value(), valid);
        // Refused rows carry 0 only to fill the column; dereferencing their empty optional would
        // be undefined.
        if (valid) {
            QCOMPARE(*parsed, value);
        }
    }

    void refusesValuesBeyond32BitsWhereTheProgramKeeps32() {
        QCOMPARE(ParseStoredInt32("2147483647"), std::optional<int>(2147483647));
        // Written as a subtraction because 2147483648 does not fit an int literal.
        QCOMPARE(ParseStoredInt32("-2147483648"), std::optional<int>(-2147483647 - 1));
        QVERIFY(!ParseStoredInt32("2147483648").has_value());
        // 0x80000000 is 2147483648, one past the maximum; it must not wrap to a negative number.
        QVERIFY(!ParseStoredInt32("0x80000000").has_value());
        QCOMPARE(ParseStoredInt32("0x7FFFFFFF"), std::optional<int>(2147483647));
    }

    void writesDecimalAndBooleansAsDigits() {
        QCOMPARE(EncodeStoredInteger(-1), std::string("-1"));
        QCOMPARE(EncodeStoredInteger(1457664), std::string("1457664"));
        QCOMPARE(EncodeStoredInteger(5000000000), std::string("5000000000"));
        QCOMPARE(EncodeStoredBoolean(true), std::string("1"));
        QCOMPARE(EncodeStoredBoolean(false), std::string("0"));
        // The 1 is widened before the shift, since shifting a 32-bit int by 40 is undefined.
        for (const std::int64_t value : {std::int64_t{0}, std::int64_t{-42}, std::int64_t{1} << 40}) {
            QCOMPARE(ParseStoredInteger(EncodeStoredInteger(value)), std::optional<std::int64_t>(value));
        }
    }
};

}  // namespace zarnik

QTEST_APPLESS_MAIN(zarnik::ValueEncodingTest)
#include "value_encoding_test.moc"
