// The particle's form after a word, as a Korean reader says the word's end.
#include "TextRules.h"

#include <QTest>

using namespace glintfold;
using namespace glintfold::TextRules;
using namespace Qt::StringLiterals;

// Lets Particle travel in a QVariant, which is how the data table keeps its cells and QFETCH reads
// them back. The macro has to stand outside every namespace, hence the full name.
Q_DECLARE_METATYPE(glintfold::TextRules::Particle)

class TestTextRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the whole string expected, so the word itself must also come back unchanged.
    void particles_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<Particle>("particle");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a final consonant") << u"보관함"_s << Particle::subject << u"보관함이"_s;
        QTest::newRow("a vowel") << u"회의 자료"_s << Particle::subject << u"회의 자료가"_s;
        QTest::newRow("object after a consonant") << u"캡처 폴더"_s << Particle::object << u"캡처 폴더를"_s;
        // ㄹ counts as a final consonant here like the others: 일 takes 을.
        QTest::newRow("object after ㄹ") << u"파일"_s << Particle::object << u"파일을"_s;
        QTest::newRow("topic after a consonant")
            << u"/home/민준/책장"_s << Particle::topic << u"/home/민준/책장은"_s;
        QTest::newRow("topic after a vowel")
            << u"/home/민준/자료"_s << Particle::topic << u"/home/민준/자료는"_s;
        QTest::newRow("a digit read with a consonant (3 삼)")
            << u"회의 3"_s << Particle::subject << u"회의 3이"_s;
        QTest::newRow("a digit read with a vowel (2 이)") << u"2"_s << Particle::object << u"2를"_s;
        // Only the last digit's reading matters: 0 is 영, which ends in ㅇ, so 은.
        QTest::newRow("zero (영)") << u"capture-0010"_s << Particle::topic << u"capture-0010은"_s;
        QTest::newRow("a Latin word ending in n") << u"screen"_s << Particle::subject << u"screen이"_s;
        QTest::newRow("a Latin letter read with a vowel") << u"PDF"_s << Particle::object << u"PDF를"_s;
        QTest::newRow("a file name (png 피엔지)")
            << u"capture-0001.png"_s << Particle::topic << u"capture-0001.png는"_s;
        // The quote is skipped when choosing (서 ends in a vowel, so 가), yet the particle still
        // goes after it.
        QTest::newRow("a closing quote looked through")
            << u"“보고서”"_s << Particle::subject << u"“보고서”가"_s;
        QTest::newRow("brackets looked through") << u"(매출)"_s << Particle::subject << u"(매출)이"_s;
        QTest::newRow("a slash at the end")
            << u"/home/민준/책장/"_s << Particle::topic << u"/home/민준/책장/은"_s;
        // With no readable character the vowel form is the fallback.
        QTest::newRow("nothing to go by") << u"…"_s << Particle::subject << u"…가"_s;
        // Han characters take the vowel form too, although 京 read in Korean as 경 would end in a
        // consonant.
        QTest::newRow("another script") << u"東京"_s << Particle::object << u"東京를"_s;
    }

    void particles() {
        QFETCH(QString, word);
        QFETCH(Particle, particle);
        QFETCH(QString, expected);
        QCOMPARE(withParticle(word, particle), expected);
    }
};

QTEST_APPLESS_MAIN(TestTextRules)
#include "tst_TextRules.moc"
