/*
 * Checks that DeflateScan::scan finds the end of a raw deflate stream and the header of its final
 * block. Qt Test runs each _data slot first and then the slot of the same name once per row. One
 * pair of slots compresses generated data with libdeflate and compares the end found with the
 * known length; the other feeds in broken bytes, which must yield no result.
 */
#include "DeflateScan.h"

#include <QByteArray>
#include <QTest>
#include <libdeflate.h>
#include <vector>

using namespace glintfold;

namespace {

QByteArray sample(const QByteArray& kind, int size) {
    QByteArray data(size, Qt::Uninitialized);
    quint32 seed = 12345;
    // The fixed seed gives the same bytes on each run, so a failing row can be repeated. The upper
    // bits of seed are used because the low bits of such a generator repeat after a short period.
    for (int i = 0; i < size; ++i) {
        seed = seed * 1664525u + 1013904223u;
        if (kind == "random")
            data[i] = char(seed >> 24);
        else if (kind == "text")
            data[i] = "the quick brown fox jumps over the lazy dog "[(seed >> 20) % 44];
        else
            data[i] = char((i / 1000) & 0xff); // long runs
    }
    return data;
}

} // namespace

class TestDeflateScan : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void findsTheEnd_data() {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("level");
        // Level 0 stores without compressing. A stored block holds at most 65535 bytes, so 400000
        // bytes need at least seven blocks before the final one ends.
        for (const char* kind : {"random", "text", "runs"})
            for (int level : {0, 1, 6, 12})
                for (int size : {0, 1, 1000, 400000})
                    QTest::addRow("%s, %d bytes, level %d", kind, size, level)
                        << QByteArray(kind) << size << level;
    }

    void findsTheEnd() {
        QFETCH(QByteArray, kind);
        QFETCH(int, size);
        QFETCH(int, level);
        const QByteArray input = sample(kind, size);
        libdeflate_compressor* c = libdeflate_alloc_compressor(level);
        std::vector<std::uint8_t> out(libdeflate_deflate_compress_bound(c, size_t(size)));
        const size_t n =
            libdeflate_deflate_compress(c, input.constData(), size_t(size), out.data(), out.size());
        libdeflate_free_compressor(c);
        QVERIFY(n > 0);

        const auto end = DeflateScan::scan(out.data(), n);
        QVERIFY(end);
        // Rounding up counts a partly used byte: an endBit of 17 gives (17 + 7) / 8 = 3 bytes.
        QCOMPARE((end->endBit + 7) / 8, n); // the stream ends in its last byte
        QVERIFY(end->finalHeaderBit < end->endBit);
        // Deflate numbers bits from the low end of each byte, so bit 10 is byte 1, mask 1 << 2.
        QVERIFY(out[end->finalHeaderBit / 8] & (1u << (end->finalHeaderBit % 8))); // BFINAL is set there

        // Truncated by a byte, the stream is no longer complete.
        QVERIFY(!DeflateScan::scan(out.data(), n - 1) || n == 1);
    }

    void rejectsGarbage_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        // Read from the low bit, 0x07 is BFINAL 1 and then block type 3, which deflate reserves.
        QTest::newRow("reserved block type") << QByteArray("\x07\x00", 2);
        // LEN is 5, so NLEN would have to be its complement, 0xfffa.
        QTest::newRow("stored length mismatch") << QByteArray("\x01\x05\x00\x00\x00", 5);
        // The lengths agree here, but two of the five bytes follow. The literal is split because
        // \xff would otherwise take a and b as further hex digits.
        QTest::newRow("stored block cut short") << QByteArray("\x01\x05\x00\xfa\xff"
                                                              "ab",
                                                              7);
        QTest::newRow("ones") << QByteArray(64, '\xff');
        // A dynamic block that declares 288 literal and 32 distance codes, more than deflate has, and
        // then fills all 320 lengths: once a write past the end of the lengths table.
        QTest::newRow("too many codes") << QByteArray::fromHex("fd1f80e4ff7f08");
        QTest::newRow("no end-of-block code") << QByteArray::fromHex("05c081000000000010feab01");
    }

    void rejectsGarbage() {
        QFETCH(QByteArray, bytes);
        QVERIFY(!DeflateScan::scan(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                   size_t(bytes.size())));
    }
};

QTEST_GUILESS_MAIN(TestDeflateScan)
#include "tst_DeflateScan.moc"
