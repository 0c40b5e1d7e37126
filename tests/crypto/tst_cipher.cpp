// SHA-1, the bare AES-128-CBC cipher and the container codec.
#include "TestSupport.h"

#include "crypto/TCodec.h"
#include "crypto/THash_SHA1.h"

#include <QBuffer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <openssl/evp.h>

namespace {

using TBlock128 = TzovAES128_Base::TBlock128;

// Fills a 16-byte block from its hex spelling.
TBlock128 BlockFromHex(const char *AHex) {
    const QByteArray b = QByteArray::fromHex(AHex);
    TBlock128 r{};
    std::memcpy(r.data(), b.constData(), r.size());
    return r;
}

// The bytes differ on each run. Every test that uses them compares round trips, not fixed values.
QByteArray RandomBytes(int ALen) {
    QByteArray r(ALen, Qt::Uninitialized);
    for (int i = 0; i < ALen; ++i)
        r[i] = char(QRandomGenerator::global()->bounded(256));
    return r;
}

// OpenSSL's own CBC over the zero-padded data, as the reference for our chunked chaining.
QByteArray ReferenceCbc(const TBlock128 &AKey, const TBlock128 &AnIV, QByteArray AData) {
    // Zero-pads to a multiple of 16; (16 - n % 16) % 16 gives 15 for 17 bytes and 0 for 16 or 0
    // bytes.
    AData.append(QByteArray((16 - AData.size() % 16) % 16, '\0'));
    QByteArray out(AData.size(), '\0');
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, AKey.data(), AnIV.data());
    // With padding off and whole blocks in, the update call alone yields every block, so no final
    // call is made.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    int len = 0;
    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char *>(out.data()), &len,
                      reinterpret_cast<const unsigned char *>(AData.constData()), int(AData.size()));
    EVP_CIPHER_CTX_free(ctx);
    return out;
}

// Hands out at most a few bytes per read, like a pipe or socket would.
class TTrickleDevice : public QIODevice {
public:
    explicit TTrickleDevice(const QByteArray &AData) : FData(AData) { open(QIODevice::ReadOnly); }
    // Being sequential, it offers neither a size nor seeking, so the cipher must rely on the reads
    // alone.
    bool isSequential() const override { return true; }
    bool atEnd() const override { return FPos >= FData.size(); }

protected:
    qint64 readData(char *AData, qint64 AMax) override {
        // At most 7 bytes per read, which never divides a 16-byte block. For example 4000 bytes
        // take 572 reads.
        const qint64 n = qMin<qint64>(qMin<qint64>(AMax, 7), FData.size() - FPos);
        std::memcpy(AData, FData.constData() + FPos, size_t(n));
        FPos += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray FData;
    qint64 FPos = 0;
};

// Random access over bytes whose size() tells a fixed untruth, as a /proc file does (it says 0).
class TLyingSizeDevice : public QIODevice {
public:
    TLyingSizeDevice(const QByteArray &AData, qint64 AReportedSize) : FData(AData), FReported(AReportedSize) {
        open(QIODevice::ReadOnly);
    }
    qint64 size() const override { return FReported; }
    // The end is judged by the real length, not by the size it reports.
    bool atEnd() const override { return pos() >= FData.size(); }

protected:
    qint64 readData(char *AData, qint64 AMax) override {
        // The read position comes from pos(), which QIODevice advances after each read of this
        // random-access device. The qMax keeps a position past the end from giving a negative
        // count.
        const qint64 n = qMax<qint64>(0, qMin<qint64>(AMax, FData.size() - pos()));
        std::memcpy(AData, FData.constData() + pos(), size_t(n));
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray FData;
    qint64 FReported;
};

// A write-only stream that cannot seek back, like a pipe.
class TSequentialSink : public QIODevice {
public:
    // Opened write-only and sequential, so nothing written can be sought back to or rewritten.
    TSequentialSink() { open(QIODevice::WriteOnly); }
    bool isSequential() const override { return true; }
    QByteArray Written;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *AData, qint64 ALen) override {
        Written.append(AData, ALen);
        return ALen;
    }
};

// Returns the message of a thrown ECipherError, or an empty string when nothing is thrown. Other
// exception types pass through.
QString CaughtMessage(const std::function<void()> &AAction) {
    try {
        AAction();
    } catch (const ECipherError &e) {
        return e.Message();
    }
    return QString();
}

} // namespace

