#include "CVideoAnalyseConfig.h"

#include "CConfigTarget.h"
#include "CRegulationDomeCamera.h"
#include "CRegulationGoods.h"
#include "CRegulationPainting.h"
#include "CRegulationdiagnosis.h"
#include "CRuleGoodsMyLabel.h"
#include "ui_CVideoAnalyseConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSignalBlocker>
#include <QToolButton>

namespace {

// The dome tracking's shelter areas, one record per channel.
constexpr ConfigTable ShelterTable{CVideoAnalyseConfig::Shelters, 124, 64};

LinkagePageLayout analysisLayout()
{
    LinkagePageLayout l;
    l.type = CVideoAnalyseConfig::Type;
    l.size = CVideoAnalyseConfig::Size;
    l.block = CVideoAnalyseConfig::Linkage;
    l.enableByte = CVideoAnalyseConfig::Enable;
    // Phone report, record (always offered, see header()), snapshot, FTP,
    // PTZ, write log.
    const int offers[6] = {0, -1, 1, 2, 3, 4};
    std::copy(std::begin(offers), std::end(offers), l.offers);
    l.context = "CVideoAnalyseConfig";
    l.interval = true;
    return l;
}

struct Kind
{
    const char *text;
    int algorithm;
};

// The order the list always keeps.
constexpr Kind Kinds[] = {{QT_TRANSLATE_NOOP("CVideoAnalyseConfig", "Surrounding the alert"), 0},
                          {QT_TRANSLATE_NOOP("CVideoAnalyseConfig", "Items care"), 1},
                          {QT_TRANSLATE_NOOP("CVideoAnalyseConfig", "Video diagnostic"), 2},
                          {QT_TRANSLATE_NOOP("CVideoAnalyseConfig", "Dome Camera"), 4}};

} // namespace

CVideoAnalyseConfig::CVideoAnalyseConfig(QWidget *parent)
    : CLinkagePage(parent, analysisLayout()), m_ui(new Ui::CVideoAnalyseConfig)
{
    setObjectName(QStringLiteral("DeviceCOnfigWidget_CVideoAnalyseConfig"));
    m_ui->setupUi(this);
    setUpLinkage(m_ui->checkBoxEnable);
    linkage()->setAlarmOutDelayTexts(
        QT_TRANSLATE_NOOP("CVideoAnalyseConfig", "The time of intelligentAnalyse delay must be more than the 10!"),
        QT_TRANSLATE_NOOP("CVideoAnalyseConfig", "The time of intelligentAnalyse delay must be less than the 3000!"));
    m_perimeter = new CRegulationPainting(this);
    m_object = new CRegulationGoods(this);
    m_diagnosis = new CRegulationdiagnosis(this);
    m_dome = new CRegulationDomeCamera(this);

    connect(this, &CVideoAnalyseConfig::updateRuleCapturePic, this, &CVideoAnalyseConfig::onRuleCapturepicType);
    connect(this, &CVideoAnalyseConfig::updateRulePEACapturepic, m_perimeter, &CRegulationPainting::updateCapturePic);
    connect(this, &CVideoAnalyseConfig::updateRuleOSACapturepic, m_object, &CRegulationGoods::updateCapturePic);
    connect(this, &CVideoAnalyseConfig::updateRuleBCTCapturepic, m_dome, &CRegulationDomeCamera::updateCapturePic);
    connect(m_dome, &CRegulationDomeCamera::ptzControllOrder, this, &CVideoAnalyseConfig::ptzControllOrder);
    connect(m_ui->toolButtonOK, &QToolButton::clicked, this, &CVideoAnalyseConfig::onOK);
    connect(m_ui->toolButtonCancel, &QToolButton::clicked, this, &CVideoAnalyseConfig::returnToMainPanel);
    connect(m_ui->toolButtonApply, &QToolButton::clicked, this, &CVideoAnalyseConfig::onApply);
    connect(m_ui->toolButtonRegulationSetting, &QToolButton::clicked, this, &CVideoAnalyseConfig::onFunctionChoice);
    connect(m_ui->comboBoxArithmetic, &QComboBox::currentIndexChanged, this, &CVideoAnalyseConfig::onArithmethisChoice);
    connect(m_object, &CRegulationGoods::getStrPuleOSC, this, &CVideoAnalyseConfig::onGetStrRuleOSC);
    connect(m_perimeter, &CRegulationPainting::getStrRulePea, this, &CVideoAnalyseConfig::onGetStrRulePea);
    connect(m_diagnosis, &CRegulationdiagnosis::getStrRuleAVD, this, &CVideoAnalyseConfig::onGetStrRulwAVD);
    connect(m_dome, &CRegulationDomeCamera::getStrRuleBCT, this, &CVideoAnalyseConfig::onGetStrRulwBCT);

    for (QToolButton *b : {m_ui->toolButtonApply, m_ui->toolButtonOK, m_ui->toolButtonCancel})
        b->setObjectName(QStringLiteral("NormalControlButton"));
}

