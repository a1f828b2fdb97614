#pragma once

#include "CLinkagePage.h"

namespace Ui {
class CVideoAnalyseConfig;
}

class CRegulationDomeCamera;
class CRegulationdiagnosis;
class CRegulationGoods;
class CRegulationPainting;

// The intelligent video analysis of one channel (configuration type 76,
// 14176 bytes): whether it is on, the algorithm the device runs, that
// algorithm's rule and the alarm linkage (the block at 704). The algorithm
// list holds only the kinds the channel offers; every item carries its
// algorithm number, so a channel offering some of the kinds saves the kind
// shown. The rule dialogs edit their own copies; a confirmed rule goes into
// the record at once and reaches the device with the next save.
class CVideoAnalyseConfig : public CLinkagePage
{
    Q_OBJECT
public:
    static constexpr int Type = 76;
    static constexpr int Size = 14176;
    static constexpr size_t PerimeterOffer = 20, ObjectOffer = 152, ObjectKinds = 280, DiagnosisOffer = 284,
                            Enable = 696, Algorithm = 700, Linkage = 704, Perimeter = 3260, Object = 3528,
                            Diagnosis = 5772, Dome = 5852, Shelters = 6240;
    static constexpr size_t DiagnosisSensitivity = Diagnosis, DiagnosisScene = Diagnosis + 28;
    // The byte of the device ability record that offers dome tracking.
    static constexpr int DomeAbility = 180;
    enum AlgorithmKind
    {
        PerimeterKind = 0,
        ObjectKind = 1,
        DiagnosisKind = 2,
        DomeKindOld = 3,
        DomeKind = 4
    };

    explicit CVideoAnalyseConfig(QWidget *parent = nullptr);
    ~CVideoAnalyseConfig() override;

    CRegulationdiagnosis *diagnosisDialog() const { return m_diagnosis; }
    CRegulationPainting *perimeterEditor() const { return m_perimeter; }
    CRegulationGoods *objectEditor() const { return m_object; }
    CRegulationDomeCamera *domeEditor() const { return m_dome; }
    // The algorithm number of the current choice, -1 without one.
    int chosenAlgorithm() const;

signals:
    void catchRulePicture(int nIndex);
    void updateRuleCapturePic(QString strFile, int nIndex);
    void updateRulePEACapturepic(QString strFile);
    void updateRuleOSACapturepic(QString strFile);
    void updateRuleBCTCapturepic(QString strFile);
    void ptzControllOrder(int nCommand, int nValue, int nTarget, int nSpeed, int nPictureIndex);

public slots:
    void onEnableCheckStatusChanged(int state) override;
    void onArithmethisChoice(int index);
    void onFunctionChoice();
    void onGetStrRulePea();
    void onGetStrRuleOSC();
    void onGetStrRulwAVD();
    void onGetStrRulwBCT();
    void onRuleCapturepicType(const QString &strFile, int nIndex);

protected:
    LinkageHeader header(const ConfigRecord &r) const override;
    void readOwn(const ConfigRecord &r) override;
    void writeOwn(ConfigRecord &r) override;

private:
    // Linkage controls on or off (off while dome tracking is chosen).
    void setLinkageEnabled(bool on);
    // The two display boxes of the algorithm, where its block keeps them.
    static size_t displayBoxes(int algorithm);

    Ui::CVideoAnalyseConfig *m_ui;
    CRegulationPainting *m_perimeter;
    CRegulationGoods *m_object;
    CRegulationdiagnosis *m_diagnosis;
    CRegulationDomeCamera *m_dome;
    int m_channel = -1;
};