class tst_Cipher : public QObject {
    Q_OBJECT
private slots:
    void sha1_data();
    void sha1();
    void passwordGivesKey();
    void fips197KnownAnswer();
    void cbcKnownAnswer();
    void bareMatchesReference_data();
    void bareMatchesReference();
    void bareShortReads();
    void bareTruncatedCipherText();
    void missingStreams_data();
    void missingStreams();
    void container_data();
    void container();
    void twoEncryptionsDiffer();
    void containerAtDestinationPosition();
    void containerFromSequentialSource();
    void padCountFromBytesRead_data();
    void padCountFromBytesRead();
    void containerToSequentialDestination();
    void badContainers_data();
    void badContainers();
    void writeFailureRaises();
};

// The 56-character message needs a second 64-byte block: 56 bytes, one marker byte and 8 length
// bytes make 65.
void tst_Cipher::sha1_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("digest");
    QTest::newRow("empty") << ""
                           << "da39a3ee5e6b4b0d3255bfef95601890afd80709";
    QTest::newRow("abc") << "abc"
                         << "a9993e364706816aba3e25717850c26c9cd0d89d";
    QTest::newRow("two blocks") << "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"
                                << "84983e441c3bd26ebaae4aa1f95129e5e54670f1";
}

void tst_Cipher::sha1() {
    QFETCH(QString, text);
    QFETCH(QString, digest);
    // The digest is compared as lowercase hex.
    QCOMPARE(THash_SHA1::FromString(text), digest);
}

// A password gives a key equal to the first 32 hex digits of its SHA-1 digest, as the "abc" row of
// sha1_data shows, and a non-zero IV.
void tst_Cipher::passwordGivesKey() {
    TzovAES128_Base cipher(QStringLiteral("abc"));
    QCOMPARE(cipher.Password(), QStringLiteral("abc"));
    QCOMPARE(cipher.Key_AsHexString(), QStringLiteral("a9993e364706816aba3e25717850c26c"));
    QVERIFY(!TzovAES128_Base::IsIVZero(cipher.IV()));

    // Setting a key directly forgets the password.
    cipher.SetKey(BlockFromHex("000102030405060708090a0b0c0d0e0f"));
    QVERIFY(cipher.Password().isEmpty());
    QCOMPARE(cipher.Key_AsHexString(), QStringLiteral("000102030405060708090a0b0c0d0e0f"));

    // Initialize clears both the key and the password.
    cipher.Initialize();
    QVERIFY(TzovAES128_Base::IsKeyZero(cipher.Key()));
    QVERIFY(cipher.Password().isEmpty());
}

void tst_Cipher::fips197KnownAnswer() {
    // With a zero IV and one block, CBC reduces to encrypting that single block.
    TzovAES128_Base cipher(BlockFromHex("000102030405060708090a0b0c0d0e0f"), TBlock128{});
    QByteArray plain = QByteArray::fromHex("00112233445566778899aabbccddeeff"), cypher;
    QBuffer src(&plain), dst(&cypher);
    src.open(QIODevice::ReadOnly);
    dst.open(QIODevice::WriteOnly);
    cipher.EncryptCore(&src, &dst);
    QCOMPARE(cypher.toHex(), QByteArray("69c4e0d86a7b0430d8cdb78070b4c55a"));
    QCOMPARE(cipher.DecryptBytes(cypher), plain);
}

void tst_Cipher::cbcKnownAnswer() {
    // NIST SP 800-38A, F.2.1 / F.2.2: four chained blocks.
    TzovAES128_Base cipher(BlockFromHex("2b7e151628aed2a6abf7158809cf4f3c"),
                           BlockFromHex("000102030405060708090a0b0c0d0e0f"));
    const QByteArray plain =
        QByteArray::fromHex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                            "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    const QByteArray cypher =
        QByteArray::fromHex("7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
                            "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7");
    // The 64 bytes are four whole blocks, so no padding appears and the lengths match exactly.
    QCOMPARE(cipher.EncryptBytes(plain).toHex(), cypher.toHex());
    QCOMPARE(cipher.DecryptBytes(cypher).toHex(), plain.toHex());
}