CVideoAnalyseConfig::~CVideoAnalyseConfig()
{
    delete m_ui;
}

int CVideoAnalyseConfig::chosenAlgorithm() const
{
    const int i = m_ui->comboBoxArithmetic->currentIndex();
    return i < 0 ? -1 : m_ui->comboBoxArithmetic->itemData(i).toInt();
}

size_t CVideoAnalyseConfig::displayBoxes(int algorithm)
{
    return algorithm == PerimeterKind ? Perimeter : algorithm == ObjectKind ? Object : 0;
}

LinkageHeader CVideoAnalyseConfig::header(const ConfigRecord &r) const
{
    LinkageHeader h = CLinkagePage::header(r);
    // Recording is offered on every device.
    h.record = true;
    return h;
}

void CVideoAnalyseConfig::setLinkageEnabled(bool on)
{
    m_ui->checkBoxEnableShowTraces->setVisible(on);
    const QList<QWidget *> controls = {m_ui->toolButtonPeriodSetting,
                                       m_ui->comboBoxAlarmOutChannel,
                                       m_ui->checkBoxEnableAlarmOut,
                                       m_ui->comboBoxRecordChannel,
                                       m_ui->checkBoxEnableRecord,
                                       m_ui->comboBoxSnapshotChannel,
                                       m_ui->checkBoxEnableSnapshot,
                                       m_ui->comboBoxTourChannel,
                                       m_ui->checkBoxEnableTour,
                                       m_ui->lineEditInterval,
                                       m_ui->lineEditAlarmOutDelay,
                                       m_ui->lineEditRecordDelay,
                                       m_ui->comboBoxShowMessage,
                                       m_ui->comboBoxSendEmail,
                                       m_ui->comboBoxWriteLog,
                                       m_ui->comboBoxBuzzer,
                                       m_ui->comboBoxFTP,
                                       m_ui->comboBoxPhoneReport,
                                       m_ui->labelAlarmOut,
                                       m_ui->labelDelayAlarmOut,
                                       m_ui->labelDelayRecord,
                                       m_ui->labelSecondsAlarmOut,
                                       m_ui->comboBoxPTZActionOpr,
                                       m_ui->comboBoxPTZActivitionChannel,
                                       m_ui->labelPTZLink,
                                       m_ui->labelTour,
                                       m_ui->labelSnapshot,
                                       m_ui->labelRecord,
                                       m_ui->labelShowMessage,
                                       m_ui->labelSendEmail,
                                       m_ui->labelWriteLog,
                                       m_ui->labelBuzzer,
                                       m_ui->labelFTP,
                                       m_ui->labelPMS};
    for (QWidget *w : controls)
        w->setEnabled(on);
}

