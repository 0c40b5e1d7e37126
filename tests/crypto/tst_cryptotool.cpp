// Start-code table, passwords, and the stream and string tools under a start code.
#include "TavixDeployment.h"
#include "TestSupport.h"

#include "crypto/TzovCryptoStreamTool.h"
#include "crypto/TzovCryptoTool.h"

#include <QBuffer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Each byte is drawn independently from 0 to 255, so the payloads can hold zero bytes and every
// high byte value; Qt::Uninitialized skips a fill that the loop overwrites anyway.
QByteArray RandomBytes(int ALen) {
    QByteArray r(ALen, Qt::Uninitialized);
    for (int i = 0; i < ALen; ++i)
        r[i] = char(QRandomGenerator::global()->bounded(256));
    return r;
}

// Runs the stream encryptor between two in-memory buffers; the output is returned even when the
// call fails, so callers that care about success must pass AOk.
QByteArray Encrypt(const QByteArray &APlain, const QString &AStartCode, bool *AOk = nullptr) {
    QByteArray in(APlain), out;
    QBuffer src(&in), dst(&out);
    src.open(QIODevice::ReadOnly);
    dst.open(QIODevice::WriteOnly);
    const bool ok = TzovCryptoStreamTool::Encrypt(&src, &dst, AStartCode);
    if (AOk)
        *AOk = ok;
    return out;
}

// Mirror of Encrypt for the stream decryptor; with an unresolved start code the shown tests expect
// the input back unchanged and AOk set to true.
QByteArray Decrypt(const QByteArray &ABox, const QString &AStartCode, bool *AOk = nullptr) {
    QByteArray in(ABox), out;
    QBuffer src(&in), dst(&out);
    src.open(QIODevice::ReadOnly);
    dst.open(QIODevice::WriteOnly);
    const bool ok = TzovCryptoStreamTool::Decrypt(&src, &dst, AStartCode);
    if (AOk)
        *AOk = ok;
    return out;
}

// The entry with the smallest secret number, so its password shows the leading zeros.
int SmallestSecretIndex() {
    int best = 0;
    // The comparison is strict, so if two entries shared the smallest number the first index would
    // win; table() checks that the numbers are distinct.
    for (int i = 1; i < TavixDeployment::start_code_count; ++i)
        if (TavixDeployment::secret_numbers[i] < TavixDeployment::secret_numbers[best])
            best = i;
    return best;
}

} // namespace

class tst_CryptoTool : public QObject {
    Q_OBJECT
private slots:
    void table();
    void startCodeForms_data();
    void startCodeForms();
    void unresolvedStartCodes_data();
    void unresolvedStartCodes();
    void secretNumbers();
    void developmentKnownAnswer();
    void streamRoundTrip_data();
    void streamRoundTrip();
    void streamFailures();
    void inPlace_data();
    void inPlace();
    void inPlaceRefusalsLeaveTheBytes();
    void passThrough_data();
    void passThrough();
    void fileRoundTrip();
    void stringRoundTrip();
};

void tst_CryptoTool::table() {
    // Valid indices run from 0 to 258, so -1 and 259 are the first indices on either side that
    // must yield an empty code.
    QCOMPARE(TzovCryptoTool::StartCodeCount(), 259);
    QVERIFY(TzovCryptoTool::GetStartCodeByIndex(-1).isEmpty());
    QVERIFY(TzovCryptoTool::GetStartCodeByIndex(259).isEmpty());
    // Two entries sharing a code or a number would make the lookups ambiguous.
    QSet<QString> codes;
    QSet<int> numbers;
    const QRegularExpression form(QStringLiteral("^[A-Z0-9]{5}$"));
    for (int i = 0; i < TzovCryptoTool::StartCodeCount(); ++i) {
        const QString code = TzovCryptoTool::GetStartCodeByIndex(i);
        // Each code must be exactly five upper-case letters or digits; the code itself is printed
        // when the match fails.
        QVERIFY2(form.match(code).hasMatch(), qPrintable(code));
        codes.insert(code);
        const int nbr = TavixDeployment::secret_numbers[i];
        // Secret numbers must fit in five decimal digits and be positive, which is what lets the
        // password show them zero-padded to width 5.
        QVERIFY(nbr > 0 && nbr < 100000);
        numbers.insert(nbr);
    }
    QCOMPARE(codes.size(), 259);
    QCOMPARE(numbers.size(), 259);
    QVERIFY(TzovCryptoTool::IsValid_StartCode(TzovCryptoTool::NetworkStartCode()));
    QVERIFY(TzovCryptoTool::IsValid_StartCode(TzovCryptoTool::ConfigurationStartCode()));
    QVERIFY(TzovCryptoTool::NetworkStartCode() != TzovCryptoTool::ConfigurationStartCode());
}