void tst_Cipher::bareMatchesReference_data() {
    // Memory streams are read and written in place, files through the device interface.
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("viaFiles");
    // The sizes fall on both sides of the 1600-byte chunk and of its multiples.
    for (bool viaFiles : {false, true})
        for (int size : {1, 16, 1599, 1600, 1601, 3200 + 5, 32 * 1600, 32 * 1600 + 17, 70 * 1600})
            QTest::addRow("%s, %d bytes", viaFiles ? "files" : "memory", size) << size << viaFiles;
}

void tst_Cipher::bareMatchesReference() {
    // Chaining must run on across the 1600-byte chunks as one CBC stream.
    QFETCH(int, size);
    const TBlock128 key = BlockFromHex("2b7e151628aed2a6abf7158809cf4f3c");
    const TBlock128 iv = BlockFromHex("f0e1d2c3b4a5968778695a4b3c2d1e0f");
    QFETCH(bool, viaFiles);
    const QByteArray plain = RandomBytes(size);
    // A single cipher object serves both directions. The last check shows that it keeps its stored
    // IV after use.
    TzovAES128_Base cipher(key, iv);
    const auto run = [&](bool AEncrypt, const QByteArray &AInput) {
        if (!viaFiles)
            return AEncrypt ? cipher.EncryptBytes(AInput) : cipher.DecryptBytes(AInput);
        QTemporaryDir dir;
        QFile in(dir.filePath("in")), out(dir.filePath("out"));
        // The input file is rewound after writing, so encryption reads from its start. A setup
        // failure returns a marker text, which then fails the comparisons that follow.
        if (!in.open(QIODevice::ReadWrite) || in.write(AInput) != AInput.size() || !in.seek(0) ||
            !out.open(QIODevice::ReadWrite))
            return QByteArray("cannot set up files");
        AEncrypt ? cipher.EncryptCore(&in, &out) : cipher.DecryptCore(&in, &out);
        out.seek(0);
        return out.readAll();
    };
    const QByteArray cypher = run(true, plain);
    // The cipher text is rounded up to whole blocks: 1 byte gives 16, 1599 gives 1600 and 1601
    // gives 1616.
    QCOMPARE(cypher.size(), (size + 15) / 16 * 16);
    QCOMPARE(cypher, ReferenceCbc(key, iv, plain));
    const QByteArray back = run(false, cypher);
    QCOMPARE(back.left(size), plain);
    // Decryption returns the padded length, and the tail past the plain text is the zero padding.
    QCOMPARE(back.mid(size), QByteArray(back.size() - size, '\0'));
    QCOMPARE(cipher.IV_AsHexString(), QStringLiteral("f0e1d2c3b4a5968778695a4b3c2d1e0f"));
}

void tst_Cipher::bareShortReads() {
    // A device that delivers a few bytes at a time must give the same cipher text as a memory buffer.
    TzovAES128_Base cipher(BlockFromHex("2b7e151628aed2a6abf7158809cf4f3c"), TBlock128{});
    // 4000 bytes are whole blocks spanning three chunks of 1600.
    const QByteArray plain = RandomBytes(4000);
    QByteArray viaTrickle;
    TTrickleDevice src(plain);
    QBuffer dst(&viaTrickle);
    dst.open(QIODevice::WriteOnly);
    cipher.EncryptCore(&src, &dst);
    QCOMPARE(viaTrickle, cipher.EncryptBytes(plain));

    QByteArray back;
    TTrickleDevice csrc(viaTrickle);
    QBuffer cdst(&back);
    cdst.open(QIODevice::WriteOnly);
    cipher.DecryptCore(&csrc, &cdst);
    QCOMPARE(back.left(plain.size()), plain);
}

void tst_Cipher::bareTruncatedCipherText() {
    TzovAES128_Base cipher(BlockFromHex("2b7e151628aed2a6abf7158809cf4f3c"), TBlock128{});
    const QByteArray plain = RandomBytes(1616);
    const QByteArray cypher = cipher.EncryptBytes(plain);
    // The bare cipher raises no error on a length that is not whole blocks. It returns as many
    // bytes as it got, and the first full chunk of 1600 still decrypts correctly.
    for (int cut : {1, 5, 15}) {
        const QByteArray back = cipher.DecryptBytes(cypher.left(cypher.size() - cut));
        QCOMPARE(back.size(), cypher.size() - cut);
        QCOMPARE(back.left(1600), plain.left(1600));
    }
    // Even 5 bytes of arbitrary input give 5 bytes back.
    QCOMPARE(cipher.DecryptBytes(QByteArray(5, 'x')).size(), 5);
}

