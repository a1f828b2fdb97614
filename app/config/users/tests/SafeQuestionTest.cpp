// The security question window on the fake host: the checks of OK in their
// order, answers kept only as their hash (which matches one computed from
// openssl's MD5), stored answers sent back untouched, and the contact.
#include "CMainIni.h"
#include "CUserManagerSafeQuestion.h"
#include "ConfigPageHarness.h"
#include "DesMd5.h"
#include "FancyMessageBox.h"
#include "FixedText.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

namespace {

constexpr int Length = CUserManagerSafeQuestion::Length;
constexpr int Type = CUserManagerSafeQuestion::Type;

// The values a test can vary in the record. The default answers are 8 characters long like a real
// hash, so they can stand as answers already stored on the device.
struct Questions
{
    int count = 4;
    int q1 = 1, q2 = 2, appVerify = 1;
    QByteArray a1 = "Hash0001", a2 = "Hash0002", email = "me@example.org", phone;
};

// Lays the record out by offset: the count at 0, then seven texts of 256 bytes from byte 4, which
// end at 4 + 7 * 256 = 1796. The verify choice is at 1800, the first question and answer at 1804
// and 1808, the second pair at 2320 and 2324, then 64 bytes each for e-mail at 3868 and phone at
// 3932.
QByteArray questionRecord(const Questions &q)
{
    QByteArray r(Length, '\0');
    char *p = r.data();
    const auto put = [p](size_t offset, int v) { RecordField::setInt32(p, Length, offset, v); };
    put(0, q.count);
    for (int i = 0; i < 7; ++i)
        RecordField::setText(p, Length, 4 + size_t(i) * 256, 256, QStringLiteral("Question %1").arg(i));
    put(1800, q.appVerify);
    put(1804, q.q1);
    r.replace(1808, int(q.a1.size()), q.a1);
    put(2320, q.q2);
    r.replace(2324, int(q.a2.size()), q.a2);
    r.replace(3868, int(q.email.size()), q.email);
    r.replace(3932, int(q.phone.size()), q.phone);
    r[1796] = 'x'; // bytes the page does not use
    r[3999] = 'y';
    return r;
}

QByteArray hashOf(const QByteArray &text)
{
    char out[8];
    MakeDevicePasswordHash(out, text.constData());
    return QByteArray(out, 8);
}

class SafeQuestionTest : public confharness::ConfigPageHarness
{
protected:
    void TearDown() override
    {
        // The window goes first, while the harness it works on still exists. The language is a
        // stored setting, so it is put back for the tests that follow.
        page.reset();
        CMainIni::setValue(SettingsKeys::Language, QStringLiteral("en_us"));
        ConfigPageHarness::TearDown();
    }
    // The window for device 1, with or without the contact ability and the
    // phone option, after its read.
    CUserManagerSafeQuestion &open(const QByteArray &record, bool contact, bool phone = false)
    {
        // The phone option depends on the language setting, which must be in place before the
        // window is built.
        CMainIni::setValue(SettingsKeys::Language, phone ? QStringLiteral("SimpChinese") : QStringLiteral("en_us"));
        // Byte 197 of the ability record is the contact ability; the other bytes stay zero. Both
        // records are set before the window is shown, because showing it starts the read.
        QByteArray ability(204, '\0');
        ability[197] = char(contact);
        host().setRecord(1, -1, 0, ability);
        host().setRecord(1, -1, Type, record);
        bind(1, -1);
        // Replaces the window of an earlier open(), so widgets fetched from that one must not be
        // used any more.
        page = std::make_unique<CUserManagerSafeQuestion>();
        page->show();
        settle();
        EXPECT_TRUE(page->readSucceeded());
        return *page;
    }
    template <class T> T *child(const char *name)
    {
        T *w = page->findChild<T *>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QLineEdit *edit(const char *name) { return child<QLineEdit>(name); }
    QPushButton *ok()
    {
        for (QPushButton *b : page->findChildren<QPushButton *>())
            if (b->text() == QLatin1String("OK"))
                return b;
        return nullptr;
    }
    QPushButton *cancel()
    {
        for (QPushButton *b : page->findChildren<QPushButton *>())
            if (b->text() == QLatin1String("Cancel"))
                return b;
        return nullptr;
    }
    // The last record written for this page, or an empty array if there was none since the host
    // last forgot its writes. Taking the last one lets a test save twice and look at the newer
    // record.
    QByteArray sent()
    {
        QByteArray last;
        for (const auto &w : host().writes())
            if (w.type == Type)
                last = w.record;
        return last;
    }
    std::unique_ptr<CUserManagerSafeQuestion> page;
};

TEST_F(SafeQuestionTest, TheChecksOfOkInTheirOrder)
{
    struct Case
    {
        const char *name;
        int q1, q2;
        QString a1, c1, a2, c2;
        bool phone;
        QString contact;
        QString message;
    };
    // Each refused case passes the checks that come before its own. Both questions at 0 are equal
    // and also unset, and the message shows that equality is tested first; two empty answers agree
    // with their confirmations, so they reach the check for empty ones. An empty message marks a
    // case that is saved.
    const Case cases[] = {
        {"both on no question", 0, 0, "", "", "", "", false, "x", "Security issues cannot be the same!"},
        {"the same question", 2, 2, "a", "a", "b", "b", false, "x", "Security issues cannot be the same!"},
        {"the first not set", 0, 3, "", "", "b", "b", false, "x", "Security issues must be set!"},
        {"the second not set", 1, 0, "a", "a", "", "", false, "x", "Security issues must be set!"},
        {"first confirmation differs", 1, 2, "a", "A", "b", "b", false, "x", "Answer do not match!"},
        {"second confirmation differs", 1, 2, "a", "a", "b", "", false, "x", "Answer do not match!"},
        {"an empty answer", 1, 2, "", "", "b", "b", false, "x", "Answer cannot be empty!"},
        {"no contact", 1, 2, "a", "a", "b", "b", false, "", "Contact cannot be empty!"},
        {"a phone of 10", 1, 2, "a", "a", "b", "b", true, "1234567890", "Phone Number error!"},
        {"a phone of 12", 1, 2, "a", "a", "b", "b", true, "123456789012", "Phone Number error!"},
        {"a phone of 11", 1, 2, "a", "a", "b", "b", true, "12345678901", ""},
        {"any e-mail text", 1, 2, "a", "a", "b", "b", false, "z", ""},
    };
    for (const Case &k : cases) {
        CUserManagerSafeQuestion &w = open(questionRecord({}), true, true);
        // The combos are set before the texts, because changing a question or the kind of contact
        // refills or empties the fields that belong to it. Entry 0 is the phone, entry 1 the
        // e-mail.
        child<QComboBox>("comboBoxContact")->setCurrentIndex(k.phone ? 0 : 1);
        child<QComboBox>("comboBoxQuestion1")->setCurrentIndex(k.q1);
        child<QComboBox>("comboBoxQuestion2")->setCurrentIndex(k.q2);
        edit("lineEditAnswer1")->setText(k.a1);
        edit("lineEditConfirm1")->setText(k.c1);
        edit("lineEditAnswer2")->setText(k.a2);
        edit("lineEditConfirm2")->setText(k.c2);
        edit("lineEditContent")->setText(k.contact);
        // Drops earlier writes and empties the toast, so what is found afterwards comes from this
        // click alone.
        host().forget();
        FancyMessageBox::showMessage(QString());
        ok()->click();
        settle();
        if (k.message.isEmpty()) {
            EXPECT_TRUE(lastToast().contains("Save Config")) << k.name << ": " << lastToast().toStdString();
        } else {
            EXPECT_EQ(lastToast(), k.message) << k.name;
        }
        EXPECT_EQ(sent().isEmpty(), !k.message.isEmpty()) << k.name;
        EXPECT_EQ(w.isVisible(), !k.message.isEmpty()) << k.name << ": a save closes the window";
    }
}

TEST_F(SafeQuestionTest, AnswersAreSentAsTheirHashAndStoredOnesUntouched)
{
    const QByteArray read = questionRecord({});
    open(read, false);
    EXPECT_EQ(edit("lineEditAnswer1")->text(), "Hash0001");
    EXPECT_EQ(edit("lineEditAnswer1")->echoMode(), QLineEdit::Password);
    ok()->click();
    settle();
    QByteArray r = sent();
    ASSERT_EQ(r.size(), Length);
    EXPECT_EQ(r, read) << "untouched, the record goes back as read (not hashed again)";

    // open() puts the original record back on the host, so this part does not build on the save
    // above.
    open(read, false);
    edit("lineEditAnswer1")->setText("Rex");
    edit("lineEditConfirm1")->setText("Rex");
    // This choice is stored as 0 at byte 1800, where the record read held 1.
    child<QRadioButton>("radioButtonContact")->setChecked(true);
    ok()->click();
    settle();
    r = sent();
    // The old answer is replaced over its 256 bytes: 8 of hash, then 248 zeros.
    EXPECT_EQ(r.mid(1808, 256), hashOf("Rex") + QByteArray(248, '\0'));
    EXPECT_EQ(r.mid(2324, 8), "Hash0002");
    EXPECT_FALSE(r.contains("Rex")) << "no answer in clear";
    EXPECT_EQ(RecordField::getInt32(r.constData(), Length, 1800), 0) << "written without the ability too";
    EXPECT_EQ(r.mid(3868, 64), read.mid(3868, 64)) << "no contact section, no contact written";
}

// The stored answer belongs to the question it was saved with. Choosing question 3 empties the
// field, going back to 1 brings the stored hash into both fields, and 0, meaning no question, also
// disables them.
TEST_F(SafeQuestionTest, SwitchingQuestionsRefillsOrEmptiesTheAnswer)
{
    open(questionRecord({}), false);
    QComboBox *q1 = child<QComboBox>("comboBoxQuestion1");
    q1->setCurrentIndex(3);
    EXPECT_EQ(edit("lineEditAnswer1")->text(), "");
    EXPECT_TRUE(edit("lineEditAnswer1")->isEnabled());
    q1->setCurrentIndex(1);
    EXPECT_EQ(edit("lineEditAnswer1")->text(), "Hash0001");
    EXPECT_EQ(edit("lineEditConfirm1")->text(), "Hash0001");
    q1->setCurrentIndex(0);
    EXPECT_EQ(edit("lineEditAnswer1")->text(), "");
    EXPECT_FALSE(edit("lineEditConfirm1")->isEnabled());

    Questions many;
    // The record claims 500 questions but has room for seven texts; trusting the count would read
    // far past them.
    many.count = 500;
    open(questionRecord(many), false);
    EXPECT_EQ(q1 = child<QComboBox>("comboBoxQuestion1"), q1);
    EXPECT_EQ(child<QComboBox>("comboBoxQuestion1")->count(), 7) << "held to the room of the record";
}

TEST_F(SafeQuestionTest, TheContactSectionFollowsTheAbility)
{
    CUserManagerSafeQuestion &plain = open(questionRecord({}), false);
    EXPECT_EQ(plain.size(), QSize(630, 380));
    EXPECT_TRUE(child<QGroupBox>("groupBoxVerify")->isHidden());
    EXPECT_TRUE(child<QGroupBox>("groupBoxContact")->isHidden());
    EXPECT_FALSE(cancel()->isHidden());

    Questions q;
    q.phone = "13800000000";
    // A 0 here selects the contact button, the reverse of the default record.
    q.appVerify = 0;
    CUserManagerSafeQuestion &full = open(questionRecord(q), true, true);
    EXPECT_EQ(full.size(), QSize(630, 600));
    EXPECT_TRUE(cancel()->isHidden());
    EXPECT_EQ(child<QComboBox>("comboBoxContact")->currentText(), "PhoneNum");
    EXPECT_EQ(edit("lineEditContent")->text(), "13800000000");
    EXPECT_TRUE(child<QRadioButton>("radioButtonContact")->isChecked());
    child<QComboBox>("comboBoxContact")->setCurrentIndex(1);
    EXPECT_EQ(edit("lineEditContent")->text(), "me@example.org");
    // Of the 70 characters 64 are stored, which fills the field to its last byte. A reader must
    // therefore stop at the field's length and not look for a NUL.
    edit("lineEditContent")->setText(QString(70, QLatin1Char('m')));
    ok()->click();
    settle();
    const QByteArray r = sent();
    EXPECT_EQ(r.mid(3868, 64), QByteArray(64, 'm')) << "a full field has no NUL";
    EXPECT_EQ(r.mid(3932, 64), QByteArray(64, '\0')) << "the other contact is cleared";
    EXPECT_EQ(r[3999], 'y');
}

// Needs the openssl program on the path. The texts include UTF-8 and one of 300 bytes, which is
// longer than a single 64-byte MD5 block.
TEST_F(SafeQuestionTest, TheHashMatchesOneComputedFromOpensslsMd5)
{
    const QByteArray texts[] = {"", "a", "admin", "Rex the dog", "\xC3\xA9t\xC3\xA9", QByteArray(300, 'q')};
    for (const QByteArray &text : texts) {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("dgst"), QStringLiteral("-md5"), QStringLiteral("-binary")});
        ASSERT_TRUE(openssl.waitForStarted(5000));
        openssl.write(text);
        // openssl gives the digest only at the end of its input, so the channel has to be closed
        // before waiting.
        openssl.closeWriteChannel();
        ASSERT_TRUE(openssl.waitForFinished(10000));
        const QByteArray d = openssl.readAllStandardOutput();
        ASSERT_EQ(d.size(), 16);
        QByteArray expected;
        // Each pair of digest bytes gives one character: the sum modulo 62 picks from 0-9, A-Z,
        // a-z in that order. Bytes 212 and 29 add up to 241, the remainder is 55, and 55 - 36 = 19
        // places after 'a' is 't'. Without the casts, bytes above 127 would be negative where char
        // is signed.
        for (int i = 0; i < 8; ++i) {
            const int v = (uint8_t(d[2 * i]) + uint8_t(d[2 * i + 1])) % 62;
            expected.append(char(v < 10 ? '0' + v : v < 36 ? 'A' + v - 10 : 'a' + v - 36));
        }
        EXPECT_EQ(hashOf(text), expected) << text.left(20).toStdString();
    }
}

} // namespace