void tst_CryptoTool::startCodeForms_data() {
    QTest::addColumn<QString>("startCode");
    // The row data and the test body both call SmallestSecretIndex, so each row resolves to the
    // same table entry.
    const int i = SmallestSecretIndex();
    const QString code = TzovCryptoTool::GetStartCodeByIndex(i);
    const QString prefix = QString::fromLatin1(TavixDeployment::start_code_prefix);
    QTest::newRow("prefix and code") << prefix + code;
    QTest::newRow("code alone") << code;
    QTest::newRow("lower case") << (prefix + code).toLower();
    // Only the first two characters are lowered, which checks that case is ignored inside the code
    // and not just as a whole-string rule.
    QTest::newRow("mixed case code") << code.left(2).toLower() + code.mid(2);
}

void tst_CryptoTool::startCodeForms() {
    QFETCH(QString, startCode);
    const int i = SmallestSecretIndex();
    const int nbr = TavixDeployment::secret_numbers[i];
    // The password is the code, a dash, the number zero-padded to five digits and a fixed suffix;
    // for a number of 42 the middle part reads 00042.
    const QString expected = TzovCryptoTool::GetStartCodeByIndex(i) + '-' +
                             QStringLiteral("%1").arg(nbr, 5, 10, QLatin1Char('0')) +
                             QString::fromLatin1(TavixDeployment::password_suffix);
    // Five characters for the code, one dash and five digits make 11, so this holds only if the
    // suffix adds four more characters.
    QCOMPARE(expected.size(), 15);
    QVERIFY(TzovCryptoTool::IsValid_StartCode(startCode));
    QVERIFY(TzovCryptoTool::IsValid_Match(startCode, nbr));
    // The match must be exact: the next number up is rejected even though it is only one away.
    QVERIFY(!TzovCryptoTool::IsValid_Match(startCode, nbr + 1));
    QCOMPARE(TzovCryptoTool::GetPassword(startCode), expected);
    std::unique_ptr<TCodec> codec = TzovCryptoTool::GetCodec(startCode);
    QVERIFY(codec);
    QCOMPARE(codec->Password(), expected);
}

void tst_CryptoTool::unresolvedStartCodes_data() {
    QTest::addColumn<QString>("startCode");
    const QString code = TzovCryptoTool::GetStartCodeByIndex(0);
    const QString prefix = QString::fromLatin1(TavixDeployment::start_code_prefix);
    QTest::newRow("empty") << "";
    QTest::newRow("prefix only") << prefix;
    // Ten characters, the length of a prefixed code, but matching no entry.
    QTest::newRow("unknown") << "ZZZZZZZZZZ";
    QTest::newRow("code cut short") << code.left(4);
    QTest::newRow("code plus extra") << code + "X";
    // Lookup must not strip the prefix repeatedly; one extra copy makes the code unresolvable.
    QTest::newRow("prefix twice") << prefix + prefix + code;
}

void tst_CryptoTool::unresolvedStartCodes() {
    QFETCH(QString, startCode);
    QVERIFY(!TzovCryptoTool::IsValid_StartCode(startCode));
    QVERIFY(TzovCryptoTool::GetPassword(startCode).isEmpty());
    QVERIFY(!TzovCryptoTool::GetCodec(startCode));
}