void tst_Cipher::missingStreams_data() {
    QTest::addColumn<bool>("encrypt");
    QTest::addColumn<bool>("container");
    QTest::addColumn<bool>("haveSource");
    QTest::addColumn<QString>("message");
    // Four cases for each kind of cipher: both directions, with either the source or the
    // destination missing.
    for (bool container : {false, true}) {
        const char *kind = container ? "container" : "bare";
        QTest::addRow("%s encrypt, no source", kind)
            << true << container << false << "Source (Clear) is required";
        QTest::addRow("%s encrypt, no destination", kind)
            << true << container << true << "Destination (Encrypted) is required";
        QTest::addRow("%s decrypt, no source", kind)
            << false << container << false << "Source (Encrypted) is required";
        QTest::addRow("%s decrypt, no destination", kind)
            << false << container << true << "Destination (Clear) is required";
    }
}

void tst_Cipher::missingStreams() {
    QFETCH(bool, encrypt);
    QFETCH(bool, container);
    QFETCH(bool, haveSource);
    QFETCH(QString, message);
    QByteArray data("0123456789abcdef");
    QBuffer buf(&data);
    buf.open(QIODevice::ReadWrite);
    // The container codec is held through its base type, so both kinds run through the same calls.
    std::unique_ptr<TzovAES128_Base> cipher =
        container ? std::make_unique<TCodec>(QStringLiteral("pw")) : std::make_unique<TzovAES128_Base>();
    // Exactly one of the two streams is null in every row. The expected message names which one.
    QIODevice *src = haveSource ? &buf : nullptr;
    QIODevice *dst = haveSource ? nullptr : &buf;
    QCOMPARE(CaughtMessage([&] { encrypt ? cipher->EncryptCore(src, dst) : cipher->DecryptCore(src, dst); }),
             message);
}

void tst_Cipher::container_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("pad");
    // The pad column is (16 - n % 16) % 16. For example 3205 leaves a remainder of 5, which gives
    // 11.
    QTest::newRow("empty") << 0 << 0;
    QTest::newRow("1") << 1 << 15;
    QTest::newRow("15") << 15 << 1;
    QTest::newRow("16") << 16 << 0;
    QTest::newRow("17") << 17 << 15;
    QTest::newRow("1600") << 1600 << 0;
    QTest::newRow("1601") << 1601 << 15;
    QTest::newRow("3205") << 3205 << 11;
}

void tst_Cipher::container() {
    QFETCH(int, size);
    QFETCH(int, pad);
    const QByteArray plain = RandomBytes(size);
    TCodec codec(QStringLiteral("W0WTS-10632-DVQ"));
    const QByteArray box = codec.EncryptBytes(plain);
    // The header is followed by the plain text padded to whole blocks.
    QCOMPARE(box.size(), TCodec::HeaderSize + size + pad);
    // Layout: 4 magic bytes, two zero bytes, the pad count at offset 6, the 16-byte IV at offsets
    // 7 to 22, and the cipher text from offset 23.
    QCOMPARE(box.left(4), QByteArray("QzC1"));
    QCOMPARE(box.mid(4, 2), QByteArray(2, '\0'));
    QCOMPARE(int(quint8(box.at(6))), pad);
    QCOMPARE(box.mid(7, 16).toHex(), codec.IV_AsHexString().toLatin1());
    // The cipher text is plain CBC under the codec's key and IV over the zero-padded plain text.
    QCOMPARE(box.mid(23), ReferenceCbc(codec.Key(), codec.IV(), plain));

    // A fresh codec learns the IV from the header.
    TCodec reader(QStringLiteral("W0WTS-10632-DVQ"));
    QCOMPARE(reader.DecryptBytes(box), plain);
    QCOMPARE(reader.IV(), codec.IV());
}

