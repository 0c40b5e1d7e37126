// Base64 as records carry it: lines written in one pass, and a reader whose quick way for the usual form must
// answer exactly as the general decoder does for every text, well formed or not.
#include "crypto/TBase64.h"
#include "crypto/THash_SHA256.h"

#include <QCryptographicHash>
#include <QtTest>

class TestBase64 : public QObject {
    Q_OBJECT
private slots:
    // 57 bytes fill exactly one line of 76 characters and 114 fill two, so the sizes sit on both
    // sides of line ends. 0 gives an empty text.
    void linesRoundTrip_data() {
        QTest::addColumn<int>("size");
        for (const int size : {0, 1, 2, 3, 56, 57, 58, 114, 1000, 70001})
            QTest::newRow(qPrintable(QString::number(size))) << size;
    }
    void linesRoundTrip() {
        QFETCH(int, size);
        QByteArray data(size, Qt::Uninitialized);
        // A fixed pattern, truncated to char, that reaches every byte value and repeats the same
        // way on every run.
        for (int i = 0; i < size; ++i)
            data[i] = char(i * 13 + i / 7);
        const QByteArray lines = TBase64::EncodeLines(data, 76, '\n');
        QByteArray expected;
        // The expected text is Qt's encoding cut every 76 characters, with LF between lines and
        // none at the end. For example 58 bytes give 80 characters: a line of 76, LF, then 4.
        const QByteArray plain = data.toBase64();
        for (qsizetype i = 0; i < plain.size(); i += 76)
            expected += (i ? "\n" : "") + plain.mid(i, 76);
        QCOMPARE(lines, expected);
        // The output starts non-empty, so Decode must replace its contents, not append to them.
        QByteArray back("old");
        QVERIFY(TBase64::Decode(lines.constData(), size_t(lines.size()), back));
        QCOMPARE(back, data);
    }

    // Every text decodes as Qt's strict decoder decodes it, blanks and breaks set aside.
    void sameAnswerAsTheGeneralDecoder_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("lines with LF") << QByteArray("QUJD\nREVG\nR0g=");
        QTest::newRow("lines with CR LF, blank lines, indentation")
            << QByteArray("\r\n  QUJD\r\n\r\n\tREVG\r\nRw==  ");
        QTest::newRow("blank inside a line") << QByteArray("QU JD");
        QTest::newRow("padding inside a line") << QByteArray("QQ==QUJD");
        QTest::newRow("padding on an earlier line") << QByteArray("QQ==\nQUJD");
        QTest::newRow("three padding characters") << QByteArray("Q===");
        QTest::newRow("one padding character short") << QByteArray("QQ=");
        QTest::newRow("no padding") << QByteArray("QUJDRA");
        QTest::newRow("line not a group of four") << QByteArray("QUJDR\nEVG");
        QTest::newRow("character outside the alphabet") << QByteArray("QUJD\nRE*G");
        QTest::newRow("URL alphabet") << QByteArray("QU-_");
        QTest::newRow("bytes above 0x7F") << QByteArray("QUJD\nQ\xC3\xA9"
                                                        "D");
        QTest::newRow("only breaks") << QByteArray("\n\r\n  \n");
        // Long lines go through the vector decoder: every byte, at every place of its blocks of 32, with
        // either break.
        const QByteArray line = QByteArray(96, 'x').toBase64();
        for (int b = 0; b < 256; ++b) {
            // The text is two such lines with either break and sometimes a trailing LF. Byte b
            // then overwrites the character at (b * 5) modulo the length, which may land on a
            // break or an alphabet character, giving both valid and invalid texts.
            QByteArray text = line + (b % 2 ? "\r\n" : "\n") + line + (b % 3 ? "\n" : "");
            text[(b * 5) % text.size()] = char(b);
            QTest::newRow(qPrintable(QStringLiteral("byte %1 in a long line").arg(b))) << text;
        }
    }
    void sameAnswerAsTheGeneralDecoder() {
        QFETCH(QByteArray, text);
        QByteArray compact;
        // Every byte up to 0x20 is dropped, not only blanks and breaks. Bytes from 0x80 on are
        // kept because the comparison is on the unsigned value.
        for (const char c : text)
            if (static_cast<unsigned char>(c) > 0x20)
                compact += c;
        // With the abort option, any decoding error makes the result test false.
        const auto general = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
        QByteArray got("untouched");
        const bool ok = TBase64::Decode(text.constData(), size_t(text.size()), got);
        QCOMPARE(ok, bool(general));
        // On failure Decode must leave its output exactly as it was.
        QCOMPARE(got, ok ? general.decoded : QByteArray("untouched"));
    }

    // Only whole groups of four per line, padding on the last line alone: pieces of such text join.
    void wholeLines_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("bytes");
        // Tells whether the last line carried padding, which is reported only on success.
        QTest::addColumn<bool>("padded");
        QTest::newRow("lines") << QByteArray("QUJD\nRUZH\n") << true << QByteArray("ABCEFG") << false;
        QTest::newRow("blanks around lines")
            << QByteArray(" QUJD \r\n\tRUZH") << true << QByteArray("ABCEFG") << false;
        QTest::newRow("padded last line") << QByteArray("QUJD\nQQ==") << true << QByteArray("ABCA") << true;
        QTest::newRow("padding before the end") << QByteArray("QQ==\nQUJD") << false << QByteArray() << false;
        QTest::newRow("groups across lines") << QByteArray("QUJDR\nUZH") << false << QByteArray() << false;
        QTest::newRow("not Base64") << QByteArray("QU*D") << false << QByteArray() << false;
    }
    void wholeLines() {
        QFETCH(QByteArray, text);
        QFETCH(bool, ok);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, padded);
        QByteArray got("untouched");
        // Starts as the opposite of the expected value, so a call that never sets it fails the
        // comparison.
        bool gotPadded = !padded;
        QCOMPARE(TBase64::DecodeWholeLines(text.constData(), size_t(text.size()), got, &gotPadded), ok);
        QCOMPARE(got, ok ? bytes : QByteArray("untouched"));
        if (ok)
            QCOMPARE(gotPadded, padded);
    }

    // Whole, and piece by piece (pieces that split blocks of 64 bytes, and empty ones).
    void sha256() {
        // Empty, shorter than a block, and 1 MiB.
        for (const QByteArray &data : {QByteArray(), QByteArray("abc"), QByteArray(1 << 20, 'x')}) {
            const QByteArray expected = QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
            QCOMPARE(THash_SHA256::Hex(data), expected);
            THash_SHA256 pieces;
            // Piece lengths grow 1, 4, 13, 40, 121 and so on, and qMin clips the last one. Pieces
            // therefore start at varied offsets and are both shorter and longer than a 64-byte
            // block. For "abc" the pieces are 1 and 2 bytes; for empty data the loop does not run.
            for (qsizetype at = 0, step = 1; at < data.size(); at += step, step = step * 3 + 1)
                pieces.Add(QByteArrayView(data.constData() + at, qMin(step, data.size() - at)));
            // Adding nothing must leave the digest unchanged.
            pieces.Add(QByteArrayView());
            QCOMPARE(pieces.HexResult(), expected);
        }
    }
};

// No widgets are needed, so no GUI application object is made.
QTEST_GUILESS_MAIN(TestBase64)
#include "tst_base64.moc"