void tst_CryptoTool::secretNumbers() {
    QVERIFY(TzovCryptoTool::IsValid_SecretNbr(TavixDeployment::secret_numbers[0]));
    QVERIFY(TzovCryptoTool::IsValid_SecretNbr(TavixDeployment::secret_numbers[258]));
    QVERIFY(!TzovCryptoTool::IsValid_SecretNbr(0));
    QVERIFY(!TzovCryptoTool::IsValid_SecretNbr(-1));
    // Without a start code, GetCodec still returns a codec, but one with no password.
    QVERIFY(!TzovCryptoTool::GetCodec()->Password().size());
    QVERIFY(TzovAES128_Base::IsKeyZero(TzovCryptoTool::GetCodec()->Key()));
}

// Fixed figures worked out outside this code (SHA-1 and AES-128-CBC of the openssl command line), so a
// mistake shared by the client and the local service, which use the same code, cannot pass unseen.
void tst_CryptoTool::developmentKnownAnswer() {
    // The expected key and ciphertext belong to one deployment's table, so any other build skips
    // instead of failing.
    if (QLatin1String(TavixDeployment::network_start_code) != QLatin1String("TVXCLW0WTS"))
        QSKIP("The vector belongs to the development deployment.");
    QCOMPARE(TzovCryptoTool::GetPassword(QStringLiteral("TVXCLW0WTS")), QStringLiteral("W0WTS-10632-DVQ"));
    std::unique_ptr<TCodec> codec = TzovCryptoTool::GetCodec(QStringLiteral("TVXCLW0WTS"));
    QVERIFY(codec);
    QCOMPARE(codec->Key_AsHexString(), QStringLiteral("55e22a5d7b6acd93d7a423a4d6aee678"));
    // printf '<Tavix/>' + 8 zero bytes | openssl enc -aes-128-cbc -K <key> -iv 000102...0f -nopad
    TzovAES128_Base::TBlock128 iv;
    // A fixed IV of bytes 0 to 15 makes the output deterministic, so it can be compared with a
    // vector computed elsewhere.
    for (int i = 0; i < 16; ++i)
        iv[size_t(i)] = uchar(i);
    codec->SetIV(iv);
    // The expected bytes are header fields, then the 16 IV bytes as set above, then a single
    // 16-byte cipher block, because the 8-byte input pads to one block.
    QCOMPARE(codec->EncryptBytes("<Tavix/>").toHex(),
             QByteArray("517a4331000008000102030405060708090a0b0c0d0e0f") +
                 "eb9e635b2899be9c2ede86dd4ef893a6");
}

void tst_CryptoTool::streamRoundTrip_data() {
    QTest::addColumn<QString>("encryptCode");
    QTest::addColumn<QString>("decryptCode");
    QTest::addColumn<int>("size");
    const QString net = TzovCryptoTool::NetworkStartCode();
    // Drops the first five characters so the row can pass the bare code, as in startCodeForms.
    const QString code = net.mid(5);
    QTest::newRow("same code, empty") << net << net << 0;
    QTest::newRow("same code, 1601") << net << net << 1601;
    // Leading and trailing blanks and lower case on the encrypt side must resolve to the same key
    // as the bare code on the decrypt side.
    QTest::newRow("blanks and lower case") << "  " + net.toLower() + " \t" << code << 3205;
    QTest::newRow("code alone vs prefixed") << code << net << 17;
}

void tst_CryptoTool::streamRoundTrip() {
    QFETCH(QString, encryptCode);
    QFETCH(QString, decryptCode);
    QFETCH(int, size);
    const QByteArray plain = RandomBytes(size);
    bool ok = false;
    const QByteArray box = Encrypt(plain, encryptCode, &ok);
    QVERIFY(ok);
    QCOMPARE(box.left(4), QByteArray("QzC1"));
    // A 23-byte header plus the plain text rounded up to whole 16-byte blocks: 17 bytes give 23 +
    // 32 = 55, and an empty input gives just the 23-byte header.
    QCOMPARE(box.size(), 23 + (size + 15) / 16 * 16);
    QCOMPARE(Decrypt(box, decryptCode, &ok), plain);
    QVERIFY(ok);
    // Under another start code the same container decrypts, but not to the plain text.
    if (size > 0)
        QVERIFY(Decrypt(box, TzovCryptoTool::ConfigurationStartCode()) != plain);
}

