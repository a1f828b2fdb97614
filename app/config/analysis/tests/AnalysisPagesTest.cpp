// The video analysis page and its diagnosis dialog on the fake configuration
// host: what the page keeps of its record, the algorithm list by the
// channel's offers, the linkage switch of dome tracking, the delay checks,
// the diagnosis rule and the routing of rule pictures.
#include "CRegulationdiagnosis.h"
#include "CVideoAnalyseConfig.h"
#include "ConfigPageHarness.h"
#include "RecordBytes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace confharness;

namespace {

constexpr int Function = 24;
constexpr int Type = CVideoAnalyseConfig::Type;
constexpr int Size = CVideoAnalyseConfig::Size;

// The bytes a save without rule edits may write for a channel.
Fields pageFields(int)
{
    Fields f = {{696, 1}, {700, 4}, {3260, 8}, {3528, 8}};
    for (auto [offset, length] : std::initializer_list<std::pair<size_t, size_t>>{
             {0, 132}, {132, 256}, {388, 128}, {644, 8}, {652, 512}, {2340, 9}, {2350, 1}, {2352, 1}})
        f.push_back({704 + offset, length});
    return f;
}

// Two channels, one alarm output, delays the checks accept, every kind
// offered on channel 0.
QByteArray savable()
{
    QByteArray r(Size, '\0');
    put32(r, 8, 1);
    put32(r, 12, 1);
    put32(r, 16, 1);
    put32(r, 704 + 128, 20);
    put32(r, 704 + 648, 20);
    r[20] = r[152] = r[284] = 1;
    return r;
}

void makeSavable(QByteArray &r)
{
    put32(r, 704 + 128, 20);
    put32(r, 704 + 648, 20);
}

class AnalysisPage : public ConfigPageHarness
{
protected:
    void offerAbilities(int channel, bool dome)
    {
        QByteArray ability(204, '\0');
        ability[29] = 1;
        if (dome)
            ability[CVideoAnalyseConfig::DomeAbility] = 1;
        host().setRecord(1, channel, 0, ability);
    }

    CVideoAnalyseConfig *openWith(const QByteArray &record, bool dome = true, int channel = 0)
    {
        makeWindow();
        offerAbilities(channel, dome);
        host().setRecord(1, channel, Type, record);
        bind(1, channel);
        return qobject_cast<CVideoAnalyseConfig *>(open(Function));
    }

    QByteArray lastWrite()
    {
        QByteArray out;
        for (const FakeConfigHost::Write &w : host().writes())
            if (w.type == Type)
                out = w.record;
        return out;
    }

    int writeCount()
    {
        int n = 0;
        for (const FakeConfigHost::Write &w : host().writes())
            n += w.type == Type;
        return n;
    }