// Two codecs with the same password pick different IVs, so both the header IVs and the cipher
// texts differ. Each box still decrypts with a new codec.
void tst_Cipher::twoEncryptionsDiffer() {
    const QByteArray plain = RandomBytes(100);
    TCodec a(QStringLiteral("pw")), b(QStringLiteral("pw"));
    const QByteArray boxA = a.EncryptBytes(plain), boxB = b.EncryptBytes(plain);
    QVERIFY(boxA.mid(7, 16) != boxB.mid(7, 16));
    QVERIFY(boxA.mid(23) != boxB.mid(23));
    QCOMPARE(TCodec(QStringLiteral("pw")).DecryptBytes(boxA), plain);
    QCOMPARE(TCodec(QStringLiteral("pw")).DecryptBytes(boxB), plain);
}

void tst_Cipher::containerAtDestinationPosition() {
    // The container goes after what the destination already holds, and the padding is cut from the
    // plain text only, not from the bytes before it.
    const QByteArray plain = RandomBytes(33);
    TCodec codec(QStringLiteral("pw"));
    QByteArray box("head");
    QBuffer boxBuf(&box);
    boxBuf.open(QIODevice::ReadWrite);
    // The write position is placed after "head", so the container is written behind it.
    boxBuf.seek(4);
    QByteArray clear(plain);
    QBuffer clearBuf(&clear);
    clearBuf.open(QIODevice::ReadOnly);
    clearBuf.seek(20); // the container always covers the whole source
    codec.EncryptCore(&clearBuf, &boxBuf);
    QCOMPARE(box.left(8), QByteArray("headQzC1"));
    // All 33 source bytes are encrypted despite the source position of 20, and padding them gives
    // 48.
    QCOMPARE(box.size(), 4 + 23 + 48);

    QByteArray out("prefix");
    QBuffer outBuf(&out);
    outBuf.open(QIODevice::ReadWrite);
    // Decryption appends after "prefix". Only the 33 plain bytes arrive, without the 15 pad bytes.
    outBuf.seek(out.size());
    QByteArray onlyBox = box.mid(4);
    QBuffer inBuf(&onlyBox);
    inBuf.open(QIODevice::ReadOnly);
    TCodec(QStringLiteral("pw")).DecryptCore(&inBuf, &outBuf);
    QCOMPARE(out, QByteArray("prefix") + plain);

    // Over older bytes in the middle of a buffer: they are overwritten, the padding never reaches them.
    QByteArray over = QByteArray("prefix") + QByteArray(60, '#');
    QBuffer overBuf(&over);
    overBuf.open(QIODevice::ReadWrite);
    overBuf.seek(6);
    inBuf.seek(0);
    TCodec(QStringLiteral("pw")).DecryptCore(&inBuf, &overBuf);
    // 33 of the 60 '#' bytes are overwritten and the other 27 stay, so no pad byte is written over
    // them.
    QCOMPARE(over, QByteArray("prefix") + plain + QByteArray(60 - 33, '#'));
    // The destination is left just after the plain text.
    QCOMPARE(overBuf.pos(), 6 + 33);
}

void tst_Cipher::containerFromSequentialSource() {
    // 1605 bytes leave a remainder of 5, so the pad count is 11 and the box is 23 + 1616 bytes.
    // The source gives no size, so the count has to come from the bytes actually read.
    const QByteArray plain = RandomBytes(1605);
    TTrickleDevice src(plain);
    QByteArray box;
    QBuffer dst(&box);
    dst.open(QIODevice::ReadWrite);
    TCodec codec(QStringLiteral("pw"));
    codec.EncryptCore(&src, &dst);
    QCOMPARE(int(quint8(box.at(6))), TCodec::PadCount(plain.size()));
    QCOMPARE(box.size(), 23 + 1616);
    QCOMPARE(TCodec(QStringLiteral("pw")).DecryptBytes(box), plain);
}

void tst_Cipher::padCountFromBytesRead_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<qint64>("reported");
    // Wrong sizes reported as zero, too large, and too small. For example 125 bytes need a pad of
    // 3, while the reported 128 would give 0; 1601 needs 15, while 1600 would give 0.
    QTest::newRow("125 bytes, says 0 (a /proc file)") << 125 << qint64(0);
    QTest::newRow("125 bytes, says 128") << 125 << qint64(128);
    QTest::newRow("1601 bytes, says 1600") << 1601 << qint64(1600);
    QTest::newRow("16 bytes, says 5") << 16 << qint64(5);
}