void tst_CryptoTool::streamFailures() {
    const QString net = TzovCryptoTool::NetworkStartCode();
    QByteArray data("x");
    QBuffer buf(&data);
    buf.open(QIODevice::ReadWrite);
    QVERIFY(!TzovCryptoStreamTool::Encrypt(nullptr, &buf, net));
    QVERIFY(!TzovCryptoStreamTool::Encrypt(&buf, nullptr, net));
    QVERIFY(!TzovCryptoStreamTool::Decrypt(nullptr, &buf, net));
    QVERIFY(!TzovCryptoStreamTool::Decrypt(&buf, nullptr, net));

    bool ok = true;
    // Plain XML does not start with the container's header, so decryption reports failure instead
    // of passing the bytes through.
    Decrypt("<?xml version=\"1.0\"?><Tavix/>", net, &ok);
    QVERIFY(!ok);

    // A destination that stops taking bytes is a failed save, not a silent one; also when passing through.
    for (const QString &code : {net, QString()}) {
        QByteArray plain = RandomBytes(4000);
        QBuffer src(&plain);
        src.open(QIODevice::ReadOnly);
        TFailingDevice dst(100);
        QVERIFY(!TzovCryptoStreamTool::Encrypt(&src, &dst, code));
    }
}

// The containers made and read where the bytes lie are the stream's containers, whatever the length; an
// unresolved start code leaves the bytes alone, as the streams pass them through.
void tst_CryptoTool::inPlace_data() {
    QTest::addColumn<QString>("startCode");
    QTest::addColumn<int>("size");
    const QString net = TzovCryptoTool::NetworkStartCode();
    for (const int size : {0, 1, 15, 16, 17, 1600, 51201, 300007})
        QTest::addRow("%d bytes", size) << net << size;
    QTest::newRow("unresolved start code") << QStringLiteral("TVXCLNOPE0") << 100;
}

void tst_CryptoTool::inPlace() {
    QFETCH(QString, startCode);
    QFETCH(int, size);
    const QByteArray plain = RandomBytes(size);
    // Sealed behind room left for the header.
    QByteArray data = QByteArray(TzovCryptoStreamTool::HeaderRoom, 'r') + plain;
    QVERIFY(TzovCryptoStreamTool::SealInPlace(data, startCode));
    bool ok = false;
    // For the unresolved row the stream decryptor passes bytes through, so this comparison only
    // holds if SealInPlace drops the header room even when it encrypts nothing.
    QCOMPARE(Decrypt(data, startCode, &ok), plain);
    QVERIFY(ok);
    QByteArray box = Encrypt(plain, startCode, &ok);
    QVERIFY(ok);
    // The in-place container must have exactly the length of the stream container, e.g. 23 + 16
    // for a 1-byte plain text.
    QCOMPARE(data.size(), box.size());
    QVERIFY(TzovCryptoStreamTool::DecryptInPlace(box, startCode));
    QCOMPARE(box, plain);
}