    template <class T> static T *child(QWidget *page, const char *name)
    {
        return page->findChild<T *>(QLatin1String(name));
    }
};

TEST_F(AnalysisPage, KeepsTheBytesItDoesNotOwnAndSavesOnlyAfterItsOwnRead)
{
    makeWindow();
    offerAbilities(0, true);
    PageCase c = PageCase::forFunction(Function, Type, Size);
    c.ownedFields = pageFields;
    c.prepareRecord = makeSavable;
    for (uint32_t seed : {1u, 2u, 3u})
        EXPECT_TRUE(checkPreservesUnownedBytes(c, seed));
    EXPECT_TRUE(checkNoSaveWithoutGoodRead(c));
    EXPECT_TRUE(checkIgnoresForeignAnswers(c));
}

// Open and OK without edits: the record the device sent goes back as it was,
// byte for byte, for each stored algorithm.
TEST_F(AnalysisPage, OkWithoutEditsSendsTheRecordBack)
{
    for (int algorithm : {0, 1, 2, 4}) {
        SCOPED_TRACE(algorithm);
        QByteArray r = savable();
        r[696] = 1;
        put32(r, 700, algorithm);
        put32(r, 3260, 1);
        put32(r, 3532, 1);
        put32(r, 5772, 7); // a diagnosis level the dialog would show as "hight"
        r[704 + 1] = 1;    // channel 2 records
        r[704 + 2345] = 1;
        r[704 + 2340] = 1;
        r[704 + 2344] = 1;
        CVideoAnalyseConfig *page = openWith(r);
        ASSERT_TRUE(page && page->readSucceeded());
        page->onOK();
        settle();
        EXPECT_EQ(lastWrite().toHex(), r.toHex());
    }
}

// The list holds the offered kinds in their fixed order, each tied to its
// algorithm number: the stored one is shown, and a save stores the kind shown.
TEST_F(AnalysisPage, AlgorithmListFollowsTheOffersAndSavesTheKindShown)
{
    struct Case
    {
        const char *name;
        bool perimeter, object, diagnosis, dome;
        int stored;
        QStringList items;
        int shown;  // index selected
        int choose; // index chosen then, -1: none
        int saved;  // algorithm saved
    };
    const QStringList all = {"Surrounding the alert", "Items care", "Video diagnostic", "Dome Camera"};
    const Case cases[] = {
        {"all four, dome", true, true, true, true, 4, all, 3, -1, 4},
        {"all four, old dome number", true, true, true, true, 3, all, 3, -1, 4},
        {"object and dome", false, true, false, true, 4, {"Items care", "Dome Camera"}, 1, 0, 1},
        {"diagnosis only", false, false, true, false, 2, {"Video diagnostic"}, 0, -1, 2},
        {"perimeter and diagnosis, choose diagnosis",
         true,
         false,
         true,
         false,
         0,
         {"Surrounding the alert", "Video diagnostic"},
         0,
         1,
         2},
        {"stored kind not offered", false, true, false, false, 2, {"Items care"}, -1, -1, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray r = savable();
        r[20] = c.perimeter;
        r[152] = c.object;
        r[284] = c.diagnosis;
        r[696] = 1;
        put32(r, 700, c.stored);
        CVideoAnalyseConfig *page = openWith(r, c.dome);
        ASSERT_TRUE(page && page->readSucceeded());
        auto *list = child<QComboBox>(page, "comboBoxArithmetic");
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->itemText(i);
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(list->currentIndex(), c.shown);
        if (c.choose >= 0)
            list->setCurrentIndex(c.choose);
        page->onApply();
        settle();
        EXPECT_EQ(get32(lastWrite(), 700), c.saved);
    }
}

// Dome tracking switches the linkage controls off; the enable box brings
// them back only while the stored algorithm is not dome tracking.
TEST_F(AnalysisPage, DomeTrackingSwitchesTheLinkageOff)
{
    QByteArray r = savable();
    r[696] = 1;
    put32(r, 700, 4);
    CVideoAnalyseConfig *page = openWith(r);
    ASSERT_TRUE(page);
    auto *traces = child<QCheckBox>(page, "checkBoxEnableShowTraces");
    auto *display = child<QCheckBox>(page, "checkBoxEnableRegulation");
    auto *records = child<QComboBox>(page, "comboBoxRecordChannel");
    EXPECT_EQ(child<QComboBox>(page, "comboBoxArithmetic")->currentText(), "Dome Camera");
    EXPECT_FALSE(traces->isVisibleTo(page));
    EXPECT_TRUE(display->isVisibleTo(page));
    EXPECT_FALSE(records->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(page, "lineEditAlarmOutDelay")->isEnabled());
    auto *enable = child<QCheckBox>(page, "checkBoxEnable");
    enable->setChecked(false);
    enable->setChecked(true);
    EXPECT_FALSE(records->isEnabled());

    // Stored perimeter, dome chosen but not saved: the box re-enables them.
    put32(r, 700, 0);
    page = openWith(r);
    ASSERT_TRUE(page);
    records = child<QComboBox>(page, "comboBoxRecordChannel");
    EXPECT_TRUE(records->isEnabled());
    child<QComboBox>(page, "comboBoxArithmetic")->setCurrentIndex(3);
    EXPECT_FALSE(records->isEnabled());
    enable = child<QCheckBox>(page, "checkBoxEnable");
    enable->setChecked(false);
    EXPECT_FALSE(records->isEnabled());
    EXPECT_FALSE(child<QToolButton>(page, "toolButtonRegulationSetting")->isEnabled());
    enable->setChecked(true);
    EXPECT_TRUE(records->isEnabled());
    EXPECT_TRUE(child<QToolButton>(page, "toolButtonRegulationSetting")->isEnabled());

    // Video diagnosis has no display switches, loaded or chosen.
    child<QComboBox>(page, "comboBoxArithmetic")->setCurrentIndex(2);
    EXPECT_FALSE(child<QCheckBox>(page, "checkBoxEnableShowTraces")->isVisibleTo(page));
    EXPECT_FALSE(child<QCheckBox>(page, "checkBoxEnableRegulation")->isVisibleTo(page));
    put32(r, 700, 2);
    page = openWith(r);
    EXPECT_FALSE(child<QCheckBox>(page, "checkBoxEnableShowTraces")->isVisibleTo(page));
    EXPECT_FALSE(child<QCheckBox>(page, "checkBoxEnableRegulation")->isVisibleTo(page));
}

// The two display switches belong to the chosen algorithm's block.
TEST_F(AnalysisPage, DisplaySwitchesGoToTheChosenAlgorithmsBlock)
{
    struct Case
    {
        int algorithm;
        size_t boxes; // 0: stored nowhere
    };
    for (const Case &c : {Case{0, 3260}, Case{1, 3528}, Case{2, 0}}) {
        SCOPED_TRACE(c.algorithm);
        QByteArray r = savable();
        r[696] = 1;
        put32(r, 700, c.algorithm);
        put32(r, 3260, 5);
        put32(r, 3528, 5);
        CVideoAnalyseConfig *page = openWith(r);
        ASSERT_TRUE(page);
        child<QCheckBox>(page, "checkBoxEnableShowTraces")->setChecked(false);
        child<QCheckBox>(page, "checkBoxEnableRegulation")->setChecked(true);
        page->onApply();
        settle();
        const QByteArray w = lastWrite();
        EXPECT_EQ(get32(w, 3260), c.boxes == 3260 ? 0 : 5);
        EXPECT_EQ(get32(w, 3264), c.boxes == 3260 ? 1 : 0);
        EXPECT_EQ(get32(w, 3528), c.boxes == 3528 ? 0 : 5);
        EXPECT_EQ(get32(w, 3532), c.boxes == 3528 ? 1 : 0);
    }
}

// The delays: out of range shows its message and sends nothing; OK still
// returns to the panel.
TEST_F(AnalysisPage, DelaysOutOfRangeRefuseTheSave)
{
    struct Case
    {
        int alarmOut, record;
        const char *message; // nullptr: saved
    };
    const Case cases[] = {
        {9, 20, "The time of intelligentAnalyse delay must be more than the 10!"},
        {10, 20, nullptr},
        {3000, 300, nullptr},
        {3001, 20, "The time of intelligentAnalyse delay must be less than the 3000!"},
        {20, 301, "The time of record delay must be less than the 300!"},
        {20, 9, "The time of record delay must be more than the 10!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.alarmOut << " " << c.record);
        QByteArray r = savable();
        r[696] = 1;
        CVideoAnalyseConfig *page = openWith(r);
        ASSERT_TRUE(page);
        // The validators stop typing past the maximum; the values arrive as
        // a device could store them.
        child<QLineEdit>(page, "lineEditAlarmOutDelay")->setValidator(nullptr);
        child<QLineEdit>(page, "lineEditRecordDelay")->setValidator(nullptr);
        child<QLineEdit>(page, "lineEditAlarmOutDelay")->setText(QString::number(c.alarmOut));
        child<QLineEdit>(page, "lineEditRecordDelay")->setText(QString::number(c.record));
        const int before = writeCount();
        QSignalSpy back(page, &CConfigPageBase::returnToMainPanel);
        page->onOK();
        settle();
        EXPECT_EQ(back.count(), 1);
        if (c.message) {
            EXPECT_EQ(writeCount(), before);
            EXPECT_EQ(lastToast(), c.message);
        } else {
            ASSERT_EQ(writeCount(), before + 1);
            EXPECT_EQ(get32(lastWrite(), 704 + 648), c.alarmOut);
            EXPECT_EQ(get32(lastWrite(), 704 + 128), c.record);
        }
    }
}

// The diagnosis rule: the dialog shows the record's level (a level above the
// three as the highest), OK copies the level and scene change detection
// only, Cancel leaves the record as it was.
TEST_F(AnalysisPage, DiagnosisDialogEditsLevelAndSceneChangeOnly)
{
    struct Case
    {
        int stored;
        const char *shown;
        bool ok;
        int savedLevel;
    };
    const Case cases[] = {{1, "mid", true, 0}, {5, "hight", true, 0}, {5, "hight", false, 5}, {0, "lower", false, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << (c.ok ? " OK" : " Cancel"));
        QByteArray r = savable();
        r[696] = 1;
        put32(r, 700, 2);
        put32(r, 5772, c.stored);
        for (size_t k = 4; k < 40; k += 4)
            put32(r, 5772 + k, int(k)); // every switch as the device wrote it
        CVideoAnalyseConfig *page = openWith(r);
        ASSERT_TRUE(page);
        CRegulationdiagnosis *dialog = page->diagnosisDialog();
        bool seen = false;
        QTimer::singleShot(0, dialog, [&] {
            seen = dialog->isVisible();
            auto *level = dialog->findChild<QComboBox *>("comboBoxSensitivity");
            EXPECT_EQ(level->currentText(), c.shown);
            EXPECT_TRUE(dialog->findChild<QCheckBox *>("checkBoxScene")->isChecked());
            EXPECT_FALSE(dialog->findChild<QCheckBox *>("checkBoxNoise")->isVisibleTo(dialog));
            level->setCurrentIndex(0);
            dialog->findChild<QCheckBox *>("checkBoxScene")->setChecked(false);
            for (QPushButton *b : dialog->findChildren<QPushButton *>())
                if (b->text() == (c.ok ? "OK" : "Cancel"))
                    b->click();
        });
        child<QToolButton>(page, "toolButtonRegulationSetting")->click();
        EXPECT_TRUE(seen);
        EXPECT_FALSE(dialog->isVisible());
        page->onApply();
        settle();
        const QByteArray w = lastWrite();
        EXPECT_EQ(get32(w, 5772), c.savedLevel);
        EXPECT_EQ(get32(w, 5800), c.ok ? 0 : 28);
        for (size_t k = 4; k < 40; k += 4) {
            if (k == 28)
                continue;
            EXPECT_EQ(get32(w, 5772 + k), int(k)) << k;
        }
    }
}

// A rule picture reaches the editor of its kind; other kinds are dropped.
TEST_F(AnalysisPage, RulePicturesAreRoutedByKind)
{
    CVideoAnalyseConfig *page = openWith(savable());
    ASSERT_TRUE(page);
    QSignalSpy perimeter(page, &CVideoAnalyseConfig::updateRulePEACapturepic);
    QSignalSpy object(page, &CVideoAnalyseConfig::updateRuleOSACapturepic);
    QSignalSpy dome(page, &CVideoAnalyseConfig::updateRuleBCTCapturepic);
    for (int kind : {1, 2, 3, 4, 0})
        emit window().updateRuleCapturePic(QStringLiteral("/tmp/k%1.jpg").arg(kind), kind);
    ASSERT_EQ(perimeter.count(), 1);
    EXPECT_EQ(perimeter.at(0).at(0).toString(), "/tmp/k1.jpg");
    ASSERT_EQ(object.count(), 1);
    EXPECT_EQ(object.at(0).at(0).toString(), "/tmp/k2.jpg");
    ASSERT_EQ(dome.count(), 1);
    EXPECT_EQ(dome.at(0).at(0).toString(), "/tmp/k4.jpg");
}

} // namespace