void CVideoAnalyseConfig::onArithmethisChoice(int index)
{
    const int algorithm = index < 0 ? -1 : m_ui->comboBoxArithmetic->itemData(index).toInt();
    setLinkageEnabled(algorithm != DomeKind);
    // Video diagnosis draws nothing: neither display switch applies, whether
    // the kind was loaded or chosen.
    if (algorithm == DiagnosisKind) {
        m_ui->checkBoxEnableShowTraces->hide();
        m_ui->checkBoxEnableRegulation->hide();
    } else {
        m_ui->checkBoxEnableRegulation->show();
    }
}

void CVideoAnalyseConfig::onEnableCheckStatusChanged(int state)
{
    CLinkagePage::onEnableCheckStatusChanged(state);
    m_ui->toolButtonRegulationSetting->setEnabled(state == Qt::Checked);
    // The stored algorithm, not the choice not yet saved, decides.
    const int stored = record().int32(Algorithm);
    if (stored == DomeKindOld || stored == DomeKind)
        setLinkageEnabled(false);
}

void CVideoAnalyseConfig::readOwn(const ConfigRecord &r)
{
    const CConfigTarget &target = CConfigTarget::current();
    m_channel = target.nChannel;
    const bool channelInRecord = m_channel >= 0 && m_channel < 128;
    auto offered = [&](size_t offers) { return channelInRecord && r.uint8(offers + size_t(m_channel)) != 0; };
    const bool offers[4] = {offered(PerimeterOffer), offered(ObjectOffer), offered(DiagnosisOffer),
                            target.ability(DomeAbility)};

    const QSignalBlocker quiet(m_ui->comboBoxArithmetic);
    m_ui->comboBoxArithmetic->clear();
    for (int k = 0; k < 4; ++k)
        if (offers[k])
            m_ui->comboBoxArithmetic->addItem(tr(Kinds[k].text), Kinds[k].algorithm);
    int stored = r.int32(Algorithm);
    if (stored == DomeKindOld)
        stored = DomeKind;
    // A stored algorithm the channel does not offer selects nothing and is
    // saved back as it was.
    m_ui->comboBoxArithmetic->setCurrentIndex(m_ui->comboBoxArithmetic->findData(stored));
    onArithmethisChoice(m_ui->comboBoxArithmetic->currentIndex());

    if (stored == DomeKind)
        setLinkageEnabled(false);
    if (const size_t boxes = displayBoxes(stored)) {
        m_ui->checkBoxEnableShowTraces->setChecked(r.int32(boxes) != 0);
        m_ui->checkBoxEnableRegulation->setChecked(r.int32(boxes + 4) != 0);
    } else if (stored == DomeKind) {
        m_ui->checkBoxEnableShowTraces->setChecked(r.int32(Dome) != 0);
    }
    if (stored == PerimeterKind)
        m_perimeter->setRuleData(r.data() + Perimeter);
    if (stored == ObjectKind)
        m_object->setRuleData(r.data() + Object, r.int32(ObjectKinds));
    if (stored == DiagnosisKind)
        m_diagnosis->setRuleData(r.data() + Diagnosis, 0);
    const ConfigRecord shelter = r.entry(ShelterTable, m_channel);
    if (stored == DomeKind && shelter.isValid())
        m_dome->setRuleData(r.data() + Dome, m_channel, shelter.data());
    // The enable rule last: the choice above switched the linkage rows on.
    onEnableCheckStatusChanged(r.uint8(Enable) != 0 ? Qt::Checked : Qt::Unchecked);
}

void CVideoAnalyseConfig::writeOwn(ConfigRecord &r)
{
    const int algorithm = chosenAlgorithm();
    if (algorithm < 0)
        return;
    r.setInt32(Algorithm, algorithm);
    if (const size_t boxes = displayBoxes(algorithm)) {
        r.setInt32(boxes, m_ui->checkBoxEnableShowTraces->isChecked() ? 1 : 0);
        r.setInt32(boxes + 4, m_ui->checkBoxEnableRegulation->isChecked() ? 1 : 0);
    }
}