void tst_CryptoTool::inPlaceRefusalsLeaveTheBytes() {
    const QString net = TzovCryptoTool::NetworkStartCode();
    const QByteArray box = Encrypt(RandomBytes(1000), net); // 1000 bytes: 8 of padding
    QByteArray lastByte = box;
    // Flipping one bit of the last cipher byte corrupts the final block, which carries the
    // padding.
    lastByte[lastByte.size() - 1] = char(lastByte[lastByte.size() - 1] ^ 1);
    QByteArray badPad = box;
    // Only byte 6 of the header is changed; the rest of the container stays valid.
    badPad[6] = char(16);
    // The five cases are a corrupted last block, the changed header byte, one byte too short, 20
    // bytes (shorter than the 23-byte header) and a changed first four bytes.
    const QByteArray cases[] = {lastByte, badPad, box.left(box.size() - 1), box.left(20),
                                "QzC0" + box.mid(4)};
    for (const QByteArray &bytes : cases) {
        QByteArray data = bytes;
        QString error;
        // Each refusal must give an error text and leave the buffer byte for byte as it was.
        QVERIFY(!TzovCryptoStreamTool::DecryptInPlace(data, net, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(data, bytes);
    }
    // Under another start code the padding gives the wrong key away, before anything is written.
    QByteArray other = box;
    // The wrong key yields padding that fails the check, so DecryptInPlace refuses without
    // touching the buffer.
    QVERIFY(!TzovCryptoStreamTool::DecryptInPlace(other, TzovCryptoTool::ConfigurationStartCode()));
    QCOMPARE(other, box);
}

void tst_CryptoTool::passThrough_data() {
    QTest::addColumn<QString>("startCode");
    QTest::newRow("empty") << "";
    QTest::newRow("blanks") << "   ";
    QTest::newRow("unknown") << "TVXCLNOPE0";
}

void tst_CryptoTool::passThrough() {
    QFETCH(QString, startCode);
    const QByteArray plain = RandomBytes(1700);
    bool ok = false;
    // With no resolvable code, encryption returns the input unchanged and still reports success.
    QCOMPARE(Encrypt(plain, startCode, &ok), plain);
    QVERIFY(ok);
    const QByteArray box = Encrypt(plain, TzovCryptoTool::NetworkStartCode());
    // A real container read under an unresolved code is also returned as is, not decrypted.
    QCOMPARE(Decrypt(box, startCode, &ok), box);
    QVERIFY(ok);
    QCOMPARE(TzovCryptoTool::EncryptString(QStringLiteral("abc"), startCode), QStringLiteral("abc"));
}

void tst_CryptoTool::fileRoundTrip() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // 5003 bytes round up to 5008 in whole blocks, which the size check below relies on.
    const QByteArray plain = RandomBytes(5000 + 3);
    const QString code = TzovCryptoTool::ConfigurationStartCode();
    {
        QFile in(dir.filePath("plain.bin")), out(dir.filePath("box.bin"));
        QVERIFY(in.open(QIODevice::WriteOnly));
        in.write(plain);
        in.close();
        QVERIFY(in.open(QIODevice::ReadOnly));
        QVERIFY(out.open(QIODevice::WriteOnly));
        // The scope closes both files, so box.bin is flushed before it is reopened for reading.
        QVERIFY(TzovCryptoStreamTool::Encrypt(&in, &out, code));
    }
    // Decrypt over an older, longer file: the result must be exactly the plain text.
    {
        QFile stale(dir.filePath("back.bin"));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        // A 9000-byte file is longer than the 5003-byte result, so any leftover bytes would show
        // up in the comparison.
        stale.write(QByteArray(9000, 'z'));
    }
    {
        QFile in(dir.filePath("box.bin")), out(dir.filePath("back.bin"));
        QCOMPARE(in.size(), 23 + 5008);
        QVERIFY(in.open(QIODevice::ReadOnly));
        // Truncate makes the open discard the stale content; the decryptor writes only the plain
        // text.
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(TzovCryptoStreamTool::Decrypt(&in, &out, code));
    }
    QFile back(dir.filePath("back.bin"));
    QVERIFY(back.open(QIODevice::ReadOnly));
    QCOMPARE(back.readAll(), plain);
}

void tst_CryptoTool::stringRoundTrip() {
    // Every byte value travels as one character each way.
    QString clear;
    for (int c = 0; c < 256; ++c)
        clear.append(QChar(c));
    const QString code = TzovCryptoTool::NetworkStartCode();
    // The leading blank and lower case must resolve to the same key as the plain code used for
    // decryption.
    const QString box = TzovCryptoTool::EncryptString(clear, " " + code.toLower());
    // 256 bytes fill exactly 16 blocks, so no padding is added: 23 + 256 characters.
    QCOMPARE(box.size(), 23 + 256);
    QVERIFY(box.startsWith(QStringLiteral("QzC1")));
    for (QChar ch : box)
        QVERIFY(ch.unicode() < 256);
    QCOMPARE(TzovCryptoTool::DecryptString(box, code), clear);
}

QTEST_GUILESS_MAIN(tst_CryptoTool)
#include "tst_cryptotool.moc"