// The header's pad count matches what was encrypted, whatever the source claims its size is.
void tst_Cipher::padCountFromBytesRead() {
    QFETCH(int, size);
    QFETCH(qint64, reported);
    const QByteArray plain = RandomBytes(size);
    TLyingSizeDevice src(plain, reported);
    QByteArray box;
    QBuffer dst(&box);
    dst.open(QIODevice::WriteOnly);
    TCodec(QStringLiteral("pw")).EncryptCore(&src, &dst);
    QCOMPARE(int(quint8(box.at(6))), TCodec::PadCount(size));
    QCOMPARE(TCodec(QStringLiteral("pw")).DecryptBytes(box), plain);
}

void tst_Cipher::containerToSequentialDestination() {
    // Both source and destination are sequential. For example 0 bytes give a 23-byte header alone,
    // and 125 bytes give 23 + 128.
    for (int size : {0, 125, 1601}) {
        const QByteArray plain = RandomBytes(size);
        TTrickleDevice src(plain);
        TSequentialSink dst;
        TCodec(QStringLiteral("pw")).EncryptCore(&src, &dst);
        QCOMPARE(dst.Written.size(), 23 + (size + 15) / 16 * 16);
        QCOMPARE(TCodec(QStringLiteral("pw")).DecryptBytes(dst.Written), plain);
    }
}

void tst_Cipher::badContainers_data() {
    QTest::addColumn<QByteArray>("box");
    QTest::addColumn<QString>("message");
    TCodec codec(QStringLiteral("pw"));
    // One well-formed box with 15 plain bytes, hence 16 bytes of cipher text. The rows below are
    // cut from it or altered.
    const QByteArray good = codec.EncryptBytes("some plain text");
    const QString missing = QStringLiteral("Unknown stream format (missing QzC1)");
    QTest::newRow("empty") << QByteArray() << missing;
    QTest::newRow("plain xml") << QByteArray("<?xml version=\"1.0\"?><Tavix/>") << missing;
    QTest::newRow("too short") << QByteArray("Qz") << missing;
    QTest::newRow("lower-case magic") << QByteArray("qzc1").append(good.mid(4)) << missing;
    // 20 bytes stop before the 23-byte header is complete.
    QTest::newRow("cut header") << good.left(20) << "Incomplete container header";
    QByteArray badPad = good;
    // The pad count must be below 16.
    badPad[6] = char(16);
    QTest::newRow("pad count 16") << badPad << "Invalid pad count 16";
    const QString truncated =
        QStringLiteral("Truncated container (the cipher text is not a whole number of blocks)");
    // Adding or removing one byte leaves 15 or 17 bytes of cipher text, which is not a whole
    // block.
    QTest::newRow("cipher text one byte short") << good.left(good.size() - 1) << truncated;
    QTest::newRow("cipher text one byte long") << good + 'x' << truncated;
    // One plain byte, so 15 pad bytes that a wrong key turns into noise.
    const QString wrongKey = QStringLiteral("Wrong start code or damaged file (the padding is not zero)");
    QTest::newRow("other key") << TCodec(QStringLiteral("other")).EncryptBytes("x") << wrongKey;
    QByteArray padWithoutText = TCodec(QStringLiteral("pw")).EncryptBytes(QByteArray());
    // A box with no cipher text whose header claims 5 pad bytes gets the same message as a wrong
    // key.
    padWithoutText[6] = char(5);
    QTest::newRow("padding longer than the text") << padWithoutText << wrongKey;
}

void tst_Cipher::badContainers() {
    QFETCH(QByteArray, box);
    QFETCH(QString, message);
    // A new codec each time. An empty message means no exception was thrown, and that fails the
    // comparison.
    QCOMPARE(CaughtMessage([&] { TCodec(QStringLiteral("pw")).DecryptBytes(box); }), message);
}

void tst_Cipher::writeFailureRaises() {
    TCodec codec(QStringLiteral("pw"));
    QByteArray plain = RandomBytes(5000);
    QBuffer src(&plain);
    src.open(QIODevice::ReadOnly);
    TFailingDevice dst(1000);
    // Whatever the destination does with the 5000 bytes, the test requires an ECipherError whose
    // message begins with "Write error".
    QVERIFY(CaughtMessage([&] { codec.EncryptCore(&src, &dst); }).startsWith("Write error"));
}

// No widgets are needed, so no GUI application object is made.
QTEST_GUILESS_MAIN(tst_Cipher)
#include "tst_cipher.moc"
