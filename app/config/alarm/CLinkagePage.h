#pragma once

#include "CAlarmEventPage.h"
#include "CAlarmLinkage.h"

class CAlarmPeriod;
class QCheckBox;

// Where an event record keeps what its linkage page shows.
struct LinkagePageLayout
{
    int type = 0;
    int size = 0;
    size_t block = 0;      // the linkage block
    size_t enableByte = 0; // the detector's enable flag
    int offers[6] = {0, 1, 2, 3, 4, 5};
    size_t channelsA = 8;
    size_t channelsB = 12;
    int alarmOutputs = 16; // -1: the page lists none
    const char *context = "";
    const char *debugLine = "";
    bool interval = false;
};

// A page made of an enable box, a few settings of its own and the linkage
// block: loads and saves the block and the enable flag, and leaves its own
// settings to readOwn and writeOwn.
class CLinkagePage : public CAlarmEventPage
{
    Q_OBJECT
public:
    CAlarmLinkage *linkage() const { return m_linkage; }
    CAlarmPeriod *periodDialog() const { return m_period; }

public slots:
    // The enable rule: everything but the enable box and the page's buttons
    // follows the box.
    virtual void onEnableCheckStatusChanged(int state);

protected:
    CLinkagePage(QWidget *parent, const LinkagePageLayout &layout);
    // After the form is built (and before the buttons are renamed): the
    // period dialog, the block's rows and the enable box.
    void setUpLinkage(QCheckBox *enable);
    // After the block's rows are filled.
    virtual void readOwn(const ConfigRecord &) {}
    // Before the block's rows are written.
    virtual void writeOwn(ConfigRecord &) {}
    virtual LinkageHeader header(const ConfigRecord &r) const;
    QCheckBox *enableBox() const { return m_enable; }
    const LinkagePageLayout &layout() const { return m_layout; }

    void readRecord(int nResult) override;
    bool collect() override;

private:
    LinkagePageLayout m_layout;
    char *m_config = nullptr;
    CAlarmPeriod *m_period = nullptr;
    CAlarmLinkage *m_linkage = nullptr;
    QCheckBox *m_enable = nullptr;
    QList<QWidget *> m_buttons;
    QWidget *m_cancel = nullptr;
};