void CVideoAnalyseConfig::onFunctionChoice()
{
    switch (chosenAlgorithm()) {
    case PerimeterKind:
        emit catchRulePicture(1);
        m_perimeter->setRuleData(record().data() + Perimeter);
        m_perimeter->exec();
        break;
    case ObjectKind:
        emit catchRulePicture(2);
        m_object->setRuleData(record().data() + Object, record().int32(ObjectKinds));
        m_object->exec();
        break;
    case DiagnosisKind:
        // Every opening starts from the record: a cancelled edit is gone.
        m_diagnosis->setRuleData(record().data() + Diagnosis, 0);
        m_diagnosis->exec();
        break;
    case DomeKind: {
        // A channel outside the record's 64 shelter records has no rule here.
        const ConfigRecord shelter = record().entry(ShelterTable, m_channel);
        if (!shelter.isValid())
            break;
        m_dome->setRuleData(record().data() + Dome, m_channel, shelter.data());
        m_dome->exec();
        break;
    }
    default:
        break;
    }
}

void CVideoAnalyseConfig::onGetStrRulePea()
{
    QByteArray rule = m_perimeter->ruleData();
    const ConfigRecord w(rule.data(), size_t(rule.size()));
    ConfigRecord r = record();
    r.setInt32(Perimeter + CRegulationPainting::AreaOn, w.int32(CRegulationPainting::AreaOn));
    r.setInt32(Perimeter + CRegulationPainting::LineOn, w.int32(CRegulationPainting::LineOn));
    // Only the chosen rule: the other keeps what the device sent.
    if (w.int32(CRegulationPainting::LineOn) != 0)
        r.setBytes(Perimeter + CRegulationPainting::Line,
                   w.bytes(CRegulationPainting::Line, CRegulationPainting::LineSize));
    else
        r.setBytes(Perimeter + CRegulationPainting::Area,
                   w.bytes(CRegulationPainting::Area, CRegulationPainting::AreaSize));
}

void CVideoAnalyseConfig::onGetStrRuleOSC()
{
    QByteArray rule = m_object->ruleData();
    const ConfigRecord w(rule.data(), size_t(rule.size()));
    ConfigRecord r = record();
    int first = -1;
    for (int k = 0; k < CRegulationGoods::Kinds; ++k) {
        r.setInt32(Object + CRegulationGoods::kindOn(k), w.int32(CRegulationGoods::kindOn(k)));
        if (first < 0 && w.int32(CRegulationGoods::kindOn(k)) != 0)
            first = k;
    }
    // The region of the kind that is on; the other kinds' regions keep what
    // the device sent.
    if (first >= 0)
        r.setBytes(Object + CRegulationGoods::region(first),
                   w.bytes(CRegulationGoods::region(first), CRuleGoodsMyLabel::RegionSize));
}

void CVideoAnalyseConfig::onGetStrRulwAVD()
{
    ConfigRecord copy(const_cast<char *>(m_diagnosis->ruleData().constData()), CRegulationdiagnosis::RuleSize);
    ConfigRecord r = record();
    r.setInt32(DiagnosisSensitivity, copy.int32(CRegulationdiagnosis::Sensitivity));
    r.setInt32(DiagnosisScene, copy.int32(CRegulationdiagnosis::SceneChange));
}

void CVideoAnalyseConfig::onGetStrRulwBCT()
{
    ConfigRecord shelter = record().entry(ShelterTable, m_channel);
    if (!shelter.isValid())
        return;
    shelter.setBytes(0, m_dome->shelterData());
    // The tracking block but its first word (the page's own display switch)
    // and its last 64 bytes.
    record().setBytes(Dome + 4, m_dome->trackingData().mid(4, 320));
}

void CVideoAnalyseConfig::onRuleCapturepicType(const QString &strFile, int nIndex)
{
    switch (nIndex) {
    case 1:
        emit updateRulePEACapturepic(strFile);
        break;
    case 2:
        emit updateRuleOSACapturepic(strFile);
        break;
    case 4:
        emit updateRuleBCTCapturepic(strFile);
        break;
    default:
        break;
    }
}
